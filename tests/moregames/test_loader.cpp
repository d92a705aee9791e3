// The catalogue loader against a real web server on loopback: first and later runs, taking the
// server's catalogue over, the picture cache, the failures that leave the cached catalogue in
// use, and outside input that must not reach the file system.

#include "engine/Image.h"
#include "file_size_limit.h"
#include "moregames_fixture.h"

#include <cstdio>
#include <jpeglib.h>

namespace mgtest {
namespace {

using game::UcitajSaServera;

// Tests compare this with run.names() as whole vectors, so the order counts as well as the names:
// Starlight Stage at index 2 is the entry whose address the first test looks up.
const std::vector<std::string> kSampleNames = {"Moonlit Ballroom", "Garden Tea Party",
                                               "Starlight Stage", "Snowflake Salon",
                                               "Ocean Pearl Spa"};

// Builds one entry by plain concatenation and escapes nothing, so markup in an argument reaches
// the loader as markup. The entities case relies on that when it passes "&x;" as the name.
std::string igra(const std::string& naziv, const std::string& slika,
                 const std::string& adresa = "https://store.example.com/app/x") {
    return "<Igra><Naziv>" + naziv + "</Naziv><Slika>" + slika + "</Slika><Adresa>" + adresa +
           "</Adresa></Igra>";
}
// Adds the declaration and the root element around entries from igra(). Cases that need a document
// type, another root or unclosed elements write their text by hand.
std::string orv(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<orvGames>" + body + "</orvGames>\n";
}

// The byte pattern i * 7, cut to 8 bits, depends only on the position, so the same size gives the
// same picture in each run.
std::string pngOf(int w, int h) {
    engine::Image img(w, h);
    for (std::size_t i = 0; i < img.rgba.size(); ++i)
        img.rgba[i] = static_cast<std::uint8_t>(i * 7);
    const auto bytes = platform::ImageCodecs().encodePng(img);
    return std::string(bytes.begin(), bytes.end());
}

// Compresses a plain grey picture in memory. libjpeg needs its calls in this order: error handler,
// create, destination, picture description, defaults, start, rows, finish, destroy.
std::string jpegOf(int w, int h) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    // The handler is set before jpeg_create_compress because creating the object can already
    // report an error through it.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // A null buffer with size 0 makes libjpeg allocate the output with malloc and enlarge it as
    // needed. The caller owns the result, and jpeg_destroy_compress does not release it, hence the
    // std::free below.
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = static_cast<JDIMENSION>(w);
    c.image_height = static_cast<JDIMENSION>(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // The defaults are chosen from in_color_space, so the input format has to be filled in first.
    jpeg_set_defaults(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(w) * 3, 200);
    // jpeg_write_scanlines advances next_scanline, which is what ends the loop. The same row is
    // written each time, so a height of 20 takes 20 passes.
    while (c.next_scanline < c.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    // The pointer and size are final only after jpeg_finish_compress has flushed the last bytes,
    // and the copy must be made before the buffer is freed.
    std::string out(reinterpret_cast<char*>(buffer), size);
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return out;
}

// Gives each test its own server and data folder, while the loader's results are read from the
// static members of UcitajSaServera. A MoreGamesRun is a local of the test body, so it is gone
// before TearDown removes the folder it works in.
class Loader : public testing::Test {
protected:
    void SetUp() override { data_ = gametest::freshFolder("dressup-moregames"); }
    void TearDown() override {
        // With an error code the removal does not throw, so a leftover folder cannot turn a
        // passing test into a failing one.
        std::error_code ec;
        fs::remove_all(data_, ec);
    }
    std::string server() const { return server_.url("/mg/"); }
    fs::path cache() const { return data_ / "MoreGamesData"; }

    // GoogleTest builds a new fixture for each test, so request counts start afresh there but add
    // up over several runs inside one test.
    LoopbackHttpServer server_;
    fs::path data_;
};

TEST_F(Loader, AFirstRunTakesTheServersCatalogueOverAndStoresEveryPicture) {
    serveSample(server_, "/mg/");
    // The catalogue's answer is held back a second, so the checks before it cannot race it.
    server_.setReply("/mg/banner.xml", {200, readFile(sampleFolder() / "banner.xml"), 1000});
    MoreGamesRun run(data_, server());
    // Before the answer: the folder is made, nothing cached, nothing taken over.
    EXPECT_TRUE(fs::is_directory(cache()));
    EXPECT_TRUE(UcitajSaServera::igre.empty());
    EXPECT_FALSE(UcitajSaServera::bAzurirano);
    // The trailing slash is part of the value.
    EXPECT_EQ(UcitajSaServera::moreGamesDataPath, (data_ / "MoreGamesData").string() + "/");
    ASSERT_TRUE(run.settle());

    EXPECT_TRUE(UcitajSaServera::bAzurirano);
    EXPECT_EQ(run.names(), kSampleNames);
    EXPECT_EQ(UcitajSaServera::igre.entries()[2].Adresa,
              "https://store.example.com/app/example.velvetine.starlight");
    // The cached copy is the server's catalogue, indented; no temporary file is left.
    const auto cached = game::readCatalogue(readFile(cache() / "banner.xml"), "cache");
    EXPECT_EQ(cached.error, "");
    // Entries are compared rather than text, since the cached file is laid out differently from
    // the served one.
    EXPECT_EQ(cached.entries, UcitajSaServera::igre);
    for (const auto& e : UcitajSaServera::igre) {
        EXPECT_TRUE(isPng(cache() / e.Slika)) << e.Slika;
        EXPECT_EQ(server_.requestsFor("/mg/" + e.Slika), 1) << e.Slika;
    }
    for (const auto& f : fs::directory_iterator(cache()))
        EXPECT_EQ(f.path().string().find(".tmp"), std::string::npos) << f.path();
    EXPECT_TRUE(run.logHas("snimanje: moonlit_ballroom.png"));
}

TEST_F(Loader, AFirstRunWithoutNetworkShowsNothingAndALaterRunFetchesEverything) {
    std::string downServer;
    {
        // This server lives just long enough to supply a loopback address. Once the block destroys
        // it, the address is still well formed but connections to it fail.
        LoopbackHttpServer gone;
        downServer = gone.url("/mg/");
    } // nothing listens there now
    {
        MoreGamesRun run(data_, downServer);
        ASSERT_TRUE(run.settle());
        EXPECT_FALSE(UcitajSaServera::bAzurirano);
        EXPECT_TRUE(UcitajSaServera::igre.empty());
        EXPECT_TRUE(run.logHas("ERROR: "));
        // The folder itself is made even when the fetch fails, but nothing is left in it, not even
        // a partial catalogue.
        EXPECT_TRUE(fs::is_empty(cache()));
    }
    serveSample(server_, "/mg/");
    // Uses the same data folder as the failed run, so it shows that a failure leaves nothing
    // behind that would hinder a later start.
    MoreGamesRun later(data_, server());
    ASSERT_TRUE(later.settle());
    EXPECT_TRUE(UcitajSaServera::bAzurirano);
    EXPECT_EQ(later.names(), kSampleNames);
    for (const auto& e : UcitajSaServera::igre)
        EXPECT_TRUE(isPng(cache() / e.Slika)) << e.Slika;
}

TEST_F(Loader, TheCachedCatalogueIsInUseAtStartAndPicturesAreNeverFetchedTwice) {
    serveSample(server_, "/mg/");
    {
        MoreGamesRun run(data_, server());
        ASSERT_TRUE(run.settle());
    }
    // The server changes a picture: the cache keeps the one it has.
    const std::string before = readFile(cache() / "starlight_stage.png");
    server_.setReply("/mg/starlight_stage.png", {200, pngOf(3, 3), 0});
    // The delay of 1000 ms leaves time to see the cached names in use and the flag still false
    // before the answer changes either.
    server_.setReply("/mg/banner.xml", {200, readFile(sampleFolder() / "banner.xml"), 1000});
    MoreGamesRun second(data_, server());
    EXPECT_EQ(second.names(), kSampleNames); // read from the cache before any answer
    EXPECT_FALSE(UcitajSaServera::bAzurirano);
    ASSERT_TRUE(second.settle());
    EXPECT_TRUE(UcitajSaServera::bAzurirano);
    // The counts cover both runs: the catalogue is asked for once in each, while the picture's
    // single request dates from the first run.
    EXPECT_EQ(server_.requestsFor("/mg/banner.xml"), 2);
    EXPECT_EQ(server_.requestsFor("/mg/starlight_stage.png"), 1);
    EXPECT_EQ(readFile(cache() / "starlight_stage.png"), before);
}

TEST_F(Loader, AnEmptyServerCatalogueReplacesTheCachedOne) {
    serveSample(server_, "/mg/");
    {
        MoreGamesRun run(data_, server());
        ASSERT_TRUE(run.settle());
    }
    // A root without entries is a valid catalogue, not a failure, so it has to replace the five
    // cached games instead of being ignored.
    server_.setReply("/mg/banner.xml", {200, "<orvGames/>", 1000});
    MoreGamesRun run(data_, server());
    EXPECT_EQ(run.names().size(), 5u); // the cached one until the answer
    ASSERT_TRUE(run.settle());
    EXPECT_TRUE(UcitajSaServera::bAzurirano);
    EXPECT_TRUE(UcitajSaServera::igre.empty());
    const auto cached = game::readCatalogue(readFile(cache() / "banner.xml"), "cache");
    // The empty error text tells a stored catalogue with no games apart from a file that could not
    // be read, which might also yield no entries.
    EXPECT_EQ(cached.error, "");
    EXPECT_TRUE(cached.entries.empty());
}

TEST_F(Loader, AJpegPictureIsStoredPngEncodedUnderItsJpegName) {
    server_.setReply("/mg/banner.xml", {200, orv(igra("Photo Game", "photo game.jpg")), 0});
    // The space in the catalogue's name is requested as %20, while the cached file keeps the plain
    // space.
    server_.setReply("/mg/photo%20game.jpg", {200, jpegOf(40, 20), 0});
    MoreGamesRun run(data_, server());
    ASSERT_TRUE(run.settle());
    ASSERT_TRUE(fs::exists(cache() / "photo game.jpg"));
    EXPECT_TRUE(isPng(cache() / "photo game.jpg"));
    const std::string bytes = readFile(cache() / "photo game.jpg");
    // Probing the stored bytes shows that 40 x 20 survived the change from JPEG to PNG. The
    // extension stays .jpg, so readers must go by the content.
    const auto size = platform::ImageCodecs().probeSize(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, (std::pair<int, int>{40, 20}));
}

// Every failure leaves the cached catalogue in use, writes nothing and fetches no picture.
TEST_F(Loader, FailedFetchesKeepTheCachedCatalogue) {
    // The cache is filled once and shared by all the cases below, so each one also depends on the
    // case before it having left the cache untouched.
    serveSample(server_, "/mg/");
    {
        MoreGamesRun run(data_, server());
        ASSERT_TRUE(run.settle());
    }
    const std::string cachedText = readFile(cache() / "banner.xml");
    // Opens 20 nested elements under the root and closes none. The expected message is the one
    // about depth, so the nesting has to be refused before the missing end tags are reported.
    std::string deep = "<orvGames>";
    for (int i = 0; i < 20; ++i)
        deep += "<Igra>";
    struct Case {
        const char* name;
        LoopbackHttpServer::Reply reply;
        const char* log;
    };
    // Most refused catalogues are sound but for one thing, so the cause is clear. The size case,
    // for example, puts 300 << 10 = 307200 spaces before a valid entry, and the late one would be
    // accepted if it came in time.
    const Case cases[] = {
        {"server error", {500, "oops", 0}, "ERROR: "},
        {"slow past the time-out", {200, orv(igra("Late", "late.png")), 3000}, "ERROR: "},
        {"not XML", {200, "<html><body>maintenance", 0}, "ERROR: "},
        // A captive portal answers with its own well-formed sign-in page.
        {"a sign-in page",
         {200,
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Sign in</title></head>"
          "<body><form method=\"post\" action=\"/login\"><input name=\"user\"/>"
          "<input type=\"submit\" value=\"Connect\"/></form></body></html>",
          0},
         "not a catalogue"},
        {"a repeated name",
         {200, orv(igra("A", "a.png") + igra("B", "b.png") + igra("A", "c.png")), 0},
         "comes twice"},
        {"a game without its address",
         {200, orv(igra("A", "a.png") + "<Igra><Naziv>B</Naziv><Slika>b.png</Slika></Igra>"), 0},
         "without its Adresa"},
        {"over the size cap",
         {200, orv(std::string(300 << 10, ' ') + igra("A", "a.png")), 0},
         "ERROR: "},
        {"entities",
         {200,
          "<!DOCTYPE orvGames [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><orvGames>" +
              igra("&x;", "a.png") + "</orvGames>",
          0},
         "document type"},
        {"nested too deep", {200, deep, 0}, "deeper than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server_.setReply("/mg/banner.xml", c.reply);
        // Holds the total of all requests so far, catalogue ones included. The run may add exactly
        // one to it, which rules out any picture fetch.
        const int pictureRequests = server_.requestsServed();
        // The reply is set before the run is made, and the time-out of 0.5 is far below the 3000
        // ms of the late answer.
        MoreGamesRun run(data_, server(), 0.5f);
        ASSERT_TRUE(run.settle());
        EXPECT_FALSE(UcitajSaServera::bAzurirano);
        EXPECT_EQ(run.names(), kSampleNames);
        EXPECT_EQ(readFile(cache() / "banner.xml"), cachedText);
        EXPECT_EQ(server_.requestsServed(), pictureRequests + 1); // the catalogue alone
        EXPECT_TRUE(run.logHas(c.log));
    }
}

// A newer catalogue whose write fails part-way (the disk filling up as it is written): the cached
// file stays whole and its entries in use, and no stray file is left.
TEST_F(Loader, ACatalogueWriteThatFailsHalfwayKeepsTheCachedOneWhole) {
    serveSample(server_, "/mg/");
    {
        MoreGamesRun run(data_, server());
        ASSERT_TRUE(run.settle());
    }
    const std::string cachedText = readFile(cache() / "banner.xml");
    server_.setReply("/mg/banner.xml",
                     {200, orv(igra("Newer", "newer.png") + igra("Newest", "newest.png")), 0});
    {
        MoreGamesRun run(data_, server());
        // Declared after the run, so it does not affect the start and is lifted before the run is
        // destroyed. Either of the two new entries is longer than 64 bytes by itself, so the
        // catalogue cannot be written whole.
        gametest::FileSizeLimit limit(64);
        ASSERT_TRUE(limit.ok());
        ASSERT_TRUE(run.settle());
        EXPECT_EQ(run.names(), kSampleNames);
        EXPECT_TRUE(run.logHas("ERROR"));
    }
    EXPECT_EQ(readFile(cache() / "banner.xml"), cachedText);
    for (const auto& e : fs::directory_iterator(cache()))
        EXPECT_EQ(e.path().filename().string().find(".part-"), std::string::npos) << e.path();
}

TEST_F(Loader, ACacheFileThatCannotBeReplacedLeavesTheCachedEntriesShown) {
    serveSample(server_, "/mg/");
    // A folder where the catalogue file should be: neither readable as text nor replaceable.
    fs::create_directories(cache() / "banner.xml");
    MoreGamesRun run(data_, server());
    ASSERT_TRUE(run.settle());
    // The flag reports that the server's catalogue arrived, even though it could not be stored.
    // The entries in use remain those read at the start, here none, and the pictures are fetched
    // all the same.
    EXPECT_TRUE(UcitajSaServera::bAzurirano);
    EXPECT_TRUE(UcitajSaServera::igre.empty());
    EXPECT_TRUE(run.logHas("ERROR"));
    for (const auto& name : {"moonlit_ballroom.png", "ocean_pearl_spa.png"})
        EXPECT_TRUE(isPng(cache() / name)) << name;
    EXPECT_TRUE(fs::is_directory(cache() / "banner.xml"));
}

TEST_F(Loader, HostileEntriesNeverReachTheFileSystem) {
    // 5 << 20 is 5242880 bytes, sent as heavy.png to go over the picture size cap.
    const std::string big(5u << 20, 'x');
    server_.setReply(
        "/mg/banner.xml",
        {200,
         orv(igra("Up", "../escape.png") + igra("Abs", (data_ / "abs.png").string()) +
             igra("Sub", "sub/inner.png") + igra("Self", "banner.xml") + igra("Huge", "huge.png") +
             igra("Heavy", "heavy.png") + igra("Broken", "broken.png") + igra("Fine", "fine.png")),
         0});
    // "/mg/../escape.png" resolves to this path. A real picture waits there, so the zero requests
    // checked below mean that the loader never asked, not that the server had nothing to give.
    server_.setReply("/escape.png", {200, pngOf(2, 2), 0});
    // One pixel over the side limit and only one pixel high, so the side alone is the reason for
    // refusal.
    server_.setReply("/mg/huge.png", {200, pngOf(UcitajSaServera::kMaxPictureSide + 1, 1), 0});
    server_.setReply("/mg/heavy.png", {200, big, 0});
    // Starts with the genuine PNG signature, so a check of the first bytes would pass and only
    // decoding reveals the damage.
    server_.setReply("/mg/broken.png", {200, "\x89PNG\r\n\x1a\nnot really", 0});
    server_.setReply("/mg/fine.png", {200, pngOf(4, 4), 0});
    MoreGamesRun run(data_, server());
    ASSERT_TRUE(run.settle());
    // Unsafe picture names cost only their own entries, unlike a repeated name or a missing
    // address, which make the loader refuse the whole catalogue.
    EXPECT_TRUE(UcitajSaServera::bAzurirano);
    // The unsafe names are left out of the catalogue; the rest is in use.
    EXPECT_EQ(run.names(), (std::vector<std::string>{"Huge", "Heavy", "Broken", "Fine"}));
    // Both folders are checked because "../escape.png" taken from the cache folder would land in
    // data_, where the absolute path points too.
    for (const char* refused : {"escape.png", "abs.png", "sub", "inner.png"}) {
        EXPECT_FALSE(fs::exists(data_ / refused)) << refused;
        EXPECT_FALSE(fs::exists(cache() / refused)) << refused;
    }
    EXPECT_EQ(server_.requestsFor("/escape.png"), 0);
    // The entry "Self" names the catalogue's own file as its picture. Had it been accepted, the
    // picture could have overwritten the catalogue.
    EXPECT_TRUE(fs::is_regular_file(cache() / "banner.xml"));
    EXPECT_EQ(game::readCatalogue(readFile(cache() / "banner.xml"), "cache").entries.size(), 4u);
    // Pictures over the decode limits or the size cap, or that do not decode, are not stored.
    EXPECT_FALSE(fs::exists(cache() / "huge.png"));
    EXPECT_FALSE(fs::exists(cache() / "heavy.png"));
    EXPECT_FALSE(fs::exists(cache() / "broken.png"));
    EXPECT_TRUE(isPng(cache() / "fine.png"));
    EXPECT_TRUE(run.logHas("left out"));
    EXPECT_TRUE(run.logHas("heavy.png ERROR: "));
    EXPECT_TRUE(run.logHas("huge.png ERROR: "));
}

// Pictures far larger than a banner shows: each is scaled down to at most 2000 x 720 pixels (its
// shape kept) and the log says so; one within the bound is stored as it came. Decoding, scaling
// and encoding run on the background threads, never in a frame.
TEST_F(Loader, LargePicturesAreStoredScaledToABannerOffTheFrame) {
    server_.setReply("/mg/banner.xml",
                     {200,
                      orv(igra("Square", "square.png") + igra("Wide", "wide.png") +
                          igra("Tall", "tall.png") + igra("Fine", "fine.png")),
                      0});
    // The factor is the smaller of 2000 / width and 720 / height, and never above 1. For wide.png,
    // 2000 / 4096 is about 0.488, so 400 becomes 195.3 and is stored as 195; for tall.png, 720 /
    // 3000 = 0.24 turns 300 into 72.
    const struct {
        const char* name;
        int width, height;    // served
        int storedW, storedH; // stored
    } pictures[] = {
        {"square.png", 2048, 2048, 720, 720},
        {"wide.png", 4096, 400, 2000, 195},
        {"tall.png", 300, 3000, 72, 720},
        {"fine.png", 500, 180, 500, 180},
    };
    for (const auto& p : pictures)
        server_.setReply(std::string("/mg/") + p.name, {200, pngOf(p.width, p.height), 0});
    MoreGamesRun run(data_, server());
    auto codec = std::make_shared<RecordingCodec>();
    // The recording codec must be in place before the first picture is decoded, or the total of 8
    // calls checked below would fall short.
    run.rt().platform().images = codec;
    ASSERT_TRUE(run.settle());
    // A separate codec reads the results, so the checks add nothing to the recorded calls.
    const platform::ImageCodecs reader;
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.name);
        const std::string bytes = readFile(cache() / p.name);
        const auto size = reader.probeSize(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        ASSERT_TRUE(size);
        EXPECT_EQ(*size, std::make_pair(p.storedW, p.storedH));
        const std::string note = std::string(p.name) + " is " + std::to_string(p.width) + " x " +
                                 std::to_string(p.height) +
                                 " pixels, more than a banner shows (at most 2000 x 720): "
                                 "scaled to " +
                                 std::to_string(p.storedW) + " x " + std::to_string(p.storedH);
        // Checks both directions: the note must be there for a scaled picture and absent for
        // fine.png. Comparing widths is enough because every scaled picture in the table changes
        // its width.
        EXPECT_EQ(run.logHas(note), p.width != p.storedW) << note;
    }
    const auto calls = codec->calls();
    // Four pictures at two calls each, so fine.png is encoded again as well, although its size
    // does not change.
    EXPECT_EQ(calls.size(), 8u); // a decode and an encode each
    // This thread is the one that calls settle(), so a call recorded with its id would have held
    // up a frame.
    for (const auto& call : calls)
        EXPECT_NE(call.thread, std::this_thread::get_id()) << call.what << " in a frame";
}

} // namespace
} // namespace mgtest
