#include "shell/support/resource_bundle.h"

namespace shell {

std::string_view resource_bytes(GResource* bundle, const char* path) {
  g_autoptr(GError) error = nullptr;
  guint32 flags = 0;
  if (!g_resource_get_info(bundle, path, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr, &flags, &error)) {
    g_error("resource %s: %s", path, error->message);
  }
  if ((flags & G_RESOURCE_FLAGS_COMPRESSED) != 0) g_error("resource %s is stored compressed", path);
  g_autoptr(GBytes) bytes =
      g_resource_lookup_data(bundle, path, G_RESOURCE_LOOKUP_FLAGS_NONE, &error);
  if (bytes == nullptr) g_error("resource %s: %s", path, error->message);
  // An uncompressed file's bytes point straight into the bundle's data in
  // the program image, which outlives this reference.
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  return {data, size};
}

}  // namespace shell
