// The preferences store's reader on any file: the store opens (read, set aside as damaged, or
// kept in memory), takes a write, and closes; no crash, hang or unbounded memory.

#include "FuzzScratch.h"
#include "engine/Log.h"
#include "engine/Preferences.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzsupport::Scratch scratch;
    static const auto log = [] {
        auto made = std::make_shared<engine::Log>();
        made->setEcho(false);
        made->setMemoryLimit(1u << 20);
        return made;
    }();
    const auto file = scratch.fresh("preferences.sqlite3", data, size);
    {
        engine::Preferences prefs(file, log);
        for (const auto& entry : prefs.entries()) {
            if (entry.key.size() > engine::Preferences::kMaxKeyBytes)
                __builtin_trap();
        }
        (void)prefs.getInt("brUlaza");
        (void)prefs.getString("jezik");
        prefs.setInt("brUlaza", prefs.getInt("brUlaza") + 1);
    }
    log->clear();
    return 0;
}
