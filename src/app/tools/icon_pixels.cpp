// Build step: decodes the default window icon to the pixels the program
// carries, so that start-up sets the icon without an image decoder.
//
//   orvik-icon-pixels IMAGE OUTPUT
//
// OUTPUT gets 32 x 32 pixels of 8-bit RGBA, rows top to bottom with no
// padding (4096 bytes). An image of another size, or one that cannot be
// read, fails the build.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kSide = 32;
constexpr int kChannels = 4;

int fail(const std::string& message) {
  std::fprintf(stderr, "orvik-icon-pixels: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return fail("usage: orvik-icon-pixels IMAGE OUTPUT");
  g_autoptr(GError) error = nullptr;
  g_autoptr(GdkPixbuf) image = gdk_pixbuf_new_from_file(argv[1], &error);
  if (image == nullptr) return fail(std::string(argv[1]) + ": " + error->message);
  if (gdk_pixbuf_get_width(image) != kSide || gdk_pixbuf_get_height(image) != kSide)
    return fail(std::string(argv[1]) + ": the default icon must be 32 x 32 pixels");
  // An image without alpha gets an opaque one; every pixel then has four bytes.
  g_autoptr(GdkPixbuf) rgba = gdk_pixbuf_add_alpha(image, FALSE, 0, 0, 0);
  if (rgba == nullptr || gdk_pixbuf_get_bits_per_sample(rgba) != 8 ||
      gdk_pixbuf_get_n_channels(rgba) != kChannels)
    return fail(std::string(argv[1]) + ": not an 8-bit RGB image");

  std::string pixels;
  pixels.reserve(static_cast<std::size_t>(kSide) * kSide * kChannels);
  const guchar* rows = gdk_pixbuf_read_pixels(rgba);
  const int stride = gdk_pixbuf_get_rowstride(rgba);
  for (int y = 0; y < kSide; ++y)
    pixels.append(reinterpret_cast<const char*>(rows + static_cast<std::ptrdiff_t>(y) * stride),
                  static_cast<std::size_t>(kSide) * kChannels);

  g_autoptr(GError) write_error = nullptr;
  if (!g_file_set_contents(argv[2], pixels.data(), static_cast<gssize>(pixels.size()),
                           &write_error))
    return fail(write_error->message);
  return 0;
}
