#pragma once

// The seeded random player of `dressup --headless --monkey SEED`: for a stretch of game time it
// taps the objects that take taps (those tapped less often first), taps, holds and swipes anywhere,
// pinches and twists with two fingers, presses the back key and sends the host's answers (now and
// then with arguments no host sends), every choice drawn from the seed, so one seed plays the same
// game again. A game that quits is started again (the quit is counted), so one run can cover every
// screen.
//
// After a warm-up it samples the process's resident memory (/proc/self/status) and open files
// (/proc/self/fd) at fixed steps of game time, and fails when either grew by more than its
// bound: the peak of the second half of the samples against the peak of the first half. The
// debug log keeps up to its memory limit of text (16 MiB): what it keeps is taken off each
// sample. Font files are counted apart: the text drawer keeps one open a face and size, at most
// 65. Under AddressSanitizer the bound grows by its quarantine of freed memory.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Runtime;
}

namespace platform {

struct MonkeyOptions {
    std::uint64_t seed = 0;
    double seconds = 600;      // game time to play
    double warmupSeconds = -1; // before the first sample; below 0: a quarter of `seconds`
    double sampleSeconds = 5;  // game time between samples
    // Growth allowed from the first samples to the last ones.
    double residentBoundMiB = 48;
    int openFilesBound = 3;
    // Starts the game again after it quit (a player opening it again); without it the game
    // plays on where it asked to quit.
    std::function<void()> restart;
    // A picture to offer as a picked photo in the host answers it sends.
    std::optional<std::filesystem::path> pickImage;
};

struct MonkeySample {
    double gameSeconds = 0;
    double residentMiB = 0;
    int openFiles = 0; // font files apart
    int fontFiles = 0; // held by the text drawer's cache of sizes (bounded there)
    double logMiB = 0; // text the debug log keeps
};

struct MonkeyReport {
    bool ok = true;
    std::string message; // the summary line, or what grew
    long actions = 0;
    int quits = 0;
    double gameSeconds = 0;
    std::vector<MonkeySample> samples;
    std::vector<std::string> scenes; // the scenes seen, in the order first seen
};

class MonkeyPlayer {
public:
    MonkeyPlayer(engine::Runtime& runtime, double frameSeconds);

    MonkeyReport run(const MonkeyOptions& options);

    // The process's resident memory in MiB and its open file descriptors (0 where unknown), the
    // font files apart (in `fonts`).
    static double residentMiB();
    static int openFiles(int* fonts = nullptr);
    // What a sanitizer's quarantine of freed memory may add to the resident memory (0 without).
    static double sanitizerQuarantineMiB();

private:
    engine::Runtime& runtime_;
    double frameSeconds_;
};

} // namespace platform
