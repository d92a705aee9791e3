#pragma once

// A sound resource: a WAV or Ogg Vorbis file by path. Only the header is read here (format,
// channels, sample rate and length); the platform's audio backend decodes and plays the file.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace engine {

enum class AudioFormat { Wav, OggVorbis };

struct AudioInfo {
    AudioFormat format = AudioFormat::Wav;
    int channels = 0;
    int sampleRate = 0;
    std::int64_t frames = 0; // samples per channel
    float length() const {
        return sampleRate > 0 ? static_cast<float>(static_cast<double>(frames) / sampleRate) : 0.0f;
    }
};

class AudioClip {
public:
    AudioClip(std::string name, std::filesystem::path file, AudioInfo info)
        : name_(std::move(name)), file_(std::move(file)), info_(info) {}

    // Reads the file's header; nullptr (and `error` set, when given) when the file is missing
    // or no WAV / Ogg Vorbis file. The name is the file name without its extension.
    static std::shared_ptr<AudioClip> fromFile(const std::filesystem::path& file,
                                               std::string* error = nullptr);
    // The header parse alone: WAV "fmt " and "data" chunks; for Ogg the Vorbis identification
    // header and the granule position of the last page.
    static std::optional<AudioInfo> probe(const std::filesystem::path& file,
                                          std::string* error = nullptr);

    const std::string& name() const { return name_; }
    const std::filesystem::path& file() const { return file_; }
    const AudioInfo& info() const { return info_; }
    float length() const { return info_.length(); } // seconds
    int channels() const { return info_.channels; }
    int frequency() const { return info_.sampleRate; }
    std::int64_t samples() const { return info_.frames; }

private:
    std::string name_;
    std::filesystem::path file_;
    AudioInfo info_;
};

} // namespace engine
