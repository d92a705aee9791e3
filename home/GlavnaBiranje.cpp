#include "home/GlavnaBiranje.h"

namespace game {

std::optional<std::string> GlavnaBiranje::loadingScene;
bool GlavnaBiranje::jednomKliknutoMoreGames = false;
std::string GlavnaBiranje::linkRateUs;
std::string GlavnaBiranje::linkMoreGames;
std::string GlavnaBiranje::linkSite;
std::string GlavnaBiranje::linkFB;
std::string GlavnaBiranje::linkPP;

} // namespace game
