#include "app/start.h"

int main(int /*argc*/, char** argv) { orvik::app::start(argv[0]); }
