#pragma once

// An interface text inside its object's UIRect: `fontSize` is the height of a line in the
// rectangle's units, `alignment` places the block in the rectangle and aligns its lines. With
// `shrinkToFit` a text too large for its rectangle is drawn at the largest size below `fontSize`
// at which its block (wrapped at the rectangle's width) fits inside it; never above `fontSize`.

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/TextAnchor.h"

#include <string>

namespace engine {

class UIText : public Component {
public:
    DRESSUP_COMPONENT(UIText)

    std::string text;
    Color color{0.2f, 0.2f, 0.2f, 1};
    float fontSize = 14;
    float lineSpacing = 1;
    TextAnchor alignment = TextAnchor::UpperLeft;
    std::string font; // resource path; "" for the renderer's default font
    bool raycastTarget = true;
    bool shrinkToFit = false;

    void visit(Visitor& v) override;
};

} // namespace engine
