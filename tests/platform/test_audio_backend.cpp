// Audio backends: the silent one records what a player would have heard (clip, source, volume
// with the listener's master volume and the mixer's "MasterVolume" in decibels, time); the
// SDL2_mixer one, on SDL's "dummy" audio driver, gives each playing source its own channel at
// that volume and halts it when the source stops or is disabled.

#include "engine/AudioClip.h"
#include "engine/AudioListener.h"
#include "engine/AudioMixer.h"
#include "engine/AudioSource.h"
#include "platform/SdlAudioBackend.h"
#include "platform/SilentAudioBackend.h"
#include "render_fixture.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace rendertest {
namespace {

namespace fs = std::filesystem;

// A short 16-bit mono WAV of a tone.
fs::path writeWav(const fs::path& file, int frames) {
    // The stream closes when the function returns, so the file is complete before the caller opens
    // it.
    std::ofstream out(file, std::ios::binary);
    // Both helpers copy the number's bytes as they lie in memory. WAV wants the low byte first, so
    // this relies on a little-endian machine.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const std::uint32_t data = static_cast<std::uint32_t>(frames) * 2;
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make 36, plus the samples.
    u32(36 + data);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(22050);
    // Bytes per second: 22050 frames of one channel at 2 bytes each. It must agree with the rate
    // above and the frame size below.
    u32(44100);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(data);
    for (int i = 0; i < frames; ++i) {
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(i * 0.1))));
    }
    return file;
}

class AudioTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // The test's name keeps the folders of different tests apart. A parameterised test's name
        // contains a slash, as in "Name/0", which makes a nested folder, so create_directories is
        // needed here.
        dir_ =
            fs::temp_directory_path() /
            ("dressup-audio-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        // 22050 frames at 22050 Hz are one second of sound, long enough to be still playing at the
        // updates that follow.
        clip_ = engine::AudioClip::fromFile(writeWav(dir_ / "click.wav", 22050));
        ASSERT_NE(clip_, nullptr);
    }
    void TearDown() override {
        // With an error code, a folder that can't be removed does not throw out of the teardown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Makes an object with a source on the shared clip. playOnAwake is off, so the test's own
    // play() is the start that gets counted.
    engine::AudioSource& source(const std::string& name) {
        auto& o = scene().createObject(name);
        auto& s = o.addComponent<engine::AudioSource>();
        s.playOnAwake = false;
        s.setClip(clip_);
        return s;
    }
    void setMixer(float db) {
        auto& o = scene().createObject("Mixer");
        o.addComponent<engine::AudioMixer>().setFloat("MasterVolume", db);
    }

    fs::path dir_;
    std::shared_ptr<engine::AudioClip> clip_;
};

// One mix of settings and the volume it must give. An empty mixerDb means that the scene has no
// mixer at all, which differs from a mixer at 0 dB in setup but not in result.
struct VolumeCase {
    float source;
    float master;
    std::optional<float> mixerDb;
    bool mute;
    float expected;
};

class SilentVolume : public AudioTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(SilentVolume, RecordsTheVolumeAPlayerWouldHear) {
    const VolumeCase& c = GetParam();
    auto& s = source("Voice");
    s.setVolume(c.source);
    s.mute = c.mute;
    engine::AudioListener::setMasterVolume(rt(), c.master);
    if (c.mixerDb) {
        setMixer(*c.mixerDb);
    }
    platform::SilentAudioBackend audio;
    s.play();
    audio.update(rt());
    ASSERT_EQ(audio.played().size(), 1u);
    EXPECT_NEAR(audio.played()[0].volume, c.expected, 1e-3);
}

// Source and master volume multiply, and decibels become a factor of 10^(dB/20). For -6.0206 dB
// that is 0.5, and 0.8 * 0.5 gives 0.4. At -80 dB the factor is 0.0001, which the tolerance of
// 0.001 counts as 0.
INSTANTIATE_TEST_SUITE_P(Cases, SilentVolume,
                         ::testing::Values(VolumeCase{1, 1, std::nullopt, false, 1},
                                           VolumeCase{0.5f, 0.5f, std::nullopt, false, 0.25f},
                                           VolumeCase{1, 1, -80.0f, false, 0},
                                           VolumeCase{1, 1, -200.0f, false, 0},
                                           VolumeCase{1, 0.8f, -6.0206f, false, 0.4f},
                                           VolumeCase{1, 1, 0.0f, false, 1},
                                           VolumeCase{1, 1, std::nullopt, true, 0}));

TEST_F(AudioTest, SilentBackendRecordsEachStartOnce) {
    auto& s = source("Voice");
    platform::SilentAudioBackend audio;
    s.play();
    audio.update(rt());
    audio.update(rt()); // still playing: no new entry
    ASSERT_EQ(audio.played().size(), 1u);
    EXPECT_EQ(audio.played()[0].clip, (dir_ / "click.wav").string());
    EXPECT_EQ(audio.played()[0].object, "Voice");
    EXPECT_EQ(audio.sounding(), 1u);
    s.play(); // from the start again
    audio.update(rt());
    EXPECT_EQ(audio.played().size(), 2u);
    // Stopping ends what is sounding but leaves the record alone: played() is a history of starts,
    // sounding() the present state.
    s.stop();
    audio.update(rt());
    EXPECT_EQ(audio.sounding(), 0u);
    EXPECT_EQ(audio.played().size(), 2u);
}

TEST_F(AudioTest, SilentBackendHearsNothingFromADisabledSource) {
    auto& s = source("Voice");
    s.setEnabled(false);
    s.play(); // refused by the source
    platform::SilentAudioBackend audio;
    audio.update(rt());
    EXPECT_TRUE(audio.played().empty());
}

class SdlAudio : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        // SDL reads this variable when it opens its audio, so it must be set before the backend is
        // made. The dummy driver needs no sound card; where even that fails, the skip in SetUp
        // keeps the test body from running with a null audio_.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        try {
            audio_ = std::make_unique<platform::SdlAudioBackend>();
        } catch (const std::exception& e) {
            GTEST_SKIP() << "no dummy audio driver: " << e.what();
        }
    }
    void TearDown() override {
        // The backend goes first, while the clip's file and folder still exist.
        audio_.reset();
        AudioTest::TearDown();
    }
    std::unique_ptr<platform::SdlAudioBackend> audio_;
};

TEST_F(SdlAudio, EachSourcePlaysOnItsOwnChannelAtItsVolume) {
    auto& a = source("A");
    auto& b = source("B");
    a.setVolume(0.5f);
    b.setVolume(1);
    // Looping keeps both sources playing however long the checks take.
    a.loop = b.loop = true;
    a.play();
    b.play();
    audio_->update(rt());
    EXPECT_EQ(audio_->playingChannels(), 2);
    // SDL2_mixer's volumes run from 0 to 128, so 0.5 becomes 64 and 1 becomes 128.
    EXPECT_EQ(audio_->channelVolume(&a), 64);
    EXPECT_EQ(audio_->channelVolume(&b), 128);
    EXPECT_EQ(audio_->loadedClips(), 1u) << "one clip decoded once";

    // The mixer's master volume in decibels follows at once; -80 dB silences.
    setMixer(-80);
    audio_->update(rt());
    EXPECT_EQ(audio_->channelVolume(&b), 0);
}

TEST_F(SdlAudio, StoppingOrDisablingASourceHaltsItsChannel) {
    auto& a = source("A");
    auto& b = source("B");
    a.loop = b.loop = true;
    a.play();
    b.play();
    audio_->update(rt());
    ASSERT_EQ(audio_->playingChannels(), 2);
    a.stop();
    audio_->update(rt());
    EXPECT_EQ(audio_->playingChannels(), 1);
    // A source without a channel reports -1, distinct from 0, which is a silent channel.
    EXPECT_EQ(audio_->channelVolume(&a), -1);
    b.gameObject().setActive(false);
    audio_->update(rt());
    EXPECT_EQ(audio_->playingChannels(), 0);
}

TEST_F(SdlAudio, UnreadableClipIsLoggedOnceAndSkipped) {
    std::ofstream(dir_ / "broken.wav") << "not a sound";
    auto& a = source("A");
    // The clip is built directly, with empty audio details, so the bad file is first met when the
    // backend tries to load it.
    a.setClip(
        std::make_shared<engine::AudioClip>("broken", dir_ / "broken.wav", engine::AudioInfo{}));
    a.loop = true;
    a.play();
    audio_->update(rt());
    // The looping source still wants to play, so this second update meets the same bad clip again
    // and must not log it a second time.
    audio_->update(rt());
    EXPECT_EQ(audio_->playingChannels(), 0);
    int lines = 0;
    for (const auto& e : rt().log().entries()) {
        lines += e.text.find("broken.wav") != std::string::npos;
    }
    EXPECT_EQ(lines, 1);
}

TEST_F(SdlAudio, PlaysTheGamesOggVorbisClips) {
    const fs::path ogg = fs::path(DRESSUP_ASSET_DIR) / "Resources" / "Sounds" / "click.ogg";
    if (!fs::exists(ogg)) {
        GTEST_SKIP() << "the game's sounds are not built";
    }
    auto& a = source("A");
    a.setClip(engine::AudioClip::fromFile(ogg));
    // fromFile may give no clip; the test then stops here and not at a puzzling channel count.
    ASSERT_NE(a.clip, nullptr);
    a.loop = true;
    a.play();
    audio_->update(rt());
    EXPECT_EQ(audio_->playingChannels(), 1);
}

} // namespace
} // namespace rendertest
