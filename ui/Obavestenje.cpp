/*
 * Shows a timed notice and fades it by scaling the alpha of colours saved in awake. Prikazi sets
 * the text, shows the panel and starts the routine Nestani, whose handle in fading_ lets a newer
 * notice or hide() stop it. Both the end of the fade and onDisable finish in hide(), which resets
 * text, opacity and panel together.
 */
#include "ui/Obavestenje.h"

#include "core/ObjectToggles.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/Runtime.h"
#include "engine/SpriteRenderer.h"
#include "engine/TextAsset.h"
#include "engine/TextMesh.h"
#include "engine/Time.h"
#include "ui/LanguageFile.h"

#include <algorithm>
#include <memory>

namespace game {

void Obavestenje::visit(engine::Visitor& v) {
    v.field("panel", panel);
    v.field("tekst", tekst);
    v.field("pozadina", pozadina);
    v.field("trajanje", trajanje);
    v.field("nestajanje", nestajanje);
    v.operation(
        "Prikazi", [this](int pozicija) { Prikazi(pozicija); }, engine::IntRange{0, 999});
}

void Obavestenje::awake() {
    if (tekst)
        textColour_ = tekst->color;
    // Null pictures get a placeholder colour, so index i means the same picture in both lists.
    pictureColours_.clear();
    for (const auto* p : pozadina)
        pictureColours_.push_back(p ? p->color : engine::Color{});
    setActive(panel, false);
}

void Obavestenje::onDisable() {
    hide();
}

void Obavestenje::Prikazi(int pozicija) {
    if (!gameObject().activeInHierarchy())
        return; // the screen that asked has closed
    std::shared_ptr<engine::TextAsset> asset;
    const std::string code = jezik::storedCode(runtime());
    const std::vector<std::string> texts = jezik::readTexts(runtime(), code, asset);
    // Checked before anything is changed: a bad position is logged, and a notice already up keeps
    // its text and its remaining time.
    if (pozicija < 0 || static_cast<std::size_t>(pozicija) >= texts.size()) {
        runtime().log().error("Obavestenje: the language file has no text at position " +
                              std::to_string(pozicija));
        return;
    }
    const std::string& text = texts[static_cast<std::size_t>(pozicija)];
    shown_ = code == jezik::kArabic ? jezik::visualOrder(text) : text;
    if (tekst)
        tekst->text = shown_;
    setActive(panel, true);
    // The last notice may have left the colours partly or wholly faded.
    setOpacity(1);
    stopRoutine(fading_);
    fading_ = startRoutine(Nestani());
}

engine::Routine Obavestenje::Nestani() {
    co_await engine::waitSeconds(trajanje);
    // With nestajanje 0.5 and frames of 0.1 s, the opacity runs 1, 0.8, 0.6 and so on. A fade time
    // of zero skips the loop, so the division never sees it and the panel hides at once.
    for (float left = nestajanje; left > 0; left -= runtime().time().deltaTime()) {
        setOpacity(left / nestajanje);
        co_await engine::nextFrame();
    }
    hide();
}

void Obavestenje::setOpacity(float opacity) {
    opacity_ = std::clamp(opacity, 0.0f, 1.0f);
    if (tekst) {
        // Starts from the saved colour each time so that fading does not compound: a saved alpha
        // of 0.8 at opacity 0.5 gives 0.4, whatever the previous frame set.
        tekst->color = textColour_;
        tekst->color.a = textColour_.a * opacity_;
    }
    for (std::size_t i = 0; i < pozadina.size() && i < pictureColours_.size(); ++i)
        if (pozadina[i]) {
            pozadina[i]->color = pictureColours_[i];
            pozadina[i]->color.a = pictureColours_[i].a * opacity_;
        }
}

void Obavestenje::hide() {
    stopRoutine(fading_);
    setOpacity(0);
    shown_.clear();
    if (tekst)
        tekst->text.clear();
    setActive(panel, false);
}

} // namespace game
