/*
 * Finds a sound file's format, channels, sample rate and length in frames without decoding any
 * audio. AudioClip::probe chooses the parser by the file's first bytes, not its extension: the WAV
 * parser walks the chunks from the start, while the Ogg parser reads the first page and then
 * searches backwards from the end for the last one. The parsers fill the info as they go and give
 * a reason when they fail; probe puts the file name before that reason and hands out the info only
 * on success.
 */
#include "engine/AudioClip.h"

#include <array>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

namespace engine {

namespace {

// Builds the value byte by byte, so neither the machine's byte order nor the alignment of p
// matters: 44 AC 00 00 (hex) gives 44100. Each byte is widened first because shifting a high byte
// by 24 would overflow an int.
std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint64_t le64(const std::uint8_t* p) {
    return static_cast<std::uint64_t>(le32(p)) | static_cast<std::uint64_t>(le32(p + 4)) << 32;
}

bool readAt(std::ifstream& in, std::uint64_t offset, void* out, std::size_t size) {
    // An earlier read past the end leaves error flags set, which would make this seek and read
    // fail too.
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    return static_cast<bool>(in.read(static_cast<char*>(out), static_cast<std::streamsize>(size)));
}

// Returns false so that callers can report and leave in one statement. `error` may be null.
bool fail(std::string* error, std::string text) {
    if (error) {
        *error = std::move(text);
    }
    return false;
}

// RIFF/WAVE: walk the chunks for "fmt ", "fact" and "data".
bool probeWav(std::ifstream& in, std::uint64_t fileSize, AudioInfo& info, std::string* error) {
    std::uint16_t encoding = 0;
    std::uint16_t blockAlign = 0;
    bool haveFormat = false;
    std::optional<std::uint32_t> factFrames;
    std::optional<std::uint64_t> dataBytes;
    // The first chunk follows "RIFF", a size and "WAVE", 4 bytes each.
    std::uint64_t offset = 12;
    // The walk ends at the first data chunk, so the format and fact chunks count only when they
    // come before it. The chunk limit bounds the work on a file made of tiny chunks.
    for (int chunks = 0; chunks < 4096 && offset + 8 <= fileSize && !dataBytes; ++chunks) {
        std::uint8_t header[8];
        if (!readAt(in, offset, header, 8)) {
            break;
        }
        const std::uint64_t size = le32(header + 4);
        const std::uint64_t body = offset + 8;
        if (std::memcmp(header, "fmt ", 4) == 0) {
            std::uint8_t fmt[26] = {};
            // 16 bytes are the plain format; up to 26 are read to reach the sub-format at byte 24.
            // Bytes not read stay zero.
            if (size < 16 || !readAt(in, body, fmt,
                                     static_cast<std::size_t>(std::min<std::uint64_t>(size, 26)))) {
                return fail(error, "WAV format chunk too short");
            }
            encoding = le16(fmt);
            info.channels = le16(fmt + 2);
            // Capped at 2^30 so that the conversion to int cannot turn negative.
            info.sampleRate = static_cast<int>(std::min<std::uint32_t>(le32(fmt + 4), 1u << 30));
            blockAlign = le16(fmt + 12);
            if (encoding == 0xFFFE && size >= 26) {
                encoding = le16(fmt + 24); // the sub-format's first two bytes
            }
            haveFormat = true;
        } else if (std::memcmp(header, "fact", 4) == 0 && size >= 4) {
            std::uint8_t fact[4];
            if (readAt(in, body, fact, 4)) {
                factFrames = le32(fact);
            }
        } else if (std::memcmp(header, "data", 4) == 0) {
            // Writers that stream leave 0 or 0xFFFFFFFF here: count what the file holds.
            const std::uint64_t available = fileSize - body;
            dataBytes = (size == 0 || size > available) ? available : size;
        }
        // Chunks are padded to an even length, so a 5-byte chunk takes 6. The sum is 64-bit and
        // does not wrap on a huge 32-bit size.
        offset = body + size + (size & 1);
    }
    if (!haveFormat) {
        return fail(error, "WAV file without a format chunk");
    }
    if (!dataBytes) {
        return fail(error, "WAV file without a data chunk");
    }
    if (info.channels <= 0 || info.sampleRate <= 0) {
        return fail(error, "WAV file with no channels or no sample rate");
    }
    // In these encodings blockAlign bytes hold one frame: 16-bit stereo has 4, so 176400 data
    // bytes are 44100 frames. An incomplete last frame is dropped. Other encodings need the frame
    // count of the fact chunk.
    const bool frameSized = encoding == 1 || encoding == 3 || encoding == 6 || encoding == 7;
    if (frameSized && blockAlign > 0) {
        info.frames = static_cast<std::int64_t>(*dataBytes / blockAlign);
    } else if (factFrames) {
        info.frames = *factFrames;
    } else {
        return fail(error, "WAV encoding " + std::to_string(encoding) + " is not supported");
    }
    info.format = AudioFormat::Wav;
    return true;
}

// Ogg's checksum, highest bit first, with a table built at compile time. The running value goes in
// and comes out, so a page can be summed in pieces.
std::uint32_t oggCrc(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
    static constexpr auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k) {
                r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : (r << 1);
            }
            t[i] = r;
        }
        return t;
    }();
    for (std::size_t i = 0; i < size; ++i) {
        crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xff];
    }
    return crc;
}

// Length of the Ogg page starting at p (within `size` bytes), or 0 when no whole, valid page
// starts there.
std::size_t oggPage(const std::uint8_t* p, std::size_t size) {
    // 27 bytes is the fixed header; byte 4 is the version, which must be 0.
    if (size < 27 || std::memcmp(p, "OggS", 4) != 0 || p[4] != 0) {
        return 0;
    }
    const std::size_t segments = p[26];
    if (size < 27 + segments) {
        return 0;
    }
    std::size_t body = 0;
    // The table after the header has one length byte per segment. Two segments of 255 and 10 make
    // a body of 265 and a page of 27 + 2 + 265 = 294 bytes.
    for (std::size_t i = 0; i < segments; ++i) {
        body += p[27 + i];
    }
    const std::size_t total = 27 + segments + body;
    if (size < total) {
        return 0;
    }
    // The checksum covers the page with its own checksum field read as zeros.
    static constexpr std::uint8_t zeros[4] = {};
    // Bytes 22 to 25 hold the checksum itself. A match also rules out audio bytes that merely
    // happen to spell "OggS".
    std::uint32_t crc = oggCrc(0, p, 22);
    crc = oggCrc(crc, zeros, 4);
    crc = oggCrc(crc, p + 26, total - 26);
    return crc == le32(p + 22) ? total : 0;
}

bool probeOgg(std::ifstream& in, std::uint64_t fileSize, AudioInfo& info, std::string* error) {
    // The first page carries the identification header alone.
    std::vector<std::uint8_t> first(
        static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, 27 + 255 + 255 * 255)));
    // The buffer holds the largest possible page, 27 + 255 + 255 * 255 = 65307 bytes, or the whole
    // file when that is smaller.
    if (!readAt(in, 0, first.data(), first.size())) {
        return fail(error, "Ogg file too short");
    }
    const std::size_t firstLength = oggPage(first.data(), first.size());
    if (firstLength == 0) {
        return fail(error, "Ogg file with a damaged first page");
    }
    const std::size_t segments = first[26];
    const std::uint8_t* packet = first.data() + 27 + segments;
    // Cannot wrap, as a valid page is at least as long as its header and segment table.
    const std::size_t packetSize = firstLength - 27 - segments;
    // Checked before the fields below are read, all of which lie within these 30 bytes.
    if (packetSize < 30 || packet[0] != 1 || std::memcmp(packet + 1, "vorbis", 6) != 0) {
        return fail(error, "Ogg file without a Vorbis stream");
    }
    if (le32(packet + 7) != 0) {
        return fail(error, "Vorbis version not supported");
    }
    info.channels = packet[11];
    info.sampleRate = static_cast<int>(std::min<std::uint32_t>(le32(packet + 12), 1u << 30));
    if (info.channels <= 0 || info.sampleRate <= 0) {
        return fail(error, "Vorbis stream with no channels or no sample rate");
    }
    // Pages of other streams in the same file carry another serial number and are passed over in
    // the search below.
    const std::uint32_t serial = le32(first.data() + 14);

    // The granule position of the stream's last page is its length in samples. A page is at
    // most 65307 bytes, so the last one starts within the file's last 64 KiB and a little.
    const std::uint64_t tailSize = std::min<std::uint64_t>(fileSize, 65307 + 4096);
    std::vector<std::uint8_t> tail(static_cast<std::size_t>(tailSize));
    if (!readAt(in, fileSize - tailSize, tail.data(), tail.size())) {
        return fail(error, "cannot read the end of the Ogg file");
    }
    // Stays 0 when no page in the tail qualifies; the probe still succeeds.
    info.frames = 0;
    // Goes backwards from the last place where a 27-byte header fits. With a 100-byte tail `pos`
    // starts at 74 and the first place tried is 73; testing before the decrement lets the unsigned
    // index reach 0 and stop.
    for (std::size_t pos = tail.size() >= 27 ? tail.size() - 27 + 1 : 0; pos-- > 0;) {
        // The one-byte test comes first, so the checksum is not attempted at every position.
        if (tail[pos] != 'O' || oggPage(tail.data() + pos, tail.size() - pos) == 0) {
            continue;
        }
        if (le32(tail.data() + pos + 14) != serial) {
            continue;
        }
        const std::uint64_t granule = le64(tail.data() + pos + 6);
        if (granule == ~std::uint64_t{0}) {
            continue; // no packet ends on this page
        }
        // Capped because the granule is unsigned and a larger value would turn negative.
        info.frames = static_cast<std::int64_t>(std::min<std::uint64_t>(granule, INT64_MAX));
        break;
    }
    info.format = AudioFormat::OggVorbis;
    return true;
}

} // namespace

// Writes to `error` only on failure; on success the string is left as it was.
std::optional<AudioInfo> AudioClip::probe(const std::filesystem::path& file, std::string* error) {
    std::error_code ec;
    const std::uint64_t fileSize = std::filesystem::file_size(file, ec);
    if (ec) {
        fail(error, "cannot read " + file.string() + ": " + ec.message());
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::uint8_t magic[12] = {};
    if (!in || fileSize < 12 || !readAt(in, 0, magic, 12)) {
        fail(error, file.string() + ": too short for a sound file");
        return std::nullopt;
    }
    AudioInfo info;
    std::string why;
    bool ok = false;
    // "RIFF" is shared by other kinds of file, so the type at byte 8 must match too.
    if (std::memcmp(magic, "RIFF", 4) == 0 && std::memcmp(magic + 8, "WAVE", 4) == 0) {
        ok = probeWav(in, fileSize, info, &why);
    } else if (std::memcmp(magic, "OggS", 4) == 0) {
        ok = probeOgg(in, fileSize, info, &why);
    } else {
        why = "neither WAV nor Ogg";
    }
    if (!ok) {
        fail(error, file.string() + ": " + why);
        return std::nullopt;
    }
    return info;
}

// The clip is named after the file without folder and extension, "click" for "sounds/click.wav".
// Returns null with probe()'s message when the file cannot be used.
std::shared_ptr<AudioClip> AudioClip::fromFile(const std::filesystem::path& file,
                                               std::string* error) {
    auto info = probe(file, error);
    if (!info) {
        return nullptr;
    }
    return std::make_shared<AudioClip>(file.stem().string(), file, *info);
}

} // namespace engine
