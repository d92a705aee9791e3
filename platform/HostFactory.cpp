/*
 * Turns the value of --host into a host bridge and finds the ad placeholders of a bridge made that
 * way.
 */
#include "platform/HostFactory.h"

#include <stdexcept>
#include <string>

namespace platform {

std::shared_ptr<engine::HostBridge> makeHostBridge(std::string_view kind, HostOptions options) {
    if (kind == "none")
        return nullptr;
    if (kind == "desktop")
        return std::make_shared<DesktopHost>(std::move(options));
    constexpr std::string_view kRecord = "record:";
    // substr stops at the end of a shorter text, so "rec" compares unequal here and falls through
    // to the error.
    if (kind.substr(0, kRecord.size()) == kRecord) {
        const std::string_view file = kind.substr(kRecord.size());
        if (file.empty())
            throw std::invalid_argument("--host record:FILE needs a file name");
        return std::make_shared<RecordingHost>(std::filesystem::path(std::string(file)),
                                               std::move(options));
    }
    throw std::invalid_argument("--host: expected none, desktop or record:FILE, got \"" +
                                std::string(kind) + "\"");
}

std::optional<AdView> adViewOf(const engine::HostBridge* host) {
    // A null host, as "none" gives, makes the cast yield null too and so ends in nullopt.
    if (const auto* desktop = dynamic_cast<const DesktopHost*>(host))
        return desktop->adView();
    return std::nullopt;
}

} // namespace platform
