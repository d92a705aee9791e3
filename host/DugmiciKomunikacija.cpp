/*
 * Registers ButtonClick() as a message and turns each label into one host call, whose exceptions
 * end here.
 */
#include "host/DugmiciKomunikacija.h"

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "host/HostActivity.h"

namespace game {

void DugmiciKomunikacija::visit(engine::Visitor& v) {
    v.operation("ButtonClick", [this](const std::string& s) { ButtonClick(s); });
}

void DugmiciKomunikacija::ButtonClick(const std::string& button) {
    HostActivity host(runtime());
    if (!host.present())
        return;
    try {
        host.callText(hostmethod::kCallFlurry, button);
    } catch (const std::exception& e) {
        runtime().log().error("ButtonClick " + button + ": callFlurry failed: " + e.what());
        // Skips the info line below, so a label is logged on its own only after its call
        // succeeded.
        return;
    }
    runtime().log().info(button);
}

} // namespace game
