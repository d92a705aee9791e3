#pragma once

// 3D text drawn in the world like a sprite. One line of text is characterSize * fontSize / 10
// world units high (fontSize 0 stands for 13); the block of lines sits at the object's position
// by `anchor`, and its lines align by `alignment`. "\n" breaks lines. The font is a resource path
// ("" for the renderer's default font). A text may have a box (`boxWidth` x `boxHeight` in the
// object's local units, 0 leaving that side free): a block larger than its box is drawn at the
// largest line height at which it fits, never larger than its own.

#include "engine/Math.h"
#include "engine/Renderer.h"
#include "engine/TextAnchor.h"

#include <string>

namespace engine {

class TextMesh : public Renderer {
public:
    DRESSUP_COMPONENT(TextMesh)

    std::string text;
    Color color{};
    float characterSize = 1;
    int fontSize = 0;
    float lineSpacing = 1;
    TextAnchor anchor = TextAnchor::UpperLeft;
    TextAlignment alignment = TextAlignment::Left;
    std::string font;
    float boxWidth = 0;
    float boxHeight = 0;

    void visit(Visitor& v) override;

    // Height of one line in the object's local units.
    float lineHeight() const;
};

} // namespace engine
