#pragma once

// The fourteen wardrobe categories and their art folders under "Odeca/Character1/", by category
// index: the one table that the wardrobe, the browser, the tests and the benchmarks read.

#include <array>
#include <string_view>

namespace game::wardrobe {

inline constexpr int kCategories = 14;

enum Category : int {
    kDresses = 0,
    kShirts = 1,
    kSkirts = 2,
    kTrousers = 3,
    kGloves = 4,
    kBracelets = 5,
    kShoes = 6,
    kAccessories = 7,
    kHairOrnaments = 8,
    kHair = 9,
    kEyes = 10,
    kGlasses = 11,
    kLips = 12,
    kNecklaces = 13,
};

inline constexpr std::array<std::string_view, kCategories> kFolders = {
    "Haljine", "Majice",         "Suknje", "Pantalone", "Rukavice", "Narukvice", "Cipele",
    "Dodaci",  "Ukrasi za kosu", "Kosa",   "Oci",       "Naocare",  "Usne",      "Ogrlice"};

inline constexpr std::string_view folder(Category c) {
    return kFolders[static_cast<std::size_t>(c)];
}

} // namespace game::wardrobe
