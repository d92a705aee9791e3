/*
 * Maps names to anchors and alignments, and anchors to fractions, counting on the enum's
 * row-by-row order.
 */
#include "engine/TextAnchor.h"

#include "engine/EnumField.h"

namespace engine {

TextAnchor parseTextAnchor(std::string_view name) {
    return parseEnumName<TextAnchor>("anchor", name, kTextAnchorNames);
}

TextAlignment parseTextAlignment(std::string_view name) {
    return parseEnumName<TextAlignment>("alignment", name, kTextAlignmentNames);
}

float anchorX(TextAnchor a) {
    return static_cast<float>(static_cast<int>(a) % 3) / 2;
}
// LowerCenter is 7: 7 / 3 = 2, giving 0, the bottom.
float anchorY(TextAnchor a) {
    return 1 - static_cast<float>(static_cast<int>(a) / 3) / 2;
}

} // namespace engine
