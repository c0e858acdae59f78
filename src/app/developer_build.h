#pragma once
// Whether this program is a developer build (ORVIK_DEVELOPER): the web
// inspector and the pages' console on stderr. Like the panel address, each
// program defines it in a generated source of its own (developer_build.cpp.in).

namespace orvik::app {

bool developer_build();

}  // namespace orvik::app
