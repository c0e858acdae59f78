#pragma once
// Whether the download notice offers "Open" for a saved file. Opening hands
// the file to the desktop's default application for its type, and for a
// launcher (.desktop), a script, an AppImage or another program that
// application runs it: one click on what a page named like a document would
// run the page's code. Such files get "Show in folder" only, and so does any
// file marked executable.

#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace shell {

// The content types whose default application runs them, each with its
// subtypes (a script type is a subtype of application/x-executable). A
// desktop entry is plain text to the type database, so it is named here.
inline constexpr auto kRunnableContentTypes = std::to_array<std::string_view>({
    "application/x-desktop",
    "application/x-executable",
    "application/x-shellscript",
    "application/x-pie-executable",
    "application/x-sharedlib",
    "application/vnd.appimage",
    "application/x-iso9660-appimage",
    "application/x-msdownload",
    "application/x-ms-dos-executable",
    "application/x-msi",
    "application/x-ms-shortcut",
    "application/x-java-archive",
});

// The type database's relation: whether `type` is `ancestor` or a subtype of it.
using ContentTypeIsA = std::function<bool(std::string_view type, std::string_view ancestor)>;

// `content_types`: what the desktop takes the file for (by its name, and by
// its name and content), none when it could not tell; `executable`: the
// file's execute bit.
bool offers_open(std::span<const std::string> content_types, bool executable,
                 const ContentTypeIsA& is_a);

}  // namespace shell
