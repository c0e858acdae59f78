#include "shell/support/resource_bundle.h"

#include <string>

#include "shell/support/fatal_report.h"

namespace shell {
namespace {

constexpr std::string_view kDamagedBuild = "a resource of the build cannot be used";

}  // namespace

std::string_view resource_bytes(GResource* bundle, const char* path) {
  g_autoptr(GError) error = nullptr;
  guint32 flags = 0;
  if (!g_resource_get_info(bundle, path, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr, &flags, &error)) {
    report_fatal(kDamagedBuild, std::string(path) + ": " + error->message);
  }
  if ((flags & G_RESOURCE_FLAGS_COMPRESSED) != 0) {
    report_fatal(kDamagedBuild, std::string(path) + ": stored compressed");
  }
  g_autoptr(GBytes) bytes =
      g_resource_lookup_data(bundle, path, G_RESOURCE_LOOKUP_FLAGS_NONE, &error);
  if (bytes == nullptr) report_fatal(kDamagedBuild, std::string(path) + ": " + error->message);
  // An uncompressed file's bytes point straight into the bundle's data in
  // the program image, which outlives this reference.
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  return {data, size};
}

}  // namespace shell
