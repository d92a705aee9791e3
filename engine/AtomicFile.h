#pragma once

// Writing a whole file so that nobody ever sees half of it: the bytes go to a hidden temporary
// file in the target's folder (not ending in the target's extension, so nobody looking for
// pictures or documents picks it up), are flushed to disk, and the temporary file is renamed
// over the target; the rename itself is then flushed. A crash leaves either the old file or the
// new one, and at worst a stray temporary file. The folder must exist.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace engine {

// Throws ServiceError naming the file and the reason (and removes the temporary file).
void writeFileAtomically(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);
void writeFileAtomically(const std::filesystem::path& file, std::string_view text);

// The temporary name writeFileAtomically uses for `file` (a leading dot, ".part-" and a number
// unique within the process).
std::filesystem::path temporaryNameFor(const std::filesystem::path& file);

// Removes the temporary files of writes that never finished (their process was killed) from
// `folder`: names as temporaryNameFor gives them, of a process that no longer runs. Another
// running process's temporaries, and this one's, are left alone. Returns how many were removed.
int removeAbandonedTemporaries(const std::filesystem::path& folder);

} // namespace engine
