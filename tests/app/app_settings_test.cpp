// The settings record and the values compiled into it.

#include "app/app_settings.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <string>

#include "../support/temp_dir.h"
#include "app/build_settings.h"
#include "app/default_icon.h"
#include "app/embedded_content.h"
#include "app/identity.h"
#include "app/main_window.h"
#include "shell/support/embedded_asset.h"

namespace {

// The identity the shell is given agrees with what the packages and the
// desktop entry carry, which the build takes from one place each.
TEST(Identity, AgreesWithThePackages) {
  const shell::Identity id = orvik::app::build_app_settings().identity;
  EXPECT_EQ(id.identifier, ORVIK_TEST_APP_ID);
  EXPECT_EQ(id.version, ORVIK_TEST_VERSION);
  EXPECT_EQ(id.name, "Orvik-pexa-web");
  // The icon the packages install, by the name the desktop entry gives it.
  EXPECT_EQ(orvik::app::build_app_settings().icon_name, ORVIK_TEST_APP_ID);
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

TEST(EmbeddedContent, IsStoredAsBrotliBytes) {
  const std::string source = orvik::testing::read_file(ORVIK_TEST_EMBEDDED_PAGE);
  // The bundle holds the compressed stream itself, not a copy GLib packs.
  g_autoptr(GBytes) stored = g_resources_lookup_data("/orvik/app/content/index.html.br",
                                                     G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  ASSERT_NE(stored, nullptr);
  guint32 flags = 1;
  ASSERT_TRUE(g_resources_get_info("/orvik/app/content/index.html.br", G_RESOURCE_LOOKUP_FLAGS_NONE,
                                   nullptr, &flags, nullptr));
  EXPECT_EQ(flags & G_RESOURCE_FLAGS_COMPRESSED, 0u);
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(stored, &size));
  EXPECT_LT(size, source.size());
  EXPECT_EQ(shell::brotli_decompress(std::string_view(data, size)), source);
}

TEST(DefaultIcon, IsThe32PixelArtworkWithAlpha) {
  const std::string_view image = orvik::app::default_icon();
  g_autoptr(GdkPixbufLoader) loader = gdk_pixbuf_loader_new();
  ASSERT_TRUE(gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(image.data()),
                                      image.size(), nullptr));
  ASSERT_TRUE(gdk_pixbuf_loader_close(loader, nullptr));
  GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(icon), 32);
  EXPECT_EQ(gdk_pixbuf_get_height(icon), 32);
  ASSERT_TRUE(gdk_pixbuf_get_has_alpha(icon));
  ASSERT_EQ(gdk_pixbuf_get_n_channels(icon), 4);
  // The artwork's corners are rounded off (transparent) and its middle is
  // opaque.
  const guchar* pixels = gdk_pixbuf_read_pixels(icon);
  const int stride = gdk_pixbuf_get_rowstride(icon);
  auto alpha = [&](int x, int y) { return pixels[y * stride + x * 4 + 3]; };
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
