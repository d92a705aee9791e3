/*
 * Passes a text mesh's fields to a visitor, after the base renderer's, and derives its line
 * height.
 */
#include "engine/TextMesh.h"

#include "engine/EnumField.h"

namespace engine {

void TextMesh::visit(Visitor& v) {
    Renderer::visit(v);
    v.field("text", text);
    v.field("color", color);
    v.field("characterSize", characterSize);
    v.field("fontSize", fontSize);
    v.field("lineSpacing", lineSpacing);
    enumField(v, "anchor", anchor, kTextAnchorNames);
    enumField(v, "alignment", alignment, kTextAlignmentNames);
    v.field("font", font);
    v.field("boxWidth", boxWidth);
    v.field("boxHeight", boxHeight);
}

// A fontSize of zero or below counts as 13, so characterSize 1 gives 1.3.
float TextMesh::lineHeight() const {
    return characterSize * static_cast<float>(fontSize > 0 ? fontSize : 13) / 10;
}

} // namespace engine
