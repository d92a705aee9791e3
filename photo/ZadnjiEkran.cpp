/*
 * Photographs the dressed character, lays the watermark band over the capture and shows the framed
 * result with buttons to share, save or use it. onEnable freezes the animations, makes sure the
 * folder exists and starts Slikaj, which claims a number, captures and waits for the file;
 * ShowPicture then has Watermark rewrite that file and puts the pixels on the quad. capturing_
 * marks the stretch from the stored number to the shown picture, and a Reset within it gives up
 * the file and the number through DropPhoto. Failed saves leave through NotSaved, which also calls
 * Reset, so the character and the main screen are restored in one place.
 */
#include "photo/ZadnjiEkran.h"

#include "core/GameSettings.h"
#include "core/ObjectToggles.h"
#include "core/PrefKeys.h"
#include "dressup/ButtonManager.h"
#include "dressup/Voice.h"
#include "engine/Animation.h"
#include "engine/Animator.h"
#include "engine/AtomicFile.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/Paths.h"
#include "engine/Preferences.h"
#include "engine/QuadRenderer.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/SceneManager.h"
#include "engine/Services.h"
#include "engine/Texture.h"
#include "home/GlavnaBiranje.h"
#include "host/Adtools_3.h"
#include "moregames/PodesiMoreGamesWWW.h"
#include "photo/WatermarkBand.h"

#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

namespace game {

namespace fs = std::filesystem;

namespace {

// The error_code overload makes a failed query count as "no file" instead of throwing into the
// coroutine that polls it.
bool fileExists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

} // namespace

void ZadnjiEkran::visit(engine::Visitor& v) {
    v.field("buttonKomunikacija", buttonKomunikacija);
    v.field("characters", characters);
    v.field("Glavna", Glavna);
    v.field("Komunikacija", Komunikacija);
    v.field("Dugmici", Dugmici);
    v.field("BtnHolder", BtnHolder);
    v.field("sounds", sounds);
    v.field("Zatamni", Zatamni);
    v.field("zatamniGlavni", zatamniGlavni);
    v.field("ram", ram);
    v.field("loading", loading);
    v.field("loadingImage", loadingImage);
    v.field("moreGames", moreGames);
    v.field("dialog", dialog);
    v.field("moreGamesDugmeZadnji", moreGamesDugmeZadnji);
    v.field("porukaNemaMesta", porukaNemaMesta);
    v.field("watermark", watermark);
    v.field("timer", timer);
    v.field("timerParticleZE", timerParticleZE);
    v.field("folderName", folderName);
    v.operation("Reset", [this] { Reset(); });
    v.operation("CloseMoreGames", [this] { closeMoreGames(); });
}

std::string ZadnjiEkran::photoFolder() const {
    // Joined as text: the folder name carries its own separator.
    return runtime().paths().persistentDataPath().string() + folderName;
}

// The zero is part of the name and not padding: 7 gives "Photo07.png" and 12 gives "Photo012.png".
std::string ZadnjiEkran::photoPath(std::int64_t n) const {
    return photoFolder() + "/Photo0" + std::to_string(n) + ".png";
}

// Takes the screen's width divided by its height; ShowPicture multiplies the photo's own ratio by
// the result to get the quad's x scale. The bounds are exclusive and there are gaps between the
// ranges: 1080 x 1920 is 0.5625 and gives 14.2, while 1080 x 2400 is 0.45 and gives nothing, which
// leaves the quad's scale as it was.
std::optional<double> ZadnjiEkran::pictureHeightFactor(float aspect) {
    const double a = aspect;
    if (a > 0.48 && a < 0.49)
        return 14.6;
    if (a > 0.5 && a < 0.51)
        return 14.4;
    if (a > 0.55 && a < 0.57)
        return 14.2;
    if (a > 0.7 && a < 0.8)
        return 13.2;
    return std::nullopt;
}

// ---- Showing ------------------------------------------------------------------------------------

void ZadnjiEkran::start() {
    const auto& screen = runtime().screen();
    const float aspect = static_cast<float>(screen.width) / static_cast<float>(screen.height);
    if (loadingImage) {
        // The tests are not exclusive, so their order counts: at 0.75 the first sets 1.75 and the
        // second replaces it with 1.95. From 0.6 to 0.63 the scale stays as set in the scene.
        if (aspect > 0.63f)
            loadingImage->setLocalScale({1.75f, 1.75f, 1});
        if (aspect > 0.7f)
            loadingImage->setLocalScale({1.95f, 1.95f, 1});
        if (aspect < 0.6f)
            loadingImage->setLocalScale({1.47f, 1.47f, 1});
    }
    startRoutine(SacekajMalo());
}

engine::Routine ZadnjiEkran::SacekajMalo() {
    co_await engine::waitSeconds(5);
    Adtools_3::ShowBanner(runtime());
}

void ZadnjiEkran::onEnable() {
    // Both are rebuilt on each showing, since another character may have been chosen since the
    // last one.
    mainCharacter = nullptr;
    anim.clear();
    const std::int32_t index = ButtonManager::redBrojLika;
    if (index >= 0 && static_cast<std::size_t>(index) < characters.size())
        mainCharacter = characters[static_cast<std::size_t>(index)];
    if (mainCharacter && !mainCharacter->isDestroyed()) {
        for (auto* a : mainCharacter->getComponentsInChildren<engine::Animation>(true))
            anim.push_back(a);
        for (auto* a : mainCharacter->getComponentsInChildren<engine::Animator>(true))
            anim.push_back(a);
        // Holds her pose still for the capture. Reset enables the same list again.
        for (auto* a : anim)
            a->setEnabled(false);
    } else {
        mainCharacter = nullptr;
    }

    const std::string folder = photoFolder();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        // When creation reports an error the second test is not evaluated, so ec still holds the
        // reason that goes into the message below.
        if (ec || !fs::is_directory(folder, ec)) {
            runtime().log().info("Nema dovoljno mesta na uredjaju.");
            // No capture can be kept: back to dressing (a frame on), with the notice.
            startRoutine(NoFolder(folder + (ec ? ": " + ec.message() : std::string())));
            return;
        }
    }
    // Done before Slikaj starts, so no photo of this showing is being written yet.
    if (const int removed = engine::removeAbandonedTemporaries(folder); removed > 0)
        runtime().log().info("ZadnjiEkran: removed " + std::to_string(removed) +
                             " unfinished photo file(s) a stopped run left in " + folder);
    startRoutine(Slikaj());
}

// Runs the capture in steps spread over frames: hide the controls, claim a number, ask for the
// capture, wait for its file, then clear the stage for the framed picture.
engine::Routine ZadnjiEkran::Slikaj() {
    if (Dugmici)
        Dugmici->setLocalPosition({0, 0, -20});
    // The buttons and the dimming must be gone before the capture, or they would be in the photo.
    setActive(BtnHolder, false);
    setActive(Zatamni, false);

    // The first free number above the stored one that no other copy of the game has claimed.
    photoClaim.reset();
    // Kept so that DropPhoto can put the stored number back.
    previousNumber_ = runtime().prefs().getInt(prefkey::kPhotoNumber, 0);
    // Counted in 64 bits so that stepping past the largest 32-bit value is noticed below instead
    // of overflowing. With 7 stored and Photo08 claimed elsewhere, the loop ends on 9.
    std::int64_t number = previousNumber_;
    do {
        ++number;
    } while (number <= std::numeric_limits<std::int32_t>::max() &&
             !(photoClaim = engine::FileClaim::take(photoPath(number))));
    if (number > std::numeric_limits<std::int32_t>::max()) {
        runtime().log().error("ZadnjiEkran: no photo number is left");
        co_return;
    }
    brojka = static_cast<std::int32_t>(number);

    if (sounds)
        sounds->PlaySoundKamera();
    runtime().prefs().raiseInt(prefkey::kPhotoNumber, brojka);
    putanja = photoPath(brojka);
    masterPath = putanja;
    // Set once brojka, previousNumber_ and putanja are all in place, because DropPhoto needs the
    // three of them to undo this photo.
    capturing_ = true;

    co_await engine::physicsStep();

    runtime().resources().unloadUnused();
    // A throw is just logged here; the loop below judges the capture by its file and asks
    // captureFailure for the reason if there is none.
    try {
        runtime().captureScreen(putanja);
    } catch (const std::exception&) {
        runtime().log().info("Nije kreirao screenshot");
    }

    // Looks again every second frame. The file is tested first, so one that has arrived counts
    // even if a failure is also on record.
    while (!fileExists(putanja)) {
        if (const auto why = runtime().captureFailure(putanja)) {
            // Leaves through Reset, which switches this object off, so nothing may follow but the
            // return.
            NotSaved(*why);
            co_return;
        }
        co_await engine::nextFrame();
        co_await engine::nextFrame();
    }
    photoClaim.reset(); // the file itself now holds the number
    co_await engine::waitSeconds(0.5);

    // The capture has been taken, so she can go. Reset later brings her back to the dressing
    // position.
    if (mainCharacter && !mainCharacter->isDestroyed()) {
        mainCharacter->setActive(false);
        mainCharacter->setPosition({0, 0, 0});
        mainCharacter->setLocalScale({1, 1, 1});
        mainCharacter->setLocalEulerAngles({0, 0, 0});
    }
    // Hidden only now because the capture needed it as the background; the pointer is kept for
    // Reset.
    KameraSlika = runtime().scenes().findByName("SlikaKamera", true);
    setActive(KameraSlika, false);
    // The wait for the framed picture is dimmed like the picture itself will be.
    setActive(Zatamni, true);
    setActive(loading, true);
    // ShowPicture does its work without suspending, so the loading picture gets its time on screen
    // during this wait.
    co_await engine::waitSeconds(0.5);

    ShowPicture();
}

// Prefers the frame the runtime still holds, which spares decoding the file. Otherwise the file is
// read and decoded, and a missing decoder or unreadable file throws to Watermark, which catches
// it.
engine::Image ZadnjiEkran::capturePixels() {
    if (auto frame = runtime().takeCapturedFrame(putanja))
        return std::move(*frame);
    const auto codec = runtime().platform().images;
    if (!codec)
        throw engine::ServiceError("no picture decoder to read " + putanja);
    std::ifstream in(putanja, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    // A file that did not open has its fail bit set without the end-of-file bit and throws here.
    // An empty file passes and is left to the decoder.
    if (!in && !in.eof())
        throw engine::ServiceError("cannot read " + putanja);
    return codec->decode(bytes, putanja);
}

// Fits the watermark to the screen's width in its own proportions: 1024 x 128 on a screen 1080
// wide becomes 1080 x 135. The texture itself is resized, so the next photo at that width returns
// at the first test. The height is truncated but kept at 1 or more.
void ZadnjiEkran::Skaliranje(int screenWidth) {
    if (!watermark || screenWidth < 1 || watermark->width() == screenWidth)
        return;
    const int h =
        static_cast<int>(static_cast<float>(watermark->height()) /
                         static_cast<float>(watermark->width()) * static_cast<float>(screenWidth));
    watermark->resize(screenWidth, std::max(h, 1));
}

// Returns the finished pixels, or an empty image after any exception. A failed write is also noted
// in notWritten_, because ShowPicture gives the photo up for that but shows the file as it is
// after other failures.
engine::Image ZadnjiEkran::Watermark(int screenWidth) {
    try {
        // Has to come before the band is laid, which uses the watermark at its current size.
        Skaliranje(screenWidth);
        engine::Image picture = capturePixels();
        // The picture's full height means that no row was changed, which holds when there is no
        // watermark. With a picture 1920 high and a watermark 134 high the first changed row is
        // 1786.
        int firstChangedRow = picture.height;
        if (watermark) {
            combineWatermarkBand(picture, watermark->image());
            firstChangedRow = bandTopRow(picture.height, watermark->height());
        }
        // The capture's file already holds the rows above the band, deflated: only the rows
        // from the band down are encoded again when the renderer still has that encode.
        std::vector<std::uint8_t> png =
            runtime().encodeOverCapture(putanja, picture, firstChangedRow);
        // Empty means that the capture's encode could not be reused, so the whole picture is
        // encoded.
        if (png.empty()) {
            const auto codec = runtime().platform().images;
            if (!codec)
                throw engine::ServiceError("no picture encoder to write " + masterPath);
            png = codec->encodePng(picture);
        }
        try {
            engine::writeFileAtomically(masterPath, png);
        } catch (const std::exception& e) {
            notWritten_ = e.what();
            // Passed on to the outer handler, which logs it and returns the empty image.
            throw;
        }
        return picture;
    } catch (const std::exception& e) {
        runtime().log().error(std::string("ZadnjiEkran: the photo could not be finished: ") +
                              e.what());
        return {};
    }
}

void ZadnjiEkran::ShowPicture() {
    if (gameObject().childCount() > 0)
        gameObject().child(0)->setActive(true);
    engine::GameObject* picture = runtime().find("ZadnjiEkran/Dialog");

    // Watermark sets this but does not clear it, so a reason from an earlier photo has to go
    // first.
    notWritten_.clear();
    engine::Image finished = Watermark(runtime().screen().width);
    if (!notWritten_.empty() && capturing_) {
        // Kept as the raw capture it would be a photo without its band: none is kept.
        NotSaved(notWritten_);
        return;
    }

    // Covers a file that disappeared after the capture; the loading picture stays up and the frame
    // is not shown.
    if (!fileExists(masterPath)) {
        runtime().log().info("---> Putanja ne postiji" + masterPath);
        return;
    }
    if (finished.empty()) // the band could not be laid: show the file as it is
        if (const auto codec = runtime().platform().images) {
            try {
                std::ifstream in(masterPath, std::ios::binary);
                const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                                      std::istreambuf_iterator<char>()};
                finished = codec->decode(bytes, masterPath);
            } catch (const std::exception& e) {
                runtime().log().error(std::string("ZadnjiEkran: ") + e.what());
            }
        }
    auto texture = std::make_shared<engine::Texture>(std::move(finished));
    texture->setName(masterPath);
    // If decoding failed too, the texture may have no height; a ratio of 1 avoids dividing by
    // zero.
    const float r = texture->height() > 0 ? static_cast<float>(texture->width()) /
                                                static_cast<float>(texture->height())
                                          : 1.0f;

    const auto& screen = runtime().screen();
    const float aspect = static_cast<float>(screen.width) / static_cast<float>(screen.height);
    if (picture) {
        // A 1080 x 1920 photo on a screen of the same shape gets 0.5625 * 14.2, about 7.99 wide,
        // at the fixed height of 13.6.
        if (const auto e = pictureHeightFactor(aspect))
            picture->setLocalScale({static_cast<float>(r * *e), 13.6f, 0.1f});
        picture->setLocalPosition({-0.03f, -0.17f, 0});
    }
    // The frame follows the photo's ratio with 3 units added: 0.5625 * 14 + 3 = 10.875 wide.
    if (ram)
        ram->setLocalScale({r * 14 + 3, 16, 0.1f});
    if (picture)
        if (auto* quad = picture->getComponent<engine::QuadRenderer>())
            quad->setMainTexture(texture);

    setActive(loading, false);
    setActive(ram, true);
    setActive(BtnHolder, true);
    setActive(Zatamni, true);
    capturing_ = false; // the photo is finished and shown
}

// Undoes a photo that was not finished. The paths are cleared at the end, so a second call returns
// at the first test.
void ZadnjiEkran::DropPhoto() {
    capturing_ = false;
    if (putanja.empty())
        return;
    // The runtime is told to let the capture go before the file is removed. The claim is released
    // after that, so the number is not offered while the file is still being dealt with.
    runtime().discardCapture(putanja);
    if (fileExists(putanja)) {
        std::error_code ec;
        fs::remove(putanja, ec);
    }
    photoClaim.reset(); // the number is free again
    // The number goes back, unless another photo (of this copy or another) has taken a later one.
    runtime().prefs().lowerIntIfStill(prefkey::kPhotoNumber, brojka, previousNumber_);
    runtime().log().info("ZadnjiEkran: photo " + std::to_string(brojka) + " was not kept");
    // Follows the restored number after brojka has served as the value to compare with and to log.
    brojka = previousNumber_;
    putanja.clear();
    masterPath.clear();
}

// The wait lets onEnable finish before NotSaved deactivates the object it is running on. The text
// is held by value across that wait.
engine::Routine ZadnjiEkran::NoFolder(std::string why) {
    co_await engine::nextFrame();
    NotSaved("cannot make the photo folder " + why);
}

// Reset runs first, so the unfinished photo is dropped and the main screen is back before the
// notice appears. Callers have to return straight afterwards, as this object is then inactive.
void ZadnjiEkran::NotSaved(const std::string& why) {
    runtime().log().error("ZadnjiEkran: the photo could not be saved: " + why);
    Reset();
    if (porukaNemaMesta && !porukaNemaMesta->isDestroyed())
        porukaNemaMesta->sendMessage("Prikazi", kNoSpaceText, false);
}

// ---- Leaving ------------------------------------------------------------------------------------

void ZadnjiEkran::Reset() {
    // Left before the photo was finished: no file and no number are kept for it.
    if (capturing_)
        DropPhoto();
    setActive(Glavna, true);
    setActive(ram, false);
    setActive(Zatamni, false);
    setActive(zatamniGlavni, false);
    setActive(loading, false);
    if (Dugmici)
        Dugmici->setLocalPosition({0, -25, -3});
    // Undoes the freeze from onEnable; entries destroyed in the meantime are skipped.
    for (auto* a : anim)
        if (a && !a->isDestroyed())
            a->setEnabled(true);
    if (mainCharacter && !mainCharacter->isDestroyed())
        mainCharacter->setActive(true);
    setActive(dialog, false);
    if (mainCharacter && !mainCharacter->isDestroyed()) {
        mainCharacter->setLocalPosition(ButtonManager::dressUpPos);
        mainCharacter->setLocalEulerAngles({0, 0, 0});
        // At her own size too when the capture was left before it set her so.
        mainCharacter->setLocalScale({1, 1, 1});
    }
    // The photo shoots' picture goes with the screen, however early it is left.
    if (!KameraSlika || KameraSlika->isDestroyed())
        KameraSlika = runtime().scenes().findByName("SlikaKamera", true);
    setActive(KameraSlika, false);
    runtime().resources().unloadUnused();
    gameObject().setActive(false);
    // The result is ignored here, unlike in closeMoreGames: the screen is being left, so the
    // dialog must stay hidden.
    PodesiMoreGamesWWW::close(moreGames);
}

// The dialog comes back only when close reports true, so a call with nothing to close does not
// bring it up.
void ZadnjiEkran::closeMoreGames() {
    if (PodesiMoreGamesWWW::close(moreGames))
        setActive(dialog, true);
}

// ---- Touches ------------------------------------------------------------------------------------

void ZadnjiEkran::update() {
    const float dt = runtime().time().deltaTime();
    // Both timers run down whichever effect is in use. Until the more-games button has been
    // tapped, the full effect starts every 10 seconds; afterwards just the particles start, every
    // 20. If timerParticleZE is already below zero at the tap, they start on the next update.
    timer -= dt;
    timerParticleZE -= dt;
    if (timer < 0 && !GlavnaBiranje::jednomKliknutoMoreGames) {
        startRoutine(AktivirajMoreGameDugmeZadnji());
        timer = 10;
    } else if (timerParticleZE < 0 && GlavnaBiranje::jednomKliknutoMoreGames) {
        startRoutine(PustiSamoParticleZadnji());
        timerParticleZE = 20;
    }

    if (runtime().input().backUp() && gameObject().activeInHierarchy()) {
        // The panel over the photo is what the back key closes first.
        if (moreGames && moreGames->activeSelf())
            closeMoreGames();
        else
            Reset();
        return;
    }
    // Filled on the first update that gets this far and kept for later showings.
    if (taps_.empty())
        buildTaps();
    taps_.followPress(runtime(), rez);
}

void ZadnjiEkran::sendLabel(const std::string& label) {
    if (buttonKomunikacija && !buttonKomunikacija->isDestroyed())
        buttonKomunikacija->sendMessage("ButtonClick", label, true);
}

void ZadnjiEkran::clickSound() {
    if (sounds)
        sounds->PlaySoundKlik();
}

void ZadnjiEkran::buildTaps() {
    // The handlers below capture this helper by copy because they are called long after buildTaps
    // has returned. It reads Komunikacija at each tap, so a messenger destroyed since then is
    // skipped.
    auto toMessenger = [this](const char* message, const std::string& arg) {
        if (Komunikacija && !Komunikacija->isDestroyed())
            Komunikacija->sendMessage(message, arg, true);
    };
    taps_.add("btnShareFBZE", [this, toMessenger](engine::GameObject*) {
        clickSound();
        toMessenger("Share", GameSettings::current().shareLink());
    });
    taps_.add("btnWallpaper", [this, toMessenger](engine::GameObject*) {
        sendLabel("zadnjiekran***Wallpaper");
        clickSound();
        // The path is read at the tap and not when the handler is built, so the handler serves
        // every later photo too.
        toMessenger("Wallpaper", masterPath);
    });
    taps_.add("btnSaveToGallery", [this, toMessenger](engine::GameObject*) {
        sendLabel("zadnjiekran***btnSaveToGallery");
        clickSound();
        toMessenger("SaveImageToGallery", masterPath);
    });
    // Both buttons report the same label and leave the same way.
    taps_.add({"btnRestartZE", "btnHomeZE"}, [this](engine::GameObject*) {
        sendLabel("zadnjiekran***btnRestartZE");
        clickSound();
        Reset();
    });
    taps_.add("MoreGamesZE", [this](engine::GameObject*) {
        // Switches update over to the particles-only effect.
        GlavnaBiranje::jednomKliknutoMoreGames = true;
        playParticles(false);
        Adtools_3::HideBanner(runtime());
        sendLabel("zadnjiekran***btnMoreGameZE");
        setActive(moreGames, true);
        // Hidden while the panel is open; closeMoreGames shows it again.
        setActive(dialog, false);
    });
    taps_.add("btnRateZE", [this](engine::GameObject*) {
        sendLabel("zadnjiekran***btnRateZE");
        clickSound();
        // A missing link handler is thrown into the same catch as a failed open, so either one
        // ends as a log entry and the screen stays usable.
        try {
            const auto links = runtime().platform().links;
            if (!links)
                throw engine::ServiceError("no link handler");
            links->open(GameSettings::current().ratingLink());
        } catch (const std::exception&) {
            runtime().log().error("Greska rate us");
        }
    });
    taps_.add("btnShareZE", [this, toMessenger](engine::GameObject*) {
        toMessenger("Share", GameSettings::current().shareLink());
        sendLabel("zadnjiekran***btnShareZE");
        clickSound();
    });
}

// ---- Attention effects of the more-games button -------------------------------------------------

void ZadnjiEkran::playParticles(bool play) {
    if (!moreGamesDugmeZadnji || moreGamesDugmeZadnji->isDestroyed())
        return;
    if (auto* particles = moreGamesDugmeZadnji->getComponent<engine::ParticleSystem>()) {
        if (play)
            particles->play();
        else
            particles->stop();
    }
}

// Particles run for 5 seconds in all, with the button's animation starting after 3. That is
// shorter than the 10 seconds between starts, so one run ends before the next of its kind begins.
engine::Routine ZadnjiEkran::AktivirajMoreGameDugmeZadnji() {
    playParticles(true);
    co_await engine::waitSeconds(3);
    // Tested again because the button may have been destroyed during the wait.
    if (moreGamesDugmeZadnji && !moreGamesDugmeZadnji->isDestroyed())
        if (engine::GameObject* holder = moreGamesDugmeZadnji->find("holder"))
            if (auto* a = holder->getComponent<engine::Animation>())
                a->play();
    co_await engine::waitSeconds(2);
    playParticles(false);
}

// The effect used once the button has been tapped: 5 seconds of particles without the animation.
engine::Routine ZadnjiEkran::PustiSamoParticleZadnji() {
    playParticles(true);
    co_await engine::waitSeconds(5);
    playParticles(false);
}

} // namespace game
