#include "dressup/ButtonManager.h"

namespace game {

std::int32_t ButtonManager::redBrojLika = 0;

} // namespace game
