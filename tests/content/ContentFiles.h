#pragma once
// Helpers of the content tests: files of the source and build trees, Markdown tables, UTF-8.

#include "engine/Utf8.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace content_test {

inline const std::filesystem::path kSourceDir{DRESSUP_SOURCE_DIR};
inline const std::filesystem::path kAssetDir{DRESSUP_ASSET_DIR};
inline const std::filesystem::path kResourceDir = kAssetDir / "Resources";

inline std::optional<std::string> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = s.find_last_not_of(" \t\r");
    return std::string(s.substr(first, last - first + 1));
}

// "`x`" -> "x".
inline std::string unquote(std::string_view s) {
    if (s.size() >= 2 && s.front() == '`' && s.back() == '`') {
        s = s.substr(1, s.size() - 2);
    }
    return std::string(s);
}

// The body rows of the first Markdown table whose header's first cell is `firstHeader`, each row
// as its trimmed cells.
inline std::vector<std::vector<std::string>> markdownTable(const std::string& text,
                                                           std::string_view firstHeader) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    std::string line;
    enum { Before, Separator, Body } state = Before;
    while (std::getline(lines, line)) {
        const std::string t = trim(line);
        if (t.empty() || t.front() != '|') {
            if (state == Body) {
                break;
            }
            continue;
        }
        std::vector<std::string> cells;
        std::size_t pos = 1;
        while (pos < t.size()) {
            const auto bar = t.find('|', pos);
            if (bar == std::string::npos) {
                break;
            }
            cells.push_back(trim(std::string_view(t).substr(pos, bar - pos)));
            pos = bar + 1;
        }
        if (state == Before) {
            if (!cells.empty() && cells.front() == firstHeader) {
                state = Separator;
            }
        } else if (state == Separator) {
            state = Body;
        } else {
            rows.push_back(std::move(cells));
        }
    }
    return rows;
}

// Code points of a UTF-8 text; nullopt for malformed UTF-8 (overlong forms, surrogates, values
// past U+10FFFF, truncated sequences).
inline std::optional<std::u32string> decodeUtf8(std::string_view s) {
    return engine::decodeUtf8Strict(s);
}

} // namespace content_test
