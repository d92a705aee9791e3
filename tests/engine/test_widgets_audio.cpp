// Audio sources as tests and the backend see them (what played, for how long, at what volume),
// the run-wide master volume and mixer, and particle systems that play deterministically.

#include "engine/AudioClip.h"
#include "engine/AudioFrame.h"
#include "engine/AudioListener.h"
#include "engine/AudioMixer.h"
#include "engine/AudioSource.h"
#include "engine/ParticleSystem.h"
#include "widgets_fixture.h"

using namespace engine;
using namespace widgetstest;

namespace {

// The length is written straight into the info instead of coming from audio data. At a rate of
// 1000, clipOf("klik", 0.5f) puts 500 in the last field, which plays for half a second.
std::shared_ptr<AudioClip> clipOf(const std::string& name, float seconds) {
    AudioInfo info{AudioFormat::Wav, 1, 1000, static_cast<std::int64_t>(seconds * 1000)};
    return std::make_shared<AudioClip>(name, name + ".wav", info);
}

// Nothing plays when a test begins: Music would start by itself but its object is inactive, and
// Click is active but has playOnAwake off. Each test therefore decides what starts and when.
class Audio : public WidgetTest {
protected:
    void SetUp() override {
        load("Sound", R"(objects:
  - name: Music
    active: false
    components: [{type: AudioSource, loop: true, volume: 0.5}]
  - name: Click
    components: [{type: AudioSource, playOnAwake: false}]
  - name: Mixer
    components: [{type: AudioMixer}]
)");
        // The scene text names no clips, so they are set here, before either source can start.
        // Their lengths, 2 s and 0.5 s, are what the frame counts in the tests are worked out
        // from.
        music().clip = clipOf("theme", 2);
        click().clip = clipOf("klik", 0.5f);
    }
    AudioSource& music() { return component<AudioSource>("Music"); }
    AudioSource& click() { return component<AudioSource>("Click"); }
};

TEST_F(Audio, ASourcePlaysItsClipToTheEndAndRecordsWhatItPlayed) {
    EXPECT_FALSE(click().isPlaying()); // no playOnAwake
    click().play();
    EXPECT_TRUE(click().isPlaying());
    EXPECT_EQ(click().playCount(), 1);
    EXPECT_EQ(click().lastPlayedClip(), "klik");
    // At 60 frames a second, 15 frames are 0.25 s, half of the clip.
    frames(15);
    EXPECT_NEAR(click().time(), 0.25f, 1e-3f);
    click().play(); // again from the start
    EXPECT_FLOAT_EQ(click().time(), 0);
    EXPECT_EQ(click().playCount(), 2);
    // The clip needs 30 frames from its restart. One more keeps rounding in the summed frame times
    // from leaving it just short of the end.
    frames(31);
    EXPECT_FALSE(click().isPlaying());
    EXPECT_FLOAT_EQ(click().time(), 0);
}

TEST_F(Audio, ALoopingSourceStartsWithItsObjectAndStopsWithIt) {
    EXPECT_FALSE(music().isPlaying());
    object("Music").setActive(true); // playOnAwake
    EXPECT_TRUE(music().isPlaying());
    // 150 frames are 2.5 s, so the 2 s clip has wrapped once and stands at 0.5 s.
    frames(150);
    EXPECT_TRUE(music().isPlaying());
    EXPECT_NEAR(music().time(), 0.5f, 1e-2f);
    object("Music").setActive(false);
    EXPECT_FALSE(music().isPlaying());
    // Wrapping round is part of the same play and does not raise the count.
    EXPECT_EQ(music().playCount(), 1);
}

TEST_F(Audio, ADisabledSourceOrOneWithoutAClipPlaysNothing) {
    click().setEnabled(false);
    click().play();
    EXPECT_FALSE(click().isPlaying());
    EXPECT_TRUE(logHas("cannot play a disabled audio source"));
    click().setEnabled(true);
    click().clip = nullptr;
    click().play();
    EXPECT_FALSE(click().isPlaying());
    EXPECT_EQ(click().playCount(), 0);
    // Music has its clip by now, so the inactive object is the reason that it stays silent.
    music().play(); // inactive object
    EXPECT_FALSE(music().isPlaying());
}

TEST_F(Audio, VolumeStaysWithinRangeAndMutedSourcesAreSilent) {
    // Volumes are clamped to 0..1 when they are set, so reading them back gives the clamped value.
    click().setVolume(1.2f);
    EXPECT_FLOAT_EQ(click().volume(), 1);
    click().setVolume(-1);
    EXPECT_FLOAT_EQ(click().volume(), 0);
    click().setVolume(0.9f);
    click().play();
    object("Music").setActive(true);
    music().mute = true;
    AudioFrame f = collectAudio(run());
    // A muted source still yields a voice, with volume 0. Music comes first although Click started
    // earlier, so voices do not follow the order of starting.
    ASSERT_EQ(f.voices.size(), 2u);
    EXPECT_EQ(f.voices[0].clip->name(), "theme");
    EXPECT_FLOAT_EQ(f.voices[0].volume, 0);
    EXPECT_TRUE(f.voices[0].loop);
    EXPECT_FLOAT_EQ(f.voices[1].volume, 0.9f);
    EXPECT_EQ(f.voices[1].playSerial, click().playSerial());
}

TEST_F(Audio, MasterVolumeAndMixerLastForTheRunAcrossScenes) {
    EXPECT_FLOAT_EQ(collectAudio(run()).masterVolume, 1);
    AudioListener::setMasterVolume(run(), 0.5f);
    component<AudioMixer>("Mixer").setFloat("MasterVolume", -6);
    // The mixer value is in decibels: -6 gives a gain of 10^(-6/20), about 0.50119. Multiplied by
    // the listener's 0.5, that makes about 0.2506.
    EXPECT_NEAR(collectAudio(run()).masterVolume, 0.5f * 0.50119f, 1e-4f);
    load("Other", "objects:\n  - name: Mixer\n    components: [{type: AudioMixer}]\n");
    // The new scene has a mixer component of its own and nothing has been set on it, so both
    // values must have been kept by the run and not by the old scene's objects.
    EXPECT_FLOAT_EQ(AudioListener::masterVolume(run()), 0.5f);
    EXPECT_FLOAT_EQ(component<AudioMixer>("Mixer").getFloatOr("MasterVolume"), -6);
    component<AudioMixer>("Mixer").setFloat("MasterVolume", -80);
    // The decibel formula would leave a gain of 0.0001 at -80. The frame reports a plain 0, so
    // that level counts as silence.
    EXPECT_FLOAT_EQ(collectAudio(run()).masterVolume, 0);
    AudioListener::setMasterVolume(run(), 3);
    EXPECT_FLOAT_EQ(AudioListener::masterVolume(run()), 1);
    EXPECT_FALSE(component<AudioMixer>("Mixer").getFloat("Unset"));
}

// Particle positions of one play of a system in a fresh run with the given seed.
std::vector<Vec3> sparkles(std::uint64_t seed) {
    RuntimeConfig config;
    config.seed = seed;
    config.seeded = true;
    config.openPreferences = false;
    config.headless = true;
    // A runtime of its own for each call keeps random numbers drawn by an earlier play from
    // shifting this one.
    Runtime rt(config);
    rt.log().setEcho(false);
    Scene& scene = rt.scenes().createEmptyScene("Fx");
    auto& ps = scene.createObject("Sparkles").addComponent<ParticleSystem>();
    ps.burst = 4;
    ps.emissionRate = 30;
    ps.play();
    for (int i = 0; i < 10; ++i)
        rt.frame(1.0 / 60);
    std::vector<Vec3> out;
    // Positions are copied out because the particles belong to the runtime, which ends with this
    // function.
    for (const auto& p : ps.particles())
        out.push_back(p.position);
    return out;
}

TEST(Particles, APlayIsTheSameForTheSameSeed) {
    const auto a = sparkles(7);
    EXPECT_EQ(a.size(), 4u + 5u); // the burst, then 30 a second for 1/6 second
    EXPECT_EQ(a, sparkles(7));
    // Without this check, a system that ignored its seed would pass too.
    EXPECT_NE(a, sparkles(8));
}

TEST_F(Audio, ParticlesStopEmittingAndLiveOutTheirTime) {
    GameObject& fx = run().scenes().activeScene()->createObject("Fx");
    auto& parent = fx.addComponent<ParticleSystem>();
    auto& child =
        run().scenes().activeScene()->createObject("Sub", &fx).addComponent<ParticleSystem>();
    parent.emissionRate = child.emissionRate = 60;
    parent.startLifetime = 0.5f;
    parent.play();
    EXPECT_TRUE(child.isPlaying()); // children play along
    // At 60 a second for 20 frames, about 20 particles are out, and none has reached its lifetime
    // of 30 frames.
    frames(20);
    EXPECT_GT(parent.particleCount(), 10u);
    parent.stop();
    EXPECT_FALSE(parent.isPlaying());
    EXPECT_FALSE(child.isPlaying());
    EXPECT_TRUE(parent.isAlive());
    const std::size_t left = parent.particleCount();
    frames(5);
    EXPECT_LE(parent.particleCount(), left);
    // With the 5 frames before, 35 have passed since the stop, so even a particle emitted last has
    // outlived its 0.5 s.
    frames(30);
    EXPECT_FALSE(parent.isAlive());
    EXPECT_EQ(parent.playCount(), 1);
    // A system that does not loop stops emitting after one cycle.
    parent.looping = false;
    parent.duration = 0.25f;
    parent.play(false);
    // The cycle of 0.25 s is over after 15 frames, so 20 lie safely past its end.
    frames(20);
    EXPECT_FALSE(parent.isPlaying());
}

} // namespace
