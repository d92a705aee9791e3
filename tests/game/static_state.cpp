/*
 * Puts process-wide static fields of the game back to fixed values, so that what one test leaves
 * in them does not reach the next. One function assigns the fields directly, and a listener added
 * to the test framework during static initialization calls it as each test starts.
 */
#include "tests/game/static_state.h"

#include "core/LoadingScript.h"
#include "core/Splash.h"
#include "dressup/ButtonManager.h"
#include "home/GlavnaBiranje.h"
#include "home/ScrollSnapRect.h"
#include "host/Adtools_3.h"
#include "moregames/MGSlider.h"
#include "moregames/PodesiMoreGamesWWW.h"
#include "moregames/UcitajSaServera.h"
#include "ui/ZalepiDesnoGoreMain.h"

#include <gtest/gtest.h>

namespace gametest {

void resetGameStatics() {
    game::Splash::NextLevel.clear();
    game::LoadingScript::NextLevel.clear();
    game::GlavnaBiranje::loadingScene.reset();
    game::GlavnaBiranje::jednomKliknutoMoreGames = false;
    game::ButtonManager::redBrojLika = 0;
    game::ButtonManager::komadOdece = 0;
    // Unlike the other fields here, this one does not reset to zero, false or empty.
    game::ButtonManager::dressUpPos = engine::Vec3{0.0f, -0.5f, 0.0f};
    game::ButtonManager::buttonsDole = 0;
    game::ButtonManager::hasCameraPremission = false;
    game::ButtonManager::HasReadWritePremission = false;
    game::ScrollSnapRect::startingPage = 0;
    game::ZalepiDesnoGoreMain::offset = 0;
    game::Adtools_3::hasCameraPremission = false;
    game::Adtools_3::hasReadGalleryPremission = false;
    game::UcitajSaServera::igre.clear();
    game::UcitajSaServera::bAzurirano = false;
    game::UcitajSaServera::moreGamesDataPath.clear();
    game::PodesiMoreGamesWWW::pomRangeY = 0;
    game::MGSlider::distance = 0;
}

namespace {

class ResetStaticsBeforeEachTest : public ::testing::EmptyTestEventListener {
    // GoogleTest reports a test's start before it constructs the fixture, so values a fixture or
    // test body sets afterwards survive.
    void OnTestStart(const ::testing::TestInfo&) override { resetGameStatics(); }
};

// Registered while the test program starts, before any test runs.
const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetStaticsBeforeEachTest);
    // The value only gives the constant an initializer; appending is the purpose. The listener
    // list takes ownership of the new object.
    return true;
}();

} // namespace

} // namespace gametest
