/*
 * Wraps the runtime's host bridge so that calls without a host do nothing. The bridge pointer is
 * taken once, in the constructor, and is not owned, so an object of this class must not outlive
 * the host it was built from.
 */
#include "host/HostActivity.h"

#include "engine/Runtime.h"
#include "engine/Services.h"

namespace game {

HostActivity::HostActivity(engine::Runtime& runtime) : bridge_(runtime.platform().host.get()) {}

bool HostActivity::present(engine::Runtime& runtime) {
    return runtime.platform().host != nullptr;
}

std::optional<engine::HostValue> HostActivity::call(std::string_view method,
                                                    const std::vector<std::string>& args) {
    if (!bridge_)
        return std::nullopt;
    // Each text becomes one value in the same order, so callText() with "" sends one empty
    // argument, not none.
    std::vector<engine::HostValue> values(args.begin(), args.end());
    return bridge_->call(method, values);
}

void HostActivity::callText(std::string_view method, const std::string& arg) {
    call(method, {arg});
}

bool HostActivity::callFlag(std::string_view method) {
    if (!bridge_)
        return false;
    auto answer = bridge_->call(method, {});
    // A missing answer is an error here, unlike a missing host, which gives false.
    if (!answer || !std::holds_alternative<bool>(*answer))
        throw engine::ServiceError("host method " + std::string(method) +
                                   " did not answer with a flag");
    return std::get<bool>(*answer);
}

} // namespace game
