// The home scene's banner moments against the host calls: 1 second after opening, on choosing
// a character, on opening about or more games, on closing them by their own button and by the
// back key; and a host that refuses the banner does not stop the game.

#include "engine/Animation.h"
#include "engine/AudioSource.h"
#include "engine/BoxCollider.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "home/GlavnaBiranje.h"
#include "home_fixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

// Drives the home scene through taps, clicks and time, then reads back what the host was asked
// for. The helpers are public because the table's lambdas call them through a Banner&, where the
// class TEST_F derives for a test could not reach protected members.
class Banner : public hometest::HomeSceneTest {
public:
    hometest::HomeGame& game() { return g(); }
    void tapButton(const std::string& path) { g().tap(g().screenPointOf(path)); }
    // The half second lets the side buttons finish sliding, so that about() taps btnAbout where it
    // comes to rest.
    void slideOut() {
        tapButton("Canvas/Buttons/btnSettings");
        g().seconds(0.5);
    }
    void about() {
        slideOut();
        tapButton("Canvas/Buttons/DugmiciDesno/btnAbout");
    }
    // Banner calls and interstitial placements since host call number `from`.
    Lines adsSince(std::size_t from) {
        Lines out;
        for (std::size_t i = from; i < g().host().calls.size(); ++i) {
            const auto& c = g().host().calls[i];
            // Both kinds go into one list in call order, so a test pins the order too: ShowBanner,
            // then BackToHome. An interstitial is listed by its placement; a first argument that
            // is missing or no string throws and fails the test.
            if (c.method == "ShowBanner" || c.method == "HideBanner")
                out.push_back(c.method);
            else if (c.method == "Eclipse_Reklame")
                out.push_back(std::get<std::string>(c.args.at(0)));
        }
        return out;
    }
    int enabledColliders() {
        int n = 0;
        for (auto* c :
             g().object("Canvas/Buttons").getComponentsInChildren<engine::BoxCollider>(false))
            n += c->enabled();
        return n;
    }
};

TEST_F(Banner, EachMomentAsksTheHostAsItShould) {
    struct Moment {
        const char* what;
        std::function<void(Banner&)> before; // not counted
        std::function<void(Banner&)> act;
        Lines ads;
    };
    auto none = [](Banner&) {};
    const Moment moments[] = {
        {"opening, then 1 s", none, [](Banner& t) { t.game().seconds(1.1); }, {"ShowBanner"}},
        {"choosing a character",
         none,
         [](Banner& t) {
             t.game()
                 .component<engine::Button>("Characters/Holder/ScrollRect/Holder/Button1")
                 .click();
         },
         {"ShowBanner"}},
        {"opening about", none, [](Banner& t) { t.about(); }, {"HideBanner"}},
        {"opening more games",
         none,
         [](Banner& t) { t.tapButton("Canvas/Buttons/btnMoreGames"); },
         {"HideBanner"}},
        {"closing about by its button",
         [](Banner& t) { t.about(); },
         [](Banner& t) {
             t.game().component<engine::Button>("Canvas/AboutDialog/btnZatvori").click();
         },
         {"ShowBanner", "BackToHome"}},
        {"closing about by the back key",
         [](Banner& t) { t.about(); },
         [](Banner& t) { t.game().back(); },
         {"ShowBanner"}},
        {"closing more games by its button",
         [](Banner& t) { t.tapButton("Canvas/Buttons/btnMoreGames"); },
         [](Banner& t) { t.tapButton("MoreGames/btnCloseMoreGames"); },
         {"ShowBanner"}},
        {"closing more games by the back key",
         [](Banner& t) { t.tapButton("Canvas/Buttons/btnMoreGames"); },
         [](Banner& t) { t.game().back(); },
         {"ShowBanner"}},
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.what);
        open();
        // The first row measures the opening banner itself and must start at time zero. The other
        // rows wait past it, or its ShowBanner could land in their lists. The row's text decides:
        // "opening about" lacks the prefix "opening, then" and so waits.
        if (std::string(m.what).rfind("opening, then", 0) != 0)
            g().seconds(1.1); // past the opening banner
        m.before(*this);
        // Taken after the preparation: when about is being closed, the HideBanner from opening it
        // lies before this index and is left out.
        const std::size_t from = g().host().calls.size();
        m.act(*this);
        EXPECT_EQ(adsSince(from), m.ads);
    }
}

// At 0.25 s some colliders are still off, and at 0.35 s the count equals the one taken before
// about opened, so the delay lies between the two.
TEST_F(Banner, ClosingAboutByItsOwnButtonBringsTheButtonsBackAThirdOfASecondLater) {
    open();
    const int all = enabledColliders();
    about();
    EXPECT_LT(enabledColliders(), all);
    g().component<engine::Button>("Canvas/AboutDialog/btnZatvori").click();
    g().seconds(0.25);
    EXPECT_LT(enabledColliders(), all);
    g().seconds(0.1);
    EXPECT_EQ(enabledColliders(), all);
}

// No frame runs between the click and the checks, so the animation and the sound must have been
// started inside the click itself, while the scene change is still to come.
TEST_F(Banner, AChoiceAnswersWithItsPressAndClickAtOnce) {
    open({{"sound", 1}});
    const std::string button = "Characters/Holder/ScrollRect/Holder/Button1";
    g().component<engine::Button>(button).click();
    EXPECT_TRUE(g().component<engine::Animation>(button).isPlaying("DugmeAnim"));
    EXPECT_TRUE(g().component<engine::AudioSource>("Sound/Click").isPlaying());
    EXPECT_EQ(g().scene(), "ScenaMain");
}

// The refusal is looked for in the log before time moves, so it comes from the choice's own
// ShowBanner and not from the one due 1 s after opening. The scene must still change within 1.1 s.
TEST_F(Banner, AHostThatRefusesTheBannerDoesNotStopTheChoice) {
    open();
    g().host().failing = {"ShowBanner"};
    g().component<engine::Button>("Characters/Holder/ScrollRect/Holder/Button2").click();
    EXPECT_TRUE(g().logHas("ShowBanner failed: test host refuses ShowBanner"));
    g().seconds(1.1);
    EXPECT_EQ(g().scene(), "Loading");
}

} // namespace
