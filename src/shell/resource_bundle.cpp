#include "shell/resource_bundle.h"

namespace shell {

std::string_view resource_bytes(GResource* bundle, const char* path) {
  g_autoptr(GError) error = nullptr;
  GBytes* bytes = g_resource_lookup_data(bundle, path, G_RESOURCE_LOOKUP_FLAGS_NONE, &error);
  if (bytes == nullptr) g_error("resource %s: %s", path, error->message);
  // Kept for the program's life: for a file stored uncompressed the bytes are
  // the bundle's own static data, so this holds no copy.
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  return {data, size};
}

}  // namespace shell
