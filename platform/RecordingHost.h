#pragma once

// The host for tests and `--host record:FILE`: answers as a well-behaved host (HostAnswers)
// without touching the desktop, and appends one JSON object per host call to FILE:
//   {"frame":12,"time":0.2,"method":"HideBanner","args":[""]}
//   {"frame":40,"time":0.65,"method":"HasCameraaPremission","args":[],"result":true}
//   {"frame":41,"time":0.66,"method":"Nope","args":[],"error":"host: no method Nope"}
// Texts are escaped as JSON requires; bytes that are not UTF-8 become U+FFFD. Every line is
// flushed as it is written. With `language` in the options it reports that language to the
// splash scene at start (it never reads the desktop's locale).

#include "platform/HostAnswers.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A JSON string literal (quotes included) for `text`.
std::string jsonString(std::string_view text);

class RecordingHost : public HostAnswers {
public:
    // Throws std::runtime_error when the file cannot be opened for appending.
    RecordingHost(std::filesystem::path file, HostOptions options);
    // Keeps the lines in memory only (tests).
    explicit RecordingHost(HostOptions options);
    ~RecordingHost() override;

    const std::filesystem::path& file() const { return file_; }
    int callCount() const { return calls_; }
    // The lines written so far, without their line ends, when kept in memory.
    const std::vector<std::string>& lines() const { return lines_; }

protected:
    void recordCall(std::string_view method, const std::vector<engine::HostValue>& args,
                    const std::optional<engine::HostValue>& result,
                    const std::string* error) override;
    void installed() override;

private:
    std::filesystem::path file_;
    std::ofstream out_;
    bool toFile_ = false;
    std::vector<std::string> lines_;
    int calls_ = 0;
};

} // namespace platform
