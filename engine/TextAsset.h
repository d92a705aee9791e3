#pragma once

// A text resource (".txt", ".xml", ".json", ".yaml", ".csv", ".html", ".htm", ".bytes" files
// under Resources), held whole in memory. Resources::loadText makes these.

#include <string>

namespace engine {

class TextAsset {
public:
    TextAsset(std::string name, std::string text)
        : name_(std::move(name)), text_(std::move(text)) {}

    // The file name without its extension ("local_en").
    const std::string& name() const { return name_; }
    // The file's bytes as they are (UTF-8 expected; a byte-order mark is kept).
    const std::string& text() const { return text_; }

private:
    std::string name_;
    std::string text_;
};

} // namespace engine
