/*
 * Decides whether an address may be opened, giving the reason for a refusal as text. linkRefusal()
 * tests length and characters first, then matches the scheme against a fixed list and leaves mail
 * and store addresses to their own checks. A scheme that is not on the list is refused. Pieces of
 * the address quoted in a reason pass through printableLink() first.
 */
#include "platform/LinkRules.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace platform {
namespace {

constexpr std::size_t kMaxLength = 8192;

// Only `text` is lowered, so `prefix` must be given in lower case. The size test comes first
// because std::equal reads as many characters of `text` as `prefix` has.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return a == std::tolower(static_cast<unsigned char>(b));
           });
}

// A mail address is handed on with its recipient and, at most, a subject and a body: the other
// fields a mail program takes ("attach" adds a local file to the mail, "cc" and "bcc" add
// recipients unseen) are tricks no link of the game needs.
std::optional<std::string> mailRefusal(std::string_view rest) {
    const std::size_t query = rest.find('?');
    if (query == 0) {
        return std::string("mail address has no recipient");
    }
    if (query == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view fields = rest.substr(query + 1);
    // Takes one field a pass: "subject=Hi&cc=x" gets past the subject and is refused at "cc".
    // Names are not percent-decoded, so an encoded name matches neither allowed one and is
    // refused, as is the empty field in "subject=a&&body=b".
    while (!fields.empty()) {
        const std::size_t amp = fields.find('&');
        const std::string_view field = fields.substr(0, amp);
        std::string name(field.substr(0, field.find('=')));
        for (char& c : name) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (name != "subject" && name != "body") {
            return "mail field '" + printableLink(name) + "' is not passed on";
        }
        fields = amp == std::string_view::npos ? std::string_view() : fields.substr(amp + 1);
    }
    return std::nullopt;
}

// A store address is a game's page: "details?id=" and the package name, nothing more.
std::optional<std::string> storeRefusal(std::string_view rest) {
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
    }
    constexpr std::string_view kDetails = "details?id=";
    // The min() keeps substr() from throwing when `rest` is shorter than the prefix. What is cut
    // off here counts as a package only once starts_with() below confirms the prefix.
    const std::string_view id = rest.substr(std::min(rest.size(), kDetails.size()));
    // all_of() is true for an empty range, hence the separate empty test. '&' is not an accepted
    // character, so "details?id=a.b&x=1" is refused.
    const bool package = !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_';
    });
    if (!rest.starts_with(kDetails) || !package) {
        return std::string("store address is not a game's page (details?id=PACKAGE)");
    }
    return std::nullopt;
}

} // namespace

bool isStoreLink(std::string_view url) {
    return startsWithNoCase(url, "market:");
}

std::string printableLink(std::string_view url) {
    std::string out;
    // The cut counts bytes before escaping, so the result can reach 1203 bytes: 300 control bytes
    // at four characters each, plus the dots.
    for (const char ch : url.substr(0, 300)) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\x%02X", c);
            out += esc;
        } else {
            out += ch;
        }
    }
    if (url.size() > 300) {
        out += "...";
    }
    return out;
}

std::optional<std::string> linkRefusal(std::string_view url) {
    if (url.empty()) {
        return "empty address";
    }
    if (url.size() > kMaxLength) {
        return "address longer than " + std::to_string(kMaxLength) + " characters";
    }
    // A program that takes the address as an argument could read it as an option.
    if (url.front() == '-') {
        return "address starts with '-'";
    }
    if (std::any_of(url.begin(), url.end(), [](char ch) {
            const auto c = static_cast<unsigned char>(ch);
            return c < 0x20 || c == 0x7F;
        })) {
        return "address contains control characters";
    }
    if (url.front() == ' ' || url.back() == ' ') {
        return "address starts or ends with a space";
    }
    struct Allowed {
        std::string_view prefix;
        bool needsHost;
    };
    static constexpr Allowed kAllowed[] = {
        {"https://", true}, {"http://", true}, {"mailto:", false}, {"market:", false}};
    for (const Allowed& a : kAllowed) {
        if (!startsWithNoCase(url, a.prefix)) {
            continue;
        }
        const std::string_view rest = url.substr(a.prefix.size());
        if (rest.empty() ||
            (a.needsHost && (rest.front() == '/' || rest.front() == '?' || rest.front() == '#'))) {
            return "address has nothing after its scheme";
        }
        if (a.prefix == "mailto:") {
            return mailRefusal(rest);
        }
        if (a.prefix == "market:") {
            return storeRefusal(rest);
        }
        return std::nullopt;
    }
    // Reached when no prefix matched, which includes "https:host" without its slashes. "file:/x"
    // is reported by its scheme, while ":x" and text without a colon count as having none.
    const std::size_t colon = url.find(':');
    const std::string scheme =
        colon == std::string_view::npos ? std::string() : std::string(url.substr(0, colon));
    return scheme.empty() ? std::string("address has no scheme")
                          : "scheme '" + printableLink(scheme) + "' is not opened";
}

} // namespace platform
