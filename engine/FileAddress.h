#pragma once

// The one translation between a file's path and its "file://" address, both ways. Every byte of
// the path but the unreserved ones and "/" is percent-encoded, so a name with a blank, "#", "?",
// "%" or any other byte reaches the file it names and no other.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// "file://" + the path, percent-encoded; a relative path is taken from the root ("x" ->
// "file:///x").
std::string fileAddress(const std::filesystem::path& path);

// The path a "file://" address names, by the rule libcurl reads it with (both web clients read
// such files themselves: the desktop's from the disk, the browser's from the page's file
// system): an empty host or "localhost", then the path with its percent escapes decoded (one
// that is not two hexadecimal digits is taken as it is); a query ("?") or fragment ("#") is no
// part of it. nullopt for any other address, or one whose path holds a NUL byte.
std::optional<std::filesystem::path> pathOfFileAddress(std::string_view address);

} // namespace engine
