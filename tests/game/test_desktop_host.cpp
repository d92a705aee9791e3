// The desktop host's pure parts: the language from the locale, file names that never overwrite,
// the banner placeholder's height and the ad state. Nothing here touches the desktop.

#include "game_fixture.h"
#include "platform/DesktopHost.h"
#include "platform/ImageCodecs.h"
#include "tests/engine/scratch_mount.h"
#include "tests/engine/special_files.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// Rows cover each way a name is cut down: territory, codeset and modifier are dropped
// ("sr_RS@latin" gives local_sr), "-" splits like "_", and case is ignored. Some game codes differ
// from the locale's own: bg gives local_bl, cs local_cz, sv local_sw, id local_in. A language
// without texts, "C", "POSIX" and an empty name all give local_en.
TEST(DesktopLanguage, MapsLocalesToTheGamesCodes) {
    struct Case {
        const char* locale;
        const char* code;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", "local_de"}, {"en_US.UTF-8", "local_en"}, {"en_GB", "local_en"},
        {"bg_BG.UTF-8", "local_bl"}, {"cs_CZ.UTF-8", "local_cz"}, {"el_GR.UTF-8", "local_el"},
        {"fr_CA", "local_fr"},       {"hr_HR", "local_hr"},       {"hu_HU", "local_hu"},
        {"nl_BE", "local_nl"},       {"pl_PL", "local_pl"},       {"ru_RU.KOI8-R", "local_ru"},
        {"sr_RS@latin", "local_sr"}, {"sv_SE.UTF-8", "local_sw"}, {"ar_EG.UTF-8", "local_ar"},
        {"es_MX", "local_es"},       {"it_IT@euro", "local_it"},  {"pt_BR.UTF-8", "local_pt"},
        {"ro_RO", "local_ro"},       {"tr_TR", "local_tr"},       {"id_ID", "local_in"},
        {"ko_KR.UTF-8", "local_ko"}, {"ms_MY", "local_ms"},       {"th_TH", "local_th"},
        {"vi_VN", "local_vi"},       {"zh_CN.UTF-8", "local_zh"}, {"zh_TW", "local_zh"},
        {"ja_JP.UTF-8", "local_en"}, {"fi_FI", "local_en"},       {"C", "local_en"},
        {"C.UTF-8", "local_en"},     {"POSIX", "local_en"},       {"", "local_en"},
        {"de", "local_de"},          {"pt-BR", "local_pt"},       {"local_sw", "local_sw"},
        {"LOCAL_DE", "local_de"},    {"local_xx", "local_en"},    {"DE_de", "local_de"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::gameLanguage(c.locale), c.code) << c.locale;
}

// The way back from game code to standard tag, so the codes that differ must be undone: local_sw
// gives "sv", not "sw". Case is ignored here too, and an unknown code gives "en".
TEST(DesktopLanguage, TagsEachGameLanguageWithItsCode) {
    struct Case {
        const char* game;
        const char* tag;
    };
    const Case cases[] = {
        {"local_en", "en"}, {"local_sw", "sv"}, {"local_in", "id"}, {"local_bl", "bg"},
        {"local_cz", "cs"}, {"local_ar", "ar"}, {"LOCAL_ZH", "zh"}, {"local_xx", "en"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::languageTag(c.game), c.tag) << c.game;
}

// An empty variable counts as unset: in the second row LC_ALL is "" and the choice falls through
// to LC_MESSAGES, giving local_de. With none of the three set the result is English.
TEST(DesktopLanguage, ReadsLcAllThenLcMessagesThenLang) {
    struct Case {
        std::map<std::string, std::string> env;
        const char* code;
    };
    const Case cases[] = {
        {{{"LC_ALL", "fr_FR.UTF-8"}, {"LC_MESSAGES", "de_DE"}, {"LANG", "it_IT"}}, "local_fr"},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", "de_DE"}, {"LANG", "it_IT"}}, "local_de"},
        {{{"LANG", "cs_CZ.UTF-8"}}, "local_cz"},
        {{}, "local_en"},
    };
    for (const Case& c : cases) {
        // The lookup is handed in, so the test never changes the process environment. Like
        // std::getenv it returns nullptr for a missing name; the pointers it returns point into
        // c.env, which outlives the call.
        auto getenv = [&](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(platform::desktopLanguage(getenv), c.code);
    }
}

// The number goes before the extension and starts at 2. The second copy has the same content as
// the first and still gets a new name: this function does not compare contents, unlike a save
// through SaveToGallery.
TEST(DesktopHostFiles, CopiesNeverOverwrite) {
    const auto dir = gametest::freshFolder("dressup-desktop");
    const auto source = dir / "Photo01.png";
    std::ofstream(source, std::ios::binary) << "picture one";
    const auto pictures = dir / "Pictures";
    const auto first = platform::copyWithoutOverwriting(source, pictures);
    const auto second = platform::copyWithoutOverwriting(source, pictures);
    // The source changes before the third copy, so if that copy had replaced the first one,
    // reading `first` below would give "picture two".
    std::ofstream(source, std::ios::binary) << "picture two";
    const auto third = platform::copyWithoutOverwriting(source, pictures);
    EXPECT_EQ(first.filename(), "Photo01.png");
    EXPECT_EQ(second.filename(), "Photo01 (2).png");
    EXPECT_EQ(third.filename(), "Photo01 (3).png");
    std::ifstream in(first, std::ios::binary);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "picture one");
    EXPECT_THROW(platform::copyWithoutOverwriting(dir / "missing.png", pictures),
                 engine::ServiceError);
    // `pictures` exists by now but is a folder; as a source it must fail just like a missing file.
    EXPECT_THROW(platform::copyWithoutOverwriting(pictures, dir / "other"), engine::ServiceError);
    std::filesystem::remove_all(dir);
}

// Covers both edges of each height band and both sides of the step where high densities get a
// reduced banner.
TEST(DesktopHostAds, BannerHeightFollowsTheScreen) {
    struct Case {
        int height;
        float dpi;
        float banner;
    };
    // The band is chosen by raw pixel height: 400 gives 32, 401 to 720 gives 50, 721 and up gives
    // 90. That value is scaled by dpi/160: at 299 dpi, 90 becomes 168.19 and the fraction is
    // dropped. At 320 and 480 dpi a factor of 0.6 follows, so 1920 px at 480 dpi is 90 * 3 * 0.6 =
    // 162. A dpi of 0 gives 0.
    const Case cases[] = {
        {400, 160, 32},   {401, 160, 50},   {720, 160, 50},
        {721, 160, 90},   {1280, 320, 108}, // 180 at 320 dpi, then 0.6 of it
        {1280, 299, 168}, {1280, 0, 0},     {1920, 480, 162},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(platform::bannerHeightPixels(c.height, c.dpi), c.banner)
            << c.height << " px, " << c.dpi << " dpi";
}

TEST(DesktopHostAds, ShowsTheBannerAndAShortInterstitialCard) {
    platform::HostOptions o;
    o.interactive = false;
    o.log = [](engine::LogLevel, std::string_view) {};
    const auto dir = gametest::freshFolder("dressup-desktop-ads");
    o.dataDir = dir;
    double now = 10;
    // The clock reads `now` by reference, so the test moves time by adding to it instead of
    // sleeping. `now` is declared before the host and so outlives it.
    o.clock = [&now] { return platform::HostClockReading{1, now}; };
    platform::DesktopHost host(o);
    EXPECT_FALSE(host.adView().bannerShown);
    host.call("ShowBanner", {std::string("")});
    host.call("Eclipse_Reklame", {std::string("Save!")});
    EXPECT_TRUE(host.adView().bannerShown);
    EXPECT_TRUE(host.adView().interstitialShown);
    EXPECT_EQ(host.adView().interstitialPlacement, "Save!");
    // At exactly kInterstitialSeconds after the start the card is already gone. Nothing is called
    // on the host in between, so adView() has to work this out from the clock when it is read.
    now += platform::DesktopHost::kInterstitialSeconds;
    EXPECT_FALSE(host.adView().interstitialShown);
    host.call("HideBanner", {std::string("")});
    EXPECT_FALSE(host.adView().bannerShown);
    // Analytics labels go to the data folder's log, one line each.
    host.call("callFlurry", {std::string("about***linkGoogle+")});
    // A line break inside a label must be written as a backslash and an "n"; otherwise this one
    // label would read back as two lines.
    host.call("callFlurry", {std::string("two\nlines")});
    std::ifstream in(host.analyticsLog());
    std::vector<std::string> lines;
    // What comes before the first tab is not compared, so only the label is kept. A line without a
    // tab stays whole, because npos + 1 wraps to 0.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.substr(line.find('\t') + 1));
    EXPECT_EQ(lines, (std::vector<std::string>{"about***linkGoogle+", "two\\nlines"}));
    // Pictures handed over must exist.
    EXPECT_THROW(host.call("SaveToGallery", {(dir / "none.png").string()}), engine::ServiceError);
    // This host is not interactive, yet the bad paths still throw: the picture is checked even
    // where the desktop would not be changed.
    EXPECT_THROW(host.call("Wallpaper", {std::string("")}), engine::ServiceError);
    std::filesystem::remove_all(dir);
}

// Opens nothing; keeps what it was asked to open.
class KeptLinks : public engine::LinkOpener {
public:
    std::vector<std::string> opened;
    // Returning true tells the host that the page was opened, so it sees no failure to handle.
    bool open(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
};

TEST(DesktopHostLinks, RateLeavesTheStorePageToTheGameAndTheOthersOpenTheirPages) {
    platform::HostOptions o;
    o.log = [](engine::LogLevel, std::string_view) {};
    const auto dir = gametest::freshFolder("dressup-desktop-links");
    o.dataDir = dir;
    // Shared with the host through the options; the test keeps its own pointer to read `opened`
    // afterwards.
    auto links = std::make_shared<KeptLinks>();
    o.links = links;
    o.socialPage = "https://social.example/";
    o.developerPage = "https://store.example/dev";
    platform::DesktopHost host(o);
    // Rate comes with an address and must still open nothing. The other two calls carry no
    // address, so the pages they open can only come from the options above.
    host.call("Rate", {std::string("https://store.example/app")});
    EXPECT_EQ(links->opened, std::vector<std::string>{});
    host.call("OpenFacebook", {});
    host.call("MoreGames", {std::string("")});
    EXPECT_EQ(links->opened,
              (std::vector<std::string>{"https://social.example/", "https://store.example/dev"}));
    std::filesystem::remove_all(dir);
}

// An analytics line the disk refuses is an error the caller logs, not a line lost silently.
TEST(DesktopHostFiles, AnAnalyticsLineTheDiskRefusesIsAnError) {
    // A tiny file system of its own lets the disk really run full without touching the machine's.
    // Where it cannot be set up the test is skipped, not failed.
    services_test::ScratchMount disk("size=64k");
    if (!disk.ok())
        GTEST_SKIP() << disk.why();
    platform::HostOptions o;
    o.interactive = false;
    o.log = [](engine::LogLevel, std::string_view) {};
    o.dataDir = disk.path();
    platform::DesktopHost host(o);
    // Filled only once the host exists, so the failure met below belongs to callFlurry and not to
    // the host's construction.
    ASSERT_TRUE(disk.fillSpace());
    // Caught by hand instead of with EXPECT_THROW because the message matters: it must name the
    // log file and carry the system's reason.
    try {
        host.call("callFlurry", {std::string("first")});
        ADD_FAILURE() << "the line was taken on a full disk";
    } catch (const engine::ServiceError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find(host.analyticsLog().string()), std::string::npos) << what;
        EXPECT_NE(what.find("No space left on device"), std::string::npos) << what;
    }
}

// "analytics.log" as a FIFO, a device, a socket or a link: a tap's label is refused with the
// reason at once (no wait for a reader), and nothing reaches what is there.
TEST(DesktopHostFiles, AnAnalyticsLogThatIsNoRegularFileIsRefused) {
    const auto dir = gametest::freshFolder("dressup-desktop-special");
    const services_test::SpecialFiles specials(dir / "special");
    for (const auto& file : specials.files()) {
        platform::HostOptions o;
        o.interactive = false;
        o.log = [](engine::LogLevel, std::string_view) {};
        // Each kind gets its own data folder, so no host finds a log left by the case before.
        o.dataDir = dir / file.kind;
        std::filesystem::create_directories(o.dataDir);
        platform::DesktopHost host(o);
        // Renaming puts the very same file in the log's place, where a copy would be a different
        // one. Both paths lie under `dir`, as a rename cannot cross file systems. A FIFO opened
        // for writing in the blocking way would hang here, since nobody reads it.
        std::filesystem::rename(file.path, host.analyticsLog());
        try {
            host.call("callFlurry", {std::string("btn***play")});
            ADD_FAILURE() << "the line went into " << file.kind;
        } catch (const engine::ServiceError& e) {
            EXPECT_NE(std::string(e.what()).find("not a regular file (" + file.kind + ")"),
                      std::string::npos)
                << e.what();
        }
        // Moved back to the path it was made under before it is examined for changes.
        std::filesystem::rename(host.analyticsLog(), file.path);
        EXPECT_EQ(specials.changed(file), "") << file.kind;
    }
    std::filesystem::remove_all(dir);
}

// The bare code "sv" must arrive as the game's own local_sw.
TEST(DesktopHostLanguage, ReportsTheGivenLanguageToTheSplashScene) {
    platform::HostOptions o;
    o.interactive = false;
    o.language = "sv";
    o.log = [](engine::LogLevel, std::string_view) {};
    platform::DesktopHost host(o);
    std::vector<std::string> got;
    // The report comes from within setSink, so `got` can be checked straight after it without
    // waiting.
    host.setSink([&](std::string obj, std::string msg, std::string arg) {
        got.push_back(obj + " " + msg + " " + arg);
    });
    EXPECT_EQ(got, (std::vector<std::string>{"Splash Lokalizacija local_sw"}));
}

// A language given on the command line that the game has no texts for falls back to English,
// with a warning that names it; a known one warns of nothing. The language is reported (and
// logged) once: taking the sink away when the runtime goes installs nothing.
TEST(DesktopHostLanguage, WarnsOfAnUnknownCodeAndReportsOnce) {
    struct Case {
        const char* given;
        const char* reported;
        bool warned;
    };
    // "C" given by hand counts as unknown and is warned about, although the result is English as
    // for "en_US". Names with a territory are cut to a known language and pass without a warning.
    const Case cases[] = {
        {"xx", "local_en", true},        {"local_xx", "local_en", true}, {"C", "local_en", true},
        {"local_en", "local_en", false}, {"en_US", "local_en", false},   {"de", "local_de", false},
        {"pt_BR", "local_pt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        std::vector<std::pair<engine::LogLevel, std::string>> logged;
        platform::HostOptions o;
        o.interactive = false;
        o.language = c.given;
        // Both arguments are stored as values: the text is copied out of the view, so it can be
        // read after the log call has returned.
        o.log = [&](engine::LogLevel l, std::string_view t) { logged.emplace_back(l, t); };
        platform::DesktopHost host(o);
        std::vector<std::string> got;
        host.setSink(
            [&](std::string, std::string msg, std::string arg) { got.push_back(msg + " " + arg); });
        // A second report could not show in `got`, since an empty sink receives nothing. It would
        // show in the log, where `reports` below would count 2 instead of 1.
        host.setSink({});
        EXPECT_EQ(got, std::vector<std::string>{std::string("Lokalizacija ") + c.reported});
        int warnings = 0, reports = 0;
        for (const auto& [level, text] : logged) {
            if (level == engine::LogLevel::Warning) {
                ++warnings;
                // The warning must quote the text as it was given, not the English code used in
                // its place.
                EXPECT_NE(text.find(std::string("\"") + c.given + "\""), std::string::npos) << text;
            }
            // The comparison adds 1 for an exact match and 0 otherwise, so other log lines do not
            // disturb the count.
            reports += text == std::string("host: language ") + c.reported;
        }
        EXPECT_EQ(warnings, c.warned ? 1 : 0);
        EXPECT_EQ(reports, 1);
    }
}

} // namespace

namespace {

// Stand-in helper programs on PATH: each writes its arguments, one per line, to <dir>/<name>.args
// and prints `output`. The environment is put back afterwards.
class FakePrograms : public ::testing::Test {
protected:
    // The environment belongs to the whole process, so the old values are saved before the first
    // change. PATH then holds nothing but the test's own bin folder: a helper that was not faked
    // does not exist for the host, and no real desktop tool can run. HOME moves too, so that a
    // fallback to the home folder stays inside dir_.
    void SetUp() override {
        dir_ = gametest::freshFolder("dressup-fakebin");
        for (const char* name : {"PATH", "XDG_CURRENT_DESKTOP", "HOME"}) {
            const char* v = std::getenv(name);
            // nullopt marks a variable that was not set at all, which differs from one set to an
            // empty string.
            saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
        }
        ::setenv("PATH", (dir_ / "bin").c_str(), 1);
        ::setenv("HOME", (dir_ / "home").c_str(), 1);
        std::filesystem::create_directories(dir_ / "bin");
        std::filesystem::create_directories(dir_ / "home");
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            // A variable that was unset before is removed again; setting it to "" would leave
            // later tests with a different environment.
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        std::filesystem::remove_all(dir_);
    }
    // The script relies on the shell's built-in printf, as PATH offers no other tools. Quoting
    // "$@" keeps an argument with blanks on one line. The redirect empties the file on each run,
    // so only the last call's arguments remain, and it creates the file even for a call without
    // arguments. `output` sits between single quotes and must not contain one.
    void fake(const std::string& name, const std::string& output, int status = 0) {
        const auto path = dir_ / "bin" / name;
        std::ofstream(path) << "#!/bin/sh\n"
                            << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                            << (dir_ / (name + ".args")).string() << "'\n"
                            << "printf '%s' '" << output << "'\n"
                            << "exit " << status << "\n";
        // Without the execute permission the script could not be started through PATH.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    // Gives an empty list both for a program that never ran and for one that ran without
    // arguments; tests that need to tell them apart look for the file itself.
    std::vector<std::string> argsOf(const std::string& name) {
        std::ifstream in(dir_ / (name + ".args"));
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }
    // Builds an interactive host, one that does run helper programs, with its log and messages
    // kept in the fixture. The callbacks hold `this`, so a host must not outlive the test.
    std::unique_ptr<platform::DesktopHost> makeHost() {
        platform::HostOptions o;
        o.interactive = true;
        o.dataDir = dir_ / "data";
        o.log = [this](engine::LogLevel, std::string_view t) { log_.emplace_back(t); };
        auto host = std::make_unique<platform::DesktopHost>(o);
        host->setSink([this](std::string obj, std::string msg, std::string arg) {
            std::lock_guard lock(mutex_);
            sent_.push_back(obj + "|" + msg + "|" + arg);
        });
        // The language report arrives during setSink, so clearing afterwards removes exactly that
        // and lets tests compare sent() as a whole. It also drops messages of an earlier host in
        // the same test.
        std::lock_guard lock(mutex_);
        sent_.clear(); // the language report at start
        return host;
    }
    std::vector<std::string> sent() {
        std::lock_guard lock(mutex_);
        return sent_;
    }
    // One of the game's photos (a real PNG in the photo folder) whose name a shell would mangle.
    std::filesystem::path oddPicture() {
        // The name holds a command substitution, both kinds of quotes, blanks and a non-ASCII
        // letter. If a shell ever read it, a file named "pwned" would appear. Calling this again
        // rewrites the same file with the same pixels and returns the same path.
        const auto p = photoFolder() / "odd $(touch pwned) 'x' \"y\" ü.png";
        writePng(p);
        return p;
    }
    // The data folder's photo folder, where the host takes pictures from.
    std::filesystem::path photoFolder() {
        std::filesystem::create_directories(dir_ / "data" / "Velvetine Games");
        return dir_ / "data" / "Velvetine Games";
    }
    // A small PNG; pictures of another `red` are other pictures.
    static void writePng(const std::filesystem::path& file, std::uint8_t red = 0) {
        engine::Image image(4, 4);
        // One changed byte in the first pixel is enough to make the encoded file differ, so tests
        // can produce a same-named picture with other content.
        image.rgba[0] = red;
        const auto bytes = platform::ImageCodecs().encodePng(image);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    // Looks for `text` anywhere within a line, so tests do not depend on the full wording.
    bool logged(const std::string& text) const {
        for (const auto& l : log_)
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }

    std::filesystem::path dir_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    std::vector<std::string> log_;
    // Guards sent_: the picker test polls it from the test's thread while the host's answer may
    // come in from another one.
    std::mutex mutex_;
    std::vector<std::string> sent_;
};

TEST_F(FakePrograms, SavesIntoThePicturesFolderTheDesktopNames) {
    // The output ends in a line break, which the host has to strip; left in, the pictures would
    // not land in "Bilder".
    fake("xdg-user-dir", (dir_ / "Bilder").string() + "\n");
    auto host = makeHost();
    const auto picture = oddPicture();
    host->call("SaveToGallery", {picture.string()});
    host->call("SaveToGallery", {picture.string()});
    EXPECT_EQ(argsOf("xdg-user-dir"), (std::vector<std::string>{"PICTURES"}));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "Bilder" / picture.filename()));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "pwned"));
    // A shell would create the file in the current folder, so that is checked besides dir_.
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    // The same picture saved twice is one file, and each save says it is in Pictures.
    const auto filesIn = [](const std::filesystem::path& folder) {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    EXPECT_EQ(filesIn(dir_ / "Bilder"), std::vector<std::string>{picture.filename().string()});
    const std::string saved = "Komunikacija|IshodAkcije|SaveToGallery:saved";
    EXPECT_EQ(sent(), (std::vector<std::string>{saved, saved}));
    // Another picture of the same name is another file; so is the first one under a new name
    // already there, which is not copied again.
    writePng(picture, 7);
    // Same name but other pixels: the new file takes the " (2)" name and the first stays.
    host->call("SaveToGallery", {picture.string()});
    // The first picture, with red 0, is now called renamed.png. Photo01.png has the same pixels,
    // so the host must find it by content under the other name and copy nothing. The folder ends
    // with two files, while the fourth save still answers "saved".
    std::filesystem::rename(dir_ / "Bilder" / picture.filename(), dir_ / "Bilder" / "renamed.png");
    writePng(photoFolder() / "Photo01.png");
    host->call("SaveToGallery", {(photoFolder() / "Photo01.png").string()});
    EXPECT_EQ(filesIn(dir_ / "Bilder"),
              (std::vector<std::string>{"odd $(touch pwned) 'x' \"y\" ü (2).png", "renamed.png"}));
    EXPECT_EQ(sent().size(), 4u);
}

// What the messenger hears after each answer: the outcome of what the host did, and for a refused
// call nothing (the call throws, and the game says so itself).
TEST_F(FakePrograms, TellsTheMessengerHowEachSaveWallpaperAndShareEnded) {
    fake("xdg-user-dir", (dir_ / "Bilder").string() + "\n");
    struct Case {
        const char* desktop;
        const char* helper; // a fake wallpaper program, and its exit status
        int status;
        const char* wallpaper;
    };
    // Each row is a desktop, its helper with the exit status, and the expected outcome: status 0
    // is "set", any other tried here is "failed". XFCE has no helper and gives "unsupported".
    for (const Case c :
         {Case{"GNOME", "gsettings", 0, "set"}, Case{"GNOME", "gsettings", 1, "failed"},
          Case{"KDE", "plasma-apply-wallpaperimage", 0, "set"},
          Case{"KDE", "plasma-apply-wallpaperimage", 2, "failed"},
          Case{"XFCE", "", 0, "unsupported"}}) {
        SCOPED_TRACE(std::string(c.desktop) + " " + c.helper + " " + std::to_string(c.status));
        ::setenv("XDG_CURRENT_DESKTOP", c.desktop, 1);
        // Both helpers go before each case, so one faked for an earlier row cannot be found in
        // this one. Removing a file that is not there is no error.
        std::filesystem::remove(dir_ / "bin" / "gsettings");
        std::filesystem::remove(dir_ / "bin" / "plasma-apply-wallpaperimage");
        if (*c.helper)
            fake(c.helper, "", c.status);
        auto host = makeHost();
        host->call("Wallpaper", {oddPicture().string()});
        // Exactly one message is expected for each call, even where the host has to run its helper
        // more than once.
        EXPECT_EQ(sent(), std::vector<std::string>{
                              std::string("Komunikacija|IshodAkcije|Wallpaper:") + c.wallpaper});
    }
    // A refused picture throws and tells nothing; a save that cannot write throws too.
    auto host = makeHost();
    EXPECT_THROW(host->call("SaveToGallery", {"/etc/passwd"}), engine::ServiceError);
    EXPECT_THROW(host->call("Wallpaper", {"/etc/passwd"}), engine::ServiceError);
    // No save has succeeded in this test so far, so the folder does not exist yet and its name can
    // be taken by a plain file. The picture itself is acceptable; only the writing fails.
    std::ofstream(dir_ / "Bilder") << "a file where the folder should be";
    EXPECT_THROW(host->call("SaveToGallery", {oddPicture().string()}), engine::ServiceError);
    EXPECT_TRUE(sent().empty());
    // Headless: nothing changes on the desktop, and nothing is claimed.
    platform::HostOptions o;
    o.interactive = false;
    o.dataDir = dir_ / "data";
    o.log = [](engine::LogLevel, std::string_view) {};
    platform::DesktopHost headless(o);
    std::vector<std::string> told;
    // The sink also gets the language report, so only outcome messages are kept.
    headless.setSink([&](std::string, std::string msg, std::string arg) {
        if (msg == "IshodAkcije")
            told.push_back(arg);
    });
    // The picture is one the host would accept, so the silence comes from not being interactive
    // and not from a refusal.
    for (const char* method : {"SaveToGallery", "Wallpaper", "Share"})
        headless.call(method, {oddPicture().string()});
    EXPECT_TRUE(told.empty());
}

TEST_F(FakePrograms, SavesAndSetsOnlyTheGamesOwnPhotos) {
    ::setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
    fake("xdg-user-dir", (dir_ / "Bilder").string() + "\n");
    fake("gsettings", "");
    // A picture outside the photo folder, a photo folder file that is no picture, a link out of
    // the folder, a folder, a file that is too large to be a picture.
    const auto outside = dir_ / "elsewhere.png";
    writePng(outside, 1);
    // The name ends in .png but the content is text, so a check of the extension alone would let
    // it pass.
    std::ofstream(photoFolder() / "Photo01.png") << "root:x:0:0:root:/root:/bin/bash\n";
    // The link lies in the photo folder while its target does not, so comparing the path as
    // written would not be enough.
    std::filesystem::create_symlink("/etc/hostname", photoFolder() / "Photo02.png");
    std::filesystem::create_directory(photoFolder() / "Photo03.png");
    std::ofstream(photoFolder() / "Photo04.png") << "";
    // One byte more than 64 MiB: (64 << 20) + 1 = 67108865. Growing the file this way needs next
    // to no disk space.
    std::filesystem::resize_file(photoFolder() / "Photo04.png", (64u << 20) + 1); // sparse
    auto host = makeHost();
    for (const char* method : {"SaveToGallery", "Wallpaper"}) {
        for (const auto& path :
             {std::string("/etc/passwd"), std::string("/etc/hostname"), outside.string(),
              (photoFolder() / "Photo01.png").string(), (photoFolder() / "Photo02.png").string(),
              (photoFolder() / "Photo03.png").string(), (photoFolder() / "Photo04.png").string(),
              (photoFolder() / "Missing.png").string(), std::string()}) {
            // Cleared before each call, so the "refused" found below has to come from this path
            // and not from an earlier one.
            log_.clear();
            EXPECT_THROW(host->call(method, {path}), engine::ServiceError) << method << " " << path;
            EXPECT_TRUE(logged("refused")) << method << " " << path;
        }
    }
    // A refusal must leave no trace: neither target folder is created. The missing gsettings.args
    // shows that the helper never ran, as the fake writes that file on every run.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Bilder"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "data" / "Wallpapers"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "gsettings.args"));
    // A photo of the game's is taken.
    writePng(photoFolder() / "Photo05.png");
    host->call("SaveToGallery", {(photoFolder() / "Photo05.png").string()});
    EXPECT_TRUE(std::filesystem::exists(dir_ / "Bilder" / "Photo05.png"));
    // And another folder once the game names it.
    host->setPhotoFolder(dir_);
    // The same path was refused above; it is accepted now only because the photo folder has been
    // set to dir_, which contains it.
    host->call("SaveToGallery", {outside.string()});
    EXPECT_TRUE(std::filesystem::exists(dir_ / "Bilder" / "elsewhere.png"));
}

// No xdg-user-dir is faked, so the host cannot ask for the folder and falls back to "Pictures"
// under HOME, which the fixture has moved.
TEST_F(FakePrograms, WithoutXdgUserDirSavesIntoHomePictures) {
    auto host = makeHost();
    host->call("SaveToGallery", {oddPicture().string()});
    EXPECT_EQ(host->picturesFolder(), dir_ / "home" / "Pictures");
    // is_empty throws when the folder does not exist, so this also fails if the folder was never
    // created.
    EXPECT_FALSE(std::filesystem::is_empty(dir_ / "home" / "Pictures"));
}

// The desktop variable can hold several names separated by colons; GNOME has to be recognised as
// one entry of "ubuntu:GNOME".
TEST_F(FakePrograms, SetsTheGnomeWallpaperWithOneQuotedUriArgument) {
    ::setenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME", 1);
    fake("gsettings", "");
    auto host = makeHost();
    host->call("Wallpaper", {oddPicture().string()});
    const auto args = argsOf("gsettings");
    // Exactly four arguments means that the picture's name, blanks and all, reached the program as
    // a single one.
    ASSERT_EQ(args.size(), 4u);
    EXPECT_EQ(args[0], "set");
    EXPECT_EQ(args[1], "org.gnome.desktop.background");
    EXPECT_EQ(args[2], "picture-uri-dark"); // the last of the two calls
    // The kept copy's address, percent-encoded: no blank, quote or "$" is left in it.
    EXPECT_EQ(args[3].front(), '\'');
    EXPECT_EQ(args[3].back(), '\'');
    // gsettings reads the value as quoted text, so the single quotes at both ends belong to the
    // argument and are cut off before the address is checked.
    const std::string uri = args[3].substr(1, args[3].size() - 2);
    EXPECT_EQ(uri.rfind("file://", 0), 0u) << uri;
    EXPECT_EQ(uri.find_first_of(" '\"$()"), std::string::npos) << uri;
    // Traced from the name: the blank becomes %20, "$" %24, "(" %28 and ")" %29, so "odd $(touch
    // pwned)" turns into this text.
    EXPECT_NE(uri.find("odd%20%24%28touch%20pwned%29"), std::string::npos) << uri;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "pwned"));
}

// Calling Wallpaper must not throw here: the picture is fine and only the desktop lacks a way, so
// the log has to name that desktop.
TEST_F(FakePrograms, ExplainsWhenTheDesktopCannotSetAWallpaper) {
    ::setenv("XDG_CURRENT_DESKTOP", "XFCE", 1);
    auto host = makeHost();
    host->call("Wallpaper", {oddPicture().string()});
    bool explained = false;
    for (const auto& l : log_)
        explained |= l.find("XFCE") != std::string::npos;
    EXPECT_TRUE(explained);
}

TEST_F(FakePrograms, PicksWithTheFileChooserAndHearsACancel) {
    fake("zenity", (dir_ / "chosen one.png").string() + "\n");
    {
        // The inner scope ends the first host before the fake chooser is replaced by one that
        // cancels.
        auto host = makeHost();
        host->call("pickImage", {});
        // pickImage may return before the chooser is done, so the answer is awaited in steps of 10
        // ms, at most 500 of them or about 5 seconds. The loop ends at the first message, and a
        // missing answer fails the comparison below instead of hanging the test.
        for (int i = 0; i < 500 && sent().empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(sent(), (std::vector<std::string>{"Komunikacija|PutanjaSlike|" +
                                                    (dir_ / "chosen one.png").string()}));
        // The arguments can be read by now, since the fake writes them before it prints the path
        // the answer is made from.
        EXPECT_EQ(argsOf("zenity").front(), "--file-selection");
    }
    sent_.clear();
    // Exit status 1 and no output stand for a cancelled dialog. The host must still answer, with
    // an empty path, so that the cancel is heard.
    fake("zenity", "", 1);
    auto host = makeHost();
    host->call("pickImage", {});
    for (int i = 0; i < 500 && sent().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(sent(), (std::vector<std::string>{"Komunikacija|PutanjaSlike|"}));
}

} // namespace
