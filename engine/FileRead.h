#pragma once

// The one rule for files whose path comes from outside the game (settings, scripts, language
// files, the catalogue, picked pictures, logs, screenshots): only regular files are read or
// written. Opening never waits (a FIFO or a device cannot hang the caller), a file is read to a
// limit at most, and a write never lands on, or replaces, a FIFO, a device, a socket or a
// symbolic link.

#include "engine/UniqueFd.h"

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

struct FileReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The file's bytes. Throws FileReadError naming the file and the reason: "cannot open <file>:
// No such file or directory", "<file>: not a regular file (a folder)", "<file>: 70000 bytes,
// more than the limit of 65536".
std::string readRegularFile(const std::filesystem::path& file, std::size_t maxBytes);

// Opens `file` for appending (created 0644 when missing): a regular file only, never through a
// symbolic link, never waiting. Throws ServiceError: "cannot write <file>: not a regular file
// (a FIFO)", or the system's reason.
UniqueFd openForAppending(const std::filesystem::path& file);
// Appends `bytes` with one write(2) to the file openForAppending opens (a line stays whole),
// closing it again. Throws ServiceError with the reason (a full disk, a short write).
void appendToFile(const std::filesystem::path& file, std::string_view bytes);
// Throws ServiceError ("<file>: not a regular file (a symbolic link)") when `file` is a FIFO, a
// device, a socket or a link, which a write must not put a file in place of.
void requireReplaceable(const std::filesystem::path& file);

} // namespace engine
