#pragma once
// What a top-level window with one web view is created from.

#include <string>
#include <variant>
#include <vector>

namespace shell {

// A script run at document start of every page the web view loads, after the
// shell's own page scripts.
struct InitScript {
  std::string source;
  bool top_frame_only = true;
};

// A page outside the shell, by its serialised absolute URL.
struct RemotePage {
  std::string url;
};

// A page of the shell's embedded content, by path ("index.html").
struct LocalPage {
  std::string path;
};

using WindowPage = std::variant<RemotePage, LocalPage>;

struct WindowOptions {
  std::string label;  // names the window (and its one web view) to the access policy
  std::string title;
  int width = 800;  // content size in logical pixels; also the restored size
  int height = 600;
  int min_width = 0;  // 0: no minimum
  int min_height = 0;
  bool maximized = false;
  WindowPage page;
  std::vector<InitScript> init_scripts;  // in the order they run
};

}  // namespace shell
