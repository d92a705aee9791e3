/*
 * Turns a file address into a local path in one pass: check the scheme, cut the query and
 * fragment, check the host, then decode the escapes. Each check that fails returns nullopt.
 */
#include "platform/FileAddress.h"

#include <cctype>
#include <string>

namespace platform {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// Only the text is lowercased, so the prefix must be given in lower case.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<std::filesystem::path> FileAddress::path(std::string_view url) {
    if (!startsWithNoCase(url, "file://")) {
        return std::nullopt;
    }
    std::string_view rest = url.substr(7);
    // Cut before decoding, so an escaped %3F stays in the path as a question mark.
    rest = rest.substr(0, rest.find_first_of("?#"));
    const auto slash = rest.find('/');
    if (slash == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view host = rest.substr(0, slash);
    // The size check rejects longer hosts that merely begin with localhost.
    if (!host.empty() && !(host.size() == 9 && startsWithNoCase(host, "localhost"))) {
        return std::nullopt;
    }
    std::string out;
    out.reserve(rest.size() - slash);
    for (std::size_t i = slash; i < rest.size(); ++i) {
        char c = rest[i];
        // "/a%20b" becomes "/a b". An incomplete or non-hex escape, as in "/50%" or "/%zz", is
        // kept as written.
        if (c == '%' && i + 2 < rest.size()) {
            const int hi = hexValue(rest[i + 1]);
            const int lo = hexValue(rest[i + 2]);
            if (hi >= 0 && lo >= 0) {
                c = static_cast<char>(hi * 16 + lo);
                i += 2;
            }
        }
        if (c == '\0') {
            return std::nullopt;
        }
        out += c;
    }
    return std::filesystem::path(out);
}

} // namespace platform
