// Reading catalogue texts: the entries in file order, the faults that end a read, and the checks
// on outside text (size, document types and entities, depth, picture names).

#include "moregames/Catalogue.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using game::Catalogue;
using game::CatalogueLimits;
using game::readCatalogue;

namespace {

// The arguments go into the markup unescaped, so a test can pass "&lol;" as a name and have it
// reach the reader as an entity reference. A plain text with & or < in it would have to be escaped
// by the caller.
std::string igra(const std::string& naziv, const std::string& slika,
                 const std::string& adresa = "https://store.example.com/x") {
    return "<Igra><Naziv>" + naziv + "</Naziv><Slika>" + slika + "</Slika><Adresa>" + adresa +
           "</Adresa></Igra>";
}

// An empty body still gives a root element, which reads as a catalogue of no games without an
// error; an empty text has no root and is a fault.
std::string orv(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<orvGames>" + body + "</orvGames>";
}

TEST(Catalogue, TheSampleReadsInFileOrder) {
    std::ifstream in(std::filesystem::path(DRESSUP_SOURCE_DIR) / "samples/moregames/banner.xml");
    std::stringstream text;
    text << in.rdbuf();
    const auto read = readCatalogue(text.str(), "sample");
    EXPECT_EQ(read.error, "");
    // ASSERT rather than EXPECT, since the lines below index entries 0 and 4 and must not run on a
    // shorter list.
    ASSERT_EQ(read.entries.size(), 5u);
    EXPECT_EQ(read.entries.entries()[0].Naziv, "Moonlit Ballroom");
    EXPECT_EQ(read.entries.entries()[0].Slika, "moonlit_ballroom.png");
    EXPECT_EQ(read.entries.entries()[4].Naziv, "Ocean Pearl Spa");
    // The column tests copy these pictures by the names in the catalogue, and the copy throws if a
    // file is missing.
    for (const auto& e : read.entries)
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(DRESSUP_SOURCE_DIR) /
                                            "samples/moregames" / e.Slika))
            << e.Slika;
}

TEST(Catalogue, FieldsAreTheWholeTextOfTheFirstChildOfTheirName) {
    // The first Naziv gives "A bold name", the text inside the nested element included, and
    // "second" is passed over. The Igra elements below Other are not direct children of the root,
    // so they add no entry and no fault.
    const auto read = readCatalogue(
        orv("<Igra a=\"1\"><Naziv>A <b>bold</b> name</Naziv><Naziv>second</Naziv><Extra/>"
            "<Slika><![CDATA[a.png]]></Slika><Adresa>https://x.example/?a=1&amp;b=2</Adresa>"
            "</Igra><Other><Igra>" +
            igra("Nested", "n.png") + "</Igra></Other>"),
        "test");
    EXPECT_EQ(read.error, "");
    ASSERT_EQ(read.entries.size(), 1u);
    EXPECT_EQ(read.entries.entries()[0].Naziv, "A bold name");
    EXPECT_EQ(read.entries.entries()[0].Slika, "a.png");
    EXPECT_EQ(read.entries.entries()[0].Adresa, "https://x.example/?a=1&b=2");
}

TEST(Catalogue, AFaultEndsTheReadAndKeepsTheEntriesBeforeIt) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t kept;
        const char* error;
    };
    // "kept" counts the entries before the fault: in the first case B lacks its Slika, so A stays
    // and C, though complete, is not read. In the second, A and B stay and the second A ends the
    // read. Where the expected error is "test", the message has to carry the source name given to
    // readCatalogue.
    const Case cases[] = {
        {"missing Slika",
         orv(igra("A", "a.png") + "<Igra><Naziv>B</Naziv><Adresa>x</Adresa></Igra>" +
             igra("C", "c.png")),
         1, "without its Slika"},
        {"repeated name", orv(igra("A", "a.png") + igra("B", "b.png") + igra("A", "c.png")), 2,
         "comes twice"},
        {"not XML", "<orvGames><Igra>", 0, "test"},
        {"no root", "", 0, "test"},
        {"empty catalogue", orv(""), 0, ""},
        // Well-formed XML of another kind (a network's sign-in page) is no empty catalogue.
        {"another document",
         "<?xml version=\"1.0\"?><html xmlns=\"http://www.w3.org/1999/xhtml\"><body>"
         "<form action=\"/login\"><input name=\"user\"/></form></body></html>",
         0, "not a catalogue"},
        {"a catalogue inside another root",
         "<portal><orvGames>" + igra("A", "a.png") + "</orvGames></portal>", 0, "not a catalogue"},
    };
    for (const Case& c : cases) {
        const auto read = readCatalogue(c.text, "test");
        EXPECT_EQ(read.entries.size(), c.kept) << c.name;
        EXPECT_NE(read.error.find(c.error), std::string::npos) << c.name << ": " << read.error;
        // Searching for an empty string succeeds in any message, so the check above cannot fail
        // for the empty catalogue; this one makes sure that its error really is empty.
        EXPECT_EQ(read.error.empty(), std::string(c.error).empty()) << c.name;
    }
    // Names the catalogue in use already holds count as repeats (the cached read adds to it).
    Catalogue known;
    // The entry's order is address, name, picture. Only B is known, so the read keeps A, stops at
    // B and returns one entry: the known ones are not part of its result.
    known.add({"https://x", "B", "b.png"});
    const auto read = readCatalogue(orv(igra("A", "a.png") + igra("B", "b.png")), "t", known);
    EXPECT_EQ(read.entries.size(), 1u);
    EXPECT_NE(read.error.find("comes twice"), std::string::npos);
}

TEST(Catalogue, HostileTextsAreRefusedBeforeTheyAreParsed) {
    CatalogueLimits limits;
    // The 40 elements are never closed, so the text is not well-formed either; expecting the depth
    // message pins that the depth is checked before the parser can complain.
    std::string deep = "<orvGames>";
    for (int i = 0; i < 40; ++i)
        deep += "<a>";
    struct Case {
        const char* name;
        std::string text;
        const char* error;
    };
    // The size case fills the body with maxBytes spaces, so the wrapper alone takes it over the
    // cap, whatever the cap is. The undeclared entity comes without a DOCTYPE, as otherwise the
    // document type would be refused first.
    const Case cases[] = {
        {"over the size cap", orv(std::string(limits.maxBytes, ' ')), "over the limit"},
        {"entity declarations",
         "<?xml version=\"1.0\"?><!DOCTYPE orvGames [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
         "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><orvGames>" +
             igra("&b;", "a.png") + "</orvGames>",
         "document type"},
        {"external entity",
         "<!DOCTYPE orvGames SYSTEM \"file:///etc/passwd\"><orvGames>" + igra("A", "a.png") +
             "</orvGames>",
         "document type"},
        {"undeclared entity", orv(igra("&lol;", "a.png")), "undeclared entity"},
        {"nested too deep", deep, "deeper than 8"},
        {"too many games",
         [] {
             std::string body;
             // 501 is one past the limit, and each name is different so that the check for repeats
             // does not end the read earlier.
             for (int i = 0; i < 501; ++i)
                 body += igra("g" + std::to_string(i), std::to_string(i) + ".png");
             return orv(body);
         }(),
         "more than 500"},
        {"a field too long", orv(igra("A", "a.png", std::string(3000, 'x'))), "over 2048"},
    };
    for (const Case& c : cases) {
        const auto read = readCatalogue(c.text, "test");
        EXPECT_NE(read.error.find(c.error), std::string::npos) << c.name << ": " << read.error;
    }
    // Comments, CDATA and quoted ">" do not fool the depth count.
    const auto fine =
        readCatalogue(orv("<!-- <a><a><a><a><a><a><a><a><a> -->" + igra("A", "a.png") +
                          "<x q=\"&gt;>\"/><![CDATA[<a><a><a><a><a><a><a><a><a>]]>"),
                      "test");
    // The tags inside the comment and the CDATA would pass the limit of 8 if they were counted,
    // and the unknown element x is no fault.
    EXPECT_EQ(fine.error, "");
    EXPECT_EQ(fine.entries.size(), 1u);
}

TEST(Catalogue, PictureNamesThatLeaveTheCacheFolderAreLeftOut) {
    // Besides paths, the list holds the catalogue's own file name and a temporary name made from
    // it, which a picture must not overwrite. "x..png" is refused for its two dots although it has
    // no separator.
    const char* bad[] = {"../escape.png", "a/b.png", "/etc/passwd", "..",     "a\\b.png",
                         "C:evil.png",    "",        "banner.xml",  "x..png", "banner.xml.tmp-1"};
    for (const char* slika : bad)
        EXPECT_TRUE(game::pictureNameProblem(slika, "banner.xml")) << slika;
    // Beginning with the catalogue's name is not enough to be refused: "banner.xml.png.bak"
    // passes.
    for (const char* slika : {"a.png", "Moonlit Ballroom.jpg", "banner.xml.png.bak", "b-1_2.PNG"})
        EXPECT_FALSE(game::pictureNameProblem(slika, "banner.xml")) << slika;

    // Unlike a missing Slika, a bad picture name drops only its own game and the read goes on: A,
    // C and D land in refused, B is kept and the error stays empty.
    const auto read = readCatalogue(orv(igra("A", "../a.png") + igra("B", "b.png") +
                                        igra("C", "/tmp/c.png") + igra("D", "banner.xml")),
                                    "test");
    EXPECT_EQ(read.error, "");
    ASSERT_EQ(read.entries.size(), 1u);
    EXPECT_EQ(read.entries.entries()[0].Naziv, "B");
    EXPECT_EQ(read.refused.size(), 3u);
}

} // namespace
