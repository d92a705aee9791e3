/*
 * Passes both sorting fields to a visitor under their member names.
 */
#include "engine/Renderer.h"

namespace engine {

void Renderer::visit(Visitor& v) {
    v.field("sortingLayerName", sortingLayerName);
    v.field("sortingOrder", sortingOrder);
}

} // namespace engine
