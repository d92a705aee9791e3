#pragma once

// Opens addresses in a new browser tab: web and mail addresses only (http, https, mailto);
// anything else (javascript:, data:, file:, store schemes the browser cannot open) is refused
// and logged.

#include "engine/Services.h"

#include <functional>
#include <string>

namespace platform {

class WebLinkOpener : public engine::LinkOpener {
public:
    explicit WebLinkOpener(std::function<void(const std::string&)> log) : log_(std::move(log)) {}
    bool open(const std::string& url) override;

    // Whether the address may be opened (its scheme is http, https or mailto, any case).
    static bool allowed(const std::string& url);

private:
    std::function<void(const std::string&)> log_;
};

} // namespace platform
