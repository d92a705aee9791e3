#pragma once

// The top anchor of the home scene's right-hand column: once before its first frame it pins its
// object below the banner exactly as ZalepiGore does. The offset is kept class-wide, shared by
// every instance (the last one to start sets it); the banner height per instance.

#include "engine/Component.h"

#include <cstdint>

namespace game {

class ZalepiDesnoGoreMain : public engine::Component {
public:
    DRESSUP_COMPONENT(ZalepiDesnoGoreMain)

    static std::int32_t offset;
    float bannerHeight = 0;

    void visit(engine::Visitor& v) override;

protected:
    void start() override;
};

} // namespace game
