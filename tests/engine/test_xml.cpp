// The XML wrapper: reading documents as the localisation and the catalogue do, path selection,
// clear errors, and atomic saving.

#include "engine/XmlDocument.h"
#include "services_fixtures.h"

#include <gtest/gtest.h>

using engine::XmlDocument;
using engine::XmlError;
using services_test::TempDir;

namespace {

const char* kCatalogue = R"(<?xml version="1.0" encoding="utf-8"?>
<orvGames>
  <Igra><Naziv>Prva</Naziv><Slika>prva.png</Slika><Adresa>market://a</Adresa></Igra>
  <Ostalo/>
  <Igra><Naziv>Druga</Naziv><Slika>druga.jpg</Slika><Adresa>market://b</Adresa></Igra>
</orvGames>
)";

std::vector<std::string> texts(const std::vector<engine::XmlNode>& nodes) {
    std::vector<std::string> out;
    for (const auto& n : nodes) {
        out.push_back(n.innerText());
    }
    return out;
}

} // namespace

TEST(XmlDocument, ChildrenInnerTextAndAttributes) {
    const auto doc = XmlDocument::fromText(
        "<texts lang=\"en\"><t>Play</t><t>Hello <b>big</b> world</t><!-- note -->"
        "<x><![CDATA[a < b]]></x><t/></texts>");
    const auto root = doc.root();
    EXPECT_EQ(root.name(), "texts");
    EXPECT_EQ(root.attribute("lang"), "en");
    EXPECT_EQ(root.attribute("missing", "none"), "none");
    EXPECT_EQ(texts(root.children()),
              (std::vector<std::string>{"Play", "Hello big world", "a < b", ""}));
    // Every child node, the comment included, in document order.
    const auto nodes = root.childNodes();
    ASSERT_EQ(nodes.size(), 5u);
    EXPECT_FALSE(nodes[2].isElement());
    EXPECT_EQ(nodes[3].name(), "x");
    EXPECT_EQ(root.child("x").innerText(), "a < b");
    EXPECT_FALSE(root.child("nope"));
    // Without a declaration, the first node is the root element.
    EXPECT_EQ(doc.firstNode().name(), "texts");
}

TEST(XmlDocument, PathSelection) {
    const auto doc = XmlDocument::fromText(kCatalogue);
    EXPECT_EQ(doc.firstNode().name(), ""); // the declaration comes first here
    const auto games = doc.selectNodes("orvGames/Igra");
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(games[0].child("Naziv").innerText(), "Prva");
    EXPECT_EQ(games[1].child("Slika").innerText(), "druga.jpg");
    EXPECT_EQ(texts(doc.selectNodes("//Naziv")), (std::vector<std::string>{"Prva", "Druga"}));
    EXPECT_EQ(games[1].selectSingleNode("Adresa").innerText(), "market://b");
    EXPECT_TRUE(doc.selectNodes("orvGames/Nothing").empty());
    EXPECT_FALSE(doc.selectSingleNode("Igra")); // paths are relative to the document
    EXPECT_THROW(doc.selectNodes("orvGames/["), XmlError);
}

TEST(XmlDocument, ParseErrorsNameTheSourceAndLine) {
    struct Case {
        const char* text;
        const char* expected;
    };
    for (const Case c : {Case{"<a>\n<b></a>", "banner.xml: line 2"}, Case{"", "banner.xml"},
                         Case{"just text", "banner.xml"}, Case{"<a><b></b>", "banner.xml"}}) {
        try {
            XmlDocument::fromText(c.text, "banner.xml");
            ADD_FAILURE() << "parsed: " << c.text;
        } catch (const XmlError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(XmlDocument::fromFile("/nonexistent/banner.xml"), XmlError);
}

TEST(XmlDocument, SaveReplacesTheFileWhole) {
    TempDir dir;
    const auto file = dir / "banner.xml";
    services_test::writeText(file, "<old/>");
    const auto doc = XmlDocument::fromText(kCatalogue);
    doc.save(file);

    const auto back = XmlDocument::fromFile(file);
    EXPECT_EQ(back.selectNodes("orvGames/Igra").size(), 2u);
    EXPECT_EQ(back.toString(), doc.toString());
    // No temporary file is left behind.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) {
        ++files;
    }
    EXPECT_EQ(files, 1u);

    // A save that cannot happen throws and leaves nothing half written.
    EXPECT_THROW(doc.save(dir / "missing-folder" / "banner.xml"), XmlError);
    std::filesystem::create_directories(dir / "folder.xml");
    EXPECT_THROW(doc.save(dir / "folder.xml"), XmlError);
    EXPECT_EQ(XmlDocument::fromFile(file).toString(), doc.toString());
}
