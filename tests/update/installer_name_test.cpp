#include "update/installer_name.h"

#include <gtest/gtest.h>

#include <string>

namespace orvik::update {
namespace {

struct NameCase {
  std::string proposed;
  std::string expected;  // the cleaned name, or the error text
  bool accepted;
};

TEST(InstallerNameTest, CleansOrRefuses) {
  const std::string k128 = std::string(124, 'a') + ".deb";
  const std::string k129 = std::string(125, 'a') + ".deb";
  const NameCase cases[] = {
      // Directory parts of either style go; letter case stays, the suffix
      // test ignores it.
      NameCase{"../../tmp/Setup 1.2.AppImage", "Setup1.2.AppImage", true},
      NameCase{"C:\\Users\\me\\setup.EXE", "setup.EXE", true},
      NameCase{"mixed/dir\\part/app-2.0.deb", "app-2.0.deb", true},
      NameCase{"app_x.MSI", "app_x.MSI", true},
      // A suffix gained only through cleaning counts.
      NameCase{"set up.e xe", "setup.exe", true},
      NameCase{"s\xC3\xA9tup\xE2\x80\x8B.deb", "stup.deb", true},
      NameCase{"..hidden.deb..", "hidden.deb", true},
      NameCase{k128, k128, true},
      // Nothing left, or too long.
      NameCase{"downloads/", "bad installer name", false},
      NameCase{"downloads\\", "bad installer name", false},
      NameCase{"", "bad installer name", false},
      NameCase{"....", "bad installer name", false},
      NameCase{"!@# $%", "bad installer name", false},
      NameCase{"\xD9\x86\xD8\xB5\xD8\xA8", "bad installer name", false},
      NameCase{k129, "bad installer name", false},
      NameCase{"x/" + k129, "bad installer name", false},
      // Not an installer we hand off.
      NameCase{".exe", "unsupported installer kind", false},
      NameCase{"app.tar.gz", "unsupported installer kind", false},
      NameCase{"app.rpm", "unsupported installer kind", false},
      NameCase{"appimage", "unsupported installer kind", false},
      NameCase{"app.deb/", "bad installer name", false},
      NameCase{"app.deb.", "app.deb", true},
  };
  for (const NameCase& c : cases) {
    base::Expected<std::string, std::string> cleaned = clean_installer_name(c.proposed);
    ASSERT_EQ(cleaned.has_value(), c.accepted) << c.proposed;
    EXPECT_EQ(c.accepted ? *cleaned : cleaned.error(), c.expected) << c.proposed;
  }
}

}  // namespace
}  // namespace orvik::update
