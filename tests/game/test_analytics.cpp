// The analytics sender and the host messenger: labels and texts reach the host unchanged, the
// picked picture's path reaches the gallery photo shoot unchanged, and refusals stay inside.

#include "core/PrefKeys.h"
#include "engine/Preferences.h"
#include "engine/Scene.h"
#include "game_fixture.h"
#include "host/DugmiciKomunikacija.h"
#include "host/Komunikacija.h"

#include <gtest/gtest.h>

using gametest::Game;
using gametest::GameOptions;

namespace {

// Stands for the gallery photo shoot: keeps every path it is sent.
class GalleryProbe : public engine::Component {
public:
    DRESSUP_COMPONENT(GalleryProbe)
    std::vector<std::string> paths;
    // The probe answers to this operation name, the one the messenger uses to pass a picked path
    // on. Paths are appended as they come, so a test can compare their order, and empty or odd
    // ones are kept like any other.
    void visit(engine::Visitor& v) override {
        v.operation("SlikaPutanja_novo", [this](const std::string& p) { paths.push_back(p); });
    }
};

GameOptions noHost() {
    GameOptions o;
    o.withHost = false;
    return o;
}

// A scene with the sender ("Flurry"), the messenger ("Komunikacija") and the photo shoot.
struct Bench {
    // The object names matter: send() and the tests look their targets up by them. The messenger
    // reaches the photo shoot through UcitavanjeGame instead, so that link is set here by hand.
    // The bench keeps a reference to the game and plain pointers into its scene, so declare it
    // after the Game it uses.
    explicit Bench(Game& g) : game(g) {
        engine::Scene& scene = game.rt().scenes().createEmptyScene("Bench");
        shoot = &scene.createObject("UcitajSliku").addComponent<GalleryProbe>();
        sender = &scene.createObject("Flurry").addComponent<game::DugmiciKomunikacija>();
        messenger = &scene.createObject("Komunikacija").addComponent<game::Komunikacija>();
        messenger->UcitavanjeGame = &shoot->gameObject();
    }
    // `object` must be in the bench's scene, because the result of find() is used without a check.
    void send(const std::string& object, const std::string& message, const std::string& arg) {
        game.rt().find(object)->sendMessage(message, arg, true);
    }
    Game& game;
    GalleryProbe* shoot;
    game::DugmiciKomunikacija* sender;
    game::Komunikacija* messenger;
};

// ---- Analytics ----------------------------------------------------------------------------------

TEST(Analytics, EveryLabelReachesTheHostUnchanged) {
    const std::vector<std::string> labels{
        "ScenaBiranje***btnSettings",    "ScenaBiranje***Character3",
        "ScenaBiranjeShop***Cancel",     "about***linkGoogle+",
        "about***linkPrivacyPolicy",     "Scenaplay***btnMenu",
        "ScenaPlay***btnRateUs",         "Scenaplay***elem03",
        "Scenaplay***elem1312",          "ScenaBiranje***btnPoz3",
        "settingmenu***dugmeMusic",      "kamera***escape",
        "ucitajslikumenu***btnDone",     "zadnjiekran***btnShareZE",
        "More games***lanternfablegame", "More games***frostgownparade",
        "More games***duskmaskparade",
    };
    Game game;
    Bench bench(game);
    for (const auto& label : labels)
        bench.send("Flurry", "ButtonClick", label);
    // The host records one argument list per call, so each label becomes a list of one. Comparing
    // the whole list also catches a label that is lost, doubled or out of order.
    std::vector<std::vector<std::string>> expected;
    for (const auto& label : labels)
        expected.push_back({label});
    EXPECT_EQ(game.host().argsOf("callFlurry"), expected);
    for (const auto& label : labels)
        EXPECT_TRUE(game.logHas(label)) << label;
}

TEST(Analytics, LabelsAreDroppedWithoutAHost) {
    Game game(noHost());
    Bench bench(game);
    bench.send("Flurry", "ButtonClick", "Scenaplay***btnHome");
    // The label's log line belongs to the delivery: with no host even that line must be absent.
    EXPECT_FALSE(game.logHas("Scenaplay***btnHome"));
}

TEST(Analytics, ARefusedLabelIsLoggedAsAnErrorAndLost) {
    Game game;
    Bench bench(game);
    // From here the recording host throws when callFlurry is called; the sender must not let that
    // out to whoever sent the message.
    game.host().failing = {"callFlurry"};
    EXPECT_NO_THROW(bench.send("Flurry", "ButtonClick", "Scenaplay***btnHome"));
    bool error = false, plain = false;
    // Sorts the log lines that carry the label: an Error entry sets `error`, one of another level
    // sets `plain`. A refused label must leave only the first kind, since an ordinary line would
    // read as if it had been delivered.
    for (const auto& e : game.rt().log().entries()) {
        if (e.text.find("Scenaplay***btnHome") == std::string::npos)
            continue;
        (e.level == engine::LogLevel::Error ? error : plain) = true;
    }
    EXPECT_TRUE(error);
    EXPECT_FALSE(plain);
}

// ---- The messenger ------------------------------------------------------------------------------

TEST(Messenger, EachMessageIsItsHostCall) {
    // One message to the messenger and the host call it must become. The two names can differ:
    // ShareImage arrives as SharePhoto, and UcitajSliku as pickImage, which gets no arguments
    // although the message carries an empty string.
    struct Case {
        const char* message;
        std::string arg;
        const char* method;
        std::vector<std::string> args;
        const char* logLine; // "" for none
    };
    const std::string photo = "/data/Velvetine Games/Photo03.png";
    const Case cases[] = {
        {"Share",
         "https://store.example.com/app/x?id=1&ref=share",
         "Share",
         {"https://store.example.com/app/x?id=1&ref=share"},
         ""},
        {"SaveImageToGallery", photo, "SaveToGallery", {photo}, "Save image to gallery"},
        {"Wallpaper", photo, "Wallpaper", {photo}, "Wallpaper"},
        {"ShareImage", photo, "SharePhoto", {photo}, "ShareImage"},
        {"UcitajSliku", "", "pickImage", {}, "UcitajSliku"},
        {"FaceLike", "liked", "FaceLike", {"liked"}, "FaceLike"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // A new game for each case keeps the host's record empty at the start, so the count below
        // covers this one message.
        Game game;
        Bench bench(game);
        bench.send("Komunikacija", c.message, c.arg);
        // Must stop the test on failure, because the next lines index the first recorded call.
        ASSERT_EQ(game.host().calls.size(), 1u);
        EXPECT_EQ(game.host().calls[0].method, c.method);
        EXPECT_EQ(game.host().argsOf(c.method).front(), c.args);
        if (*c.logLine) {
            EXPECT_TRUE(game.logHas(c.logLine));
        }
    }
}

TEST(Messenger, WithoutAHostLogsButCallsNothing) {
    Game game(noHost());
    Bench bench(game);
    // Each message finds its operation (a message without one is logged with its name too: the
    // lines are compared whole).
    engine::GameObject& messenger = *game.rt().find("Komunikacija");
    // sendMessage returns how many operations took the message; 1 shows that the messenger itself
    // handled it even with no host to call.
    EXPECT_EQ(messenger.sendMessage("Wallpaper", std::string("/x.png"), true), 1);
    EXPECT_EQ(messenger.sendMessage("UcitajSliku", std::string(), true), 1);
    std::vector<std::string> lines;
    for (const auto& entry : game.rt().log().entries())
        lines.push_back(entry.text);
    for (const char* line : {"Wallpaper", "UcitajSliku"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    EXPECT_FALSE(game.logHas("has no receiver"));
    EXPECT_TRUE(bench.shoot->paths.empty()); // the picker never answers
}

TEST(Messenger, ARefusedCallEndsTheOperationWithAnError) {
    Game game;
    Bench bench(game);
    game.host().failing = {"SaveToGallery"};
    EXPECT_NO_THROW(bench.send("Komunikacija", "SaveImageToGallery", "/x.png"));
    // The error names the host method that failed, SaveToGallery, and not the message
    // SaveImageToGallery that led to it.
    EXPECT_TRUE(game.logHas("SaveToGallery failed"));
}

TEST(Messenger, ThePickedPathReachesThePhotoShootUnchanged) {
    const std::vector<std::string> paths{"/home/ana/Pictures/beach.jpg", "",
                                         "/tmp/with space/ü 😀.png", "relative/../odd\npath",
                                         "content://media/external/images/12"};
    Game game;
    Bench bench(game);
    // Posted messages wait for the next frame, so all five are queued first and a single frame
    // delivers them in the order posted. The empty path and the one with a line break must come
    // through as they are.
    for (const auto& p : paths)
        game.rt().postMessage("Komunikacija", "PutanjaSlike", p);
    game.frame();
    EXPECT_EQ(bench.shoot->paths, paths);
    EXPECT_TRUE(game.logHas("*****/home/ana/Pictures/beach.jpg"));
}

TEST(Messenger, TheRecordingHostsPickedPictureArrivesOnTheNextFrame) {
    GameOptions o;
    o.pickImage = "/tmp/pick me.png";
    Game game(o);
    Bench bench(game);
    bench.send("Komunikacija", "UcitajSliku", "");
    // The host's answer must not arrive inside the send that asked for it: nothing is there until
    // a frame has run.
    EXPECT_TRUE(bench.shoot->paths.empty());
    game.frame();
    EXPECT_EQ(bench.shoot->paths, (std::vector<std::string>{"/tmp/pick me.png"}));
}

TEST(Messenger, AMissingPhotoShootIsAnError) {
    Game game;
    Bench bench(game);
    // Undoes the bench's link, so the messenger has nowhere to pass the path; it must report that
    // in the log and not follow the null pointer.
    bench.messenger->UcitavanjeGame = nullptr;
    bench.send("Komunikacija", "PutanjaSlike", "/a.png");
    EXPECT_TRUE(game.logHas("no gallery photo shoot"));
}

TEST(Messenger, GetLanguageStoresEnglishOnlyUnderTheHost) {
    for (bool withHost : {true, false}) {
        GameOptions o;
        o.withHost = withHost;
        Game game(o);
        Bench bench(game);
        game.rt().find("Komunikacija")->sendMessage("GetLanguage", {}, true);
        // The fallback "none" tells an unset preference from a stored one: under the host the key
        // holds "local_en", without it nothing has been written.
        EXPECT_EQ(game.rt().prefs().getString(game::prefkey::kLanguage, "none"),
                  withHost ? "local_en" : "none");
    }
}

} // namespace
