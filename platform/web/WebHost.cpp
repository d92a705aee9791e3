/*
 * Answers the game's host calls with what a browser page can do, through small JavaScript
 * functions embedded with EM_JS. perform() chooses the action by method name, has picture paths
 * checked by pictureInDataFolder(), and leaves other methods to DesktopHost. Sharing text and
 * picking a picture end later: the script keeps the host pointer and calls the exported C
 * functions at the bottom, which pass the result to shared() or picked(). The host must therefore
 * still exist when a share or a file chooser ends.
 */
#include "platform/web/WebHost.h"

#include "engine/Services.h"

#include <cstdlib>
#include <emscripten.h>

namespace platform {

namespace fs = std::filesystem;

namespace {

// clang-format off
EM_JS(char*, web_language, (), {
    const list = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || 'en'];
    const text = String(list[0] || 'en');
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});

// The page speaks the game's language: its code, and right to left for Arabic.
EM_JS(void, web_page_language, (const char* tagText), {
    const tag = UTF8ToString(tagText);
    document.documentElement.lang = tag;
    document.documentElement.dir = tag === 'ar' ? 'rtl' : 'ltr';
});

// Shares the text through the share sheet, else copies it; tells the host how it ended (a
// share the player cancels tells nothing).
EM_JS(void, web_share_text, (void* owner, const char* textValue), {
    const text = UTF8ToString(textValue);
    const tell = (outcome) => {
        const size = lengthBytesUTF8(outcome) + 1;
        const out = _malloc(size);
        stringToUTF8(outcome, out, size);
        Module._dressup_web_shared(owner, out);
        _free(out);
    };
    const copy = () => {
        if (navigator.clipboard && navigator.clipboard.writeText) {
            navigator.clipboard.writeText(text).then(() => tell('copied')).catch(() => {
                console.warn('dressup: the link could not be copied');
                tell('failed');
            });
        } else {
            // Without a clipboard or a share sheet the outcome is told at once, so shared() runs
            // before web_share_text has returned to perform().
            tell('failed');
        }
    };
    if (navigator.share) navigator.share({ text: text }).then(() => tell('shared')).catch((e) => { if (e.name !== 'AbortError') copy(); });
    else copy();
});

// Downloads a file of the virtual file system (or shares it when `share` is set and the
// browser can share files).
EM_JS(int, web_hand_over_file, (const char* pathText, int share), {
    const path = UTF8ToString(pathText);
    let bytes;
    try { bytes = FS.readFile(path); } catch (e) { return 0; }
    const name = path.split('/').pop();
    const blob = new Blob([bytes], { type: 'image/png' });
    const download = () => {
        const url = URL.createObjectURL(blob);
        const a = document.createElement('a');
        a.href = url;
        a.download = name;
        a.style.display = 'none';
        document.body.appendChild(a);
        a.click();
        a.remove();
        setTimeout(() => URL.revokeObjectURL(url), 60000);
    };
    if (share && typeof File !== 'undefined' && navigator.canShare) {
        const file = new File([blob], name, { type: 'image/png' });
        // A browser can have the share sheet and still refuse files, so this very file is asked
        // about; on a no, the code falls through to the download.
        if (navigator.canShare({ files: [file] })) {
            // The function returns 1 before the player has answered the sheet. A cancelled share
            // ends quietly, while any other error still gives the player the picture as a
            // download.
            navigator.share({ files: [file] }).catch((e) => { if (e.name !== 'AbortError') download(); });
            return 1;
        }
    }
    download();
    return 1;
});

// Opens the browser's file chooser and answers once through dressup_web_picked; `answered` drops a
// second event. The chosen file is copied to `folder` as picked.jpg or picked.png, replacing an
// earlier pick of the same kind: "Photo.JPEG" becomes picked.jpg by its name even when the browser
// gives no type. An empty path means cancelled, no file, or a failed read or copy.
EM_JS(void, web_pick_picture, (void* owner, const char* folderText), {
    const folder = UTF8ToString(folderText);
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = 'image/png,image/jpeg';
    input.style.display = 'none';
    let answered = false;
    const answer = (path) => {
        if (answered) return;
        answered = true;
        input.remove();
        const size = lengthBytesUTF8(path) + 1;
        const text = _malloc(size);
        stringToUTF8(path, text, size);
        Module._dressup_web_picked(owner, text);
        _free(text);
    };
    input.addEventListener('cancel', () => answer(""));
    input.addEventListener('change', () => {
        const file = input.files && input.files[0];
        if (!file) { answer(""); return; }
        file.arrayBuffer().then((buffer) => {
            try { FS.mkdir(folder); } catch (e) {}
            const lower = file.name.toLowerCase();
            const jpeg = file.type === 'image/jpeg' || lower.endsWith('.jpg') || lower.endsWith('.jpeg');
            const ext = jpeg ? '.jpg' : '.png';
            const path = folder + '/picked' + ext;
            FS.writeFile(path, new Uint8Array(buffer));
            answer(path);
        }).catch(() => answer(""));
    });
    document.body.appendChild(input);
    input.click();
});
// clang-format on

} // namespace

WebHost::WebHost(HostOptions options) : DesktopHost(std::move(options)) {}

// shutdown() is called here because the object is still a WebHost: virtual calls made later, from
// the base destructor, would no longer reach this class's overrides.
WebHost::~WebHost() {
    shutdown();
}

std::string WebHost::browserLanguage() {
    char* text = web_language();
    std::string out = text ? text : "en";
    // web_language() allocates the text with the module's malloc, so it is released here once
    // `out` holds its own copy.
    std::free(text);
    return out;
}

// A configured language wins over the browser's, which is first passed through gameLanguage(). The
// page and the splash scene get the same choice, so text direction and game text agree.
void WebHost::installed() {
    const std::string language = configuredLanguage().value_or(gameLanguage(browserLanguage()));
    log(engine::LogLevel::Info, "host: language " + language);
    web_page_language(languageTag(language).c_str());
    send(options().receivers.splash, "Lokalizacija", language);
}

// Returns the resolved path of a picture, or throws ServiceError unless it is an existing regular
// file below the data folder.
fs::path WebHost::pictureInDataFolder(const std::string& path) const {
    std::error_code ec;
    // Links and ".." are resolved before the comparison, so a path that only starts like the data
    // folder but leads out of it is refused.
    const fs::path picture = fs::weakly_canonical(fs::path(path), ec);
    const fs::path root = fs::weakly_canonical(options().dataDir, ec);
    // Compares whole path components, not characters: with the root /data, /data/a.png matches to
    // the root's end, while /database/a.png stops at the first differing name.
    const auto [end, _] = std::mismatch(root.begin(), root.end(), picture.begin(), picture.end());
    if (path.empty() || end != root.end() || !fs::is_regular_file(picture, ec)) {
        throw engine::ServiceError("host: '" + path + "' is no picture in the data folder");
    }
    return picture;
}

// The methods handled here return no value; where an outcome is reported, it goes through
// sendOutcome(), either at once or when the page calls back.
std::optional<engine::HostValue> WebHost::perform(std::string_view method,
                                                  const std::vector<std::string>& args) {
    const std::string arg = args.empty() ? std::string() : args.front();
    if (method == "callFlurry") {
        log(engine::LogLevel::Info, "host: analytics " + arg);
    } else if (method == "Share") {
        web_share_text(this, arg.c_str());
        log(engine::LogLevel::Info, "host: shared " + arg);
    } else if (method == "SharePhoto") {
        // A bad path throws here, before the browser is given anything and before a log line or an
        // outcome is sent.
        const fs::path picture = pictureInDataFolder(arg);
        web_hand_over_file(picture.c_str(), 1);
        log(engine::LogLevel::Info, "host: shared the picture " + picture.filename().string());
    } else if (method == "SaveToGallery") {
        const fs::path picture = pictureInDataFolder(arg);
        // 0 means the file could not be read from the virtual file system; 1 means only that the
        // download was started.
        const bool handed = web_hand_over_file(picture.c_str(), 0) != 0;
        log(engine::LogLevel::Info,
            "host: picture saved as the download " + picture.filename().string());
        sendOutcome(method, handed ? game::hostoutcome::kDownloaded : game::hostoutcome::kFailed);
    } else if (method == "Wallpaper") {
        // Called only for its check, so a bad path fails here as it does for the other picture
        // methods.
        pictureInDataFolder(arg);
        log(engine::LogLevel::Warning,
            "host: a web page cannot set the wallpaper; save the picture and set it from there");
        sendOutcome(method, game::hostoutcome::kUnsupported);
    } else {
        return DesktopHost::perform(method, args);
    }
    return std::nullopt;
}

// True means the answer will come through picked(); false means no chooser was opened because the
// host is not interactive.
bool WebHost::pickInteractively() {
    if (!options().interactive) {
        return false;
    }
    // One chooser at a time: a second request opens nothing and is served by the answer to the
    // first.
    if (picking_) {
        log(engine::LogLevel::Info, "host: a file chooser is already open");
        return true;
    }
    picking_ = true;
    web_pick_picture(this, (options().dataDir / "Picked").c_str());
    return true;
}

void WebHost::shared(const std::string& outcome) {
    sendOutcome(game::hostmethod::kShare, outcome);
}

void WebHost::picked(const std::string& path) {
    // Cleared before the message goes out, so a receiver that asks for another picture straight
    // away gets a new chooser.
    picking_ = false;
    send(options().receivers.messenger, "PutanjaSlike", path);
}

} // namespace platform

// Called from the page's script by its unmangled name; KEEPALIVE stops the linker from dropping a
// function that no C++ code calls.
extern "C" EMSCRIPTEN_KEEPALIVE void dressup_web_shared(platform::WebHost* host,
                                                        const char* outcome) {
    host->shared(outcome ? outcome : "failed");
}

extern "C" EMSCRIPTEN_KEEPALIVE void dressup_web_picked(platform::WebHost* host, const char* path) {
    host->picked(path ? path : "");
}
