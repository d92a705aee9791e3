// Input scripts of the headless player: parsed commands are well formed, or the script is
// refused with a line number.

#include "engine/ScriptPlayer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<engine::ScriptCommand> commands;
    const engine::ScriptResult r = engine::ScriptPlayer::parse(
        std::string(reinterpret_cast<const char*>(data), size), commands);
    if (!r.ok && (r.exitCode != 2 || r.line <= 0))
        __builtin_trap();
    for (const auto& c : commands) {
        if (c.name.empty() || c.line <= 0)
            __builtin_trap();
    }
    return 0;
}
