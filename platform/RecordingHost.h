#pragma once

// The host for tests and `--host record:FILE`: answers as a well-behaved host (HostAnswers)
// without touching the desktop, and appends one JSON object per host call to FILE:
//   {"frame":12,"time":0.2,"method":"HideBanner","args":[""]}
//   {"frame":40,"time":0.65,"method":"HasCameraaPremission","args":[],"result":true}
//   {"frame":41,"time":0.66,"method":"Nope","args":[],"error":"host: no method Nope"}
// Headless runs also record each address the platform's link opener let through (after its
// checks), though no host call carries it:
//   {"frame":90,"time":1.5,"link":"https://store.example.com/app/..."}
// Texts are escaped as JSON requires; bytes that are not UTF-8 become U+FFFD. Every line is
// flushed as it is written. With `language` in the options it reports that language to the
// splash scene at start (it never reads the desktop's locale).

#include "engine/UniqueFd.h"
#include "platform/HostAnswers.h"

#include <filesystem>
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
    // Records an address the link opener handed on.
    void recordLink(std::string_view url);
    // The lines written so far, without their line ends, when kept in memory.
    const std::vector<std::string>& lines() const { return lines_; }

protected:
    void recordCall(std::string_view method, const std::vector<engine::HostValue>& args,
                    const std::optional<engine::HostValue>& result,
                    const std::string* error) override;
    void installed() override;

private:
    void write(std::string line);

    std::filesystem::path file_;
    engine::UniqueFd out_; // appended to; only ever a regular file
    bool toFile_ = false;
    std::vector<std::string> lines_;
    int calls_ = 0;
};

} // namespace platform
