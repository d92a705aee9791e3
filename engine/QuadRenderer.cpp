/*
 * Passes the shared sorting fields, then the quad's own three, to a visitor.
 */
#include "engine/QuadRenderer.h"

#include "engine/Texture.h"

namespace engine {

void QuadRenderer::visit(Visitor& v) {
    Renderer::visit(v);
    v.field("mainTexture", mainTexture);
    v.field("color", color);
    v.field("uvRect", uvRect);
}

} // namespace engine
