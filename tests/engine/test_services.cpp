// The small services: log, random numbers, paths, sound file headers and the background threads.

#include "engine/AtomicFile.h"
#include "engine/AudioClip.h"
#include "engine/BackgroundWork.h"
#include "engine/FileRead.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Random.h"
#include "engine/Services.h"
#include "services_fixtures.h"
#include "special_files.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using services_test::TempDir;
using services_test::writeBytes;

// ---- Log ---------------------------------------------------------------------------------------

TEST(Log, KeepsEveryLineForSearchAndAppendsToItsFile) {
    TempDir dir;
    engine::Log log;
    log.setEcho(false);
    log.debug("Splash");
    log.error("Greska: Menjanje odece.");
    // The test does not create the logs folder itself, so openFile is expected to make the missing
    // parent folder. The two lines logged before this stay in memory and are not copied into the
    // file.
    ASSERT_TRUE(log.openFile(dir / "logs" / "dressup.log"));
    log.warning("go to ScenaMain");
    log.closeFile();
    log.info("after close");

    EXPECT_TRUE(log.contains("Menjanje odece"));
    EXPECT_TRUE(log.contains("go to Scena"));
    EXPECT_FALSE(log.contains("Splash\nGreska")); // lines are searched one at a time
    EXPECT_FALSE(log.contains("[error]"));        // the level is not part of the text
    const auto entries = log.entries();
    // Four entries are the debug, error, warning and info lines, so opening and closing the file
    // add none of their own. They come oldest first, which puts the error at index 1.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[1].level, engine::LogLevel::Error);

    std::ifstream in(dir / "logs" / "dressup.log");
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    // Of the four lines, just the one logged between openFile and closeFile reaches the file.
    ASSERT_EQ(lines.size(), 1u);
    // In the file the level does stand in front of the text, unlike in memory. Searching instead
    // of comparing the whole line leaves room for more text before it.
    EXPECT_NE(lines[0].find("[warning] go to ScenaMain"), std::string::npos);
}

TEST(Log, MemoryIsBoundedByDroppingTheOldestLines) {
    engine::Log log;
    log.setEcho(false);
    log.setMemoryLimit(1000);
    for (int i = 0; i < 500; ++i) {
        log.info("line " + std::to_string(i) + std::string(40, '.'));
    }
    EXPECT_FALSE(log.contains("line 0."));
    EXPECT_TRUE(log.contains("line 499"));
    EXPECT_LE(log.size(), 30u);
    EXPECT_GT(log.size(), 10u);
}

TEST(Log, CannotOpenFileIsReported) {
    TempDir dir;
    // A folder standing at the path makes opening it for writing fail whatever rights the test
    // runs with. The failure is both returned and logged as a line in memory.
    std::filesystem::create_directories(dir / "taken");
    engine::Log log;
    log.setEcho(false);
    EXPECT_FALSE(log.openFile(dir / "taken"));
    EXPECT_TRUE(log.contains("cannot open the log file"));
}

// ---- Random -----------------------------------------------------------------------------------

TEST(Random, SameSeedSameSequence) {
    engine::Random a(1234);
    engine::Random b(1234);
    engine::Random c(1235);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const int x = a.range(0, 1000);
        EXPECT_EQ(x, b.range(0, 1000));
        // One difference in 100 draws is enough, since neighbouring seeds may still give the same
        // number now and then.
        differs = differs || x != c.range(0, 1000);
    }
    EXPECT_TRUE(differs);
    a.seed(7);
    b.seed(7);
    EXPECT_EQ(a.value(), b.value());
}

TEST(Random, IntegerRangesAreHalfOpenAndCoverEveryValue) {
    engine::Random random(42);
    struct Case {
        int min, max;
    };
    for (const Case c : {Case{1, 10}, Case{0, 2}, Case{-3, 3}, Case{1, 2}}) {
        // The map is sorted, so its first and last keys are the smallest and largest values drawn.
        // With both ends right, a size of max - min also proves that no value between them is
        // missing.
        std::map<int, int> seen;
        for (int i = 0; i < 5000; ++i) {
            ++seen[random.range(c.min, c.max)];
        }
        EXPECT_EQ(seen.begin()->first, c.min);
        EXPECT_EQ(seen.rbegin()->first, c.max - 1);
        EXPECT_EQ(static_cast<int>(seen.size()), c.max - c.min);
        for (const auto& [value, count] : seen) {
            // Roughly uniform: each value within half of its share.
            const double share = 5000.0 / (c.max - c.min);
            // For the range 1 to 10 there are nine values, the share is about 555.6 draws, and
            // each value must come up at least 278 times.
            EXPECT_GT(count, share * 0.5) << value;
        }
    }
    // Empty and reversed ranges give their minimum.
    EXPECT_EQ(random.range(5, 5), 5);
    EXPECT_EQ(random.range(5, 2), 5);
    // The widest range does not overflow.
    const int wide = random.range(INT32_MIN, INT32_MAX);
    EXPECT_LT(wide, INT32_MAX);
}

TEST(Random, FloatRangesAreClosed) {
    engine::Random random(9);
    // The extremes start at the wrong ends so that the first draws replace them.
    float lo = 1;
    float hi = 0;
    for (int i = 0; i < 20000; ++i) {
        const float v = random.value();
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        const float r = random.range(0.5f, 1.5f);
        ASSERT_GE(r, 0.5f);
        ASSERT_LE(r, 1.5f);
    }
    // With 20000 even draws, the chance of none falling below 0.001 is about two in a billion. The
    // fixed seed also makes the outcome the same on every run.
    EXPECT_LT(lo, 0.001f);
    EXPECT_GT(hi, 0.999f);
    EXPECT_EQ(random.range(2.0f, 2.0f), 2.0f);
    // Reversed float bounds give a value between the two, whereas the integer overload returns its
    // first argument.
    const float reversed = random.range(3.0f, 1.0f);
    EXPECT_GE(reversed, 1.0f);
    EXPECT_LE(reversed, 3.0f);
}

// ---- Paths ------------------------------------------------------------------------------------

namespace {

// Sets an environment variable for one scope.
class EnvVar {
public:
    // The name is kept as a pointer, so it must outlive the object; the callers pass string
    // literals. The old value is copied, because the pointer from getenv may stop being valid once
    // the variable is changed. A null value removes the variable.
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    // Puts back the old value, or removes the variable if there was none before.
    ~EnvVar() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // A copy would restore the variable a second time, at the end of its own scope, so copying is
    // ruled out.
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    const char* name_;
    // Empty when the variable was not set, which keeps that case apart from a variable set to an
    // empty text.
    std::optional<std::string> old_;
};

} // namespace

TEST(Paths, DataFolderDefaultsAndSettings) {
    TempDir dir;
    {
        // The temporary path lives until the end of this statement, and setenv copies the text, so
        // the pointer is not needed afterwards.
        EnvVar xdg("XDG_DATA_HOME", (dir / "xdg").c_str());
        EXPECT_EQ(engine::Paths::defaultPersistentDataPath(), dir / "xdg" / "dressup");
    }
    {
        // A relative folder is passed over, and the default is then built from HOME. Both
        // variables are set here so that the result does not depend on the user's own environment.
        EnvVar xdg("XDG_DATA_HOME", "relative/ignored");
        EnvVar home("HOME", dir.path().c_str());
        EXPECT_EQ(engine::Paths::defaultPersistentDataPath(), dir / ".local" / "share" / "dressup");
    }
    engine::Paths paths;
    EXPECT_EQ(paths.platformName(), "Linux");
    EXPECT_FALSE(paths.isAndroid());
    paths.setAssetsPath(dir / "assets");
    EXPECT_EQ(paths.resourcesPath(), dir / "assets" / "Resources");

    paths.setPersistentDataPath(dir / "data" / "deep");
    // Setting the path must not touch the disk. This check has to come before the next line,
    // because reading the path is what creates the folder, parents included.
    EXPECT_FALSE(std::filesystem::exists(dir / "data"));
    EXPECT_EQ(paths.persistentDataPath(), dir / "data" / "deep");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "data" / "deep")); // made on demand
    // Until a data path is set, dataPath falls back to the persistent one.
    EXPECT_EQ(paths.dataPath(), dir / "data" / "deep");
    paths.setDataPath(dir / "cache");
    EXPECT_EQ(paths.dataPath(), dir / "cache");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "cache"));
}

// ---- Sound file headers -----------------------------------------------------------------------

namespace {

// Writes the low byte first, so 0x1234 becomes 34 12. Bits above the lowest 16 are dropped.
void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}
// Copies exactly four characters without a terminator, so the tag must have at least four; this is
// why "fmt " carries a trailing space.
void putTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(tag[i]));
    }
}

// Builds a WAV file of silence. The frames really written and the data size declared in the header
// are separate arguments, so that a case can make them disagree.
std::vector<std::uint8_t> wav(std::uint16_t encoding, int channels, int rate, int bits,
                              std::uint32_t frames, std::uint32_t declaredData, bool listChunk) {
    std::vector<std::uint8_t> out;
    putTag(out, "RIFF");
    // The overall size is left at zero, so a reader that trusted it would find nothing in the
    // file.
    put32(out, 0);
    putTag(out, "WAVE");
    if (listChunk) { // chunks before the format are skipped, odd sizes padded
        putTag(out, "LIST");
        // The declared size is 3 but four bytes follow: three of content and one of padding to an
        // even offset. A reader that skips just 3 bytes misses the start of the next chunk.
        put32(out, 3);
        out.insert(out.end(), {1, 2, 3, 0});
    }
    // Bytes per frame over all channels: 2 channels of 16 bits give 4.
    const int block = channels * bits / 8;
    putTag(out, "fmt ");
    // The extensible form adds 24 bytes to the basic 16: a 2-byte extension size and the 22 bytes
    // it announces, which are 2 for valid bits, 4 for the channel mask and 16 for the sub-format.
    put32(out, encoding == 0xFFFE ? 40 : 16);
    put16(out, encoding);
    put16(out, static_cast<std::uint32_t>(channels));
    put32(out, static_cast<std::uint32_t>(rate));
    put32(out, static_cast<std::uint32_t>(rate * block));
    put16(out, static_cast<std::uint32_t>(block));
    put16(out, static_cast<std::uint32_t>(bits));
    if (encoding == 0xFFFE) {
        put16(out, 22);
        put16(out, static_cast<std::uint32_t>(bits));
        put32(out, 3);
        put16(out, 1); // PCM sub-format
        out.insert(out.end(), 14, 0);
    }
    putTag(out, "data");
    put32(out, declaredData);
    out.insert(out.end(), static_cast<std::size_t>(frames) * static_cast<std::size_t>(block), 0);
    return out;
}

// The Ogg page checksum: starts at zero, takes the highest bit first and has no final inversion. A
// single byte 1 is shifted seven times to 0x80000000, and the eighth step yields 0x04c11db7. The
// page's own checksum field must still be zero when this runs.
std::uint32_t oggCrc(const std::vector<std::uint8_t>& page) {
    std::uint32_t crc = 0;
    for (std::uint8_t byte : page) {
        crc ^= static_cast<std::uint32_t>(byte) << 24;
        for (int k = 0; k < 8; ++k) {
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
        }
    }
    return crc;
}

// Wraps one whole packet in one page. The number of lacing values must fit a byte, which limits
// the packet to 65024 bytes; the largest one here has 3000.
std::vector<std::uint8_t> oggPage(std::uint64_t granule, std::uint32_t serial, std::uint32_t seq,
                                  const std::vector<std::uint8_t>& packet,
                                  bool corruptCrc = false) {
    std::vector<std::uint8_t> page;
    putTag(page, "OggS");
    page.push_back(0);
    // The value 2 marks the first page of a stream. No page gets the end-of-stream mark, so a
    // reader cannot rely on it to find the last one.
    page.push_back(seq == 0 ? 2 : 0);
    put32(page, static_cast<std::uint32_t>(granule));
    put32(page, static_cast<std::uint32_t>(granule >> 32));
    put32(page, serial);
    put32(page, seq);
    // Holds the place of the checksum at bytes 22 to 25, after 4 + 1 + 1 + 8 + 4 + 4 bytes. It is
    // filled in once the whole page has been summed.
    put32(page, 0);
    std::size_t left = packet.size();
    std::vector<std::uint8_t> lacing;
    // A packet's length is a run of 255s closed by a smaller value: 500 becomes 255, 245. A
    // multiple of 255 needs a closing 0, which the push after the loop supplies, as it does for an
    // empty packet.
    while (left >= 255) {
        lacing.push_back(255);
        left -= 255;
    }
    lacing.push_back(static_cast<std::uint8_t>(left));
    page.push_back(static_cast<std::uint8_t>(lacing.size()));
    page.insert(page.end(), lacing.begin(), lacing.end());
    page.insert(page.end(), packet.begin(), packet.end());
    // Flipping one bit is enough to make the stored checksum wrong while the rest of the page
    // stays well formed.
    std::uint32_t crc = oggCrc(page) ^ (corruptCrc ? 1u : 0u);
    for (int i = 0; i < 4; ++i) {
        page[22 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (8 * i));
    }
    return page;
}

// Builds just enough of an Ogg Vorbis file to read its header and length: a real identification
// packet, then pages of filler that cannot be decoded. Pages with serial number 77 belong to the
// sound.
std::vector<std::uint8_t> vorbis(int channels, int rate, std::uint64_t lastGranule) {
    std::vector<std::uint8_t> id = {1, 'v', 'o', 'r', 'b', 'i', 's'};
    put32(id, 0);
    id.push_back(static_cast<std::uint8_t>(channels));
    put32(id, static_cast<std::uint32_t>(rate));
    put32(id, 0);
    put32(id, 128000);
    put32(id, 0);
    id.push_back(0xb8);
    id.push_back(1);
    auto file = oggPage(0, 77, 0, id);
    const auto audio = oggPage(lastGranule / 2, 77, 1, std::vector<std::uint8_t>(3000, 0x55));
    file.insert(file.end(), audio.begin(), audio.end());
    // A page of another stream and a page with a broken checksum after the real last page must
    // not be taken for it.
    const auto other = oggPage(lastGranule * 9, 78, 0, std::vector<std::uint8_t>(100, 1));
    // The position of this page gives the length: 44100 * 3 samples at 44100 per second are 3
    // seconds. Mistaking another page for it would give 1.5 seconds from the middle page, 27 from
    // the other stream or 15 from the broken page.
    const auto last = oggPage(lastGranule, 77, 2, std::vector<std::uint8_t>(500, 0x66));
    const auto broken = oggPage(lastGranule * 5, 77, 3, std::vector<std::uint8_t>(50, 2), true);
    // The real last page goes before the two decoys, so a search backwards from the end of the
    // file meets both of them first.
    file.insert(file.end(), last.begin(), last.end());
    file.insert(file.end(), other.begin(), other.end());
    file.insert(file.end(), broken.begin(), broken.end());
    return file;
}

} // namespace

TEST(AudioClip, LengthFromTheFileHeader) {
    TempDir dir;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        engine::AudioFormat format;
        int channels;
        int rate;
        float seconds;
    };
    // Lengths are frames divided by rate, such as 4000 / 8000 = 0.5 seconds. The streamed case
    // declares 0xFFFFFFFF bytes but holds 8000 frames of 2 bytes, so its 1 second has to come from
    // the data actually present.
    const Case cases[] = {
        {"pcm16 stereo", wav(1, 2, 22050, 16, 22050 * 2, 22050 * 2 * 4, false),
         engine::AudioFormat::Wav, 2, 22050, 2.0f},
        {"chunk before format, odd size", wav(1, 1, 8000, 8, 4000, 4000, true),
         engine::AudioFormat::Wav, 1, 8000, 0.5f},
        {"streamed, size unknown", wav(1, 1, 8000, 16, 8000, 0xFFFFFFFFu, false),
         engine::AudioFormat::Wav, 1, 8000, 1.0f},
        {"float extensible", wav(0xFFFE, 2, 48000, 32, 12000, 12000 * 8, false),
         engine::AudioFormat::Wav, 2, 48000, 0.25f},
        {"ogg vorbis", vorbis(2, 44100, 44100 * 3), engine::AudioFormat::OggVorbis, 2, 44100, 3.0f},
    };
    for (const auto& c : cases) {
        // The neutral extension forces the format to be recognised from the content. The clip's
        // name is the file name without its extension.
        const auto file = dir / "clip.bin";
        writeBytes(file, c.bytes);
        std::string error;
        const auto clip = engine::AudioClip::fromFile(file, &error);
        ASSERT_TRUE(clip) << c.what << ": " << error;
        EXPECT_EQ(clip->info().format, c.format) << c.what;
        EXPECT_EQ(clip->channels(), c.channels) << c.what;
        EXPECT_EQ(clip->frequency(), c.rate) << c.what;
        EXPECT_FLOAT_EQ(clip->length(), c.seconds) << c.what;
        EXPECT_EQ(clip->name(), "clip") << c.what;
    }
}

TEST(AudioClip, FilesThatAreNoSoundAreRefused) {
    TempDir dir;
    auto noData = wav(1, 1, 8000, 16, 0, 0, false);
    // With zero frames, the last 8 bytes are exactly the data tag and its size.
    noData.erase(noData.end() - 8, noData.end()); // no data chunk
    auto badVorbis = vorbis(1, 8000, 100);
    // Byte 30 is the third byte of the packet, after a 27-byte page header and one lacing value.
    // The checksum is not computed again.
    badVorbis[30] = 'X'; // breaks the first page's checksum
    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases = {
        {"empty", {}},
        {"text", std::vector<std::uint8_t>(100, 'a')},
        {"wav without data", noData},
        {"ogg with a damaged first page", badVorbis},
    };
    for (const auto& [what, bytes] : cases) {
        writeBytes(dir / "bad.wav", bytes);
        // A new string for each case, so that a message left by an earlier one cannot satisfy the
        // check below.
        std::string error;
        EXPECT_EQ(engine::AudioClip::fromFile(dir / "bad.wav", &error), nullptr) << what;
        EXPECT_FALSE(error.empty()) << what;
    }
    std::string error;
    EXPECT_EQ(engine::AudioClip::fromFile(dir / "missing.ogg", &error), nullptr);
    EXPECT_NE(error.find("missing.ogg"), std::string::npos);
}

// Atomic writes: the file appears whole; a write killed midway leaves a hidden temporary file,
// which a later start removes once the process that wrote it is gone (and never another
// running process's, nor this one's).
// A path from outside that names a FIFO, a device, a socket or a link: the log is not opened
// there, a whole-file write neither lands on it nor replaces it, and a read refuses all but a
// link to a regular file; each says what is there, and nothing waits.
TEST(SpecialFiles, NoWriteLandsOnOrReplacesOneAndOnlyRegularFilesAreRead) {
    TempDir dir;
    const services_test::SpecialFiles specials(dir / "special");
    for (const auto& file : specials.files()) {
        engine::Log log;
        log.setEcho(false);
        EXPECT_FALSE(log.openFile(file.path)) << file.kind;
        // A failed open leaves the log usable, and lines still go to memory.
        log.info("a line for the log file");
        EXPECT_TRUE(log.contains("not a regular file (" + file.kind + ")")) << file.kind;
        // Caught by hand, because the message has to be checked as well as the type of the
        // exception.
        try {
            engine::writeFileAtomically(file.path, std::string_view("a picture"));
            ADD_FAILURE() << file.kind << " was written";
        } catch (const engine::ServiceError& e) {
            EXPECT_NE(std::string(e.what()).find("not a regular file (" + file.kind + ")"),
                      std::string::npos)
                << e.what();
        }
        // Checked after both the log and the atomic write have had their try at the file.
        EXPECT_EQ(specials.changed(file), "") << file.kind;
        if (file.kind == "a symbolic link") {
            EXPECT_EQ(engine::readRegularFile(file.path, 100), "kept");
        } else {
            // Opening a FIFO for reading normally waits for a writer, and there is none here, so a
            // read that did not refuse it in time could hang the test.
            EXPECT_THROW(engine::readRegularFile(file.path, 100), engine::FileReadError)
                << file.kind;
        }
    }
    // No temporary file is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(dir / "special"))
        EXPECT_EQ(entry.path().filename().string().find(".part-"), std::string::npos)
            << entry.path();
}

TEST(AtomicFile, TemporariesOfProcessesThatNoLongerRunAreRemoved) {
    services_test::TempDir dir;
    engine::writeFileAtomically(dir / "Photo01.png", std::string_view("whole"));
    EXPECT_EQ(services_test::readBytes(dir / "Photo01.png").size(), 5u);

    // A child that ends at once supplies a process number that is known to have been in use and is
    // now free.
    const pid_t gone = ::fork();
    // _exit leaves without running exit handlers or static destructors, so the child does not
    // repeat the test program's own clean-up.
    if (gone == 0) {
        ::_exit(0);
    }
    // Until it is waited for, an ended child still holds its process number and could pass for a
    // running one.
    int status = 0;
    ::waitpid(gone, &status, 0);
    const std::string dead = std::to_string(gone), self = std::to_string(::getpid());
    // The full pattern is a leading dot, the target's name, ".part-", the writer's process number,
    // a dash and a counter.
    const std::vector<std::string> abandoned = {".Photo02.png.part-" + dead + "-1",
                                                ".banner.xml.part-" + dead + "-12"};
    // Each name but the last misses the pattern in one respect or belongs to a running process.
    // Photo01.png is the finished file from above, which must survive with the rest.
    const std::vector<std::string> kept = {".Photo03.png.part-" + self + "-3", // this process
                                           ".Photo04.png.part-1-3",           // a process that runs
                                           "Photo05.png.part-" + dead + "-1", // not hidden
                                           ".Photo06.png.part-" + dead,       // no number
                                           ".Photo07.png.part-x-1",
                                           "Photo01.png"};
    for (const auto& name : abandoned) {
        services_test::writeText(dir / name, "half");
    }
    for (const auto& name : kept) {
        if (name != "Photo01.png") {
            services_test::writeText(dir / name, "half");
        }
    }
    EXPECT_EQ(engine::removeAbandonedTemporaries(dir.path()), 2);
    for (const auto& name : abandoned) {
        EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
    }
    for (const auto& name : kept) {
        EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
    }
    // A missing folder counts as nothing to remove and raises no error.
    EXPECT_EQ(engine::removeAbandonedTemporaries(dir / "missing"), 0);
}

// ---- BackgroundWork ----------------------------------------------------------------------------

// Jobs run off the calling thread, no more at once than the pool's threads, in the order they
// came; going away, the pool waits for the running job and drops those not started.
TEST(BackgroundWork, RunsJobsElsewhereAFewAtATimeAndDropsTheRestAtTheEnd) {
    // Guards the counters, the gate and the two collections, which the jobs reach by reference.
    // These are declared before the pool, so they are destroyed after it.
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0, most = 0;
    bool open = false;
    std::vector<int> order;
    std::set<std::thread::id> threads;
    auto work = std::make_unique<engine::BackgroundWork>(2);
    std::vector<std::shared_ptr<const engine::BackgroundWork::Job>> jobs;
    for (int i = 0; i < 6; ++i)
        jobs.push_back(work->post([&, i] {
            std::unique_lock lock(mutex);
            order.push_back(i);
            threads.insert(std::this_thread::get_id());
            // The count goes up before the comparison, so the job includes itself and most keeps
            // the highest number seen at once.
            most = std::max(most, ++running);
            changed.notify_all();
            // Waiting releases the mutex, so other jobs can enter while this one stays running.
            // That holds every pool thread inside a job until the test opens the gate.
            changed.wait(lock, [&] { return open; });
            --running;
        }));
    {
        std::unique_lock lock(mutex);
        // Once two jobs are held at the gate, the state is fixed and the checks that follow do not
        // depend on timing.
        changed.wait(lock, [&] { return running == 2; });
    }
    EXPECT_FALSE(jobs[0]->done());
    // Running jobs count as pending too: 2 running and 4 waiting make 6.
    EXPECT_EQ(work->pending(), 6u);
    {
        std::lock_guard lock(mutex);
        // Changed under the mutex, so that a job cannot check the gate, find it closed and then
        // miss the notification.
        open = true;
    }
    changed.notify_all();
    for (const auto& job : jobs)
        while (!job->done())
            std::this_thread::yield();
    EXPECT_EQ(most, 2);
    ASSERT_EQ(order.size(), 6u);
    // Compared as a set, because the two threads may record jobs 0 and 1 in either order.
    EXPECT_EQ(std::set<int>(order.begin(), order.begin() + 2), (std::set<int>{0, 1}));
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
    EXPECT_LE(threads.size(), 2u);
    EXPECT_EQ(work->pending(), 0u);

    // The end, with one thread: one job running, one waiting; the waiting one never runs.
    work = std::make_unique<engine::BackgroundWork>(1);
    // Closes the gate again for the next round; running is already back to 0, since all six jobs
    // are done.
    open = false;
    bool ran = false;
    auto first = work->post([&] {
        std::unique_lock lock(mutex);
        ++running;
        changed.notify_all();
        changed.wait(lock, [&] { return open; });
        --running;
    });
    auto last = work->post([&] { ran = true; });
    {
        std::unique_lock lock(mutex);
        // The first job must have started before the pool goes away, or it could be dropped along
        // with the waiting one.
        changed.wait(lock, [&] { return running == 1; });
    }
    // The first job ends only once the pool has dropped the waiting one.
    std::thread opener([&] {
        // The calling thread is blocked in work.reset() at this time, so another thread has to
        // open the gate. If the pool waited for the running job before dropping the queued one,
        // both sides would wait for ever.
        while (!last->done())
            std::this_thread::yield();
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    });
    work.reset(); // waits for the first
    opener.join();
    EXPECT_TRUE(first->done());
    EXPECT_EQ(running, 0);
    // A dropped job reports done as well, so done means that nothing more will happen, not that
    // the job ran. The handles stay usable after the pool is gone.
    EXPECT_TRUE(last->done());
    EXPECT_FALSE(ran);

    // Work worth doing only elsewhere runs off the calling thread like any other.
    work = std::make_unique<engine::BackgroundWork>(1);
    std::atomic<bool> elsewhere{false};
    // Taken outside the job, because inside it the same call names the pool's thread.
    const auto caller = std::this_thread::get_id();
    auto ahead = work->postAhead([&] { elsewhere = std::this_thread::get_id() != caller; });
    // Stops the test here if no job came back, since the loop below dereferences it.
    ASSERT_TRUE(ahead);
    while (!ahead->done())
        std::this_thread::yield();
    EXPECT_TRUE(elsewhere);
}
