#pragma once

// Reading a whole file that comes from outside the game (settings, scripts, language files, the
// catalogue): only a regular file (or a link to one) is read, never more than a limit, and
// opening never waits (a FIFO or a device cannot hang or flood the caller).

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace engine {

struct FileReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The file's bytes. Throws FileReadError naming the file and the reason: "cannot open <file>:
// No such file or directory", "<file>: not a regular file (a folder)", "<file>: 70000 bytes,
// more than the limit of 65536".
std::string readRegularFile(const std::filesystem::path& file, std::size_t maxBytes);

} // namespace engine
