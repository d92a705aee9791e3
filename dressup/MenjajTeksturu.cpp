/*
 * Dresses the character by putting pictures into sprite slots, one slot per category, and marks
 * the chosen element's button. PromeniOdecu builds a key from category and element and compares it
 * with the last one put on: a new key clears clashing slots and fills its own, a repeated key
 * takes the piece off. The helpers throw on a bad index or a missing object, and PromeniOdecu
 * catches that and logs it.
 */
#include "dressup/MenjajTeksturu.h"

#include "dressup/WardrobeFolders.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/SpriteRenderer.h"
#include "engine/UIImage.h"

#include <stdexcept>

namespace game {

const std::array<std::string, MenjajTeksturu::kCategories> MenjajTeksturu::folderPaths = [] {
    std::array<std::string, kCategories> paths;
    for (std::size_t i = 0; i < paths.size(); ++i)
        paths[i] = std::string(wardrobe::kFolders[i]) + "/";
    return paths;
}();

const std::array<std::string, 4> MenjajTeksturu::likPath = {"Character1/", "Character2/",
                                                            "Character3/", "Character4/"};

void MenjajTeksturu::visit(engine::Visitor& v) {
    v.field("deloviHolder", deloviHolder);
    v.field("dressUpElementi", dressUpElementi);
    v.field("activeSprite", activeSprite);
    v.field("normalSprite", normalSprite);
    v.field("prazna", prazna);
    v.operation(
        "RemoveDef", [this](int num) { RemoveDef(num); }, engine::IntRange{0, 99});
    v.operation(
        "ResetButtons", [this](int num) { ResetButtons(num); }, engine::IntRange{-1, 999});
    v.operation(
        "SetBtnElemBackground", [this](int num) { SetBtnElemBackground(num); },
        engine::IntRange{-1, 999});
}

// The character part is likPath[0] for every caller. The index given to PromeniOdecu plays no part
// in the folder; it only selects whose built-in hair is hidden or shown.
std::string MenjajTeksturu::folderOf(int elem) {
    if (elem < 0 || elem >= kCategories)
        throw std::out_of_range("no category " + std::to_string(elem));
    return "Odeca/" + likPath[0] + folderPaths[static_cast<std::size_t>(elem)];
}

std::string MenjajTeksturu::selectionKey(int elem, int brOdece) {
    return folderOf(elem) + std::to_string(brOdece);
}

// Indices count from 0 and scene names from 1: index 0 gives
// "Scena1/Character1/glava_pivot/glava/kosa_def".
std::string MenjajTeksturu::defaultHairPath(int redBrLika) {
    const std::string k = std::to_string(redBrLika + 1);
    return "Scena" + k + "/Character" + k + "/glava_pivot/glava/kosa_def";
}

// An unset slot counts as missing, just like an index out of range.
void MenjajTeksturu::setSlot(int slot, const std::shared_ptr<engine::Sprite>& sprite) {
    if (slot < 0 || static_cast<std::size_t>(slot) >= deloviHolder.size() ||
        !deloviHolder[static_cast<std::size_t>(slot)])
        throw std::out_of_range("no slot " + std::to_string(slot));
    deloviHolder[static_cast<std::size_t>(slot)]->sprite = sprite;
}

engine::UIImage& MenjajTeksturu::button(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= dressUpElementi.size() ||
        !dressUpElementi[static_cast<std::size_t>(index)])
        throw std::out_of_range("no element button " + std::to_string(index));
    return *dressUpElementi[static_cast<std::size_t>(index)];
}

void MenjajTeksturu::setDefaultHair(int redBrLika, bool shown) {
    engine::GameObject* hair = runtime().find(defaultHairPath(redBrLika));
    engine::SpriteRenderer* renderer =
        hair ? hair->getComponent<engine::SpriteRenderer>() : nullptr;
    if (!renderer)
        throw std::runtime_error("no default hair at " + defaultHairPath(redBrLika));
    renderer->setEnabled(shown);
}

void MenjajTeksturu::RemoveDef(int num) {
    setSlot(num, prazna);
}

// No button has the index -1, so passing it resets them all.
void MenjajTeksturu::ResetButtons(int noReset) {
    for (std::size_t i = 0; i < dressUpElementi.size(); ++i)
        if (dressUpElementi[i] && static_cast<int>(i) != noReset)
            dressUpElementi[i]->sprite = normalSprite;
}

void MenjajTeksturu::SetBtnElemBackground(int num) {
    for (std::size_t i = 0; i < dressUpElementi.size(); ++i)
        if (dressUpElementi[i])
            dressUpElementi[i]->sprite = static_cast<int>(i) == num ? activeSprite : normalSprite;
}

void MenjajTeksturu::PromeniOdecu(int redBrLika, int elem, int brOdece, bool shuffle) {
    (void)shuffle;
    try {
        // The slot is emptied before it is known whether the piece goes on or comes off. A bad
        // category or slot ends the call here, with the other slots, the buttons and oldPath
        // untouched.
        path = selectionKey(elem, brOdece);
        realPath = folderOf(elem);
        RemoveDef(elem);
    } catch (const std::exception& e) {
        runtime().log().error("Greska: Menjanje odece.");
        runtime().log().debug(e.what());
        runtime().resources().unloadUnused();
        return;
    }

    // One oldPath serves all categories, so only an immediate repeat takes a piece off. Element 2
    // of category 0, then element 2 of category 4, then the first again puts the first on once
    // more.
    const bool puttingOn = path != oldPath;
    const bool hair = path.find(wardrobe::folder(wardrobe::kHair)) != std::string::npos;
    try {
        if (puttingOn) {
            // A dress empties slots 1 to 3, and a shirt, skirt or trousers empty slot 0, so a
            // dress is not worn together with separates.
            if (path.find(wardrobe::folder(wardrobe::kDresses)) != std::string::npos) {
                RemoveDef(1);
                RemoveDef(2);
                RemoveDef(3);
            } else if (path.find(wardrobe::folder(wardrobe::kShirts)) != std::string::npos) {
                RemoveDef(0);
            } else if (hair) {
                setDefaultHair(redBrLika, false);
            } else if (path.find(wardrobe::folder(wardrobe::kTrousers)) != std::string::npos) {
                RemoveDef(0);
                RemoveDef(2);
                RemoveDef(3);
            } else if (path.find(wardrobe::folder(wardrobe::kSkirts)) != std::string::npos) {
                RemoveDef(0);
                RemoveDef(3);
            }
            const auto sprites = runtime().resources().loadAllSprites(realPath);
            // Elements count from 1: element 3 is sprites[2] and button 2. A number beyond the
            // pictures throws before the slot is filled, but the clashing slots are already empty
            // by then.
            if (brOdece < 1 || static_cast<std::size_t>(brOdece) > sprites.size())
                throw std::out_of_range(realPath + " holds " + std::to_string(sprites.size()) +
                                        " pictures, not element " + std::to_string(brOdece));
            setSlot(elem, sprites[static_cast<std::size_t>(brOdece - 1)]);
            button(brOdece - 1).sprite = activeSprite;
            ResetButtons(brOdece - 1);
            // Set last, so after a failure oldPath still names the earlier selection.
            oldPath = path;
        } else {
            if (hair)
                setDefaultHair(redBrLika, true);
            RemoveDef(elem);
            button(brOdece - 1).sprite = normalSprite;
            // With the key cleared, the next touch on the same element puts it on again.
            oldPath.clear();
        }
    } catch (const std::exception& e) {
        runtime().log().error("Greska: Menjanje odece.");
        runtime().log().debug(e.what());
        // A hair that could not be put on leaves its slot empty: show the built-in hair again
        // rather than no hair at all.
        if (puttingOn && hair && elem == kHairCategory) {
            // Showing the built-in hair can throw as well; that is swallowed so the unload below
            // still runs.
            try {
                setDefaultHair(redBrLika, true);
            } catch (const std::exception&) {
            }
        }
    }
    // By now the local list of sprites is gone, so it no longer holds on to the pictures that
    // weren't chosen.
    runtime().resources().unloadUnused();
}

} // namespace game
