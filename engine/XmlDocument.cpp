/*
 * Wraps pugixml for reading, querying and writing XML, and reports parse, path and file failures
 * as XmlError. fromFile reads the bytes and passes them to fromText, which parses them, requires a
 * root element and checks the nesting before a document is returned. Path queries on nodes and
 * documents share select(). Writing goes through toString(), whose result save() puts on disk.
 */
#include "engine/XmlDocument.h"

#include "engine/AtomicFile.h"
#include "engine/FileRead.h"
#include "engine/Services.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace engine {

namespace {

// The parser's defaults drop declarations and comments; these flags keep them, so firstNode() can
// return them and save() writes them back.
constexpr unsigned kParseOptions =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_comments;

// The next node after `node` in document order below `top` (nullptr-like when done); children
// are entered only when `enter` holds. A walk without recursion, so no document can exhaust the
// stack.
pugi::xml_node nextInTree(pugi::xml_node node, pugi::xml_node top, bool enter) {
    if (enter && node.first_child()) {
        return node.first_child();
    }
    // Climbs until some ancestor has a next sibling. Stopping at `top` keeps the walk from running
    // on into nodes beside the subtree.
    while (node && node != top) {
        if (node.next_sibling()) {
            return node.next_sibling();
        }
        node = node.parent();
    }
    return {};
}

void appendText(pugi::xml_node top, std::string& out) {
    for (pugi::xml_node n = nextInTree(top, top, true); n;
         n = nextInTree(n, top, n.type() == pugi::node_element)) {
        // `top` itself is never tested here, since the walk begins with its first child.
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
            out += n.value();
        }
    }
}

// The first element deeper than XmlDocument::kMaxDepth, or an empty node.
pugi::xml_node tooDeep(const pugi::xml_document& doc) {
    // Counts the elements enclosing `n`, so the root is met at 0. An element met at 256 would be
    // level 257 and is returned.
    int depth = 0;
    pugi::xml_node n = doc.first_child();
    while (n) {
        if (n.type() == pugi::node_element && depth + 1 > XmlDocument::kMaxDepth) {
            return n;
        }
        if (n.type() == pugi::node_element && n.first_child()) {
            ++depth;
            n = n.first_child();
            continue;
        }
        while (n && !n.next_sibling()) {
            n = n.parent();
            // Leaving an element undoes the increment made on entering it; the document node is no
            // element and was never counted.
            if (n.type() == pugi::node_element) {
                --depth;
            }
            if (n == doc) {
                return {};
            }
        }
        if (n) {
            n = n.next_sibling();
        }
    }
    return {};
}

std::vector<XmlNode> select(pugi::xml_node node, std::string_view path) {
    std::vector<XmlNode> result;
    if (!node) {
        return result;
    }
    try {
        pugi::xpath_node_set set = node.select_nodes(std::string(path).c_str());
        // XPath results may come unordered; sorting puts them in document order, which makes
        // front() in selectSingleNode the first match.
        set.sort();
        result.reserve(set.size());
        for (const auto& hit : set) {
            // A hit on an attribute has no node, so a path such as "//@id" yields an empty list.
            if (hit.node()) {
                result.emplace_back(hit.node());
            }
        }
    } catch (const pugi::xpath_exception& e) {
        throw XmlError("bad XML path \"" + std::string(path) + "\": " + e.what());
    }
    return result;
}

std::string lineAndColumn(std::string_view text, std::ptrdiff_t offset) {
    int line = 1;
    int column = 1;
    const auto end = static_cast<std::size_t>(
        std::clamp<std::ptrdiff_t>(offset, 0, static_cast<std::ptrdiff_t>(text.size())));
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

} // namespace

std::string XmlNode::name() const {
    // Declarations carry a name in pugixml as well, hence the test for an element.
    return isElement() ? node_.name() : std::string();
}

std::string XmlNode::innerText() const {
    std::string out;
    // A text or CDATA node holds its characters itself, and appendText looks only below the node
    // it is given.
    if (node_.type() == pugi::node_pcdata || node_.type() == pugi::node_cdata) {
        return node_.value();
    }
    appendText(node_, out);
    return out;
}

std::string XmlNode::attribute(std::string_view name, std::string_view fallback) const {
    const pugi::xml_attribute a = node_.attribute(std::string(name).c_str());
    // An attribute that is present but empty returns "", not the fallback.
    return a ? std::string(a.value()) : std::string(fallback);
}

std::vector<XmlNode> XmlNode::children() const {
    std::vector<XmlNode> result;
    for (pugi::xml_node c = node_.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element) {
            result.emplace_back(c);
        }
    }
    return result;
}

std::vector<XmlNode> XmlNode::childNodes() const {
    std::vector<XmlNode> result;
    for (pugi::xml_node c = node_.first_child(); c; c = c.next_sibling()) {
        result.emplace_back(c);
    }
    return result;
}

XmlNode XmlNode::child(std::string_view name) const {
    return XmlNode(node_.child(std::string(name).c_str()));
}

std::vector<XmlNode> XmlNode::selectNodes(std::string_view path) const {
    return select(node_, path);
}

XmlNode XmlNode::selectSingleNode(std::string_view path) const {
    auto nodes = select(node_, path);
    return nodes.empty() ? XmlNode() : nodes.front();
}

XmlDocument::XmlDocument() : doc_(std::make_unique<pugi::xml_document>()) {}

XmlDocument XmlDocument::fromText(std::string_view text, std::string_view what) {
    XmlDocument document;
    // load_buffer parses a private copy, so `text` need not outlive this call.
    const pugi::xml_parse_result result =
        document.doc_->load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_auto);
    if (!result) {
        throw XmlError(std::string(what) + ": " + lineAndColumn(text, result.offset) + ": " +
                       result.description());
    }
    if (!document.doc_->document_element()) {
        throw XmlError(std::string(what) + ": no root element");
    }
    // Runs on the finished tree, before the caller can see the document; offset_debug gives the
    // element's position in the source for the message.
    if (const pugi::xml_node deep = tooDeep(*document.doc_)) {
        throw XmlError(std::string(what) + ": " + lineAndColumn(text, deep.offset_debug()) +
                       ": elements nested deeper than " + std::to_string(kMaxDepth) + " levels");
    }
    return document;
}

XmlDocument XmlDocument::fromFile(const std::filesystem::path& file) {
    std::string data;
    try {
        data = readRegularFile(file, kMaxFileBytes);
    } catch (const FileReadError& e) {
        // Rethrown so that callers handle one exception type for both unreadable and malformed
        // files.
        throw XmlError(e.what());
    }
    return fromText(data, file.string());
}

XmlNode XmlDocument::root() const {
    return XmlNode(doc_->document_element());
}

XmlNode XmlDocument::firstNode() const {
    return XmlNode(doc_->first_child());
}

std::vector<XmlNode> XmlDocument::selectNodes(std::string_view path) const {
    // Paths start at the document node, so the first step of a plain child path names the root
    // element, whereas on root() it names a child of it.
    return select(*doc_, path);
}

XmlNode XmlDocument::selectSingleNode(std::string_view path) const {
    auto nodes = select(*doc_, path);
    return nodes.empty() ? XmlNode() : nodes.front();
}

std::string XmlDocument::toString(bool indent) const {
    std::ostringstream out;
    // format_raw ignores the indent string and adds no line breaks. pugixml writes an XML
    // declaration of its own when the document has none.
    doc_->save(out, "  ", indent ? pugi::format_default : pugi::format_raw, pugi::encoding_utf8);
    return std::move(out).str();
}

void XmlDocument::save(const std::filesystem::path& file, bool indent) const {
    try {
        // The whole text is built in memory before the file is touched.
        writeFileAtomically(file, toString(indent));
    } catch (const ServiceError& e) {
        throw XmlError(e.what());
    }
}

} // namespace engine
