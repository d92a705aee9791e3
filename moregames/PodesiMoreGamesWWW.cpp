/*
 * Runs the panel from opening to closing: onEnable() resizes the camera, a routine waits a moment
 * and builds the banners once, update() keeps their pictures and taps going, and close() undoes
 * the camera change. Each banner has a row that moves from the template's picture to decoding to
 * shown and back, or ends as failed. Background jobs write only to a shared result object;
 * updatePictures() collects it on a later frame and alone touches the scene with it. That result
 * also holds the picture's share of the pixel budget, so dropping the last reference to it returns
 * the room. The catalogue, its path and the scroll range are statics shared with the loader and
 * the slider.
 */
#include "moregames/PodesiMoreGamesWWW.h"

#include "core/GameSettings.h"
#include "core/TapDispatch.h"
#include "engine/BoxCollider.h"
#include "engine/BoxCollider2D.h"
#include "engine/Camera.h"
#include "engine/ClipRect.h"
#include "engine/FileRead.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Services.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "engine/TextMesh.h"
#include "engine/Texture.h"
#include "host/Adtools_3.h"
#include "moregames/BannerPicture.h"
#include "moregames/IgraPodaci.h"
#include "moregames/MGSlider.h"
#include "moregames/UcitajSaServera.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <span>

namespace game {

float PodesiMoreGamesWWW::pomRangeY = 0;

namespace {

// World units the column may move during a touch that still counts as a tap; the test is strict,
// so 0.04 is a tap and 0.1 is a drag.
constexpr float kTapDistance = 0.1f;

} // namespace

void PodesiMoreGamesWWW::visit(engine::Visitor& v) {
    v.field("bannerTemplate", bannerTemplate);
    v.field("brRedova", brRedova);
    v.field("MeniMoreGames", MeniMoreGames);
    v.field("ButtonCom", ButtonCom);
    v.field("info", info);
    v.field("notice", notice);
    v.field("stepY", stepY);
    v.field("br_banner", br_banner);
}

// The tests use open ranges, and a value on an edge falls through to the formula. For example
// 0.5625 gives 8.5 and 0.75 gives 6.7 from the ranges, while 0.45 matches none and gives 4.78125 /
// 0.45 = 10.625.
float PodesiMoreGamesWWW::cameraSizeFor(float a) {
    if (a > 0.48f && a < 0.49f)
        return 8.7f;
    if (a > 0.63f && a < 0.7f)
        return 8.1f;
    if (a > 0.7f && a < 0.8f)
        return 6.7f;
    if ((a > 0.55f && a < 0.57f) || (a > 0.49f && a < 0.51f))
        return 8.5f;
    if (a > 0.62f && a < 0.63f)
        return 6.7f;
    // Every other shape (the taller phones, the squarer tablets): the half width of the view a
    // 16:9 phone has (8.5 x 0.5625), and at least the 6.7 that holds the panel's height.
    constexpr float kHalfWidth = 8.5f * 0.5625f;
    constexpr float kHalfHeight = 6.7f;
    constexpr float kScene = 14; // the scenes' own size: never smaller a panel than there
    // Written as a negation so that NaN is caught as well as zero and negative shapes, before the
    // division below.
    if (!(a > 0))
        return kScene;
    // The clamp works at both ends: a square screen would get 4.78 and is raised to 6.7, a shape
    // of 0.3 would get 15.9 and is cut to 14.
    return std::clamp(kHalfWidth / a, kHalfHeight, kScene);
}

// `mg_holder` is still null on the first opening because start() finds it, so neither branch runs
// then and only one routine is started.
void PodesiMoreGamesWWW::onEnable() {
    // A later opening builds the banners a catalogue taken over since then brings (the first
    // opening's start() does it then).
    if (mg_holder && !built_)
        startRoutine(SacekajAzuriranje());
    else if (mg_holder)
        showColumnState();
    engine::Camera* camera = engine::Camera::main(runtime());
    const auto& screen = runtime().screen();
    // Cleared before the early return, so that close() cannot put back a size remembered from an
    // earlier opening.
    cameraSizeBefore_.reset();
    if (!camera || screen.height <= 0)
        return;
    cameraSizeBefore_ = camera->orthographicSize;
    const float aspect = static_cast<float>(screen.width) / static_cast<float>(screen.height);
    camera->orthographicSize = cameraSizeFor(aspect);
}

void PodesiMoreGamesWWW::start() {
    if (!MeniMoreGames) {
        startRoutine(SacekajAzuriranje());
        return;
    }
    mg_holder = MeniMoreGames->find("MG_Container");
    if (mg_holder)
        mg_holder->setPosition({1.2f, 1, -3});
    mg_slider = MeniMoreGames->find("1");
    startRoutine(SacekajAzuriranje());
}

// Callable at any point of the panel's life: before the build it judges by the catalogue,
// afterwards by the rows made and by `scrolls_`. An empty catalogue that was taken over hides both
// the slider and the notice.
void PodesiMoreGamesWWW::showColumnState() {
    const bool taken = UcitajSaServera::bAzurirano;
    // `br_banner` is the next banner's number and starts at 4, so a value above 4 means at least
    // one banner was built.
    const bool banners = built_ ? br_banner > 4 : taken && !UcitajSaServera::igre.empty();
    // Before the build, a catalogue with banners keeps the slider (it shows 0.1 s later).
    const bool slider = built_ ? scrolls_ : banners;
    if (notice)
        notice->setActive(!banners && !taken);
    if (mg_slider)
        mg_slider->setActive(slider);
    if (engine::GameObject* track = MeniMoreGames ? MeniMoreGames->find("Staza") : nullptr)
        track->setActive(slider);
}

engine::Routine PodesiMoreGamesWWW::SacekajAzuriranje() {
    showColumnState();
    co_await engine::waitSeconds(0.1);
    // The text is appended to, so the flag keeps later openings from adding the same lines again.
    if (info && !infoWritten_) {
        info->text += "\n  UC " + std::to_string(UcitajSaServera::igre.size()) + "\n " +
                      UcitajSaServera::moreGamesDataPath;
        infoWritten_ = true;
    }
    // `built_` is tested after the wait, not before it: a second run of the routine must not add
    // to `brRedova` and build again.
    if (UcitajSaServera::bAzurirano && !built_)
        PopuniBanere();
    // Needed a second time because PopuniBanere() may just have found that all banners fit, which
    // hides a slider shown until now.
    showColumnState();
    co_await engine::waitSeconds(1);
}

// A background decode's result. Its budget share goes back when it goes (a row that lets its
// picture go, a result nobody takes any more).
struct PodesiMoreGamesWWW::Loaded {
    // Shared with the panel, so a job that outlives the panel still has a budget to give its share
    // back to.
    std::shared_ptr<engine::DecodeBudget> budget;
    // Stays 0 until the budget has granted the room, so the destructor returns nothing after a
    // refusal.
    std::size_t bytes = 0; // taken from budget
    engine::Image picture;
    std::string error; // why it failed
    std::string note;  // scaled down: what and why
    bool noRoom = false;
    ~Loaded() {
        if (budget && bytes)
            budget->give(bytes);
    }
};

namespace {

// The cached picture of a banner, read, decoded and bounded (a background job: it touches only
// `out` and what it was given).
void loadBanner(const std::string& file, const engine::ImageCodec& images,
                PodesiMoreGamesWWW::Loaded& out);

} // namespace

std::size_t PodesiMoreGamesWWW::picturesShown() const {
    return static_cast<std::size_t>(std::count_if(
        rows_.begin(), rows_.end(), [](const Row& r) { return r.state == Row::State::Shown; }));
}

std::size_t PodesiMoreGamesWWW::decodesRunning() const {
    return static_cast<std::size_t>(std::count_if(
        rows_.begin(), rows_.end(), [](const Row& r) { return r.state == Row::State::Decoding; }));
}

void PodesiMoreGamesWWW::startDecode(Row& row) {
    std::shared_ptr<const engine::ImageCodec> images = runtime().platform().images;
    if (!images) {
        // No step leads out of Failed, so the row keeps the template's picture and is not tried
        // again.
        row.state = Row::State::Failed;
        return;
    }
    auto loaded = std::make_shared<Loaded>();
    loaded->budget = budget_;
    row.loaded = loaded;
    row.state = Row::State::Decoding;
    // The job gets its own copy of the file name and shared ownership of the rest. It must not
    // refer to `row`: buildRows() may add rows while it runs, and the vector then moves them.
    row.job = runtime().background().post(
        [loaded, images, file = row.file] { loadBanner(file, *images, *loaded); });
}

// Expects a finished, successful result in `row.loaded`. The pixels move into the texture, but
// `loaded` itself stays with the row, since it holds the budget share for as long as the picture
// is shown.
void PodesiMoreGamesWWW::show(Row& row) {
    engine::GameObject* slika = row.banner->find("slika");
    auto* renderer = slika ? slika->getComponent<engine::SpriteRenderer>() : nullptr;
    if (!renderer) {
        row.loaded.reset();
        row.state = Row::State::Failed;
        return;
    }
    auto texture = std::make_shared<engine::Texture>(std::move(row.loaded->picture));
    row.loaded->picture = {};
    renderer->sprite = engine::Sprite::create(std::move(texture), engine::Vec2{1, 1}, 100,
                                              std::filesystem::path(row.file).filename().string());
    // The bounds are read after the new sprite is set, so the touch area follows this picture's
    // size; the depth values stay as the template has them.
    if (auto* box = row.banner->getComponent<engine::BoxCollider>()) {
        const engine::Rect bounds = renderer->localBounds();
        box->center = {bounds.center().x, bounds.center().y, box->center.z};
        box->size = {bounds.width, bounds.height, box->size.z};
    }
    row.state = Row::State::Shown;
}

void PodesiMoreGamesWWW::release(Row& row) {
    // Makes the call harmless for rows in other states, which onDisable() relies on. A row still
    // decoding keeps its job, and updatePictures() collects the result when it next runs.
    if (row.state != Row::State::Shown)
        return;
    engine::GameObject* slika = row.banner->find("slika");
    if (auto* renderer = slika ? slika->getComponent<engine::SpriteRenderer>() : nullptr)
        renderer->sprite = row.templateSprite;
    // Returns the share of the budget, and the counter below then lets rows that were refused room
    // try again.
    row.loaded.reset();
    row.state = Row::State::Template;
    ++releases_;
}

// Rests on `wanted` as the last updatePictures() left it; a row built since then has it false and
// does not count yet.
bool PodesiMoreGamesWWW::picturesSettled() const {
    return decodesRunning() == 0 && std::none_of(rows_.begin(), rows_.end(), [&](const Row& r) {
               return r.state == Row::State::Template && r.noRoomAt == 0 && r.wanted;
           });
}

void PodesiMoreGamesWWW::updatePictures() {
    if (rows_.empty())
        return;
    const auto* clip = mg_holder ? mg_holder->getComponent<engine::ClipRect>() : nullptr;
    // Without a clip rectangle there is no window to measure against, and all rows count as near.
    const std::optional<engine::Rect> window =
        clip ? std::optional<engine::Rect>(clip->worldRect()) : std::nullopt;
    const float margin = window ? window->height / 2 : 0;
    const float middle = window ? window->y + window->height / 2 : 0;
    // A row reaches from its top (the banner's place: the picture hangs below it) one step down.
    auto near = [&](const Row& row) {
        if (!window)
            return true;
        const float top = row.banner->position().y;
        return top > window->y - margin && top - stepY < window->y + window->height + margin;
    };
    int running = 0;
    for (Row& row : rows_) {
        row.wanted = near(row);
        if (row.state == Row::State::Decoding && row.job->done()) {
            row.job.reset();
            // The starting point for the outcomes below: a row without room or no longer wanted
            // stays here, while show() and a failure set their own state.
            row.state = Row::State::Template;
            Loaded& loaded = *row.loaded;
            if (!loaded.error.empty()) {
                runtime().log().info("MoreGames: " + loaded.error);
                row.loaded.reset();
                row.state = Row::State::Failed;
            } else if (loaded.noRoom) {
                row.loaded.reset();
                // Remembers the count at the refusal. If it was 5, the row is passed over while
                // `releases_` is 5 and may start again once some row's release makes it 6.
                row.noRoomAt = releases_;
            } else {
                if (!loaded.note.empty() && !row.noted)
                    runtime().log().info("MoreGames: " + loaded.note);
                row.noted = true; // once a row, however often it comes back
                if (row.wanted)
                    show(row);
                else
                    row.loaded.reset();
            }
        }
        // Counted after finished jobs were collected, so a slot that came free is used again in
        // this same frame.
        if (row.state == Row::State::Decoding)
            ++running;
        if (row.state == Row::State::Shown && !row.wanted)
            release(row);
    }
    // Also keeps the subtraction further down from going below zero before it is cast to an
    // unsigned type.
    if (running >= kDecodesAtOnce)
        return;
    // The rows that want their picture, nearest the window's middle first.
    std::vector<Row*> waiting;
    // The pointers stay valid because no row is added before this method ends.
    for (Row& row : rows_)
        if (row.wanted && row.state == Row::State::Template &&
            (row.noRoomAt == 0 || row.noRoomAt != releases_))
            waiting.push_back(&row);
    const auto distance = [&](const Row* r) {
        // A banner's position is its top edge, so half a step down gives the row's middle.
        return std::abs(r->banner->position().y - stepY / 2 - middle);
    };
    const std::size_t starts =
        std::min(waiting.size(), static_cast<std::size_t>(kDecodesAtOnce - running));
    // Only the rows about to start need to be in order, at most two of a possibly long list.
    std::partial_sort(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(starts),
                      waiting.end(),
                      [&](const Row* a, const Row* b) { return distance(a) < distance(b); });
    for (std::size_t i = 0; i < starts; ++i) {
        waiting[i]->noRoomAt = 0;
        startDecode(*waiting[i]);
    }
}

namespace {

// Runs on a background thread, so it neither logs nor touches the scene: each outcome is left in
// `out` for updatePictures() to act on.
void loadBanner(const std::string& file, const engine::ImageCodec& images,
                PodesiMoreGamesWWW::Loaded& out) {
    const std::string name = std::filesystem::path(file).filename().string();
    std::string bytes;
    try {
        bytes = engine::readRegularFile(file, BannerPicture::kMaxBytes);
    } catch (const std::exception& e) {
        out.error = e.what();
        return;
    }
    const std::span<const std::uint8_t> view(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                             bytes.size());
    // Asking for the size first lets the budget be charged before any pixels are decoded.
    const auto size = images.probeSize(view);
    if (!size) {
        out.error = file + ": not a picture";
        return;
    }
    const auto [w, h] = BannerPicture::boundedSize(size->first, size->second);
    // Four bytes a pixel of the bounded size, not of the file's own. A picture kept at 512 x 256
    // takes 524288 bytes, and 48 of those fill the 24 MiB budget.
    const std::size_t need = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    if (!out.budget->take(need)) {
        out.noRoom = true;
        return;
    }
    // Recorded before decoding, so that a decode that throws still has its room returned with the
    // result.
    out.bytes = need;
    try {
        out.picture = BannerPicture::decode(images, view, name, &out.note);
    } catch (const std::exception& e) {
        out.error = e.what();
    }
}

} // namespace

// Must run only once, since it adds to `brRedova`. It sizes the collider and the range for the
// whole catalogue at once, although rows past the first 32 appear in later frames.
void PodesiMoreGamesWWW::PopuniBanere() {
    const auto& igre = UcitajSaServera::igre;
    built_ = true;
    brRedova += static_cast<int>(igre.size());
    // Without a template or a column the list stays empty, and buildRows() then never reaches its
    // uses of the two pointers.
    if (bannerTemplate && mg_holder)
        toBuild_ = igre.entries();
    buildRows();
    auto* column = mg_holder ? mg_holder->getComponent<engine::BoxCollider2D>() : nullptr;
    // Something to scroll only when the banners do not fit in the window (the rows stand one
    // gap below its top edge and one gap apart, so n rows take n steps).
    const auto* clip = mg_holder ? mg_holder->getComponent<engine::ClipRect>() : nullptr;
    const float window = clip ? clip->rect.height : 0;
    // The 0.01 absorbs rounding: with a step of 4 and a window of 12, three banners do not scroll
    // and four do.
    scrolls_ = stepY * static_cast<float>(igre.size()) > window + 0.01f;
    if (brRedova > 0 && scrolls_) {
        // With 10 entries and the default 4, `brRedova` is 14 and the range 4 x 16 = 64. The
        // collider is then 57 high around -24, from 4.5 down to -52.5; its top stays at 4.5 for
        // any number of rows.
        pomRangeY = stepY * static_cast<float>(brRedova + 2);
        if (column) {
            column->size = {10.5f, pomRangeY - 7};
            column->center = {-0.4f, 8 - pomRangeY / 2};
            column->setEnabled(true);
        }
    } else {
        // The value is static, so it has to be cleared here or the range of an earlier panel would
        // remain.
        pomRangeY = 0;
        if (column) {
            column->size = {10.5f, -7};
            column->center = {-0.4f, 0};
            column->setEnabled(false);
        }
    }
}

void PodesiMoreGamesWWW::buildRows() {
    // `rows_` doubles as the progress mark: 70 entries are built as 32, 32 and 6, the first lot
    // from PopuniBanere() and the rest from update().
    const std::size_t end = std::min(toBuild_.size(), rows_.size() + kRowsPerFrame);
    for (std::size_t i = rows_.size(); i < end; ++i) {
        const auto& entry = toBuild_[i];
        engine::GameObject& copy = bannerTemplate->clone(mg_holder);
        // tap() finds the banner again by this number, so names must run on without gaps.
        copy.setName(std::to_string(br_banner));
        if (auto* data = copy.getComponent<IgraPodaci>())
            data->set(entry);
        copy.setParent(mg_holder, false);
        // The first banner stands at 3.5, the second at -0.5, the third at -4.5 with the default
        // step.
        copy.setLocalPosition({1.5f, 3.5f - stepY * static_cast<float>(i), 0});
        copy.setLocalEulerAngles({0, 0, 0});
        copy.setLocalScale({1.3f, 1.3f, 1});
        copy.setActive(true);
        Row row;
        row.banner = &copy;
        // Joined without a separator, so the path has to end with one.
        row.file = UcitajSaServera::moreGamesDataPath + entry.Slika;
        if (engine::GameObject* slika = copy.find("slika"))
            if (auto* renderer = slika->getComponent<engine::SpriteRenderer>())
                row.templateSprite = renderer->sprite;
        rows_.push_back(std::move(row));
        ++br_banner;
    }
    if (rows_.size() == toBuild_.size())
        toBuild_ = {};
}

// A platform without a link opener and a link that would not open both end in the same exception,
// which tap() catches.
void PodesiMoreGamesWWW::openLink(const std::string& url, const char* what) {
    const auto& links = runtime().platform().links;
    if (!links || !links->open(url))
        throw engine::ServiceError(std::string(what) + ": cannot open " + url);
}

bool PodesiMoreGamesWWW::close() {
    // A second call changes nothing, so the camera and the ad banner are restored once per
    // opening.
    if (!gameObject().activeSelf())
        return false;
    gameObject().setActive(false);
    if (engine::Camera* camera = engine::Camera::main(runtime()); camera && cameraSizeBefore_)
        camera->orthographicSize = *cameraSizeBefore_;
    cameraSizeBefore_.reset();
    Adtools_3::ShowBanner(runtime());
    return true;
}

bool PodesiMoreGamesWWW::close(engine::GameObject* panel) {
    auto* component = panel ? panel->getComponent<PodesiMoreGamesWWW>() : nullptr;
    return component && component->close();
}

// Names that match nothing here are ignored, and a failed link ends in the log instead of leaving
// this method as an exception.
void PodesiMoreGamesWWW::tap(const std::string& name) {
    // The two close buttons are the screen's (its controller closes the panel).
    if (name == "DugmeBack" || name == "btnCloseMoreGames")
        return;
    const bool tapped = MGSlider::distance < kTapDistance;
    static const char* const kFixedLabels[] = {"More games***lanternfablegame",
                                               "More games***frostgownparade",
                                               "More games***duskmaskparade"};
    for (int k = 1; k <= 3; ++k) {
        if (tapped && name == "test" + std::to_string(k)) {
            try {
                openLink(GameSettings::current().moreGamesLink(k), "MoreGames");
            } catch (const std::exception& e) {
                runtime().log().info(e.what());
            }
            // Reached even when the page could not be opened: the tap is reported either way.
            if (ButtonCom)
                ButtonCom->sendMessage("ButtonClick", std::string(kFixedLabels[k - 1]), true);
        }
    }
    // Banner numbers start at 4, so n entries end at n + 3: ten entries are named "4" to "13".
    const int last = static_cast<int>(UcitajSaServera::igre.size()) + 3;
    for (int k = 0; k <= last; ++k) {
        if (name != std::to_string(k) || !tapped)
            continue;
        try {
            // Searched below the menu where one is set, because a bare number may also name an
            // object elsewhere in the scene.
            engine::GameObject* banner =
                MeniMoreGames ? MeniMoreGames->findInChildren(name) : runtime().find(name);
            auto* data = banner ? banner->getComponent<IgraPodaci>() : nullptr;
            if (!data)
                throw engine::ServiceError("no catalogue entry");
            openLink(data->getAdresa(), "PodesiMoreGamesWWW");
        } catch (const std::exception&) {
            runtime().log().error("PodesiMoreGamesWWW: openURL error");
        }
    }
}

void PodesiMoreGamesWWW::onDisable() {
    for (Row& row : rows_)
        release(row);
}

void PodesiMoreGamesWWW::update() {
    // Comes before updatePictures(), so new rows are considered for decoding in the frame that
    // builds them.
    if (rows_.size() < toBuild_.size())
        buildRows();
    updatePictures();
    // Press and release on the same object (the press pattern); the actions are by name.
    if (taps_.followPress(runtime(), rez))
        tap(rez);
}

} // namespace game
