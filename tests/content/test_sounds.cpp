// The game's sounds: every file of the catalogue assets/SOUNDS.md is in the build tree, is a
// sound file the game can play (Ogg Vorbis or PCM WAV, read from its headers and decoded), has
// the catalogue's length, is neither clipped nor silent, and loops seamlessly when it is a loop.

#include "engine/AudioClip.h"
#include "tests/content/ContentFiles.h"
#include "tests/content/vorbis.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace content_test {
namespace {

// One catalogue row, which is also the parameter the file tests run on. The length is what the
// file is measured against, and the loop flag picks which check of the edges applies.
struct Entry {
    std::string file; // "Sounds/click.ogg"
    std::string stem; // "click"
    double seconds = 0;
    bool loop = false;
};

// GoogleTest finds this by argument-dependent lookup and prints the file name in its reports
// instead of the raw bytes of the struct.
void PrintTo(const Entry& e, std::ostream* os) {
    *os << e.file;
}

// Reads the catalogue afresh on each call. An unreadable document gives an empty list rather than
// an error, because this also supplies the test parameters; ListsEverySoundTheScenesPlay is the
// test that fails on an empty list.
std::vector<Entry> catalogue() {
    std::vector<Entry> out;
    const auto doc = readFile(kSourceDir / "assets" / "SOUNDS.md");
    if (!doc) {
        return out;
    }
    for (const auto& row : markdownTable(*doc, "File")) {
        // A shorter row is skipped, which also keeps the three column reads below in range.
        if (row.size() < 4) {
            continue;
        }
        Entry e;
        e.file = unquote(row[0]);
        const auto slash = e.file.rfind('/');
        const auto dot = e.file.rfind('.');
        // For "Sounds/click.ogg" the slash is at 6 and the dot at 12, so this takes 5 characters
        // from 7: "click". Without a slash, npos + 1 wraps to 0 and the stem starts at the
        // beginning.
        e.stem = e.file.substr(slash + 1, dot - slash - 1);
        // Parsing stops at the first character that is not part of the number, so a unit after it
        // does no harm; a cell without a number gives 0.
        e.seconds = std::strtod(row[1].c_str(), nullptr);
        e.loop = row[2] == "yes";
        out.push_back(e);
    }
    return out;
}

// --- headers ---------------------------------------------------------------------------------

struct Info {
    int channels = 0;
    int rate = 0;
    double seconds = 0;
};

// Builds the value byte by byte, so neither the host's byte order nor alignment matters. Going
// through unsigned char keeps bytes from 0x80 up from being sign-extended over the others. The
// bytes 44 AC 00 00 give 0xAC44, which is 44100. The caller must have checked that four bytes are
// there.
std::uint32_t le32(const std::string& b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

std::uint16_t le16(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      static_cast<unsigned char>(b[at + 1]) << 8);
}

// The page checksum as Ogg defines it: highest bit first, starting at 0 and with no final
// inversion, so the common zlib CRC-32 would not match.
std::uint32_t oggCrc(const std::string& b, std::size_t from, std::size_t len) {
    // Built once, on the first call. Entry i is the remainder of byte i after eight shifts: for i
    // = 1 the bit reaches the top after seven, and the eighth leaves the polynomial 0x04C11DB7
    // itself.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k) {
                r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            }
            t[i] = r;
        }
        return t;
    }();
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < len; ++i) {
        // the checksum field itself (bytes 22..25 of the page) counts as zero
        const auto byte = (i >= 22 && i < 26) ? 0u : static_cast<unsigned char>(b[from + i]);
        // The top byte of the running sum, mixed with the next byte, picks the table entry, while
        // the other three bytes move up.
        crc = (crc << 8) ^ table[((crc >> 24) & 0xFFu) ^ byte];
    }
    return crc;
}

// Walks the Ogg pages: checksums, the Vorbis identification header, the end-of-stream page and
// its sample position, which gives the length.
std::optional<Info> oggInfo(const std::string& b, std::string& why) {
    std::size_t at = 0;
    Info info;
    // Overwritten by each page, so after the walk it holds the position of the last one.
    std::uint64_t granule = 0;
    bool first = true;
    bool ended = false;
    while (at < b.size()) {
        // Tested at the start of the next round, so a file that ends exactly with its last page
        // passes, while trailing bytes or a second stream appended to it fail.
        if (ended) {
            why = "data after the end-of-stream page";
            return std::nullopt;
        }
        // A page header has 27 fixed bytes. The size test comes first, so the reads of the version
        // byte, flags and segment count that follow stay inside the buffer.
        if (b.size() - at < 27 || b.compare(at, 4, "OggS") != 0 || b[at + 4] != 0) {
            why = "no Ogg page at byte " + std::to_string(at);
            return std::nullopt;
        }
        const auto type = static_cast<unsigned char>(b[at + 5]);
        const auto segments = static_cast<unsigned char>(b[at + 26]);
        if (b.size() - at < 27u + segments) {
            why = "truncated page";
            return std::nullopt;
        }
        // The body's length is the sum of the segment table. Segments of 255, 255 and 10 give 520
        // bytes, and the page is then 27 + 3 + 520 = 550 bytes long.
        std::size_t body = 0;
        for (std::size_t s = 0; s < segments; ++s) {
            body += static_cast<unsigned char>(b[at + 27 + s]);
        }
        const std::size_t page = 27 + segments + body;
        if (b.size() - at < page) {
            why = "truncated page";
            return std::nullopt;
        }
        // Only possible once the whole page is known to be in the buffer, since the sum runs over
        // header, table and body.
        if (oggCrc(b, at, page) != le32(b, at + 22)) {
            why = "bad page checksum at byte " + std::to_string(at);
            return std::nullopt;
        }
        if (first) {
            const std::size_t p = at + 27 + segments;
            // Flag 2 marks the beginning of a stream. The identification header is 30 bytes:
            // packet type 1, "vorbis", a version, then the channel count at 11 and the rate at 12.
            // Checking the body size first makes those reads valid.
            if (!(type & 2) || body < 30 || b[p] != 1 || b.compare(p + 1, 6, "vorbis") != 0) {
                why = "the first page holds no Vorbis identification header";
                return std::nullopt;
            }
            info.channels = static_cast<unsigned char>(b[p + 11]);
            info.rate = static_cast<int>(le32(b, p + 12));
            first = false;
        }
        // The position is 64 bits wide, low half first. In Vorbis it counts samples per channel,
        // so the channel count plays no part in the length.
        granule = static_cast<std::uint64_t>(le32(b, at + 6)) |
                  static_cast<std::uint64_t>(le32(b, at + 10)) << 32;
        // Flag 4 marks the last page of the stream.
        ended = (type & 4) != 0;
        at += page;
    }
    // An empty file ends here too, because the loop never ran and no first page was seen.
    if (first || !ended) {
        why = "the stream has no end-of-stream page";
        return std::nullopt;
    }
    // Guards the division below. A rate too large for int turns negative in the cast and is
    // refused as well.
    if (info.rate <= 0) {
        why = "sample rate 0";
        return std::nullopt;
    }
    // A last position of 22050 at 44100 Hz gives 0.5 s.
    info.seconds = static_cast<double>(granule) / info.rate;
    return info;
}

// What the WAV reader found, with the place of the samples so that load() can copy them. A data
// offset of 0 means no data chunk was seen, as a real one starts at byte 20 or later.
struct Wav {
    Info info;
    std::size_t dataAt = 0;
    std::size_t dataSize = 0;
};

// Walks the chunks after the 12-byte RIFF header and picks out the format and the samples; chunks
// of other kinds are stepped over. On failure the reason goes into why.
std::optional<Wav> wavInfo(const std::string& b, std::string& why) {
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) {
        why = "no RIFF WAVE header";
        return std::nullopt;
    }
    Wav w;
    bool fmt = false;
    std::size_t at = 12;
    while (b.size() - at >= 8) {
        const std::size_t size = le32(b, at + 4);
        // The declared size must fit in what is left of the file before anything in the chunk's
        // body is read.
        if (b.size() - at - 8 < size) {
            why = "truncated chunk";
            return std::nullopt;
        }
        // The body starts 8 bytes into the chunk, so the format tag is at + 8, channels at + 10,
        // the rate at + 12 and the bits per sample at + 22. A body of 16 bytes covers them all.
        if (b.compare(at, 4, "fmt ") == 0 && size >= 16) {
            if (le16(b, at + 8) != 1 || le16(b, at + 22) != 16) {
                why = "not 16-bit PCM";
                return std::nullopt;
            }
            w.info.channels = le16(b, at + 10);
            w.info.rate = static_cast<int>(le32(b, at + 12));
            fmt = true;
        } else if (b.compare(at, 4, "data") == 0) {
            w.dataAt = at + 8;
            w.dataSize = size;
        }
        // RIFF pads chunks to an even length without counting the pad byte: a body of 5 bytes
        // moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    if (!fmt || w.dataAt == 0 || w.info.channels <= 0 || w.info.rate <= 0) {
        why = "no fmt or data chunk";
        return std::nullopt;
    }
    // A frame is 2 bytes per channel. In stereo, 88200 bytes are 22050 frames, which last 0.5 s at
    // 44100 Hz.
    w.info.seconds =
        static_cast<double>(w.dataSize / (2u * static_cast<unsigned>(w.info.channels))) /
        w.info.rate;
    return w;
}

// --- the files -------------------------------------------------------------------------------

struct Loaded {
    // The result of reading one sound. An empty error means the header was read and the samples
    // are present; otherwise the other fields may be unset, so tests check the error first.
    std::filesystem::path path;
    Info info;
    std::optional<Pcm> pcm;
    std::string error;
};

// The catalogued file, or the WAV of the same name that the build makes where Ogg is missing.
Loaded load(const Entry& e) {
    Loaded l;
    const auto ogg = kResourceDir / e.file;
    const auto wav = std::filesystem::path(ogg).replace_extension(".wav");
    // The WAV is tried only when the Ogg file cannot be read. An Ogg file that is there but
    // damaged stays an error and is not hidden by a WAV beside it.
    if (const auto bytes = readFile(ogg)) {
        l.path = ogg;
        const auto info = oggInfo(*bytes, l.error);
        if (info) {
            l.info = *info;
            l.pcm = decodeVorbis(*bytes);
            // Headers and checksums can be right while the audio packets are not, so decoding has
            // to succeed too.
            if (!l.pcm) {
                l.error = "does not decode";
            }
        }
    } else if (const auto wbytes = readFile(wav)) {
        l.path = wav;
        const auto w = wavInfo(*wbytes, l.error);
        if (w) {
            l.info = w->info;
            Pcm pcm;
            pcm.channels = w->info.channels;
            pcm.rate = w->info.rate;
            // Two bytes make a sample, and an odd last byte is left out. The file's interleaved
            // order is the one Pcm uses.
            for (std::size_t i = 0; i + 1 < w->dataSize; i += 2) {
                pcm.samples.push_back(static_cast<std::int16_t>(le16(*wbytes, w->dataAt + i)));
            }
            l.pcm = pcm;
        }
    } else {
        l.error = "missing: " + ogg.string() + " (or .wav)";
    }
    return l;
}

// Keeps each file's result, failures included, so the three tests of a sound read and decode it
// once. The returned reference stays valid because adding to a std::map does not move its
// elements.
const Loaded& loaded(const Entry& e) {
    static std::map<std::string, Loaded> cache;
    auto it = cache.find(e.file);
    if (it == cache.end()) {
        it = cache.emplace(e.file, load(e)).first;
    }
    return it->second;
}

// Takes the first channel and scales it to -1 up to just below 1; in stereo that is samples 0, 2,
// 4 and so on.
std::vector<double> channel0(const Pcm& pcm) {
    std::vector<double> out(pcm.frames());
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = pcm.samples[i * static_cast<std::size_t>(pcm.channels)] / 32768.0;
    }
    return out;
}

// Searching backwards from position 0 can only match at the very start, so the rest of the string
// is not scanned.
bool startsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

struct Range {
    const char* prefix;
    double minSeconds, maxSeconds;
};

// Plausible lengths by kind of sound; the first matching prefix applies.
const Range kLengths[] = {
    {"music_", 20.0, 40.0},                           // the home and play music loops
    {"background", 10.0, 60.0},                       // ambiences
    {"loading", 0.5, 10.0},     {"intro_", 1.0, 6.0}, // introductions on the carousel
    {"settings_", 0.4, 4.0},    {"voice_", 0.4, 4.0}, {"", 0.02, 3.0}, // effects
};

class SoundFile : public ::testing::TestWithParam<Entry> {};

TEST_P(SoundFile, IsBuiltWithTheCataloguedLength) {
    const Entry& e = GetParam();
    const Loaded& l = loaded(e);
    ASSERT_TRUE(l.error.empty()) << e.file << ": " << l.error;
    EXPECT_TRUE(l.info.channels == 1 || l.info.channels == 2) << e.file;
    EXPECT_GE(l.info.rate, 16000) << e.file;
    EXPECT_LE(l.info.rate, 48000) << e.file;
    // The tolerance is 3 % but at least 0.05 s: a 0.5 s effect may be off by 0.05 s, a 30 s loop
    // by 0.9 s.
    EXPECT_NEAR(l.info.seconds, e.seconds, std::max(0.05, 0.03 * e.seconds))
        << e.file << ": SOUNDS.md gives another length";
    // the engine opens it as the game will
    std::string error;
    // Compares the engine's reading with this file's own header readers, so a mistake in either
    // shows up.
    const auto probed = engine::AudioClip::probe(l.path, &error);
    ASSERT_TRUE(probed) << e.file << ": the engine cannot read it: " << error;
    EXPECT_EQ(probed->channels, l.info.channels) << e.file;
    EXPECT_EQ(probed->sampleRate, l.info.rate) << e.file;
    EXPECT_NEAR(probed->length(), l.info.seconds, 0.01) << e.file;
    // The order of the rows matters, since the loop stops at the first prefix that fits.
    for (const Range& r : kLengths) {
        if (startsWith(e.stem, r.prefix)) {
            EXPECT_GE(l.info.seconds, r.minSeconds) << e.file;
            EXPECT_LE(l.info.seconds, r.maxSeconds) << e.file;
            break;
        }
    }
}

TEST_P(SoundFile, DecodesNeitherClippedNorSilent) {
    const Entry& e = GetParam();
    const Loaded& l = loaded(e);
    ASSERT_TRUE(l.error.empty() && l.pcm) << e.file << ": " << l.error;
    const Pcm& pcm = *l.pcm;
    EXPECT_EQ(pcm.channels, l.info.channels);
    EXPECT_EQ(pcm.rate, l.info.rate);
    EXPECT_NEAR(static_cast<double>(pcm.frames()) / pcm.rate, l.info.seconds, 0.03)
        << e.file << ": decodes to another length than its header gives";
    std::size_t clipped = 0;
    int peak = 0;
    for (std::int16_t s : pcm.samples) {
        // As an int, the lowest sample -32768 has the magnitude 32768, which 16 bits could not
        // hold.
        const int a = std::abs(static_cast<int>(s));
        peak = std::max(peak, a);
        clipped += a >= 32700 ? 1 : 0;
    }
    // Allows one sample in 20000 near full scale. The division rounds down, so 50000 samples may
    // have 2 and fewer than 20000 may have none.
    EXPECT_LE(clipped, pcm.samples.size() / 20000) << e.file << ": clipped";
    EXPECT_GE(peak, 3277) << e.file << ": peaks below -20 dBFS, nearly silent";
}

TEST_P(SoundFile, StartsAndEndsQuietlyOrLoopsSeamlessly) {
    const Entry& e = GetParam();
    const Loaded& l = loaded(e);
    ASSERT_TRUE(l.error.empty() && l.pcm) << e.file << ": " << l.error;
    const std::vector<double> x = channel0(*l.pcm);
    const std::size_t n = x.size();
    const std::size_t edge = static_cast<std::size_t>(l.pcm->rate / 1000); // 1 ms
    // Leaves room for both 512-sample windows of the loop check without overlap, and keeps the
    // edge reads in range. At 44100 Hz the edge is 44 samples, so more than 1200 are needed.
    ASSERT_GT(n, 4 * edge + 1024);
    if (!e.loop) {
        // a one-shot rises from silence and fades out, so it neither clicks on starting nor on
        // stopping
        for (std::size_t i = 0; i < edge / 8; ++i) {
            // Only the first eighth of a millisecond must be quiet, 5 samples at 44100 Hz, so a
            // sharp attack right after it passes; the end is held to the full millisecond.
            EXPECT_LT(std::abs(x[i]), 0.05) << e.file << ": starts loud, sample " << i;
        }
        for (std::size_t i = 0; i < edge; ++i) {
            EXPECT_LT(std::abs(x[n - 1 - i]), 0.05)
                << e.file << ": stops loud, " << i << " samples before its end";
        }
        return;
    }
    // Played as a loop, the last sample runs into the first. Where the sound simply goes on,
    // the curvature there (the second difference) is like the curvature around it; a jump
    // between two unrelated places of the sound stands out above all of it.
    const std::size_t k = 512;
    // The end of the sound followed by its start, as a loop plays it: y[k - 1] is the last sample
    // and y[k] the first.
    std::vector<double> y(x.end() - static_cast<std::ptrdiff_t>(k), x.end());
    y.insert(y.end(), x.begin(), x.begin() + static_cast<std::ptrdiff_t>(k));
    double seam = 0;
    double around = 0;
    for (std::size_t i = 1; i + 1 < y.size(); ++i) {
        // Zero on a straight line: 0.1, 0.2, 0.3 gives 0, while the jump in 0.1, 0.2, 0.9 gives
        // 0.6.
        const double d2 = std::abs(y[i + 1] - 2 * y[i] + y[i - 1]);
        // These two triples are the ones that reach across the join. Their direct neighbours, k -
        // 2 and k + 1, count for neither side.
        if (i == k - 1 || i == k) {
            seam = std::max(seam, d2);
        } else if (i + 2 < k || i > k + 1) {
            around = std::max(around, d2);
        }
    }
    // The floor of 0.005 keeps a very smooth or quiet loop, whose surroundings hardly curve, from
    // failing over a tiny step.
    EXPECT_LE(seam, std::max(around, 0.005))
        << e.file << ": the loop breaks where it starts again (curvature " << seam
        << " against at most " << around << " around it)";
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them to be
// unique, so stems must differ in more than punctuation.
std::string testName(const ::testing::TestParamInfo<Entry>& info) {
    std::string s = info.param.stem;
    for (char& c : s) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return s;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, SoundFile, ::testing::ValuesIn(catalogue()), testName);
// With an empty catalogue the suite has no instances, which GoogleTest would otherwise report as a
// failure of its own.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SoundFile);

// The name parts used in the stems. The voice test expects exactly four, so a change here needs
// one there.
const char* const kCharacters[] = {"dinah", "aria", "philip", "character4"};

TEST(SoundCatalogue, ListsEverySoundTheScenesPlay) {
    const auto entries = catalogue();
    ASSERT_FALSE(entries.empty()) << "assets/SOUNDS.md has no catalogue table";
    std::map<std::string, Entry> byStem;
    for (const Entry& e : entries) {
        // A repeated stem is not inserted, so the first row is the one compared below.
        EXPECT_TRUE(byStem.emplace(e.stem, e).second) << e.stem << " is listed twice";
        EXPECT_TRUE(startsWith(e.file, "Sounds/")) << e.file;
    }
    struct Need {
        std::string stem;
        bool loop;
    };
    std::vector<Need> needs = {
        {"click", false},      {"shuffle", false}, {"camera_shutter", false}, {"swipe", false},
        {"clothes_on", false}, {"loading", true},  {"music_home", true},      {"music_play", true}};
    // Three more sounds for each character, which makes 8 + 12 = 20 needs.
    for (const char* c : kCharacters) {
        needs.push_back({std::string("intro_") + c, false});
        needs.push_back({std::string("settings_") + c + "_1", false});
        needs.push_back({std::string("settings_") + c + "_2", false});
    }
    for (const Need& need : needs) {
        const auto it = byStem.find(need.stem);
        ASSERT_NE(it, byStem.end()) << need.stem << " is not in the catalogue";
        EXPECT_EQ(it->second.loop, need.loop) << need.stem;
    }
    // the six background sound objects, numbered like the background buttons
    for (int k = 1; k <= 6; ++k) {
        // The closing underscore keeps "background1_" from also matching a stem that begins with
        // "background10_".
        const std::string prefix = "background" + std::to_string(k) + "_";
        const auto n = std::count_if(entries.begin(), entries.end(), [&](const Entry& e) {
            return startsWith(e.stem, prefix.c_str()) && e.loop;
        });
        EXPECT_EQ(n, 1) << "one looping ambience named " << prefix << "...";
    }
}

TEST(SoundCatalogue, VoiceListsAreNumberedAndEquallyLong) {
    // The play scene's sound board walks the four lists with one shared counter, so a list
    // shorter than another would be read past its end.
    const auto entries = catalogue();
    // The sets are sorted and drop duplicates, so the first and last elements are the lowest and
    // highest number.
    std::map<std::string, std::set<int>> numbers;
    for (const Entry& e : entries) {
        for (const char* c : kCharacters) {
            const std::string prefix = std::string("voice_") + c + "_";
            if (startsWith(e.stem, prefix.c_str())) {
                // "voice_aria_3" gives 3. Text that is no number gives 0, which then fails the
                // check that lines start at 1.
                numbers[c].insert(std::atoi(e.stem.c_str() + prefix.size()));
            }
        }
    }
    // A character without lines never gets an entry, so the size shows it; stopping here also
    // protects the access to the first entry.
    ASSERT_EQ(numbers.size(), 4u) << "every character needs voice lines";
    const std::size_t count = numbers.begin()->second.size();
    EXPECT_GE(count, 2u);
    for (const auto& [who, nums] : numbers) {
        EXPECT_EQ(nums.size(), count) << who;
        EXPECT_EQ(*nums.begin(), 1) << who << ": lines are numbered from 1";
        // Distinct numbers from 1 have no gap exactly when the highest equals their count: 1, 2, 4
        // has three numbers but ends at 4.
        EXPECT_EQ(*nums.rbegin(), static_cast<int>(nums.size()))
            << who << ": a line number is missing";
    }
}

TEST(SoundHeaders, RejectDamagedFiles) {
    // The checks above rely on the header readers telling a damaged file from a good one.
    const auto entries = catalogue();
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [](const Entry& e) { return e.stem == "click"; });
    ASSERT_NE(it, entries.end());
    // Needs the Ogg file itself; the WAV that load() would accept in its place does not do here.
    const auto bytes = readFile(kResourceDir / it->file);
    ASSERT_TRUE(bytes) << "no Ogg Vorbis file " << it->file << " in the built content";
    std::string why;
    ASSERT_TRUE(oggInfo(*bytes, why)) << why;

    std::string flipped = *bytes;
    // Changes a single bit, which a CRC is sure to notice.
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x40);
    EXPECT_FALSE(oggInfo(flipped, why));

    // A page is at least 27 bytes long, so losing 10 always cuts into the last one.
    EXPECT_FALSE(oggInfo(bytes->substr(0, bytes->size() - 10), why));
    EXPECT_FALSE(oggInfo("RIFF....WAVEfmt ", why));
    EXPECT_FALSE(wavInfo(*bytes, why));
}

} // namespace
} // namespace content_test
