// The XML wrapper: reading documents as the localisation and the catalogue do, path selection,
// clear errors, and atomic saving.

#include "engine/XmlDocument.h"
#include "services_fixtures.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using engine::XmlDocument;
using engine::XmlError;
using services_test::TempDir;

namespace {

// The declaration follows the opening delimiter directly because XML allows nothing before it. The
// empty `Ostalo` sits between the two `Igra` elements, so selecting by name has to skip a sibling
// of another kind.
const char* kCatalogue = R"(<?xml version="1.0" encoding="utf-8"?>
<orvGames>
  <Igra><Naziv>Prva</Naziv><Slika>prva.png</Slika><Adresa>market://a</Adresa></Igra>
  <Ostalo/>
  <Igra><Naziv>Druga</Naziv><Slika>druga.jpg</Slika><Adresa>market://b</Adresa></Igra>
</orvGames>
)";

// Keeps one entry per node, in order, so a whole selection compares in a single expectation; a
// node without text still holds its place as "".
std::vector<std::string> texts(const std::vector<engine::XmlNode>& nodes) {
    std::vector<std::string> out;
    for (const auto& n : nodes) {
        out.push_back(n.innerText());
    }
    return out;
}

} // namespace

TEST(XmlDocument, ChildrenInnerTextAndAttributes) {
    // The pieces join with no whitespace between elements, so the root has exactly five child
    // nodes: two `t`, the comment, `x` and the empty `t`.
    const auto doc = XmlDocument::fromText(
        "<texts lang=\"en\"><t>Play</t><t>Hello <b>big</b> world</t><!-- note -->"
        "<x><![CDATA[a < b]]></x><t/></texts>");
    const auto root = doc.root();
    EXPECT_EQ(root.name(), "texts");
    EXPECT_EQ(root.attribute("lang"), "en");
    EXPECT_EQ(root.attribute("missing", "none"), "none");
    // The comment is skipped here, leaving four entries. Text inside `<b>` is joined in place, and
    // the `<` in the CDATA section stays a plain character.
    EXPECT_EQ(texts(root.children()),
              (std::vector<std::string>{"Play", "Hello big world", "a < b", ""}));
    // Every child node, the comment included, in document order.
    const auto nodes = root.childNodes();
    ASSERT_EQ(nodes.size(), 5u);
    EXPECT_FALSE(nodes[2].isElement());
    EXPECT_EQ(nodes[3].name(), "x");
    EXPECT_EQ(root.child("x").innerText(), "a < b");
    // A missing child comes back as a node that tests false; nothing is thrown.
    EXPECT_FALSE(root.child("nope"));
    // Without a declaration, the first node is the root element.
    EXPECT_EQ(doc.firstNode().name(), "texts");
}

TEST(XmlDocument, PathSelection) {
    const auto doc = XmlDocument::fromText(kCatalogue);
    EXPECT_EQ(doc.firstNode().name(), ""); // the declaration comes first here
    const auto games = doc.selectNodes("orvGames/Igra");
    // Asserted, not just expected, because the lines below index both results.
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(games[0].child("Naziv").innerText(), "Prva");
    EXPECT_EQ(games[1].child("Slika").innerText(), "druga.jpg");
    EXPECT_EQ(texts(doc.selectNodes("//Naziv")), (std::vector<std::string>{"Prva", "Druga"}));
    EXPECT_EQ(games[1].selectSingleNode("Adresa").innerText(), "market://b");
    EXPECT_TRUE(doc.selectNodes("orvGames/Nothing").empty());
    EXPECT_FALSE(doc.selectSingleNode("Igra")); // paths are relative to the document
    // A path that matches nothing gives an empty result, but one that is malformed throws.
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
    // Old content is there first, so the save has to replace an existing file.
    services_test::writeText(file, "<old/>");
    const auto doc = XmlDocument::fromText(kCatalogue);
    doc.save(file);

    const auto back = XmlDocument::fromFile(file);
    EXPECT_EQ(back.selectNodes("orvGames/Igra").size(), 2u);
    EXPECT_EQ(back.toString(), doc.toString());
    // No temporary file is left behind.
    std::size_t files = 0;
    // Counts every entry in the folder, so it must run before `folder.xml` is created below.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) {
        ++files;
    }
    EXPECT_EQ(files, 1u);

    // A save that cannot happen throws and leaves nothing half written.
    EXPECT_THROW(doc.save(dir / "missing-folder" / "banner.xml"), XmlError);
    // A directory already holds the target name, so no file can take its place.
    std::filesystem::create_directories(dir / "folder.xml");
    EXPECT_THROW(doc.save(dir / "folder.xml"), XmlError);
    EXPECT_EQ(XmlDocument::fromFile(file).toString(), doc.toString());
}

namespace {

// `nested(2)` gives `<t><t>x</t></t>`; the outermost `t` counts as level one.
std::string nested(int levels, const std::string& inner = "x") {
    std::string text;
    for (int i = 0; i < levels; ++i) {
        text += "<t>";
    }
    text += inner;
    for (int i = 0; i < levels; ++i) {
        text += "</t>";
    }
    return text;
}

} // namespace

TEST(XmlDocument, DeepNestingIsRefusedWithTheSourceNamed) {
    // Up to the limit the text is read as usual.
    const auto deepest = XmlDocument::fromText(nested(XmlDocument::kMaxDepth, "end"));
    EXPECT_EQ(deepest.root().innerText(), "end");

    // One level more, and a file 100,000 levels deep, are refused with the source and place.
    for (const int levels : {XmlDocument::kMaxDepth + 1, 100000}) {
        try {
            XmlDocument::fromText("<!-- x -->\n" + nested(levels), "Lokalizacija/local_en");
            ADD_FAILURE() << levels << " levels were read";
        } catch (const XmlError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("Lokalizacija/local_en: line 2, column "), std::string::npos)
                << what;
            // The limit is written out here while the inputs are built from `kMaxDepth`, so the
            // two must agree.
            EXPECT_NE(what.find("nested deeper than 256 levels"), std::string::npos) << what;
        }
    }
    // Siblings and returns to a shallower level do not count as depth.
    std::string wide = "<r>";
    // Opens 6,000 elements below the root but never goes deeper than three levels. `i % 10` keeps
    // each text to one digit, which makes the total 3,000 characters.
    for (int i = 0; i < 3000; ++i) {
        wide += "<a><b>" + std::to_string(i % 10) + "</b></a>";
    }
    wide += "</r>";
    EXPECT_EQ(XmlDocument::fromText(wide).root().innerText().size(), 3000u);
}

TEST(XmlDocument, FromFileReadsOnlyRegularFilesOfBoundedSize) {
    TempDir dir;
    services_test::writeText(dir / "banner.xml", kCatalogue);
    EXPECT_EQ(XmlDocument::fromFile(dir / "banner.xml").selectNodes("//Igra").size(), 2u);

    const auto fifo = dir / "fifo.xml";
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here, so a
    // reader that did not guard against this would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto big = dir / "big.xml";
    // The spaces alone fill the limit and the tags add seven bytes. The text is well formed, so
    // size is the only ground for refusal.
    services_test::writeText(big, "<a>" + std::string(XmlDocument::kMaxFileBytes, ' ') + "</a>");
    std::filesystem::create_directories(dir / "folder.xml");
    struct Case {
        std::filesystem::path file;
        const char* expected;
    };
    for (const Case& c :
         {Case{fifo, "not a regular file"}, Case{dir / "folder.xml", "not a regular file"},
          Case{big, "more than the limit"}, Case{dir / "missing.xml", "cannot open"}}) {
        try {
            XmlDocument::fromFile(c.file);
            ADD_FAILURE() << "read " << c.file;
        } catch (const XmlError& e) {
            // Each message must carry both the path and the reason, which keeps a missing file
            // distinct from one of the wrong kind.
            const std::string what = e.what();
            EXPECT_NE(what.find(c.file.string()), std::string::npos) << what;
            EXPECT_NE(what.find(c.expected), std::string::npos) << what;
        }
    }
}
