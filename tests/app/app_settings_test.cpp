// The settings record and the values compiled into it.

#include "app/app_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "../support/temp_dir.h"
#include "app/build_settings.h"
#include "app/default_icon.h"
#include "app/embedded_content.h"
#include "app/identity.h"
#include "app/main_window.h"

namespace {

// The identity the shell is given agrees with what the packages and the
// desktop entry carry, which the build takes from one place each.
TEST(Identity, AgreesWithThePackages) {
  const shell::Identity id = orvik::app::build_app_settings().identity;
  EXPECT_EQ(id.identifier, ORVIK_TEST_APP_ID);
  EXPECT_EQ(id.version, ORVIK_TEST_PROJECT_VERSION);
  EXPECT_EQ(id.name, "Orvik-pexa-web");
}

// The page the shell serves is the source file, byte for byte, and nothing
// else is reachable under another spelling of its name.
TEST(EmbeddedContent, ServesOnlyThePlaceholderPage) {
  const std::string source = orvik::testing::read_file(ORVIK_TEST_EMBEDDED_PAGE);
  ASSERT_FALSE(source.empty());
  auto page = orvik::app::build_app_settings().embedded_content("/index.html");
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(*page, source);

  for (const char* key : {"index.html", "/", "", "/index.htm", "/INDEX.HTML", "/index.html/",
                          "/../dist-stub/index.html"}) {
    EXPECT_FALSE(orvik::app::embedded_content(key).has_value()) << key;
  }
}

TEST(EmbeddedContent, IsStoredCompressed) {
  const std::string source = orvik::testing::read_file(ORVIK_TEST_EMBEDDED_PAGE);
  auto assets = orvik::app::embedded_assets();
  ASSERT_EQ(assets.size(), 1u);
  EXPECT_EQ(assets[0].size, source.size());
  EXPECT_LT(assets[0].brotli.size(), source.size());
}

TEST(DefaultIcon, IsThe32PixelIconAsRgba) {
  const shell::Icon icon = orvik::app::default_icon();
  EXPECT_EQ(icon.width, 32);
  EXPECT_EQ(icon.height, 32);
  ASSERT_EQ(icon.rgba.size(), 4096u);
  // The artwork's corners are rounded off (transparent) and its middle is
  // opaque: rows run top to bottom and alpha is the fourth byte.
  auto alpha = [&](int x, int y) {
    return icon.rgba[static_cast<std::size_t>(y * 32 + x) * 4 + 3];
  };
  EXPECT_EQ(alpha(0, 0), 0);
  EXPECT_EQ(alpha(31, 31), 0);
  EXPECT_EQ(alpha(16, 4), 255);
  EXPECT_EQ(alpha(16, 28), 255);
}

TEST(MainWindow, TitleKeepsTheZeroWidthNonJoiner) {
  const std::string_view title = orvik::app::kMainWindowTitle;
  EXPECT_EQ(title.size(), 38u);
  EXPECT_EQ(title.substr(22, 3), "\xE2\x80\x8C");
  EXPECT_EQ(title,
            "\xD9\x85\xD8\xB1\xD9\x88\xD8\xB1\xDA\xAF\xD8\xB1 \xD9\x88 "
            "\xD8\xAC\xD8\xB3\xD8\xAA\xE2\x80\x8C\xD9\x88\xD8\xAC\xD9\x88\xDB\x8C "
            "\xD9\x88\xD8\xA8");
}

TEST(BuildSettings, PanelHostLiesUnderTheProductDomain) {
  constexpr auto host = orvik::build_settings::kPanelHost;
  constexpr auto domain = orvik::build_settings::kProductDomain;
  ASSERT_GT(host.size(), domain.size() + 1);
  EXPECT_TRUE(host.ends_with(domain));
  EXPECT_EQ(host[host.size() - domain.size() - 1], '.');
}

}  // namespace
