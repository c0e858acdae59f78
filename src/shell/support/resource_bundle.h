#pragma once
// Files compiled into the program as GLib resource bundles
// (orvik_add_resources in cmake/Resources.cmake).

#include <gio/gio.h>

#include <string_view>

namespace shell {

// The bytes of the file at `path` in `bundle`, valid for the life of the
// program: the file must be stored uncompressed, so that they are the
// bundle's own read-only data. The bundle is the build's own: a file missing
// from it, or stored compressed, is a fault of the build and ends the program.
std::string_view resource_bytes(GResource* bundle, const char* path);

}  // namespace shell
