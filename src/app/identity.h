#pragma once
// Who the application is: fixed when the program is built.

#include "shell/core/settings.h"

namespace orvik::app {

shell::Identity product_identity();

}  // namespace orvik::app
