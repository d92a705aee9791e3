// The home scene's right-hand buttons: what a release on each of them does. Label L means: send
// "ButtonClick" with L to the analytics sender, then the click sound.

#include "core/GameSettings.h"
#include "core/ObjectToggles.h"
#include "core/TapDispatch.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "home/GlavnaBiranje.h"
#include "host/Adtools_3.h"

namespace game {

void GlavnaBiranje::buildTaps() {
    using engine::GameObject;
    auto animate = [](GameObject* touched) { TapDispatch::AnimateButton(touched); };

    // The swipe area below the carousel only marks the strip for settling.
    taps_.add("SliderArea", [this](GameObject*) {
        mouseUpCharacter = true;
        mouseUp = runtime().input().pointerPosition().x;
    });
    taps_.add("btnSettings", [this, animate](GameObject* touched) {
        if (isActive(quitDialog) || isActive(rateDialog))
            return;
        labelWithClick("ScenaBiranje***btnSettings");
        animate(touched);
        DugmiciLevoAnimacija();
    });
    taps_.add("btnSoundSettings", [this, animate](GameObject* touched) {
        if (isActive(quitDialog))
            return;
        labelWithClick("ScenaBiranje***btnSoundSettings");
        animate(touched);
        setActive(settingsDialog, true);
    });
    taps_.add("btnAbout", [this](GameObject*) {
        labelWithClick("ScenaBiranje***btnAbout");
        // The colliders of the objects shown now; a hidden switch icon keeps its collider, or
        // it would stay off after the dialog (only shown objects' colliders come back).
        setBoxColliders(false, true);
        Adtools_3::HideBanner(runtime());
        setActive(aboutDialog, true);
    });
    taps_.add("btnShare", [this, animate](GameObject* touched) {
        if (isActive(quitDialog))
            return;
        animate(touched);
        labelWithClick("ScenaBiranje***btnShare");
        if (komunikacija)
            komunikacija->sendMessage("Share", GameSettings::current().shareLink(), true);
    });
    taps_.add({"btnMusicON", "btnMusicOFF"}, [this](GameObject*) {
        if (isActive(aboutDialog))
            return;
        TapDispatch::AnimateButton(runtime().find(btnMusicPath));
        clickSound();
        MusicControl();
    });
    taps_.add({"btnSoundON", "btnSoundOFF"}, [this](GameObject*) {
        if (isActive(aboutDialog))
            return;
        TapDispatch::AnimateButton(runtime().find(btnSoundPath));
        clickSound();
        SoundControl();
    });
    taps_.add("btnRateMain", [this, animate](GameObject* touched) {
        if (isActive(aboutDialog))
            return;
        animate(touched);
        labelWithClick("ScenaBiranje***btnRateMain");
        btnRateUs(false);
    });
    taps_.add("btnMoreGames", [this](GameObject*) {
        runtime().log().debug("MORE GAMEEESSSS");
        labelWithClick("ScenaBiranje***btnMoreGames");
        Adtools_3::HideBanner(runtime());
        setActive(moreGames, true);
        jednomKliknutoMoreGames = true;
        setActive(Characters1, false);
    });
    taps_.add({"btnCloseMoreGames", "DugmeBack"}, [this](GameObject*) {
        closeMoreGames();
        label("ScenaBiranje***btnCloseMoreGames");
    });
}

} // namespace game
