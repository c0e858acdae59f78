// Which saved files the download notice offers to open, against the
// system's own type database (shared-mime-info), as the desktop sees them.

#include "shell/core/download_open.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

bool database_is_a(std::string_view type, std::string_view ancestor) {
  return g_content_type_is_a(std::string(type).c_str(), std::string(ancestor).c_str()) != FALSE;
}

TEST(OffersOpen, NotForWhatTheDesktopWouldRun) {
  struct Case {
    std::vector<std::string> types;
    bool executable;
    bool open;
  };
  const Case cases[] = {
      {{"text/csv"}, false, true},
      {{"application/pdf"}, false, true},
      {{"text/plain"}, false, true},
      {{"image/png", "image/png"}, false, true},
      {{"application/vnd.debian.binary-package"}, false, true},  // its installer asks first
      {{"application/x-desktop"}, false, false},
      {{"application/x-shellscript"}, false, false},
      {{"text/x-python3"}, false, false},  // a subtype of a script type
      {{"application/x-perl"}, false, false},
      {{"application/x-executable"}, false, false},
      {{"application/x-pie-executable"}, false, false},
      {{"application/x-sharedlib"}, false, false},
      {{"application/vnd.appimage"}, false, false},
      {{"application/x-iso9660-appimage"}, false, false},
      {{"application/x-msdownload"}, false, false},
      {{"application/x-ms-dos-executable"}, false, false},
      {{"application/x-msi"}, false, false},
      {{"application/x-java-archive"}, false, false},
      // Named like a document, a script by its content.
      {{"text/plain", "application/x-shellscript"}, false, false},
      {{"text/csv"}, true, false},  // marked executable
      {{}, false, false},           // the type could not be told
  };
  for (const Case& c : cases) {
    const std::string shown = c.types.empty() ? "(none)" : c.types.back();
    EXPECT_EQ(shell::offers_open(c.types, c.executable, database_is_a), c.open)
        << shown << (c.executable ? " executable" : "");
  }
}

}  // namespace
