/*
 * Both directions work on single bytes, so a name in any encoding survives the round trip. Reading
 * takes the address apart before decoding anything: scheme, then query and fragment, then host,
 * and only the remaining path has its escapes resolved. An encoded "?" or "#" therefore stays part
 * of the file name.
 */
#include "engine/FileAddress.h"

#include <cctype>

namespace engine {

namespace {

constexpr std::string_view kScheme = "file://";

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower >= 'a' && lower <= 'f')
        return lower - 'a' + 10;
    return -1;
}

} // namespace

std::string fileAddress(const std::filesystem::path& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const std::string text = path.string();
    std::string out(kScheme);
    if (text.empty() || text.front() != '/')
        out += '/';
    // Unsigned, because a negative char would be invalid for isalnum and would give a negative
    // index into kHex. Byte 0xE9 is written as "%E9".
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

std::optional<std::filesystem::path> pathOfFileAddress(std::string_view address) {
    if (address.size() < kScheme.size())
        return std::nullopt;
    for (std::size_t i = 0; i < kScheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(address[i])) != kScheme[i])
            return std::nullopt;
    std::string_view rest = address.substr(kScheme.size());
    rest = rest.substr(0, rest.find_first_of("?#"));
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty()) {
        std::string lower(host);
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower != "localhost")
            return std::nullopt;
    }
    std::string path;
    path.reserve(rest.size() - slash);
    for (std::size_t i = slash; i < rest.size(); ++i) {
        char c = rest[i];
        // Both digits must lie inside the text, so a trailing "%4" is kept literally.
        if (c == '%' && i + 2 < rest.size()) {
            const int high = hexValue(rest[i + 1]);
            const int low = hexValue(rest[i + 2]);
            if (high >= 0 && low >= 0) {
                // For "%2F" this is 2 * 16 + 15 = 47, a "/".
                c = static_cast<char>(high * 16 + low);
                i += 2;
            }
        }
        // Tested after decoding, so "%00" is refused like a raw NUL.
        if (c == '\0')
            return std::nullopt;
        path += c;
    }
    return std::filesystem::path(path);
}

} // namespace engine
