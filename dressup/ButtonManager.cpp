/*
 * Runs the dressing screen of the play scene. A category click or the background button opens one
 * shared row of element buttons and fills it with icons; a click in that row then dresses the
 * chosen character or changes the background, depending on isDressUpButtons. redBrojLika selects
 * the character and its wardrobe, while komadOdece carries the clicked category to the icon,
 * thumbnail and dressing code. start() must run before the first category click, because it sizes
 * the open/closed state of the categories. Each update() drives the timers and the opening scroll
 * before the back key and the taps.
 */
#include "dressup/ButtonManager.h"

#include "core/GameSettings.h"
#include "dressup/Glavna.h"
#include "dressup/MenjajTeksturu.h"
#include "dressup/PieceSparkle.h"
#include "dressup/PromeniPozadinu.h"
#include "dressup/Voice.h"
#include "dressup/WardrobeThumbnails.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/Scrollbar.h"
#include "engine/Sprite.h"
#include "engine/UIImage.h"
#include "host/HostProtocol.h"

#include <algorithm>
#include <exception>

namespace game {

// Static, so these values do not depend on one ButtonManager's lifetime. redBrojLika indexes both
// the character roots in start() and dressUpTeksture in wardrobe(), so the two lists must keep the
// same order.
std::int32_t ButtonManager::redBrojLika = 0;
std::int32_t ButtonManager::komadOdece = 0;
engine::Vec3 ButtonManager::dressUpPos{0.0f, -0.5f, 0.0f};
std::int32_t ButtonManager::buttonsDole = 0;
bool ButtonManager::hasCameraPremission = false;
bool ButtonManager::HasReadWritePremission = false;

// Indexed by category button, counted from 0: 5 gives "Carape", 9 gives "Kosa". The "-----"
// entries hold the places of 8, 10 and 12; removing one would shift every later category to the
// wrong folder.
const std::array<std::string_view, 14> ButtonManager::iconFolders = {
    "Haljine", "Majice", "Suknje", "Pantalone", "Rukavice", "Carape", "Cipele",
    "Dodaci",  "-----",  "Kosa",   "-----",     "Naocare",  "-----",  "Ogrlice"};

namespace {
constexpr std::string_view kCategoryScrollbar = "Canvas/Panel/Scroll View/Scrollbar";
// A number is appended to this path and the next. Category buttons count from 1, so index 0 is
// "Button1"; element buttons count from 0, so the first is "Button0" with the child "Image0".
constexpr std::string_view kCategoryButton = "Canvas/Panel/Scroll View/CategoryHolder/Button";
constexpr std::string_view kElementButton = "Canvas/Panel/ScrollViewElementi/Elementi/Button";
constexpr float kOpeningScrollSeconds = 1.2f;
} // namespace

void ButtonManager::visit(engine::Visitor& v) {
    v.field("elementi", elementi);
    v.field("categoryHolder", categoryHolder);
    v.field("scrollbarElem", scrollbarElem);
    v.field("imgActive", imgActive);
    v.field("imgNormal", imgNormal);
    v.field("dressUpTeksture", dressUpTeksture);
    v.field("menjajPozadinu", menjajPozadinu);
    v.field("voice", voice);
    v.field("buttonKomunikacija", buttonKomunikacija);

    v.field("komunikacija", komunikacija);
    v.field("ZadnjiEkran", ZadnjiEkran);
    v.field("MenuChoose", MenuChoose);
    v.field("cekanjeDozvole", cekanjeDozvole);
    v.field("menuSlikanje", menuSlikanje);
    v.field("slikanje", slikanje);
    v.field("ucitajSliku", ucitajSliku);
    v.field("dugmiciSvi", dugmiciSvi);
    v.field("allButtons", allButtons);
    v.field("elementiSvi", elementiSvi);
    v.field("buttonsCategories", buttonsCategories);
    v.field("moreGamesDialog", moreGamesDialog);
    v.field("aboutDialog", aboutDialog);
    v.field("dialogZadnji", dialogZadnji);
    v.field("moreGamesDugme2", moreGamesDugme2);
    v.field("musicON", musicON);
    v.field("musicOFF", musicOFF);
    v.field("soundON", soundON);
    v.field("soundOFF", soundOFF);
    v.field("backMusic", backMusic);
    v.field("efekti", efekti);
    v.field("timer", timer);
    v.field("timerParticle2", timerParticle2);

    // The range accepted here is wider than the list of categories; onBtnCategoryClick() checks
    // the index again against the real sizes.
    v.operation(
        "onBtnCategoryClick", [this](int i) { onBtnCategoryClick(i); }, engine::IntRange{0, 99});
    v.operation("ClickChangeBackground", [this] { ClickChangeBackground(); });
    v.operation(
        "onBtnElemClick", [this](int i) { onBtnElemClick(i); }, engine::IntRange{0, 999});
    v.operation(
        "SetButtonState", [this](int i) { SetButtonState(i); }, engine::IntRange{-1, 99});
    v.operation("ResetAktivnihDugmica", [this] { ResetAktivnihDugmica(); });
    v.field("linkGooglePlay", linkGooglePlay);
    v.field("linkRateUs", linkRateUs);
    v.field("linkShare", linkShare);
    v.operation(hostcallback::kCameraPermission, [this] { GivePremissionToCameraFromAS(); });
    v.operation(hostcallback::kReadWritePermission, [this] { GivePremissionRWToCameraFromAS(); });
    v.operation("DugmiciDesnoAnimacija", [this] { DugmiciDesnoAnimacija(); });
    v.operation("DugmiciDesnoReset", [this] { DugmiciDesnoReset(); });
    v.operation("DugmiciLevoAnimacija", [this] { DugmiciLevoAnimacija(); });
    v.operation("CloseDialogEvent", [this](engine::GameObject* obj) { CloseDialogEvent(obj); });
    v.operation("MusicControl", [this] { MusicControl(); });
    v.operation("SoundControl", [this] { SoundControl(); });
    v.operation("btnRateUs", [this] { btnRateUs(); });
    v.operation("btnSite", [this] { btnSite(); });
    v.operation("btnPrivacyPolicy", [this] { btnPrivacyPolicy(); });
    v.operation("btnFacebook", [this] { btnFacebook(); });
    v.operation("btnGooglePlay", [this] { btnGooglePlay(); });
    v.operation("Shuffle", [this] { startRoutine(Shuffle()); });
    v.operation("PovratakNaGlavnu", [this] { startRoutine(PovratakNaGlavnu()); });
}

// Fills only links that are still empty, so an address set in the scene wins over the settings.
// linkGooglePlay takes the developer page, linkRateUs the game's own store page.
void ButtonManager::awake() {
    const GameSettings& settings = GameSettings::current();
    if (linkGooglePlay.empty())
        linkGooglePlay = settings.developerPage();
    if (linkRateUs.empty())
        linkRateUs = settings.storePage();
    if (linkShare.empty())
        linkShare = settings.shareLink();
}

// The count follows the children of the holder in the scene, so loops over the element buttons
// adapt when buttons are added. Without a holder it is 0 and those loops do nothing.
int ButtonManager::elementButtonCount() const {
    return elementi ? static_cast<int>(elementi->childCount()) : 0;
}

int ButtonManager::categoryButtonCount() const {
    return categoryHolder ? static_cast<int>(categoryHolder->childCount()) : 0;
}

// Gives nullptr when the character index lies outside the list, and also when the scene left that
// entry unset, so callers must test the result.
MenjajTeksturu* ButtonManager::wardrobe() const {
    if (redBrojLika < 0 || static_cast<std::size_t>(redBrojLika) >= dressUpTeksture.size())
        return nullptr;
    return dressUpTeksture[static_cast<std::size_t>(redBrojLika)];
}

void ButtonManager::start() {
    std::vector<engine::GameObject*> roots;
    engine::GameObject* root = runtime().find("GlavnaSkripta");
    // The order of the four roots is the meaning of redBrojLika: 0 shows GetScena1(), 3 shows
    // GetScena4(). Without a Glavna the list stays empty and the size check below skips showing a
    // character.
    if (const Glavna* glavna = root ? root->getComponent<Glavna>() : nullptr)
        roots = {glavna->GetScena1(), glavna->GetScena2(), glavna->GetScena3(),
                 glavna->GetScena4()};
    else
        runtime().log().error("ButtonManager: no Glavna on GlavnaSkripta");

    // True means that the next click on this category opens the panel; false marks the category
    // that is open now. At the start none is open.
    dressUpBtnStatus.assign(static_cast<std::size_t>(categoryButtonCount()), true);

    // Puts the category list at value 1, the end from which OpeningScroll() moves it to 0.
    if (engine::GameObject* bar = runtime().find(kCategoryScrollbar))
        if (auto* scrollbar = bar->getComponent<engine::Scrollbar>())
            scrollbar->setValue(1);

    buttonsDole = 0;

    // A character index from outside 0..3 would leave the scene without anyone to dress.
    if (redBrojLika < 0 || redBrojLika > 3) {
        runtime().log().error("ButtonManager: no character " + std::to_string(redBrojLika) +
                              "; showing the first");
        redBrojLika = 0;
    }
    if (static_cast<std::size_t>(redBrojLika) < roots.size() &&
        roots[static_cast<std::size_t>(redBrojLika)]) {
        vilaPlay = roots[static_cast<std::size_t>(redBrojLika)];
        vilaPlay->setActive(true);
        vilaPlay->setLocalPosition(dressUpPos);
    }

    // A default background that cannot be shown costs the picture, not the opening scroll.
    if (menjajPozadinu) {
        try {
            menjajPozadinu->Promeni(false);
        } catch (const std::exception& e) {
            runtime().log().error(std::string("ButtonManager: the default background: ") +
                                  e.what());
        }
    }
    // Set last, so that update() begins the opening scroll only after the scene has been prepared.
    startingSlider = true;
}

void ButtonManager::update() {
    attentionTimers();
    // The side panel's backgrounds are decoded ahead while it is open, however it opened.
    if (menjajPozadinu && (buttonsDole == 1) != sidePanelOpen_) {
        // The state is remembered so that decodeAhead() is called once per opening or closing and
        // not every frame.
        sidePanelOpen_ = buttonsDole == 1;
        menjajPozadinu->decodeAhead(sidePanelOpen_);
    }
    if (startingSlider)
        OpeningScroll();
    // A false result from backKey() ends the frame here, so no tap is handled in it.
    if (!backKey())
        return;
    if (taps_.empty())
        buildTaps();
    taps_.followRelease(runtime(), rez);
}

// Moves the category scrollbar from 1 to 0 in about 1.2 seconds, one step a frame. `time` is a
// fraction of that span, not seconds: after 0.6 seconds it is 0.5 and so is the bar. Until the end
// is reached, each frame overwrites the bar's value.
void ButtonManager::OpeningScroll() {
    engine::GameObject* bar = runtime().find(kCategoryScrollbar);
    engine::Scrollbar* scrollbar = bar ? bar->getComponent<engine::Scrollbar>() : nullptr;
    if (!scrollbar) {
        runtime().log().error("Slider not found.");
        startingSlider = false;
        return;
    }
    scrollbar->setValue(1.0f - std::clamp(time, 0.0f, 1.0f));
    if (time < 1.0f)
        time += runtime().time().deltaTime() / kOpeningScrollSeconds;
    // The clamp turns a `time` of 1 or more into exactly 1, so the last value set is exactly 0 and
    // a plain comparison is enough to stop.
    if (scrollbar->value() == 0.0f)
        startingSlider = false;
}

// A missing sender costs only the label: it is logged and the click that caused it carries on.
void ButtonManager::sendLabel(const std::string& label) {
    if (buttonKomunikacija)
        buttonKomunikacija->sendMessage("ButtonClick", label, true);
    else
        runtime().log().error("ButtonManager: no analytics sender for " + label);
}

void ButtonManager::clickSound() {
    if (voice)
        voice->PlaySoundKlik();
}

void ButtonManager::setPanelActive(bool active) {
    if (elementi)
        elementi->setActive(active);
}

// Opens the panel for a category, or closes it when that category is already open. From all true,
// a click on 2 opens it and sets entry 2 to false; a second click on 2 finds false, closes the
// panel and sets all to true. A click on 5 instead opens 5, sets its entry to false and puts 2
// back to true.
void ButtonManager::onBtnCategoryClick(int index) {
    // Both limits are needed: dressUpBtnStatus has one entry per button in the scene, iconFolders
    // has 14. Index 14 is refused even if the scene holds more buttons.
    if (index < 0 || static_cast<std::size_t>(index) >= dressUpBtnStatus.size() ||
        index >= static_cast<int>(iconFolders.size())) {
        runtime().log().error("ButtonManager: no category button " + std::to_string(index));
        return;
    }
    if (scrollbarElem)
        scrollbarElem->setValue(0);
    // 0 makes onBtnElemClick() treat the element buttons as clothes; any other value makes them
    // backgrounds.
    isDressUpButtons = 0;
    ResetAktivnihDugmica();
    if (dressUpBtnStatus[static_cast<std::size_t>(index)]) {
        SetButtonState(index);
        setPanelActive(true);
        // Flips the clicked entry and sets the others to true, so at most one category counts as
        // open.
        for (std::size_t i = 0; i < dressUpBtnStatus.size(); ++i)
            dressUpBtnStatus[i] = static_cast<int>(i) == index ? !dressUpBtnStatus[i] : true;
    } else {
        std::fill(dressUpBtnStatus.begin(), dressUpBtnStatus.end(), true);
        SetButtonState(kNoButton);
        setPanelActive(false);
    }
    // Makes the next click on the background button open its panel rather than close it.
    btnPoz = true;
    // Must come before ShowIcons(0), which builds the icon path from komadOdece.
    komadOdece = index;
    clickSound();
    ShowIcons(0);
    sendLabel("Scenaplay***btnDressUp1");
}

// The background counterpart of a category click. btnPoz true means this click opens the panel,
// and it is turned over afterwards, so repeated clicks open and close in turn.
void ButtonManager::ClickChangeBackground() {
    isDressUpButtons = 2;
    if (!dressUpTeksture.empty() && dressUpTeksture.front())
        dressUpTeksture.front()->ResetButtons(7);
    clickSound();
    if (btnPoz) {
        SetButtonState(kBackgroundButton);
        setPanelActive(true);
    } else {
        setPanelActive(false);
    }
    btnPoz = !btnPoz;
    // No category counts as open any more, so the next click on any of them opens the panel
    // instead of closing it.
    for (std::size_t i = 0; i < dressUpBtnStatus.size() && i < iconFolders.size(); ++i)
        dressUpBtnStatus[i] = true;
    ShowIcons(1);
    sendLabel("Scenaplay***btnPozadina");
}

// The same row of buttons serves backgrounds and clothes, and the last category or background
// click decided which. Backgrounds take the index as it is, from 0.
void ButtonManager::onBtnElemClick(int index) {
    if (isDressUpButtons != 0) {
        if (menjajPozadinu)
            menjajPozadinu->SetBackground(index);
        if (MenjajTeksturu* w = wardrobe())
            w->SetBtnElemBackground(index);
    } else {
        // Pieces are numbered from 1, so the button with index 0 puts on piece 1.
        DressUpCharacter(index + 1, false);
    }
    clickSound();
}

void ButtonManager::DressUpCharacter(int brOdece, bool firstClick) {
    (void)firstClick;
    if (MenjajTeksturu* w = wardrobe()) {
        w->PromeniOdecu(redBrojLika, komadOdece, brOdece, false);
        // The wardrobe keeps the key of the element it last put on: it is this one exactly
        // when the piece went on (not when it came off or the change failed).
        if (!w->oldPath.empty() && w->oldPath == w->path)
            PieceSparkle::play(runtime(), w->gameObject(), komadOdece, brOdece, voice);
    }
    // The label joins category and piece without a separator: category 3 with piece 12 sends
    // "Scenaplay***elem312". It is sent whether or not the piece went on.
    sendLabel("Scenaplay***elem" + std::to_string(komadOdece) + std::to_string(brOdece));
}

// The folder is under "Character0" for every character, so all share one icon set; category 5
// gives "Ikone/Character0/Carape".
std::string ButtonManager::GetIconPath() const {
    if (komadOdece < 0 || static_cast<std::size_t>(komadOdece) >= iconFolders.size())
        return "Ikone/Character0/-----";
    return "Ikone/Character0/" + std::string(iconFolders[static_cast<std::size_t>(komadOdece)]);
}

// Puts icon a of the folder on element button a, so the order of the loaded sprites decides which
// picture stands for which piece. An index of 0 shows the current category, any other the
// backgrounds.
void ButtonManager::ShowIcons(int index) {
    const bool backgrounds = index != 0;
    const std::string path = backgrounds ? "Ikone/Pozadine" : GetIconPath();
    const char* failure = backgrounds ? "Greska prilikom postavljanja ikonica pozadine."
                                      : "Greska prilikom postavljanja ikonica.";
    const int count = elementButtonCount();
    std::vector<std::shared_ptr<engine::Sprite>> icons;
    bool loaded = false;
    for (int a = 0; a < count; ++a) {
        const std::string n = std::to_string(a);
        engine::GameObject* image = runtime().find(std::string(kElementButton) + n + "/Image" + n);
        if (!image)
            continue;
        // Loaded at the first button that has an image object, then reused for the rest; with no
        // such object nothing is loaded.
        if (!loaded) {
            icons = runtime().resources().loadAllSprites(path);
            loaded = true;
        }
        auto* ui = image->getComponent<engine::UIImage>();
        // Handles a button without a UIImage or without an icon. With 3 icons, buttons 3 and up
        // come here and keep their present sprite, since thumbnails step in only when the folder
        // gave no icons at all. The insert() succeeds just once per category, which limits the
        // log; for backgrounds it is not reached.
        if (!ui || static_cast<std::size_t>(a) >= icons.size()) {
            // Category icons that are missing are said once a visit, not once a button.
            if (backgrounds || iconGapsLogged_.insert(komadOdece).second)
                runtime().log().error(failure);
            // A category without any icons shows its own pieces instead of the previous icons.
            if (ui && icons.empty() && !backgrounds)
                if (auto thumbnail = pieceThumbnail(a))
                    ui->sprite = std::move(thumbnail);
            continue;
        }
        ui->sprite = icons[static_cast<std::size_t>(a)];
    }
}

// Gives the picture of a piece of the current category, with `element` counted from 0, or nullptr
// when the category or the element is out of range; the caller then leaves the button's sprite
// alone.
std::shared_ptr<engine::Sprite> ButtonManager::pieceThumbnail(int element) {
    if (komadOdece < 0 ||
        static_cast<std::size_t>(komadOdece) >= MenjajTeksturu::folderPaths.size())
        return nullptr;
    std::string folder =
        "Odeca/Character1/" +
        std::string(MenjajTeksturu::folderPaths[static_cast<std::size_t>(komadOdece)]);
    // The thumbnail lookup gets the folder without a closing slash. An empty entry in folderPaths
    // also ends in one, from the prefix, and becomes "Odeca/Character1".
    if (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    const auto& thumbs = thumbnails_.of(runtime().resources(), folder);
    if (element < 0 || static_cast<std::size_t>(element) >= thumbs.size())
        return nullptr;
    return thumbs[static_cast<std::size_t>(element)];
}

// Entry i is the object "Button" + (i + 1). A button that is not found stays in the list as
// nullptr, because dropping it would move the later buttons away from their category indexes.
std::vector<engine::GameObject*> ButtonManager::ButtonsCategories() const {
    std::vector<engine::GameObject*> out;
    const int count = categoryButtonCount();
    for (int i = 0; i < count; ++i)
        out.push_back(runtime().find(std::string(kCategoryButton) + std::to_string(i + 1)));
    return out;
}

// Gives the button at position `num` the active picture and the others the normal one. A number
// that matches no position, such as a negative one, turns them all to normal. Hidden buttons are
// skipped and keep the picture they had.
void ButtonManager::SetButtonState(int num) {
    const auto buttons = ButtonsCategories();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        engine::GameObject* b = buttons[i];
        if (!b || !b->activeInHierarchy())
            continue;
        if (auto* image = b->getComponent<engine::UIImage>())
            image->sprite = static_cast<int>(i) == num ? imgActive : imgNormal;
    }
}

// Acts on the current character's wardrobe only, and does nothing when there is none.
void ButtonManager::ResetAktivnihDugmica() {
    if (MenjajTeksturu* w = wardrobe())
        w->ResetButtons(kNoButton);
}

} // namespace game
