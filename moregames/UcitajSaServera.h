#pragma once

// The more-games catalogue loader. It keeps a copy of the catalogue ("banner.xml") and of the
// banner pictures in the cache folder `moreGamesDataPath` (the data folder + "/MoreGamesData/").
// Before its first frame it marks its object to survive scene changes and, unless the server's
// catalogue has already been taken over in this run:
//   1. reads the cached catalogue into `igre` (up to its first fault);
//   2. fetches `serverPath` + `xmlName`; when that succeeds and the text is a sound catalogue,
//      writes it over the cached file (under a temporary name, then renamed over the old one, so
//      the last good catalogue survives a crash or a full disk), makes it the catalogue in use
//      and starts a download of every picture the cache does not hold yet, stored PNG-encoded
//      under its catalogue name (also renamed into place when complete).
// Every failure goes to the log only: no network, a server error, a slow server (the time-out),
// text that is no catalogue, a cache that cannot be written. Downloads are capped in size, and
// pictures over the decode limits are refused.
//
// A catalogue may list hundreds of games: at most kDownloadsAtOnce pictures are fetched or
// stored at a time, the others wait their turn; each answer is decoded, scaled down to what a
// banner shows (BannerPicture), PNG-encoded and written on the runtime's background threads,
// never in a frame.
//
// `serverPath` ends with "/"; left empty in the scene, it is the configured catalogue server.

#include "engine/Component.h"
#include "engine/Image.h"
#include "engine/XmlDocument.h"
#include "moregames/BannerPicture.h"
#include "moregames/Catalogue.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class Log;
}

namespace game {

class UcitajSaServera : public engine::Component {
public:
    DRESSUP_COMPONENT(UcitajSaServera)

    // The catalogue in use, shared by every panel for the whole run.
    static Catalogue igre;
    // The cache folder, with a closing "/".
    static std::string moreGamesDataPath;
    // The server's catalogue has been taken over (and its picture downloads started) in this run.
    static bool bAzurirano;

    // Limits on what the server sends.
    static constexpr std::size_t kMaxPictureBytes = BannerPicture::kMaxBytes;
    static constexpr int kMaxPictureSide = BannerPicture::kMaxSide;
    static constexpr std::int64_t kMaxPicturePixels = BannerPicture::kMaxPixels;
    // Pictures downloaded or being stored at once (each holds its answer until it is written).
    static constexpr int kDownloadsAtOnce = 4;

    // ---- Set in the scene
    std::string serverPath;
    std::string xmlName = "banner.xml";
    float timeoutSeconds = 20; // a whole request, catalogue or picture

    // ---- State
    Catalogue igreWeb;
    std::optional<engine::XmlDocument> xmlDocLoc, xmlDocWeb;

    void PreuzmiLokalnuListu();
    engine::Routine PreuzmiWebListu();
    // Adds entries to `igre` (cache) / `igreWeb` (server) from a catalogue text; false when the
    // read stopped at a fault (the entries before it stay).
    bool ParseGameInfoLocal(const std::string& text);
    bool ParseGameInfoWeb(const std::string& text);
    void ZameniXML();
    engine::Routine AzurirajSlike();
    engine::Routine LoadOrvGamesImg(std::string url, std::string putanjaSnimanje);
    // PNG-encodes the picture and puts it at the path (written beside it, then renamed). Safe
    // from any thread: the background job that stores a download calls it.
    static bool SaveTextureToFile(const engine::ImageCodec& images, engine::Log& log,
                                  const engine::Image& texture, const std::string& putanjaSnimanje);

    // The cache folder for this platform: the data folder (the persistent one on Android) +
    // "/MoreGamesData/".
    static std::string cacheFolder(engine::Runtime& runtime);

    void visit(engine::Visitor& v) override;

protected:
    void start() override;

private:
    void note(const std::string& line);
    // Pictures fetched or being stored now (shared with their routines, which may outlive the
    // component when the run ends).
    std::shared_ptr<int> downloading_ = std::make_shared<int>(0);
};

} // namespace game
