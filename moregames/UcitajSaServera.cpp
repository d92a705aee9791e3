/*
 * Keeps a game list and its pictures on disk and refreshes them from a server in two passes: a
 * blocking read of the cached text, then routines that wait frame by frame. The fetched text is
 * parsed, takes the cached list's place and is then walked for missing pictures; a failed fetch or
 * parse ends that chain. The server's entries gather in `igreWeb`, apart from the shared `igre`,
 * so the cached list stays in use until the new one is on disk.
 */
#include "moregames/UcitajSaServera.h"

#include "core/GameSettings.h"
#include "engine/AtomicFile.h"
#include "engine/BackgroundWork.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Runtime.h"
#include "engine/Services.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace game {

Catalogue UcitajSaServera::igre;
std::string UcitajSaServera::moreGamesDataPath;
bool UcitajSaServera::bAzurirano = false;

namespace fs = std::filesystem;

namespace {

// Zero or negative seconds are raised to 0.05, so 0 gives 50 ms, while the default 20 gives 20000
// ms. The connect limit is cut down to the whole limit when it is longer, since connecting is part
// of the request.
engine::WebOptions requestOptions(float timeoutSeconds, std::size_t maxBytes) {
    engine::WebOptions o;
    const long ms = static_cast<long>(std::max(0.05f, timeoutSeconds) * 1000);
    o.totalTimeoutMs = ms;
    o.connectTimeoutMs = std::min(ms, o.connectTimeoutMs);
    o.maxBytes = maxBytes;
    o.maxRedirects = 3;
    return o;
}

} // namespace

void UcitajSaServera::visit(engine::Visitor& v) {
    v.field("serverPath", serverPath);
    v.field("xmlName", xmlName);
    v.field("timeoutSeconds", timeoutSeconds);
}

void UcitajSaServera::note(const std::string& line) {
    runtime().log().info(line);
}

std::string UcitajSaServera::cacheFolder(engine::Runtime& runtime) {
    engine::Paths& paths = runtime.paths();
    const fs::path base = paths.isAndroid() ? paths.persistentDataPath() : paths.dataPath();
    return base.string() + "/MoreGamesData/";
}

// The folder path comes first because both passes build file names from it. The cached list is
// read before the web routine starts; the other way round, cached entries could be added to a list
// the server's had already replaced.
void UcitajSaServera::start() {
    gameObject().dontDestroyOnLoad();
    moreGamesDataPath = cacheFolder(runtime());
    if (serverPath.empty())
        serverPath = GameSettings::current().catalogueServer();
    if (bAzurirano)
        return;
    PreuzmiLokalnuListu();
    startRoutine(PreuzmiWebListu());
}

void UcitajSaServera::PreuzmiLokalnuListu() {
    std::error_code ec;
    if (!fs::is_directory(moreGamesDataPath, ec)) {
        fs::create_directories(moreGamesDataPath, ec);
        if (ec)
            note("MoreGames: cannot create " + moreGamesDataPath + ": " + ec.message());
        return;
    }
    // Done before this component starts a download, so none of its own temporaries are in the
    // folder yet.
    if (const int removed = engine::removeAbandonedTemporaries(moreGamesDataPath); removed > 0)
        note("MoreGames: removed " + std::to_string(removed) +
             " unfinished file(s) a stopped run left in " + moreGamesDataPath);
    const fs::path file = moreGamesDataPath + xmlName;
    if (!fs::exists(file, ec))
        return;
    // A failure is reported through `ec`, not thrown. The size is checked before reading, so an
    // oversized file is never loaded into memory.
    const auto size = fs::file_size(file, ec);
    if (ec || size > CatalogueLimits{}.maxBytes) {
        note("MoreGames: the cached catalogue is unreadable or too large");
        return;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) {
        note("MoreGames: cannot read " + file.string());
        return;
    }
    ParseGameInfoLocal(text.str());
}

bool UcitajSaServera::ParseGameInfoLocal(const std::string& text) {
    CatalogueRead read = readCatalogue(text, "cached " + xmlName, igre, xmlName);
    for (const auto& line : read.refused)
        note("MoreGames: " + line);
    for (const auto& entry : read.entries)
        igre.add(entry);
    if (read.document)
        xmlDocLoc = std::move(read.document);
    if (!read.error.empty()) {
        note("MoreGames: " + read.error);
        return false;
    }
    return true;
}

// Unlike the cached read, this starts from an empty catalogue and its result matters: on false the
// caller stops, so a list cut short by a fault replaces neither `igre` nor the cached file.
bool UcitajSaServera::ParseGameInfoWeb(const std::string& text) {
    CatalogueRead read = readCatalogue(text, serverPath + xmlName, {}, xmlName);
    for (const auto& line : read.refused)
        note("MoreGames: " + line);
    for (const auto& entry : read.entries)
        igreWeb.add(entry);
    if (read.document)
        xmlDocWeb = std::move(read.document);
    if (!read.error.empty()) {
        note("ERROR: " + read.error);
        return false;
    }
    return true;
}

engine::Routine UcitajSaServera::PreuzmiWebListu() {
    const auto& web = runtime().platform().web;
    if (!web) {
        note("ERROR: no web client");
        co_return;
    }
    auto request =
        web->get(serverPath + xmlName, requestOptions(timeoutSeconds, CatalogueLimits{}.maxBytes));
    while (!request->isDone())
        co_await engine::nextFrame();
    if (const std::string error = request->error(); !error.empty()) {
        note("ERROR: " + error);
        co_return;
    }
    const std::string body = request->text();
    if (!ParseGameInfoWeb(body))
        co_return;
    ZameniXML();
    startRoutine(AzurirajSlike());
}

void UcitajSaServera::ZameniXML() {
    try {
        if (!xmlDocWeb)
            throw engine::ServiceError("no catalogue");
        // The file is written before `igre` changes: if the save throws, the old list stays in use
        // and still matches the old file.
        xmlDocWeb->save(moreGamesDataPath + xmlName, true);
    } catch (const std::exception& e) {
        note(std::string("ERROR ") + e.what());
        return;
    }
    igre = igreWeb;
}

engine::Routine UcitajSaServera::AzurirajSlike() {
    for (const auto& entry : igreWeb) {
        std::error_code ec;
        const std::string file = moreGamesDataPath + entry.Slika;
        // Presence under the catalogue name is the only test, so a stored picture is not fetched
        // again. If the check itself fails it gives false, and the picture is requested.
        if (!fs::exists(file, ec))
            startRoutine(LoadOrvGamesImg(serverPath + entry.Slika, file));
    }
    bAzurirano = true;
    co_await engine::nextFrame();
}

// The strings are taken by value because the routine goes on after the caller's loop variables are
// gone.
engine::Routine UcitajSaServera::LoadOrvGamesImg(std::string url, std::string putanjaSnimanje) {
    const auto& web = runtime().platform().web;
    std::shared_ptr<const engine::ImageCodec> images = runtime().platform().images;
    if (!web || !images) {
        note(url + " ERROR: no web client or picture decoder");
        co_return;
    }
    // A few at a time, in catalogue order: each holds its answer until it is stored.
    const std::shared_ptr<int> downloading = downloading_;
    while (*downloading >= kDownloadsAtOnce)
        co_await engine::nextFrame();
    // No co_await stands between the test and this line. With 3 running and two routines waiting,
    // the first to resume makes it 4 and the second still sees a full count.
    ++*downloading;
    // Gives the place back on each way out, early co_return included. As the routine also waits
    // for the job, a place stays taken through decoding and writing.
    struct Slot {
        std::shared_ptr<int> count;
        ~Slot() { --*count; }
    } slot{downloading};
    std::shared_ptr<engine::WebRequest> request =
        web->get(url, requestOptions(timeoutSeconds, kMaxPictureBytes));
    while (!request->isDone())
        co_await engine::nextFrame();
    if (const std::string error = request->error(); !error.empty()) {
        note(url + " ERROR: " + error);
        co_return;
    }
    // The finished answer no longer changes: the job reads it in place.
    std::shared_ptr<engine::Log> log = runtime().sharedLog();
    // Captures by value and without `this`: the job owns a share of the request, codec and log, so
    // it can finish even if the routine or the component is destroyed meanwhile.
    auto job = runtime().background().post([request, images, log, url, putanjaSnimanje] {
        engine::Image picture;
        std::string scaled;
        try {
            picture = BannerPicture::decode(*images, request->bytes(), url, &scaled);
        } catch (const std::exception& e) {
            log->info(url + " ERROR: " + e.what());
            return;
        }
        if (!scaled.empty())
            log->info("MoreGames: " + scaled);
        SaveTextureToFile(*images, *log, picture, putanjaSnimanje);
    });
    while (!job->done())
        co_await engine::nextFrame();
}

// Encoding runs before the write is called, so a picture that cannot be encoded leaves the path
// untouched. A failure is logged and returned as false; the picture then stays absent, and a later
// run can ask for it again.
bool UcitajSaServera::SaveTextureToFile(const engine::ImageCodec& images, engine::Log& log,
                                        const engine::Image& texture,
                                        const std::string& putanjaSnimanje) {
    const std::string name = fs::path(putanjaSnimanje).filename().string();
    log.info("snimanje: " + name);
    try {
        engine::writeFileAtomically(putanjaSnimanje,
                                    images.encodePng(texture, engine::PngEffort::Default));
    } catch (const std::exception& e) {
        log.info("GRESKA snimanje: " + name + " (" + e.what() + ")");
        return false;
    }
    return true;
}

} // namespace game
