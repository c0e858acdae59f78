// The settings record and the values compiled into it.

#include <gtest/gtest.h>

#include <string>

#include "app/build_settings.h"
#include "app/default_icon.h"
#include "app/embedded_content.h"
#include "app/identity.h"
#include "app/main_window.h"

namespace {

TEST(Identity, CarriesTheProductValues) {
  const shell::Identity id = orvik::app::product_identity();
  EXPECT_EQ(id.name, "Orvik-pexa-web");
  EXPECT_EQ(id.version, "1.0.0");
  EXPECT_EQ(id.identifier, "io.orvik.desktop.pexa-web");
}

TEST(EmbeddedContent, ServesOnlyThePlaceholderPage) {
  auto page = orvik::app::embedded_content("/index.html");
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(page->size(), 472u);
  EXPECT_TRUE(page->starts_with("<!DOCTYPE html>")) << *page;
  EXPECT_NE(page->find("<!--"), std::string::npos);
  EXPECT_TRUE(page->ends_with("<body></body></html>\n")) << *page;
  EXPECT_EQ(page->find("<script"), std::string::npos);

  for (const char* key : {"index.html", "/", "", "/index.htm", "/INDEX.HTML", "/index.html/",
                          "/../dist-stub/index.html"}) {
    EXPECT_FALSE(orvik::app::embedded_content(key).has_value()) << key;
  }
}

TEST(EmbeddedContent, IsStoredCompressed) {
  auto assets = orvik::app::embedded_assets();
  ASSERT_EQ(assets.size(), 1u);
  EXPECT_EQ(assets[0].size, 472u);
  EXPECT_LT(assets[0].brotli.size(), 472u);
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
