#pragma once
// The fixed error strings of the update commands, as page code receives them.

#include <string_view>

namespace orvik::update {

inline constexpr std::string_view kBadInstallerName = "bad installer name";
inline constexpr std::string_view kUnsupportedInstallerKind = "unsupported installer kind";
inline constexpr std::string_view kBadBase64 = "bad base64";
inline constexpr std::string_view kNoDownloadInProgress = "no download in progress";
inline constexpr std::string_view kIncompleteDownload = "incomplete download";
inline constexpr std::string_view kSizeMismatch = "size mismatch";
inline constexpr std::string_view kMissingSignature = "missing signature";
inline constexpr std::string_view kBadSignature = "bad signature";
inline constexpr std::string_view kWriteMadeNoProgress = "failed to write whole buffer";

// The update directory exists but could be controlled by someone else.
inline constexpr std::string_view kUpdateDirectoryIsSymlink =
    "unsafe update directory: it is a symbolic link";
inline constexpr std::string_view kUpdateDirectoryForeignOwner =
    "unsafe update directory: it belongs to another user";
inline constexpr std::string_view kUpdateDirectoryShared =
    "unsafe update directory: it is writable by group or others";
// The directory was renamed or replaced after begin; its old path now leads
// to something else, which must not be handed on by path.
inline constexpr std::string_view kUpdateDirectoryMoved =
    "unsafe update directory: it was moved after the download began";

}  // namespace orvik::update
