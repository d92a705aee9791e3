/*
 * Hands the text's settings to a visitor under fixed names; the alignment goes through the name
 * table kTextAnchorNames.
 */
#include "engine/UIText.h"

#include "engine/EnumField.h"

namespace engine {

void UIText::visit(Visitor& v) {
    v.field("text", text);
    v.field("color", color);
    v.field("fontSize", fontSize);
    v.field("lineSpacing", lineSpacing);
    enumField(v, "alignment", alignment, kTextAnchorNames);
    v.field("font", font);
    v.field("raycastTarget", raycastTarget);
    v.field("shrinkToFit", shrinkToFit);
}

} // namespace engine
