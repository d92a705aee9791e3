#pragma once

// One character's wardrobe. The character's body holds one sprite slot per clothing category
// (slot i shows category i, 14 slots); PromeniOdecu loads a category's art from
// "Odeca/Character1/<folder>" (the same folders for every character), empties the slots the new
// piece rules out, puts the chosen element into its slot and marks its button in the element
// panel. The same element chosen twice in a row (over all categories) is taken off again. A hair
// element hides the character's built-in hair ("Scena<k>/Character<k>/glava_pivot/glava/kosa_def").
//
//   category  folder             also empties
//   0         "Haljine/"         1, 2, 3        dresses
//   1         "Majice/"          0              shirts
//   2         "Suknje/"          0, 3           skirts
//   3         "Pantalone/"       0, 2           trousers
//   4..13     gloves, bracelets, shoes, accessories, hair ornaments, hair, eyes, glasses, lips,
//             necklaces: only their own slot
//
// A failure (an element the folder does not hold, an empty folder, a missing default hair, a
// button index the panel does not have) is written to the log as "Greska: Menjanje odece.";
// what was emptied stays empty, the button marks stay, and the last element worn is kept. After
// every call the assets that nothing shows any more are released.

#include "dressup/WardrobeFolders.h"
#include "engine/Component.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Sprite;
class SpriteRenderer;
class UIImage;
} // namespace engine

namespace game {

class MenjajTeksturu : public engine::Component {
public:
    DRESSUP_COMPONENT(MenjajTeksturu)

    static constexpr int kCategories = wardrobe::kCategories;
    static constexpr int kHairCategory = wardrobe::kHair;

    // The character's slots, by category index.
    std::vector<engine::SpriteRenderer*> deloviHolder;
    // Backgrounds of the element panel's buttons, by button index.
    std::vector<engine::UIImage*> dressUpElementi;
    std::shared_ptr<engine::Sprite> activeSprite;
    std::shared_ptr<engine::Sprite> normalSprite;
    // A slot showing this shows nothing.
    std::shared_ptr<engine::Sprite> prazna;

    // Selection key of the element being applied, of the last one put on ("" after a take-off),
    // and the folder being loaded.
    std::string path;
    std::string oldPath;
    std::string realPath;

    // Wardrobe folders by category, and the characters' folder names (only the first is read).
    static const std::array<std::string, kCategories> folderPaths;
    static const std::array<std::string, 4> likPath;

    // Puts element `brOdece` (1-based) of category `elem` on character `redBrLika`, or takes it
    // off when it is the element last put on. `shuffle` changes nothing.
    void PromeniOdecu(int redBrLika, int elem, int brOdece, bool shuffle);
    // Slot `num` shows nothing.
    void RemoveDef(int num);
    // Every element button but `noReset` shows the normal background (an index outside the
    // panel resets them all).
    void ResetButtons(int noReset);
    // Button `num` shows the active background, all others the normal one.
    void SetBtnElemBackground(int num);

    // Selection key of element `brOdece` of category `elem`: "Odeca/Character1/Haljine/3".
    static std::string selectionKey(int elem, int brOdece);
    static std::string folderOf(int elem);
    // Object path of a character's built-in hair (character index 0..3).
    static std::string defaultHairPath(int redBrLika);

    void visit(engine::Visitor& v) override;

private:
    void setSlot(int slot, const std::shared_ptr<engine::Sprite>& sprite);
    engine::UIImage& button(int index) const;
    void setDefaultHair(int redBrLika, bool shown);
};

} // namespace game
