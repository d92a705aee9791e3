#pragma once

// The local file a "file:" address names, by the rule the desktop's web client (libcurl) reads
// it with, for the clients that read such files themselves (the browser's, from the page's file
// system): "file://" with an empty host or "localhost", then the path with its percent escapes
// decoded; a query ("?") or fragment ("#") is no part of the path. Anything else (another
// scheme, another host, an escape that decodes to a NUL byte) names no local file.

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

class FileAddress {
public:
    static std::optional<std::filesystem::path> path(std::string_view url);
};

} // namespace platform
