/*
 * Turns slash-separated resource paths without extensions into shared sprites, texts and audio
 * clips found under one root folder. A request is split and checked, its folder is listed (or the
 * kept listing reused while the folder's modification time stands), an entry is matched by kind
 * and stem, and the asset comes from a cache keyed by its relative file name or is built and put
 * there. A listing also carries the folder's sprite settings and crops, which are applied once,
 * when a sprite is built. The caches keep assets alive until unloadUnused() drops those held
 * nowhere else.
 */
#include "engine/Resources.h"

#include "engine/Log.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <system_error>
#include <yaml-cpp/yaml.h>

namespace engine {

namespace {

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Gives the last extension with its dot in lower case, so "Star.PNG" yields ".png". A name without
// a dot, or with its only dot in front, has none. Only ASCII letters change, so the length stays
// that of the original ending and listing() can cut the stem by it.
std::string lowerExtension(const std::string& fileName) {
    const auto dot = fileName.rfind('.');
    if (dot == std::string::npos || dot == 0) {
        return {};
    }
    std::string ext = fileName.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), lowerAscii);
    return ext;
}

// The folder's modification time in nanoseconds, or nullopt when it is no folder.
std::optional<std::int64_t> folderTime(const std::filesystem::path& dir) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return std::nullopt;
    }
    // Seconds and nanoseconds are joined in one number so that a single comparison detects a
    // change: 2 s and 5 ns give 2000000005.
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

std::vector<std::uint8_t> readHead(const std::filesystem::path& file, std::size_t bytes) {
    std::vector<std::uint8_t> head(bytes);
    std::ifstream in(file, std::ios::binary);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(bytes));
    // Shrinks to what was really read: a short file gives fewer bytes than asked and a file that
    // cannot be opened gives none. spriteFor() takes a short result to mean the end of the file.
    head.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return head;
}

bool readWhole(const std::filesystem::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream buffer;
    // An empty file still counts as read: inserting nothing sets the fail bit on `buffer`, not on
    // `in`, so the result is an empty text and true.
    buffer << in.rdbuf();
    out = std::move(buffer).str();
    return !in.bad();
}

} // namespace

Resources::Resources(std::filesystem::path root, std::shared_ptr<const ImageCodec> codec,
                     std::shared_ptr<Log> log, DecodeLimits limits, std::size_t budgetBytes)
    : root_(std::move(root)), codec_(std::move(codec)), log_(std::move(log)), limits_(limits),
      budget_(std::make_shared<DecodeBudget>(budgetBytes)) {}

void Resources::warn(const std::string& text) const {
    if (log_) {
        log_->warning(text);
    }
}

// Orders names as people count, ignoring ASCII case: "pic2" comes before "pic10". Digit runs are
// compared as numbers and everything else byte by byte. It must stay a strict ordering, false for
// equal names, because std::sort relies on it.
bool Resources::naturalLess(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            std::size_t si = i;
            while (si < a.size() && a[si] == '0') {
                ++si;
            }
            std::size_t ei = si;
            while (ei < a.size() && isDigit(a[ei])) {
                ++ei;
            }
            std::size_t sj = j;
            while (sj < b.size() && b[sj] == '0') {
                ++sj;
            }
            std::size_t ej = sj;
            while (ej < b.size() && isDigit(b[ej])) {
                ++ej;
            }
            // Zeros consumed as leading zeros may be the whole run ("0", "00").
            const std::size_t lenA = ei - si;
            // Without leading zeros the longer run is the larger number, so no conversion is
            // needed and runs of any length cannot overflow. "007" against "12" compares lengths 1
            // and 2, so 7 comes first.
            const std::size_t lenB = ej - sj;
            if (lenA != lenB) {
                return lenA < lenB;
            }
            const int cmp = a.substr(si, lenA).compare(b.substr(sj, lenB));
            if (cmp != 0) {
                return cmp < 0;
            }
            // The numbers are equal here, so the one with fewer leading zeros goes first: "1"
            // before "01".
            const std::size_t zerosA = si - i;
            const std::size_t zerosB = sj - j;
            if (zerosA != zerosB) {
                return zerosA < zerosB;
            }
            i = ei;
            j = ej;
            continue;
        }
        const char ca = lowerAscii(a[i]);
        const char cb = lowerAscii(b[j]);
        if (ca != cb) {
            // Compared as unsigned so that bytes above 127, as in UTF-8 names, sort after ASCII
            // whether or not char is signed.
            return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb);
        }
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size()) {
        return i == a.size(); // a is a prefix of b
    }
    // The names differ at most in letter case here. The plain comparison gives them a fixed order
    // ("A" before "a") and returns false for identical names.
    return a < b;
}

// Splits a path into its folder and file names, dropping empty and "." parts: "a//b/./c/" gives a,
// b, c. Any ".." part rejects the path, even where it would stay inside, as in "a/../b". An empty
// path is valid and gives no parts, which stands for the root folder.
std::optional<std::vector<std::string>> Resources::splitPath(std::string_view path) {
    if (!path.empty() && path.front() == '/') {
        return std::nullopt;
    }
    if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The bound includes path.size() so that an empty path or a trailing slash gives one last
    // empty part, which is then dropped. After the last part `start` is size + 1, which ends the
    // loop before substr() could throw.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        const std::string_view part = path.substr(start, end - start);
        if (part == "..") {
            return std::nullopt;
        }
        if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        start = end + 1;
    }
    return parts;
}

std::optional<std::vector<std::string>> Resources::normalise(std::string_view path) {
    auto parts = splitPath(path);
    if (!parts) {
        std::string shown(path);
        // Keeps a NUL byte out of the log line.
        std::replace(shown.begin(), shown.end(), '\0', '?');
        warn("Resources: rejected the resource path \"" + shown +
             "\" (absolute, \"..\" or \"\\\" would leave the Resources folder)");
    }
    return parts;
}

// The root folder is the empty string and must add no slash: std::filesystem drops the left side
// when an absolute path is appended, so root_ / "/star.png" would lose the root.
std::string Resources::join(const std::string& folder, std::string_view name) {
    if (folder.empty()) {
        return std::string(name);
    }
    std::string result = folder;
    result += '/';
    result += name;
    return result;
}

// Needed after a settings or crop file is edited in place, since that leaves the folder's
// modification time unchanged and listing() would keep the old values. Sprites already cached keep
// the settings they were built with.
void Resources::refreshListings() {
    listings_.clear();
}

// Returns the folder's listing, reading the disk only when the folder is new here or its time has
// changed. The result is null when the folder does not exist. A reread replaces the contents of
// the same slot, so pointers to its file entries must not be kept across calls.
Resources::Listing* Resources::listing(const std::string& folder) {
    const std::filesystem::path dir = folder.empty() ? root_ : root_ / folder;
    const auto modified = folderTime(dir);
    auto it = listings_.find(folder);
    if (!modified) {
        // The folder is gone, so its old listing goes too and cannot be matched if a folder of
        // that name returns.
        if (it != listings_.end()) {
            listings_.erase(it);
        }
        return nullptr;
    }
    if (it != listings_.end() && it->second.modifiedNs == *modified) {
        return &it->second;
    }

    Listing fresh;
    // This time was taken before the scan. A file added during the scan gives the folder a newer
    // time, and the next call reads it again.
    fresh.modifiedNs = *modified;
    ++listingsRead_;
    std::error_code ec;
    std::filesystem::path settingsFile, cropFile;
    // The error_code forms keep a failing scan from throwing. The loop then stops, a warning is
    // logged and the entries found so far are kept as the listing.
    for (std::filesystem::directory_iterator d(dir, ec), end; !ec && d != end; d.increment(ec)) {
        const std::string name = d->path().filename().string();
        if (name.empty() || name.front() == '.' || name.back() == '~') {
            continue;
        }
        std::error_code typeError;
        if (d->is_directory(typeError)) {
            fresh.folders.push_back(name);
            continue;
        }
        if (!d->is_regular_file(typeError)) {
            continue;
        }
        // The two metadata files are only remembered here and read after the scan. Skipping them
        // also keeps them from being offered as text resources, which their .yaml ending would
        // make them.
        if (name == "_sprites.yaml") {
            settingsFile = d->path();
            continue;
        }
        if (name == "_cropped.yaml") {
            cropFile = d->path();
            continue;
        }
        FileEntry entry;
        entry.fileName = name;
        const std::string ext = lowerExtension(name);
        entry.stem = ext.empty() ? name : name.substr(0, name.size() - ext.size());
        if (ext == ".png" || ext == ".jpg" || ext == ".jpeg") {
            entry.kind = Kind::Picture;
        } else if (ext == ".txt" || ext == ".xml" || ext == ".json" || ext == ".yaml" ||
                   ext == ".yml" || ext == ".csv" || ext == ".html" || ext == ".htm" ||
                   ext == ".bytes") {
            entry.kind = Kind::Text;
        } else if (ext == ".wav" || ext == ".ogg") {
            entry.kind = Kind::Audio;
        }
        fresh.files.push_back(std::move(entry));
    }
    if (ec) {
        warn("Resources: cannot list " + dir.string() + ": " + ec.message());
    }
    // Sorts by stem first, because in whole names the dot takes part: "a 2.png" would come before
    // "a.png", as a space sorts below a dot. The file name settles equal stems, so "star.jpg"
    // precedes "star.png" and findFile() picks it.
    std::sort(fresh.files.begin(), fresh.files.end(), [](const FileEntry& x, const FileEntry& y) {
        if (naturalLess(x.stem, y.stem)) {
            return true;
        }
        if (naturalLess(y.stem, x.stem)) {
            return false;
        }
        return naturalLess(x.fileName, y.fileName);
    });
    std::sort(fresh.folders.begin(), fresh.folders.end(), naturalLess);
    if (!settingsFile.empty()) {
        readSettings(settingsFile, fresh);
    }
    if (!cropFile.empty()) {
        readCrops(cropFile, fresh);
    }
    auto& slot = listings_[folder];
    slot = std::move(fresh);
    return &slot;
}

// Fills the listing's crops, one per file name, from the YAML map. It is all or nothing: one bad
// entry empties the crops of the whole folder. Only the position is checked here; whether the
// picture fits is checked in spriteFor(), once its size is known.
void Resources::readCrops(const std::filesystem::path& file, Listing& out) {
    try {
        const YAML::Node doc = YAML::LoadFile(file.string());
        if (!doc.IsMap()) {
            throw YAML::Exception(doc.Mark(), "expected a map of file names");
        }
        for (const auto& item : doc) {
            const YAML::Node v = item.second;
            if (!v.IsSequence() || v.size() != 4) {
                throw YAML::Exception(v.Mark(), "a crop is [whole width, whole height, x, y]");
            }
            const Texture::Crop c{v[0].as<int>(), v[1].as<int>(), v[2].as<int>(), v[3].as<int>()};
            if (c.wholeWidth < 1 || c.wholeHeight < 1 || c.x < 0 || c.y < 0 ||
                c.x >= c.wholeWidth || c.y >= c.wholeHeight) {
                throw YAML::Exception(v.Mark(), "a crop outside its picture");
            }
            out.crops.insert_or_assign(item.first.as<std::string>(), c);
        }
    } catch (const YAML::Exception& e) {
        // yaml-cpp counts lines from 0, hence the + 1. An error without a position leaves 0, and
        // the line is then left out of the message.
        const int line = e.mark.is_null() ? 0 : e.mark.line + 1;
        warn("Resources: " + file.string() + (line > 0 ? ":" + std::to_string(line) : "") + ": " +
             e.msg + "; the folder's pictures are taken as they are");
        out.crops.clear();
    }
}

// Reads the folder-wide "default" settings and the "files" map of exceptions. Both parts are
// optional, and so is each field in them: one that is not given stays unset, so spriteFor() can
// fall back to the next level. Any error discards both parts.
void Resources::readSettings(const std::filesystem::path& file, Listing& out) {
    auto readOne = [](const YAML::Node& node, SpriteSettings& into) {
        if (!node.IsMap()) {
            throw YAML::Exception(node.Mark(), "expected a map with pivot and pixelsPerUnit");
        }
        if (const auto pivot = node["pivot"]) {
            if (!pivot.IsSequence() || pivot.size() != 2) {
                throw YAML::Exception(pivot.Mark(), "pivot must be [x, y]");
            }
            into.pivot = Vec2(pivot[0].as<float>(), pivot[1].as<float>());
        }
        if (const auto ppu = node["pixelsPerUnit"]) {
            const float value = ppu.as<float>();
            // Written as a negated comparison so that NaN is refused along with zero and negative
            // values.
            if (!(value > 0.0f)) {
                throw YAML::Exception(ppu.Mark(), "pixelsPerUnit must be above 0");
            }
            into.pixelsPerUnit = value;
        }
    };
    try {
        const YAML::Node doc = YAML::LoadFile(file.string());
        if (const auto defaults = doc["default"]) {
            readOne(defaults, out.defaults);
        }
        if (const auto files = doc["files"]) {
            if (!files.IsMap()) {
                throw YAML::Exception(files.Mark(), "files must be a map of file names");
            }
            for (const auto& item : files) {
                SpriteSettings settings;
                readOne(item.second, settings);
                out.perFile.insert_or_assign(item.first.as<std::string>(), settings);
            }
        }
    } catch (const YAML::Exception& e) {
        const int line = e.mark.is_null() ? 0 : e.mark.line + 1;
        warn("Resources: " + file.string() + (line > 0 ? ":" + std::to_string(line) : "") + ": " +
             e.msg + "; the folder's sprites use the default pivot and scale");
        out.defaults = {};
        out.perFile.clear();
    }
}

// Looks up a file by its path parts: ui, icons, star searches folder "ui/icons" for the stem
// "star", with letter case significant. The first match in listing order wins. When an entry is
// returned, `folder` and `owner` describe where it lies; without parts there is no file to name
// and neither is touched.
Resources::FileEntry* Resources::findFile(const std::vector<std::string>& parts, Kind kind,
                                          std::string& folder, Listing*& owner) {
    if (parts.empty()) {
        return nullptr;
    }
    folder.clear();
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        folder = join(folder, parts[i]);
    }
    owner = listing(folder);
    if (!owner) {
        return nullptr;
    }
    for (auto& entry : owner->files) {
        if (entry.kind == kind && entry.stem == parts.back()) {
            return &entry;
        }
    }
    return nullptr;
}

// Returns the cached sprite or builds one from the entry's size, the folder's settings and its
// crop. Null means there is no decoder or the picture's size could not be read.
std::shared_ptr<Sprite> Resources::spriteFor(const std::string& folder, const Listing& owner,
                                             FileEntry& entry) {
    const std::string key = join(folder, entry.fileName);
    if (const auto it = sprites_.find(key); it != sprites_.end()) {
        return it->second;
    }
    if (!codec_) {
        if (!warnedNoCodec_) {
            warn("Resources: no image decoder; pictures cannot be loaded");
            warnedNoCodec_ = true;
        }
        return nullptr;
    }
    const std::filesystem::path file = root_ / key;
    if (!entry.sizeRead) {
        // Set before the attempt, so an unreadable picture is probed and warned about once per
        // listing, not at every request.
        entry.sizeRead = true;
        // PNG keeps its size in the first 33 bytes; JPEG after its metadata segments.
        for (const std::size_t bytes :
             {std::size_t{512}, std::size_t{64} << 10, std::size_t{1} << 20}) {
            const auto head = readHead(file, bytes);
            try {
                entry.size = codec_->probeSize(head);
            } catch (const std::exception&) {
                entry.size.reset(); // a decoder that throws on a bad header: no picture
            }
            // Stops once the size is known or the whole file has been seen: a 300-byte file fills
            // less than the first 512, so a longer read would bring nothing new.
            if (entry.size || head.size() < bytes) {
                break;
            }
        }
        if (!entry.size) {
            warn("Resources: " + file.string() + " is no picture the decoder reads");
        }
    }
    if (!entry.size) {
        return nullptr;
    }
    // Settings are merged field by field: the folder's default, then the file's own entry over it.
    // An entry for "star.png" is preferred to one for "star", and one that gives only a pivot
    // keeps the default pixelsPerUnit.
    SpriteSettings settings = owner.defaults;
    auto perFile = owner.perFile.find(entry.fileName);
    if (perFile == owner.perFile.end()) {
        perFile = owner.perFile.find(entry.stem);
    }
    if (perFile != owner.perFile.end()) {
        if (perFile->second.pivot) {
            settings.pivot = perFile->second.pivot;
        }
        if (perFile->second.pixelsPerUnit) {
            settings.pixelsPerUnit = perFile->second.pixelsPerUnit;
        }
    }
    std::shared_ptr<Texture> texture;
    const auto crop = owner.crops.find(entry.fileName);
    // The picture must lie within the recorded whole: with a whole width of 100 and x = 10, a file
    // 90 wide fits and one 91 wide does not. A misfit is logged and the file is used uncropped.
    if (crop != owner.crops.end() &&
        crop->second.x + entry.size->first <= crop->second.wholeWidth &&
        crop->second.y + entry.size->second <= crop->second.wholeHeight) {
        texture = Texture::fromCroppedFile(file, entry.size->first, entry.size->second,
                                           crop->second, codec_, log_, limits_, budget_);
    } else {
        if (crop != owner.crops.end()) {
            warn("Resources: " + file.string() + " does not fit the crop recorded for it; " +
                 "taken as it is");
        }
        texture = Texture::fromFile(file, entry.size->first, entry.size->second, codec_, log_,
                                    limits_, budget_);
    }
    // With nothing set at either level the pivot is the centre and the scale is 100 pixels per
    // unit.
    auto sprite = Sprite::create(std::move(texture), settings.pivot.value_or(Vec2(0.5f, 0.5f)),
                                 settings.pixelsPerUnit.value_or(100.0f), entry.stem);
    sprites_.emplace(key, sprite);
    return sprite;
}

// A path may name a picture, a folder or both. With "ui/star.png" and a folder "ui/star", the path
// "ui/star" gives the picture first, then the folder's own pictures in natural order. Subfolders
// are not entered, and pictures that cannot be used are left out.
std::vector<std::shared_ptr<Sprite>> Resources::loadAllSprites(std::string_view path) {
    std::vector<std::shared_ptr<Sprite>> result;
    const auto parts = normalise(path);
    if (!parts) {
        return result;
    }
    std::string folder;
    Listing* owner = nullptr;
    if (FileEntry* file = findFile(*parts, Kind::Picture, folder, owner)) {
        if (auto sprite = spriteFor(folder, *owner, *file)) {
            result.push_back(std::move(sprite));
        }
    }
    std::string whole;
    for (const auto& part : *parts) {
        whole = join(whole, part);
    }
    if (Listing* dir = listing(whole)) {
        result.reserve(result.size() + dir->files.size());
        for (auto& entry : dir->files) {
            if (entry.kind != Kind::Picture) {
                continue;
            }
            if (auto sprite = spriteFor(whole, *dir, entry)) {
                result.push_back(std::move(sprite));
            }
        }
    }
    return result;
}

std::shared_ptr<Sprite> Resources::loadSprite(std::string_view path) {
    const auto parts = normalise(path);
    if (!parts) {
        return nullptr;
    }
    std::string folder;
    Listing* owner = nullptr;
    FileEntry* file = findFile(*parts, Kind::Picture, folder, owner);
    return file ? spriteFor(folder, *owner, *file) : nullptr;
}

// The listing is consulted before the cache, so a text whose file has been removed is no longer
// found even while it is cached. A failed read is not cached, so the next request tries again.
std::shared_ptr<TextAsset> Resources::loadText(std::string_view path) {
    const auto parts = normalise(path);
    if (!parts) {
        return nullptr;
    }
    std::string folder;
    Listing* owner = nullptr;
    FileEntry* file = findFile(*parts, Kind::Text, folder, owner);
    if (!file) {
        return nullptr;
    }
    const std::string key = join(folder, file->fileName);
    if (const auto it = texts_.find(key); it != texts_.end()) {
        return it->second;
    }
    std::string text;
    if (!readWhole(root_ / key, text)) {
        warn("Resources: cannot read " + (root_ / key).string());
        return nullptr;
    }
    auto asset = std::make_shared<TextAsset>(file->stem, std::move(text));
    texts_.emplace(key, asset);
    return asset;
}

// Works like loadText(), with the reason for a failure supplied by AudioClip::fromFile().
std::shared_ptr<AudioClip> Resources::loadClip(std::string_view path) {
    const auto parts = normalise(path);
    if (!parts) {
        return nullptr;
    }
    std::string folder;
    Listing* owner = nullptr;
    FileEntry* file = findFile(*parts, Kind::Audio, folder, owner);
    if (!file) {
        return nullptr;
    }
    const std::string key = join(folder, file->fileName);
    if (const auto it = clips_.find(key); it != clips_.end()) {
        return it->second;
    }
    std::string error;
    auto clip = AudioClip::fromFile(root_ / key, &error);
    if (!clip) {
        warn("Resources: " + error);
        return nullptr;
    }
    clips_.emplace(key, clip);
    return clip;
}

// Drops the cached assets that nothing outside holds and returns how many sprites, texts and clips
// went. The test reads use_count(), which is exact only while no other thread copies or releases
// these pointers.
std::size_t Resources::unloadUnused() {
    std::size_t released = 0;
    // Only the cache holds the sprite, and only the sprite holds its texture.
    for (auto it = sprites_.begin(); it != sprites_.end();) {
        const auto& texture = it->second->texture();
        // A texture still in use elsewhere keeps its sprite cached, so a later load gets the same
        // texture instead of making a second one for the same file.
        if (it->second.use_count() == 1 && (!texture || texture.use_count() == 1)) {
            // erase() returns the next element, so the iterator moves on only in the other branch.
            it = sprites_.erase(it);
            ++released;
        } else {
            ++it;
        }
    }
    auto sweep = [&released](auto& cache) {
        for (auto it = cache.begin(); it != cache.end();) {
            if (it->second.use_count() == 1) {
                it = cache.erase(it);
                ++released;
            } else {
                ++it;
            }
        }
    };
    sweep(texts_);
    sweep(clips_);
    return released;
}

} // namespace engine
