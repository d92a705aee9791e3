#pragma once

// The keys of the preferences store, in one place so that every reader and writer agrees.
//
//   key                type     values
//   "zvuk"             integer  background music: 1 on, 0 off (written by the home scene and the
//                               music toggles)
//   "sound"            integer  click sounds, effects and voice lines: 1 on, 0 off
//   "jezik"            text     language asset under "Lokalizacija/": "local_" + code
//   "brUlaza"          integer  starts of the app, counted by the splash scene; 4 also marks that
//                               the rating request has been shown
//   "PrviUlazReklama"  text     always "Yes", written by the splash scene
//   "brojka"           integer  number of the last photo file written by the final screen
//
// Readers that compare "zvuk" or "sound" with 1 take every other value as off; the toggles take
// every value but 0 as on. Nothing is ever deleted.

#include <string_view>

namespace game::prefkey {

inline constexpr std::string_view kMusic = "zvuk";
inline constexpr std::string_view kSound = "sound";
inline constexpr std::string_view kLanguage = "jezik";
inline constexpr std::string_view kStartCount = "brUlaza";
inline constexpr std::string_view kFirstStartAd = "PrviUlazReklama";
inline constexpr std::string_view kPhotoNumber = "brojka";

} // namespace game::prefkey
