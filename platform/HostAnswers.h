#pragma once

// What a well-behaved host activity answers, shared by the recording host and the desktop host:
//  - every method of the game's host interface with its exact arguments (texts); an unknown
//    method or wrong arguments are refused with engine::ServiceError, as the phone's host does;
//  - "RequestCameraPremission": granted by "GivePremissionToCameraFromAS" "true" to the facade
//    and to the play controller (refused: "false" to the facade only);
//    "RequestStoragePremission": "GivePremissionToGalleryFromAS" "true"/"false" to the facade;
//    "RequestReadWritePremission": granted by "GivePremissionRWToCameraFromAS" to the play
//    controller; "HasCameraaPremission" and "HasReadWritePremission" answer true once the
//    matching request has been granted. Denied kinds ("camera", "storage") are always refused.
//  - "prikaziContinue": "nastaviContinueIzAS" to the loader;
//  - "pickImage": the host's own picker when it has one (desktop), else "PutanjaSlike" with the
//    configured picture, else no answer;
// Answers go through the runtime's sink, so they arrive before the next frame's updates.

#include "engine/Backends.h"
#include "engine/Log.h"
#include "host/HostProtocol.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class LinkOpener;
}

namespace platform {

struct HostClockReading {
    std::int64_t frame = 0;
    double time = 0;
};
using HostClock = std::function<HostClockReading()>;
using HostLogger = std::function<void(engine::LogLevel, std::string_view)>;

// The scene objects the host addresses (the game names its receivers so).
struct HostReceivers {
    std::string splash{game::hostobject::kSplash};
    std::string loader{game::hostobject::kLoader};
    std::string facade{game::hostobject::kFacade};
    std::string messenger{game::hostobject::kMessenger};
    std::string playController{game::hostobject::kPlayController};
};

struct HostOptions {
    // Permission kinds the host refuses: "camera", "storage" (--host-deny camera,storage).
    std::set<std::string> deny;
    // The picture "pickImage" answers with (--pick-image FILE).
    std::optional<std::filesystem::path> pickImage;
    // The language to report at start: a code ("de", "cs", "pt_BR") or a game code
    // ("local_de") (--language CODE). The desktop host otherwise reads the locale.
    std::optional<std::string> language;
    // The desktop host's files (analytics log); the game's data folder.
    std::filesystem::path dataDir;
    // False in headless runs: no dialogs and nothing on the desktop changes.
    bool interactive = true;
    // Frame and game time, for recordings and the ad placeholders.
    HostClock clock;
    // Where host lines go (the game's debug log); stderr when empty.
    HostLogger log;
    // Opens addresses for "Rate", "OpenFacebook" and "MoreGames" (desktop host).
    std::shared_ptr<engine::LinkOpener> links;
    std::string socialPage;
    std::string developerPage;
    HostReceivers receivers;
};

// The game's language asset name for a locale or a language code: "de_DE.UTF-8" and "de" give
// "local_de", "cs_CZ" gives "local_cz", "sv" "local_sw", "id" "local_in", "bg" "local_bl";
// a game code ("local_de") stands for itself. A language the game lacks, "C", "POSIX" and ""
// give "local_en".
std::string gameLanguage(std::string_view localeOrCode);
// The same, but nothing for a locale or code the game has no language for.
std::optional<std::string> knownGameLanguage(std::string_view localeOrCode);
// The language code (ISO 639-1) of one of the game's languages ("local_sw" gives "sv",
// "local_in" "id"); "en" for a name the game lacks.
std::string languageTag(std::string_view gameLanguageName);
// The desktop's language: the first set of LC_ALL, LC_MESSAGES and LANG, mapped as above.
// `getenv` is the environment to read (std::getenv by default).
std::string desktopLanguage(const std::function<const char*(const char*)>& getenv = {});

// Splits "camera,storage" into kinds ("" denies nothing); an unknown or empty kind throws
// std::invalid_argument.
std::set<std::string> parseDenyList(std::string_view list);

class HostAnswers : public engine::HostBridge {
public:
    explicit HostAnswers(HostOptions options);
    ~HostAnswers() override;

    std::optional<engine::HostValue> call(std::string_view method,
                                          const std::vector<engine::HostValue>& args) override;
    void setSink(Sink sink) override;

    void setClock(HostClock clock);
    HostClockReading now() const;
    const HostOptions& options() const { return options_; }

    // The methods the host knows, with how many text arguments each takes.
    static std::optional<int> argumentCount(std::string_view method);

protected:
    // After the checks and the standard answers: what this host does besides (desktop actions).
    // Throws engine::ServiceError to refuse.
    virtual std::optional<engine::HostValue> perform(std::string_view method,
                                                     const std::vector<std::string>& args);
    // Every call, answered or refused (recordings).
    virtual void recordCall(std::string_view method, const std::vector<engine::HostValue>& args,
                            const std::optional<engine::HostValue>& result,
                            const std::string* error);
    // Once the runtime has handed over its sink.
    virtual void installed() {}
    // "pickImage": true when the host's own picker took the request (it answers later).
    virtual bool pickInteractively() { return false; }

    // Queues a message for a scene object (safe from any thread; dropped before installation
    // and after shutdown()).
    void send(const std::string& object, std::string_view message, const std::string& arg);
    // Tells the messenger how a save, a wallpaper or a share ended ("IshodAkcije").
    void sendOutcome(std::string_view method, std::string_view outcome);
    void log(engine::LogLevel level, std::string_view text) const;
    // Stops sending (before members the sink might touch are destroyed).
    void shutdown();
    // The language to report at start, when the options name one: a game code ("local_de");
    // a code the game does not know gives "local_en" and logs a warning naming it.
    std::optional<std::string> configuredLanguage() const;

private:
    std::optional<engine::HostValue> answer(std::string_view method,
                                            const std::vector<std::string>& args);
    bool denied(std::string_view kind) const { return options_.deny.count(std::string(kind)) > 0; }

    HostOptions options_;
    mutable std::mutex sinkMutex_;
    Sink sink_;
    bool stopped_ = false;
    bool cameraGranted_ = false;
    bool storageGranted_ = false;
};

} // namespace platform
