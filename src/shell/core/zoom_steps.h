#pragma once
// Page zoom by the keyboard: the usual browser steps, and the text form in
// which the level is remembered across runs.

#include <optional>
#include <string>
#include <string_view>

namespace shell {

inline constexpr double kDefaultZoom = 1.0;

// The next step above or below `level`; the ends of the scale stay put. A level
// between steps (one remembered from elsewhere) moves to the nearest step in
// that direction.
double zoom_in(double level);
double zoom_out(double level);

// "1.25" and the like; nothing for text that is no level within the scale.
std::optional<double> parse_zoom(std::string_view text);
std::string format_zoom(double level);

}  // namespace shell
