#pragma once

// A small XML reader and writer over pugixml.
//
// XmlDocument owns a parsed document; XmlNode is a light view of one node and is valid while
// its document lives. Failures (text that is no XML, a file that cannot be read or written, a
// bad path expression) throw XmlError, whose message names the source and, for parse errors,
// the line and column.
//
// The same reader takes files from outside (language files, the downloaded catalogue), so a
// document nested deeper than kMaxDepth elements is refused ("<source>: line L, column C:
// elements nested deeper than 256 levels"), and fromFile reads only a regular file of at most
// kMaxFileBytes. Nothing in here recurses over the document.
//
// Path selection takes XPath 1.0 expressions; the ones the game uses are plain child paths
// ("orvGames/Igra", relative to the node asked) and descendant searches ("//Igra").

#include "engine/Services.h"

#include <filesystem>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct XmlError : ServiceError {
    using ServiceError::ServiceError;
};

class XmlNode {
public:
    XmlNode() = default;
    explicit XmlNode(pugi::xml_node node) : node_(node) {}

    explicit operator bool() const { return static_cast<bool>(node_); }
    bool isElement() const { return node_.type() == pugi::node_element; }

    // Element name; "" for text and other nodes.
    std::string name() const;
    // All character data inside the node (text and CDATA of every descendant, in document
    // order); markup is dropped.
    std::string innerText() const;
    // The value of an attribute, or `fallback` when it is missing.
    std::string attribute(std::string_view name, std::string_view fallback = {}) const;

    // Child elements in document order.
    std::vector<XmlNode> children() const;
    // Every child node in document order: elements, text, CDATA and comments (whitespace-only
    // text between elements is not kept by the parser, so it is not listed).
    std::vector<XmlNode> childNodes() const;
    // The first child element of that name (empty node when there is none).
    XmlNode child(std::string_view name) const;

    std::vector<XmlNode> selectNodes(std::string_view path) const;
    XmlNode selectSingleNode(std::string_view path) const;

    pugi::xml_node raw() const { return node_; }

private:
    pugi::xml_node node_;
};

class XmlDocument {
public:
    static constexpr int kMaxDepth = 256;                   // element levels
    static constexpr std::size_t kMaxFileBytes = 16u << 20; // bytes read by fromFile

    XmlDocument(); // empty document
    static XmlDocument fromText(std::string_view text, std::string_view what = "XML text");
    static XmlDocument fromFile(const std::filesystem::path& file);

    // The document element (empty node for an empty document).
    XmlNode root() const;
    // The first node of the document (a declaration or comment if one comes first).
    XmlNode firstNode() const;
    std::vector<XmlNode> selectNodes(std::string_view path) const;
    XmlNode selectSingleNode(std::string_view path) const;

    std::string toString(bool indent = true) const;
    // Writes the document to a temporary file beside `file`, syncs it, then renames it over
    // `file`, so readers see the old or the new document, never half of one. Throws XmlError.
    void save(const std::filesystem::path& file, bool indent = true) const;

    pugi::xml_document& raw() { return *doc_; }
    const pugi::xml_document& raw() const { return *doc_; }

private:
    std::unique_ptr<pugi::xml_document> doc_;
};

} // namespace engine
