// The settings file (settings.yaml in the assets and the data folder): any text gives a set of
// valid addresses and a list of errors, never a crash.

#include "core/GameSettings.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    game::GameSettings settings;
    (void)settings.apply(std::string_view(reinterpret_cast<const char*>(data), size),
                         "settings.yaml");
    for (const std::string* value : {&settings.storePage(), &settings.site(),
                                     &settings.privacyPage(), &settings.catalogueServer()}) {
        if (!game::GameSettings::isValidAddress(*value))
            __builtin_trap();
    }
    if (settings.catalogueServer().back() != '/')
        __builtin_trap();
    return 0;
}
