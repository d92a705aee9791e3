#pragma once

// The splash scene "Splash": hides the banner, scales the splash picture "Splash/image", counts
// the start in "brUlaza", writes "PrviUlazReklama" = "Yes" and after 2 seconds loads
// `NextLevel` ("ScenaMain"). The host reports the device language to this object ("Splash") with
// the message "Lokalizacija", stored as the preference "jezik".

#include "engine/Component.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace game {

class Splash : public engine::Component {
public:
    DRESSUP_COMPONENT(Splash)

    // The scene the splash scene opens: "ScenaMain" once a Splash has started in the scene
    // "Splash"; empty until then (and for a Splash placed in a scene of another name).
    static std::string NextLevel;

    // This run's start count, as stored in "brUlaza".
    std::int32_t brUlaza = 0;

    // The host's language report ("local_de"); stored as the preference "jezik".
    // A code of more bytes, or of other characters than letters, digits, "_" and "-", is
    // refused with a log line.
    static constexpr std::size_t kMaxLanguageBytes = 32;
    void Lokalizacija(const std::string& jezik);

    void visit(engine::Visitor& v) override;

protected:
    void onEnable() override;
    void start() override;

private:
    engine::Routine LoadScene();
};

} // namespace game
