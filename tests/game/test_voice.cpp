// The play scene's sound board on a small scene: effect sounds only with sound on, voice lines
// that move on even with sound off, and the counter the four characters share.

#include "dressup/Voice.h"
#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "play_fixture.h"

#include <gtest/gtest.h>

namespace {

using game::Voice;

// Each name is used three times: as a field of the Voice component, as the child object that field
// refers to, and in the path by which the tests find its source.
const char* const kSources[] = {"klik",      "klikShuffle",           "kamera",
                                "klikSwipe", "klikPostavljanjeOdece", "loading"};

// Builds the scene as text, where the indentation carries the structure: eight spaces make a field
// of the Voice component, six a child object. The characters become Scena1/Character1 to
// Scena4/Character4.
playtest::PlayOptions options(std::optional<int> sound) {
    playtest::PlayOptions o;
    std::string s = "objects:\n";
    for (int k = 1; k <= 4; ++k)
        s += "  - name: Scena" + std::to_string(k) + "\n    children:\n      - {name: Character" +
             std::to_string(k) + ", components: [{type: AudioSource, playOnAwake: false}]}\n";
    s += "  - name: Voice\n    components:\n      - type: Voice\n";
    for (const char* f : kSources)
        s += std::string("        ") + f + ": Voice/" + f + "\n";
    s += "    children:\n";
    for (const char* f : kSources)
        s += std::string("      - {name: ") + f +
             ", components: [{type: AudioSource, playOnAwake: false}]}\n";
    o.scenes["Zvuci"] = s;
    o.texts["placeholder.txt"] = "";
    // Without a value the key is not written at all, which is a different case from a stored 0.
    if (sound)
        o.prefs.push_back({"sound", *sound});
    return o;
}

// Clips with a name and no sound, numbered from 0: lines("dinah", 3) gives dinah0, dinah1 and
// dinah2. The tests tell lines apart by these names.
std::vector<std::shared_ptr<engine::AudioClip>> lines(const std::string& who, int n) {
    std::vector<std::shared_ptr<engine::AudioClip>> out;
    for (int i = 0; i < n; ++i)
        out.push_back(
            std::make_shared<engine::AudioClip>(who + std::to_string(i), "", engine::AudioInfo{}));
    return out;
}

class Board : public ::testing::Test {
protected:
    void start(std::optional<int> sound) {
        // Replaces an earlier game, so play counts begin at zero again and references taken from
        // the old game must not be used any more.
        game.emplace(options(sound));
        game->load("Zvuci");
        game->frame();
        // Filled in after the first frame. Aria's list is shorter than the others on purpose, so
        // that the shared counter can run past its end.
        voice().dinahVoices = lines("dinah", 3);
        voice().ariaVoices = lines("aria", 2);
        voice().philipVoices = lines("philip", 3);
        voice().character4Voices = lines("mila", 3);
        for (const char* f : kSources)
            source(std::string("Voice/") + f).setClip(lines(f, 1).front());
    }
    Voice& voice() { return game->component<Voice>("Voice"); }
    engine::AudioSource& source(const std::string& path) {
        return game->component<engine::AudioSource>(path);
    }
    // Empty until start() has run, so voice() and source() may only be called after it.
    std::optional<playtest::PlayGame> game;
};

struct Effect {
    const char* source;
    void (Voice::*play)();
};

TEST_F(Board, EffectSoundsPlayOnlyWhenSoundIsOne) {
    const Effect effects[] = {{"klik", &Voice::PlaySoundKlik},
                              {"klikShuffle", &Voice::PlaySoundKlikShuffle},
                              {"kamera", &Voice::PlaySoundKamera},
                              {"klikSwipe", &Voice::PlaySwipe},
                              {"klikPostavljanjeOdece", &Voice::PlayPostaviOdecu},
                              {"loading", &Voice::PlaySoundLoading}};
    // No value, 0, 1 and 2: the effects play for exactly 1, so neither a missing setting nor
    // another number above zero turns them on.
    for (std::optional<int> sound : {std::optional<int>(), std::optional<int>(0),
                                     std::optional<int>(1), std::optional<int>(2)}) {
        start(sound);
        for (const Effect& e : effects) {
            (voice().*e.play)();
            // An empty optional never equals 1, so the unset case expects no play. In the message
            // it appears as -1.
            EXPECT_EQ(source(std::string("Voice/") + e.source).playCount(), sound == 1 ? 1 : 0)
                << e.source << " with sound " << sound.value_or(-1);
        }
    }
}

TEST_F(Board, FourLinesOfAThreeLineListStartItAgain) {
    start(1);
    auto& dinah = source("Scena1/Character1");
    std::vector<std::string> heard;
    // The fourth call finds the counter at 3, past the last of three lines, and begins again with
    // the first.
    for (int n = 0; n < 4; ++n) {
        voice().DinahPrica();
        heard.push_back(dinah.lastPlayedClip());
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"dinah0", "dinah1", "dinah2", "dinah0"}));
}

TEST_F(Board, WithSoundOffTheLinesMoveOnSilently) {
    start(std::nullopt);
    voice().DinahPrica();
    voice().DinahPrica();
    EXPECT_EQ(voice().i, 2);
    EXPECT_EQ(source("Scena1/Character1").playCount(), 0);
    // The line is put on the source even though it is not played, so after two calls the second
    // clip is there.
    EXPECT_EQ(source("Scena1/Character1").clip->name(), "dinah1");
}

TEST_F(Board, TheCounterIsSharedAndAShorterListPastItsEndStartsAgain) {
    start(1);
    // Dinah's first line moves the counter to 1, which is why Philip begins with his second line.
    // After Aria's restart it is at 1 again, so the fourth character begins with the second line
    // too.
    voice().DinahPrica();
    voice().PhilipPrica();
    EXPECT_EQ(source("Scena3/Character3").lastPlayedClip(), "philip1");
    voice().AriaPrica(); // the counter is at 2, past Aria's two lines
    EXPECT_EQ(source("Scena2/Character2").lastPlayedClip(), "aria0");
    EXPECT_EQ(voice().i, 1);
    voice().Character4Prica();
    EXPECT_EQ(source("Scena4/Character4").lastPlayedClip(), "mila1");
}

TEST_F(Board, TheLoadingSoundStopsOnlyWhileSoundIsOn) {
    start(1);
    voice().PlaySoundLoading();
    // The setting is read at the moment of the call, with no frame needed in between. Switching it
    // off does not stop the sound, and the stop call then does nothing.
    game->prefs().setInt("sound", 0);
    voice().UgasiSoundLoading();
    EXPECT_TRUE(source("Voice/loading").isPlaying());
    game->prefs().setInt("sound", 1);
    voice().UgasiSoundLoading();
    EXPECT_FALSE(source("Voice/loading").isPlaying());
}

} // namespace
