#pragma once

// What every world-space renderer shares: the sorting layer (by name, ordered by the scene's
// layer list) and the order within it. Draw order: layer, then order in layer, then depth
// (farther first), then tree order. See Drawables.h.

#include "engine/Component.h"

#include <string>

namespace engine {

class Renderer : public Component {
public:
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;

    // Declares "sortingLayerName" and "sortingOrder"; renderers call it from their visit().
    void visit(Visitor& v) override;
};

} // namespace engine
