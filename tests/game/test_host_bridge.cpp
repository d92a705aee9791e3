// The facade Adtools_3 (one instance across scenes, its permission flags and callbacks, its host
// calls) and the hosts it talks to (the recording host's answers and lines, the factory).

#include "core/GameSettings.h"
#include "engine/Scene.h"
#include "game_fixture.h"
#include "host/Adtools_3.h"
#include "host/HostActivity.h"
#include "platform/HostFactory.h"

#include <gtest/gtest.h>

using game::Adtools_3;
using gametest::Game;
using gametest::GameOptions;

namespace {

// Calls on the facade are static and take the game's runtime, which leads them to the host.
// Permission answers come back as messages addressed to an object and a method by name, and a
// later frame delivers them, so the tests run a frame between a request and the check of its flag.
// The flags and Instance are static and shared by the tests. The first half plays whole games on a
// host that notes its calls and can be told to fail. The second half mostly drives the recording
// host alone, through a sink that collects its messages at once.
GameOptions noHost() {
    GameOptions o;
    o.withHost = false;
    return o;
}

// ---- One facade across scenes -------------------------------------------------------------------

TEST(FacadeInstance, TheFirstSurvivesAndLaterCopiesRemoveThemselves) {
    Game game;
    game.load("Splash");
    Adtools_3* first = Adtools_3::Instance;
    ASSERT_NE(first, nullptr);
    // The facade sits in the scene for survivors, where the change from Splash to ScenaMain does
    // not take it down.
    EXPECT_EQ(first->gameObject().scene(), &game.rt().scenes().survivors());

    game.framesUntilScene("ScenaMain", 300);
    ASSERT_EQ(game.scene(), "ScenaMain");
    game.frame(); // the copy destroyed itself; it is freed at the end of the frame
    EXPECT_EQ(Adtools_3::Instance, first);
    int facades = 0;
    // The surviving facade lives outside the active scene, so both are searched. A root adds one
    // at most, however many facades stand below it.
    for (engine::Scene* s : {game.rt().scenes().activeScene(), &game.rt().scenes().survivors()})
        for (engine::GameObject* root : s->roots())
            facades += root->getComponentInChildren<Adtools_3>(true) != nullptr;
    EXPECT_EQ(facades, 1);

    // The static operations keep working, and the host's answers still find the facade.
    Adtools_3::ShowBanner(game.rt());
    EXPECT_EQ(game.host().count("ShowBanner"), 1);
    // The answer is addressed by object name, so it arrives only if an object of that name is
    // still there to take it. The next frame delivers it.
    game.rt().postMessage("Adtools", "GivePremissionToCameraFromAS", std::string("true"));
    game.frame();
    EXPECT_TRUE(Adtools_3::hasCameraPremission);
}

TEST(FacadeInstance, IsEmptyOnceTheFacadeIsGone) {
    {
        // The block destroys the game before the last check. Instance is static and outlives it,
        // so an address left there would dangle into the next test.
        Game game;
        game.load("Splash");
        EXPECT_NE(Adtools_3::Instance, nullptr);
    }
    EXPECT_EQ(Adtools_3::Instance, nullptr);
}

// ---- Permission callbacks -----------------------------------------------------------------------

TEST(FacadePermissionCallbacks, ReadTrueAndFalseInAnyCaseAndRefuseOtherTexts) {
    // One answer text and its effect. A refused text has before equal to after: the flag keeps its
    // value and an error is logged.
    struct Case {
        const char* text;
        bool before;
        bool after;
        bool error;
    };
    // The text yes comes with both starting values, since one alone could not tell keeping the
    // flag from resetting it. The text with a leading space is refused, so spaces are not trimmed.
    const Case cases[] = {
        {"true", false, true, false},  {"TRUE", false, true, false},  {"True", false, true, false},
        {"false", true, false, false}, {"FALSE", true, false, false}, {"yes", false, false, true},
        {"yes", true, true, true},     {"", true, true, true},        {" true", false, false, true},
        {"1", false, false, true},
    };
    for (const char* message : {"GivePremissionToCameraFromAS", "GivePremissionToGalleryFromAS"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(message) + " \"" + c.text + "\"");
            // Each case gets a new game, so that an error logged for one text cannot satisfy the
            // log check of the next.
            Game game;
            game.load("Splash");
            bool& flag = std::string(message) == "GivePremissionToCameraFromAS"
                             ? Adtools_3::hasCameraPremission
                             : Adtools_3::hasReadGalleryPremission;
            flag = c.before;
            game.rt().postMessage("Adtools", message, std::string(c.text));
            game.frame();
            EXPECT_EQ(flag, c.after);
            EXPECT_EQ(game.logHas("not a boolean"), c.error);
        }
    }
}

TEST(FacadePermissionCallbacks, GalleryGrantIsLogged) {
    Game game;
    game.load("Splash");
    game.rt().postMessage("Adtools", "GivePremissionToGalleryFromAS", std::string("true"));
    game.frame();
    EXPECT_TRUE(game.logHas("PREMISSION ON - READ"));
}

// ---- Permission requests ------------------------------------------------------------------------

TEST(FacadePermissionRequests, GrantedByTheHostOnTheNextFrame) {
    Game game;
    game.load("Splash");
    Adtools_3::AskForCameraPremission(game.rt());
    Adtools_3::AskForReadGalleryPremission(game.rt());
    // Asking only sends the request. The answer is a message that the next frame delivers, so code
    // that asks must not rely on the flag straight after.
    EXPECT_FALSE(Adtools_3::hasCameraPremission);
    game.frame();
    EXPECT_TRUE(Adtools_3::hasCameraPremission);
    EXPECT_TRUE(Adtools_3::hasReadGalleryPremission);
    // Granted: no second request.
    Adtools_3::AskForCameraPremission(game.rt());
    Adtools_3::AskForReadGalleryPremission(game.rt());
    EXPECT_EQ(game.host().count("RequestCameraPremission"), 1);
    EXPECT_EQ(game.host().count("RequestStoragePremission"), 1);
    EXPECT_TRUE(game.logHas("Ima permisiju!!!"));
}

TEST(FacadePermissionRequests, RefusedByAHostThatDenies) {
    GameOptions o;
    o.deny = {"camera", "storage"};
    Game game(o);
    game.load("Splash");
    Adtools_3::AskForCameraPremission(game.rt());
    Adtools_3::AskForReadGalleryPremission(game.rt());
    game.frame();
    EXPECT_FALSE(Adtools_3::hasCameraPremission);
    EXPECT_FALSE(Adtools_3::hasReadGalleryPremission);
    // Not granted, so the player may ask again.
    Adtools_3::AskForCameraPremission(game.rt());
    // The count has risen without a frame in between, as a request reaches the host at once. A
    // denial does not block later requests.
    EXPECT_EQ(game.host().count("RequestCameraPremission"), 2);
}

TEST(FacadePermissionRequests, AFailingRequestClearsTheFlagAndIsNotPassedOn) {
    Game game;
    game.load("Splash");
    // The host now fails for these two methods. The facade catches the error itself, so the caller
    // goes on and finds the flags false.
    game.host().failing = {"RequestCameraPremission", "RequestStoragePremission"};
    EXPECT_NO_THROW(Adtools_3::AskForCameraPremission(game.rt()));
    EXPECT_NO_THROW(Adtools_3::AskForReadGalleryPremission(game.rt()));
    EXPECT_FALSE(Adtools_3::hasCameraPremission);
    EXPECT_FALSE(Adtools_3::hasReadGalleryPremission);
}

TEST(FacadePermissionRequests, SkippedWithoutAHost) {
    Game game(noHost());
    game.load("Splash");
    Adtools_3::AskForCameraPremission(game.rt());
    game.frame();
    EXPECT_FALSE(Adtools_3::hasCameraPremission);
}

// ---- Ads and rating -----------------------------------------------------------------------------

TEST(FacadeCalls, EachOperationIsOneHostCall) {
    Game game;
    game::GameSettings settings;
    // Rate takes its address from the installed settings. They are shared beyond this test, so
    // they are installed before the call and replaced by the defaults at the end.
    settings.apply("links: {storePage: 'https://store.example.com/app/test'}", "test");
    game::GameSettings::install(settings);
    // Calls recorded up to this point are left out of the comparison.
    const std::size_t before = game.host().calls.size();
    Adtools_3::showInterstitial(game.rt(), "Done 2");
    Adtools_3::ShowBanner(game.rt());
    Adtools_3::HideBanner(game.rt());
    Adtools_3::moreGames(game.rt());
    Adtools_3::Rate(game.rt());
    std::vector<std::pair<std::string, std::vector<std::string>>> got;
    for (std::size_t i = before; i < game.host().calls.size(); ++i) {
        const auto& c = game.host().calls[i];
        std::vector<std::string> args;
        for (const auto& a : c.args)
            args.push_back(std::get<std::string>(a));
        got.emplace_back(c.method, args);
    }
    // The order counts as well as the content. The caller's text Done 2 goes on unchanged, while
    // the banner and MoreGames calls carry one argument although their callers give none.
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected{
        {"Eclipse_Reklame", {"Done 2"}},
        {"ShowBanner", {""}},
        {"HideBanner", {""}},
        {"MoreGames", {""}},
        {"Rate", {"https://store.example.com/app/test"}},
    };
    EXPECT_EQ(got, expected);
    game::GameSettings::install(game::GameSettings());
}

TEST(FacadeCalls, AFailingAdIsLoggedAndTheCallerGoesOnWhileOtherFailuresReachIt) {
    Game game;
    game.host().failing = {"ShowBanner", "HideBanner", "Eclipse_Reklame", "MoreGames"};
    EXPECT_NO_THROW(Adtools_3::ShowBanner(game.rt()));
    EXPECT_NO_THROW(Adtools_3::HideBanner(game.rt()));
    EXPECT_NO_THROW(Adtools_3::showInterstitial(game.rt(), "Save!"));
    EXPECT_TRUE(game.logHas("ShowBanner failed: test host refuses ShowBanner"));
    EXPECT_TRUE(game.logHas("Eclipse_Reklame failed: test host refuses Eclipse_Reklame"));
    // Unlike the ad calls, moreGames does not catch the host's error, so its caller has to be
    // ready for it.
    EXPECT_THROW(Adtools_3::moreGames(game.rt()), engine::ServiceError);
}

TEST(FacadeCalls, SkippedWithoutAHost) {
    Game game(noHost());
    EXPECT_NO_THROW(Adtools_3::ShowBanner(game.rt()));
    EXPECT_NO_THROW(Adtools_3::Rate(game.rt()));
    Adtools_3::HideBanner(game.rt());
    EXPECT_TRUE(game.logHas("HideBanner"));
}

// ---- The recording host -------------------------------------------------------------------------

struct Received {
    // One message as the sink gets it: the receiving object, its method and the argument. The
    // defaulted comparison lets whole vectors be compared, order included.
    std::string object, message, arg;
    bool operator==(const Received&) const = default;
};

class RecordingHostTest : public ::testing::Test {
protected:
    // The options come by value: log and clock are replaced here, while deny, pickImage and
    // language stay as the test set them. A second call replaces the host but leaves received_ as
    // it was, so a test that calls it twice may have to clear the list.
    platform::RecordingHost& make(platform::HostOptions options = {}) {
        options.log = [](engine::LogLevel, std::string_view) {};
        // Reads clock_ when the host asks, so a test moves the time by assigning clock_ between
        // calls. The lambda holds this, so the host must not outlive the fixture.
        options.clock = [this] { return clock_; };
        host_ = std::make_unique<platform::RecordingHost>(options);
        // The sink fills received_ directly, with no game and no frame between, so a check can
        // follow the call at once.
        host_->setSink([this](std::string o, std::string m, std::string a) {
            received_.push_back({o, m, a});
        });
        return *host_;
    }
    std::optional<engine::HostValue> call(std::string_view method,
                                          std::vector<engine::HostValue> args = {}) {
        return host_->call(method, args);
    }
    platform::HostClockReading clock_{};
    std::unique_ptr<platform::RecordingHost> host_;
    std::vector<Received> received_;
};

TEST_F(RecordingHostTest, WritesOneJsonObjectPerCall) {
    make();
    clock_ = {7, 0.125};
    call("HideBanner", {std::string("")});
    clock_ = {8, 0.25};
    call("callFlurry", {std::string("about***linkGoogle+")});
    call("HasCameraaPremission");
    // A failing call throws and still leaves a line, with an error in place of a result. The times
    // 0.125 and 0.25 are exact in binary and print without stray digits.
    EXPECT_THROW(call("NoSuchMethod"), engine::ServiceError);
    EXPECT_THROW(call("Share"), engine::ServiceError);
    const std::vector<std::string> expected{
        R"({"frame":7,"time":0.125,"method":"HideBanner","args":[""]})",
        R"({"frame":8,"time":0.25,"method":"callFlurry","args":["about***linkGoogle+"]})",
        R"({"frame":8,"time":0.25,"method":"HasCameraaPremission","args":[],"result":false})",
        R"({"frame":8,"time":0.25,"method":"NoSuchMethod","args":[],"error":"host: no method NoSuchMethod"})",
        R"({"frame":8,"time":0.25,"method":"Share","args":[],"error":"host: Share takes 1 argument(s), got 0"})",
    };
    EXPECT_EQ(host_->lines(), expected);
}

TEST_F(RecordingHostTest, EscapesTextsAsJsonRequires) {
    struct Case {
        std::string text;
        std::string json;
    };
    const Case cases[] = {
        {"More games***lanternfablegame", R"("More games***lanternfablegame")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"C:\\path", R"("C:\\path")"},
        {"line\nnext\ttab\r", R"("line\nnext\ttab\r")"},
        {std::string("nul\0x", 5), R"("nul\u0000x")"},
        {"\x1f\x7f", R"("\u001f\u007f")"},
        {"Šminka ✓ 😀", "\"Šminka ✓ 😀\""},
        {"bad \xff byte", R"("bad \ufffd byte")"},
        {"cut \xc3", R"("cut \ufffd")"},
        {"overlong \xc0\xaf", R"("overlong \ufffd\ufffd")"},
        {"surrogate \xed\xa0\x80", R"("surrogate \ufffd\ufffd\ufffd")"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::jsonString(c.text), c.json) << c.text;
}

TEST_F(RecordingHostTest, AppendsToItsFile) {
    const auto dir = gametest::freshFolder("dressup-record");
    const auto file = dir / "calls.jsonl";
    {
        // The block destroys the first host before the second opens the same file. Both lines
        // remain, so opening does not empty it. No clock is given, hence frame 0 and time 0.
        platform::HostOptions o;
        o.log = [](engine::LogLevel, std::string_view) {};
        platform::RecordingHost host(file, o);
        host.call("ShowBanner", {std::string("")});
    }
    {
        platform::HostOptions o;
        platform::RecordingHost host(file, o);
        host.call("pickImage", {});
    }
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    EXPECT_EQ(lines,
              (std::vector<std::string>{R"({"frame":0,"time":0,"method":"ShowBanner","args":[""]})",
                                        R"({"frame":0,"time":0,"method":"pickImage","args":[]})"}));
    std::filesystem::remove_all(dir);
}

TEST_F(RecordingHostTest, AnswersAsAWellBehavedHost) {
    make();
    call("prikaziContinue", {std::string("")});
    call("RequestCameraPremission");
    call("RequestStoragePremission");
    call("RequestReadWritePremission");
    // The camera answer goes to two objects and the storage answer to one, while read-write has a
    // message of its own. The list is in the order of sending.
    EXPECT_EQ(received_, (std::vector<Received>{
                             {"Loader", "nastaviContinueIzAS", ""},
                             {"Adtools", "GivePremissionToCameraFromAS", "true"},
                             {"ButtonManager", "GivePremissionToCameraFromAS", "true"},
                             {"Adtools", "GivePremissionToGalleryFromAS", "true"},
                             {"ButtonManager", "GivePremissionRWToCameraFromAS", "true"},
                         }));
    EXPECT_EQ(call("HasCameraaPremission"), engine::HostValue(true));
    EXPECT_EQ(call("HasReadWritePremission"), engine::HostValue(true));
}

TEST_F(RecordingHostTest, QueriesAreFalseBeforeARequest) {
    make();
    EXPECT_EQ(call("HasCameraaPremission"), engine::HostValue(false));
    EXPECT_EQ(call("HasReadWritePremission"), engine::HostValue(false));
    EXPECT_TRUE(received_.empty());
}

TEST_F(RecordingHostTest, DeniedPermissionsAreRefused) {
    platform::HostOptions o;
    o.deny = platform::parseDenyList("camera,storage");
    make(o);
    call("RequestCameraPremission");
    call("RequestStoragePremission");
    call("RequestReadWritePremission");
    // A denial is told to Adtools alone: ButtonManager gets no camera answer, and the read-write
    // request gets no message at all. Code that asks for it must not wait for a refusal.
    EXPECT_EQ(received_, (std::vector<Received>{
                             {"Adtools", "GivePremissionToCameraFromAS", "false"},
                             {"Adtools", "GivePremissionToGalleryFromAS", "false"},
                         }));
    EXPECT_EQ(call("HasCameraaPremission"), engine::HostValue(false));
    EXPECT_EQ(call("HasReadWritePremission"), engine::HostValue(false));
}

TEST_F(RecordingHostTest, DenyingOneKindLeavesTheOther) {
    platform::HostOptions o;
    o.deny = platform::parseDenyList("storage");
    make(o);
    call("RequestCameraPremission");
    call("RequestReadWritePremission");
    EXPECT_EQ(call("HasCameraaPremission"), engine::HostValue(true));
    // Read-write access follows the storage entry of the deny list; it has no entry of its own.
    EXPECT_EQ(call("HasReadWritePremission"), engine::HostValue(false));
}

TEST_F(RecordingHostTest, PicksTheConfiguredPictureOrNothing) {
    make();
    call("pickImage");
    // With no picture configured there is no message at all, rather than one with an empty path.
    EXPECT_TRUE(received_.empty());

    platform::HostOptions o;
    o.pickImage = "/tmp/a picture ü.png";
    received_.clear();
    make(o);
    call("pickImage");
    EXPECT_EQ(received_,
              (std::vector<Received>{{"Komunikacija", "PutanjaSlike", "/tmp/a picture ü.png"}}));
}

TEST_F(RecordingHostTest, ReportsTheLanguageOnlyWhenToldOne) {
    make();
    EXPECT_TRUE(received_.empty());
    platform::HostOptions o;
    o.language = "cs";
    make(o);
    // The test makes no call: the message has arrived by the time make() returns. The language
    // code cs is turned into the text local_cz.
    EXPECT_EQ(received_, (std::vector<Received>{{"Splash", "Lokalizacija", "local_cz"}}));
}

TEST(HostDenyList, NamesCameraAndStorageOnly) {
    EXPECT_EQ(platform::parseDenyList("camera"), (std::set<std::string>{"camera"}));
    EXPECT_EQ(platform::parseDenyList("storage,camera"),
              (std::set<std::string>{"camera", "storage"}));
    EXPECT_TRUE(platform::parseDenyList("").empty());
    // Names are matched by exact case, and a comma needs a name on both sides, so a trailing comma
    // is refused although an empty list is allowed.
    for (const char* bad : {",", "microphone", "camera,", "camera,,storage", "Camera"})
        EXPECT_THROW(platform::parseDenyList(bad), std::invalid_argument) << bad;
}

TEST(HostFactory, MakesTheHostTheCommandLineNames) {
    const auto dir = gametest::freshFolder("dressup-factory");
    EXPECT_EQ(platform::makeHostBridge("none", {}), nullptr);
    auto recording = platform::makeHostBridge("record:" + (dir / "c.jsonl").string(), {});
    EXPECT_NE(dynamic_cast<platform::RecordingHost*>(recording.get()), nullptr);
    auto desktop = platform::makeHostBridge("desktop", {});
    EXPECT_NE(dynamic_cast<platform::DesktopHost*>(desktop.get()), nullptr);
    EXPECT_TRUE(platform::adViewOf(desktop.get()).has_value());
    EXPECT_FALSE(platform::adViewOf(recording.get()).has_value());
    // A wrong name throws invalid_argument, and a file that cannot be opened throws runtime_error.
    // Neither type derives from the other, so a caller has to handle both.
    for (const char* bad : {"", "record:", "record", "Desktop", "phone"})
        EXPECT_THROW(platform::makeHostBridge(bad, {}), std::invalid_argument) << bad;
    // A recording below a plain file cannot be opened: a clear error, not a silent host.
    std::ofstream(dir / "plain") << "x";
    EXPECT_THROW(platform::makeHostBridge("record:" + (dir / "plain" / "c.jsonl").string(), {}),
                 std::runtime_error);
    std::filesystem::remove_all(dir);
}

TEST(HostReceivers, TheHostsAddressTheObjectsTheGameNames) {
    // Answers are addressed by name, so the default receivers must match the game's object names.
    // A rename on one side alone would leave answers without their receiver.
    const platform::HostReceivers r;
    EXPECT_EQ(r.splash, game::hostobject::kSplash);
    EXPECT_EQ(r.loader, game::hostobject::kLoader);
    EXPECT_EQ(r.facade, game::hostobject::kFacade);
    EXPECT_EQ(r.messenger, game::hostobject::kMessenger);
    EXPECT_EQ(r.playController, game::hostobject::kPlayController);
}

TEST(HostMethods, TheHostsKnowEveryMethodTheGameCalls) {
    using namespace game::hostmethod;
    // This list is kept by hand: a new host method is checked only once its constant is added
    // here. The test asks whether the name is known, not whether the argument count fits the
    // game's call.
    for (std::string_view m :
         {kCallFlurry, kInterstitial, kShowBanner, kHideBanner, kMoreGames, kRate, kRequestCamera,
          kRequestStorage, kRequestReadWrite, kHasCamera, kHasReadWrite, kOpenFacebook, kShare,
          kSharePhoto, kSaveToGallery, kWallpaper, kPickImage, kFaceLike, kShowContinue})
        EXPECT_TRUE(platform::HostAnswers::argumentCount(m).has_value()) << m;
}

TEST(HostActivity, FlagQueriesNeedAFlagAnswer) {
    Game game;
    game::HostActivity host(game.rt());
    EXPECT_FALSE(host.callFlag("HasCameraaPremission"));
    EXPECT_THROW(host.callFlag("ShowBanner"), engine::ServiceError);              // wrong arguments
    EXPECT_THROW(host.callFlag("RequestCameraPremission"), engine::ServiceError); // no flag
    Game none(noHost());
    // Without a host a flag query is false and a plain call gives an empty optional, so neither
    // needs a check for a host first.
    EXPECT_FALSE(game::HostActivity(none.rt()).callFlag("HasCameraaPremission"));
    EXPECT_FALSE(game::HostActivity(none.rt()).call("ShowBanner", {""}).has_value());
}

} // namespace
