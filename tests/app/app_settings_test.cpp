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

TEST(DefaultIcon, IsThe32PixelArtworkDecodedToRgba) {
  const shell::IconPixels icon = orvik::app::default_icon();
  EXPECT_EQ(icon.width, 32);
  EXPECT_EQ(icon.height, 32);
  ASSERT_EQ(icon.rgba.size(), 4096u);

  // Pixel for pixel the committed artwork, rows top to bottom, no padding.
  g_autoptr(GError) error = nullptr;
  g_autoptr(GdkPixbuf) artwork = gdk_pixbuf_new_from_file(ORVIK_TEST_DEFAULT_ICON, &error);
  ASSERT_NE(artwork, nullptr) << error->message;
  ASSERT_TRUE(gdk_pixbuf_get_has_alpha(artwork));
  const guchar* rows = gdk_pixbuf_read_pixels(artwork);
  const auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(artwork));
  constexpr std::size_t kRow = std::size_t{32} * 4;
  for (std::size_t y = 0; y < 32; ++y) {
    const std::string_view row(reinterpret_cast<const char*>(rows + y * stride), kRow);
    ASSERT_EQ(icon.rgba.substr(y * kRow, kRow), row) << "row " << y;
  }
  // The artwork's corners are rounded off (transparent) and its middle is
  // opaque: the alpha is each pixel's fourth byte.
  auto alpha = [&](int x, int y) {
    return static_cast<unsigned char>(icon.rgba[static_cast<std::size_t>(y * 32 + x) * 4 + 3]);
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
