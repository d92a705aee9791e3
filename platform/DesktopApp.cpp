#include "platform/DesktopApp.h"

#include "engine/ComponentRegistry.h"
#include "engine/FileRead.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Preferences.h"
#include "engine/Runtime.h"
#include "engine/SceneManager.h"
#include "engine/ScriptPlayer.h"
#include "engine/Utf8.h"
#include "platform/DesktopPlatform.h"
#include "platform/InputMapper.h"
#include "platform/Letterbox.h"
#include "platform/MonkeyPlayer.h"
#include "platform/SdlWindow.h"

#include <chrono>
#include <cmath>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

SDL_Rect changedRect(const SoftwareRenderBackend& drawn) {
    const SoftwareRasterizer::Area a = drawn.changedBox();
    return {a.x0, a.y0, a.x1 - a.x0, a.y1 - a.y0};
}

// A stored text as the terminal may show it: control bytes (C0, DEL and the C1 range, which
// terminals take as commands, whether written as UTF-8 or as a lone byte) and any byte that
// starts no well-formed UTF-8 sequence written as escapes, so a crafted value cannot move the
// cursor, clear the screen or set the title.
std::string escaped(const std::string& text) {
    static constexpr char kHex[] = "0123456789abcdef";
    auto hex = [&](std::string_view prefix, unsigned char c) {
        return std::string(prefix) + kHex[c >> 4] + kHex[c & 0xF];
    };
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = engine::utf8SequenceLength(text, i);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (length == 0 || c < 0x20 || c == 0x7f) {
            out += hex("\\x", c);
        } else if (length == 2 && c == 0xc2 && static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            out += hex("\\u00", static_cast<unsigned char>(text[i + 1]));
        } else {
            out.append(text, i, length);
        }
        i += std::max<std::size_t>(length, 1);
    }
    return out;
}

std::string quoted(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return "\"" + escaped(out) + "\"";
}

// Pictures are large, short-lived and made on several threads. glibc raises its threshold for
// giving a block its own mapping each time such a block is freed, so later pictures come from the
// heap and the holes they leave stay resident; a fixed threshold hands every picture-sized block
// back to the system when it goes. glibc also gives threads heaps of their own (up to eight a
// core), each keeping the small blocks freed in it; the drawing and encoding threads allocate
// little, so two heaps serve them all.
void returnLargeBlocksToTheSystem() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_ARENA_MAX, 2);
#endif
}

} // namespace

DesktopApp::DesktopApp(std::filesystem::path defaultAssets, GameSetup setup)
    : defaultAssets_(std::move(defaultAssets)), setup_(std::move(setup)) {}

int DesktopApp::main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    auto parsed = AppOptions::parse(args);
    if (auto* e = std::get_if<AppOptions::Error>(&parsed)) {
        err << "dressup: " << e->message << "\n(see dressup --help)\n";
        return 2;
    }
    AppOptions options = std::get<AppOptions>(std::move(parsed));
    switch (options.command) {
    case AppOptions::Command::Help:
        out << AppOptions::helpText(defaultAssets_);
        return 0;
    case AppOptions::Command::Prefs:
        return printPrefs(options.dataDir, out, err);
    case AppOptions::Command::Play:
        break;
    }
    returnLargeBlocksToTheSystem();
    return play(options, err);
}

int DesktopApp::printPrefs(const std::filesystem::path& dataDir, std::ostream& out,
                           std::ostream& err) {
    const std::filesystem::path file = dataDir / "preferences.sqlite3";
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        err << "dressup: no preferences stored in " << dataDir.string() << "\n";
        return 0;
    }
    auto log = std::make_shared<engine::Log>();
    log->setEcho(false);
    // Only read: a store that looks damaged is reported and left as it is for the game to judge.
    const engine::Preferences prefs = engine::Preferences::readOnly(file, log);
    if (!prefs.readFailure().empty()) {
        err << "dressup: cannot read the preferences in " << escaped(file.string()) << ": "
            << escaped(prefs.readFailure())
            << (prefs.readFoundDamage() ? " (the store looks damaged; it is left as it is)" : "")
            << "\n";
        return 1;
    }
    for (const auto& entry : prefs.entries()) {
        out << escaped(entry.key) << " = ";
        if (const auto* i = std::get_if<std::int32_t>(&entry.value)) {
            out << *i;
        } else {
            out << quoted(std::get<std::string>(entry.value));
        }
        out << "\n";
    }
    for (const auto& e : log->entries()) {
        if (e.level >= engine::LogLevel::Warning) {
            err << "dressup: " << escaped(e.text) << "\n";
        }
    }
    return 0;
}

int DesktopApp::play(const AppOptions& options, std::ostream& err) {
    const auto started = Clock::now();

    // The script is read before anything starts, so a bad script costs nothing.
    std::vector<engine::ScriptCommand> script;
    if (options.script) {
        std::string text;
        try {
            text = engine::ScriptPlayer::readScriptFile(options.script->string());
        } catch (const engine::FileReadError& e) {
            err << "dressup: cannot read the script: " << e.what() << "\n";
            return 2;
        }
        const engine::ScriptResult parsed = engine::ScriptPlayer::parse(text, script);
        if (!parsed.ok) {
            err << "dressup: " << options.script->string() << ": " << parsed.message << "\n";
            return 2;
        }
        // A screenshot's file is meant from the working folder; the renderer takes relative
        // paths as below the game's data folder, so the script's are made absolute here.
        for (engine::ScriptCommand& c : script) {
            if (c.name == "screenshot" && !c.args.empty()) {
                c.args[0] = std::filesystem::absolute(c.args[0]).lexically_normal().string();
                c.rest = c.args[0];
            }
        }
    }

    engine::RuntimeConfig config;
    config.assetsDir = options.assetsDir.empty() ? defaultAssets_ : options.assetsDir;
    config.dataDir = options.dataDir;
    config.headless = options.headless;
    // The scenes are laid out for upright screens: a --size of another shape plays at the
    // largest upright size that fits it, in a window with bars around it.
    const GameSize played = supportedGameSize(options.width, options.height);
    config.screen.width = played.width;
    config.screen.height = played.height;
    if (options.seed || options.monkey) {
        config.seed = options.seed ? *options.seed : *options.monkey;
        config.seeded = true;
    }
    if (!std::filesystem::is_directory(config.assetsDir / "scenes")) {
        err << "dressup: no game assets in " << config.assetsDir.string()
            << " (no scenes folder); build the game or pass --assets DIR\n";
        return 2;
    }

    // The window comes first (of the asked size): the screen is the largest size of the played
    // aspect that fits its drawable area, and keeps that aspect whatever the window does later
    // (the scenes place their edge-anchored panels once, for the aspect they start with).
    std::unique_ptr<SdlWindow> window;
    auto windowView = [&] {
        const auto [ww, wh] = window->windowSize();
        const auto [dw, dh] = window->drawableSize();
        return ScreenView::letterboxed(played.width, played.height, ww, wh, dw, dh);
    };
    if (!options.headless) {
        try {
            window = std::make_unique<SdlWindow>("Dress-up", options.width, options.height);
            const ScreenView view = windowView();
            config.screen.width = view.gameWidth;
            config.screen.height = view.gameHeight;
        } catch (const std::exception& e) {
            err << "dressup: " << e.what() << " (use --headless to run without a display)\n";
            return 2;
        }
    }

    engine::Runtime runtime(config);
    engine::registerEngineComponents(runtime.components());
    std::unique_ptr<DesktopPlatform> platform;
    try {
        platform = std::make_unique<DesktopPlatform>(runtime, options);
    } catch (const std::invalid_argument& e) {
        err << "dressup: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        err << "dressup: cannot start the host: " << e.what() << "\n";
        return 2;
    }
    runtime.setPlatform(platform->services());
    if (played != GameSize{options.width, options.height})
        runtime.log().info("Screen: " + std::to_string(options.width) + "x" +
                           std::to_string(options.height) +
                           " is not a shape the game is laid out for (upright, width 0.46 "
                           "to 0.75 of the height); it plays at " +
                           std::to_string(runtime.screen().width) + "x" +
                           std::to_string(runtime.screen().height) + " inside it");
    if (setup_) {
        setup_(runtime);
    }
    runtime.log().info(std::string("Drawing: software, ") +
                       std::to_string(platform->renderer().rasterizer().threads()) + " threads" +
                       (window ? ", shown through SDL renderer " + window->rendererName() +
                                     (window->accelerated() ? " (accelerated)" : " (software)")
                               : std::string(", headless")));

    for (const auto& [key, value] : options.prefInts) {
        runtime.prefs().setInt(key, value);
    }
    for (const auto& [key, value] : options.prefTexts) {
        runtime.prefs().setString(key, value);
    }

    if (!runtime.scenes().sceneExists(options.startScene)) {
        err << "dressup: --start-scene: no scene named '" << options.startScene << "' in "
            << runtime.scenes().sceneFolder().string() << "\n";
        return 2;
    }
    try {
        runtime.scenes().loadSceneNow(options.startScene);
    } catch (const std::exception& e) {
        err << "dressup: cannot load the scene '" << options.startScene << "': " << e.what()
            << "\n";
        return 2;
    }

    bool firstFrame = true;
    auto noteFirstFrame = [&] {
        if (firstFrame) {
            firstFrame = false;
            const double ms = millisecondsSince(started);
            std::ostringstream line;
            line.precision(1);
            line << std::fixed << "First frame drawn " << ms << " ms after start";
            runtime.log().info(line.str());
        }
    };

    // Windowed: events go to the input mapper, resizes and F11 to the letterbox. Closing the
    // window (or its destruction from outside) ends the game like its quit button.
    bool closed = false;
    InputMapper mapper(runtime.input());
    mapper.setWindowSize(runtime.screen().width, runtime.screen().height);
    auto relayout = [&] {
        const ScreenView view = windowView();
        runtime.screen().width = view.gameWidth;
        runtime.screen().height = view.gameHeight;
        mapper.setView(view);
    };
    if (window) {
        relayout();
    }
    auto pumpEvents = [&] {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (closed) {
                continue; // the window may be gone: nothing more is asked of it
            }
            if (e.type == SDL_QUIT || window->windowGone(e) ||
                (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
                closed = true;
                continue;
            }
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
                window->toggleFullscreen();
                relayout();
                continue;
            }
            if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                              e.window.event == SDL_WINDOWEVENT_RESIZED)) {
                relayout();
                window->invalidate();
                continue;
            }
            if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                              e.window.event == SDL_WINDOWEVENT_SHOWN ||
                                              e.window.event == SDL_WINDOWEVENT_RESTORED)) {
                window->invalidate();
                continue;
            }
            mapper.handle(e);
        }
    };
    // A frame that looks like the one before is not shown again.
    bool presented = false;
    platform->setFrameListener([&](SoftwareRenderBackend& drawn) {
        if (window) {
            presented = window->presentIfNeeded(drawn.shownFrame(), drawn.frameChanged(),
                                                changedRect(drawn));
        }
        noteFirstFrame();
    });

    int status = 0;
    if (options.monkey) {
        MonkeyOptions monkey;
        monkey.seed = *options.monkey;
        monkey.seconds = options.monkeySeconds;
        monkey.pickImage = options.pickImage;
        monkey.restart = [&] { runtime.scenes().loadSceneNow(options.startScene); };
        MonkeyPlayer player(runtime, 1.0 / options.fps);
        const MonkeyReport report = player.run(monkey);
        runtime.log().info("Monkey: " + report.message);
        if (!report.ok) {
            err << "dressup: --monkey " << monkey.seed
                << ": memory or open files grew: " << report.message << "\n";
            status = 1;
        }
    } else if (!script.empty() || options.script) {
        engine::ScriptPlayer player(runtime, 1.0 / options.fps);
        if (window) {
            // A script in a window: keep the window alive between the script's frames.
            platform->setFrameListener([&](SoftwareRenderBackend& drawn) {
                window->presentIfNeeded(drawn.shownFrame(), drawn.frameChanged(),
                                        changedRect(drawn));
                noteFirstFrame();
                pumpEvents();
                if (closed) {
                    runtime.quit();
                }
            });
        }
        const engine::ScriptResult result = player.run(script);
        if (!result.ok) {
            err << "dressup: " << options.script->string() << ": " << result.message << "\n";
            status = result.exitCode != 0 ? result.exitCode : 1;
        }
    } else if (!window) {
        const double step = 1.0 / options.fps;
        for (long n = 0; !runtime.quitRequested() && (!options.frames || n < *options.frames);
             ++n) {
            runtime.frame(step);
        }
    } else {
        // Paced to the display: a frame shown with vsync waits for it; a frame not shown (the
        // screen stood still) or shown without vsync waits for the next tick of the display's
        // rate (60 a second where it does not say).
        const auto period = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(1.0 / window->refreshRate()));
        auto last = Clock::now();
        auto tick = last;
        while (!closed && !runtime.quitRequested()) {
            pumpEvents();
            const auto now = Clock::now();
            const double dt = std::chrono::duration<double>(now - last).count();
            last = now;
            presented = false;
            runtime.frame(dt);
            if (presented && window->vsync()) {
                tick = Clock::now();
                continue;
            }
            tick += period;
            const auto after = Clock::now();
            if (tick < after) {
                tick = after; // late: start counting again from here
            } else {
                std::this_thread::sleep_until(tick);
            }
        }
    }

    {
        const SoftwareRenderBackend& r = platform->renderer();
        const double pixels = static_cast<double>(runtime.screen().width) * runtime.screen().height;
        std::ostringstream line;
        line.precision(1);
        line << std::fixed << "Frames drawn again: " << r.framesRedrawn() << " of "
             << r.framesDrawn() << ", "
             << (r.framesDrawn() > 0 && pixels > 0
                     ? 100.0 * static_cast<double>(r.pixelsRedrawn()) /
                           (pixels * static_cast<double>(r.framesDrawn()))
                     : 0.0)
             << " % of the pixels of every frame";
        runtime.log().info(line.str());
    }
    {
        const engine::FrameTimes& t = runtime.frameTimes();
        std::ostringstream line;
        line.precision(1);
        line << std::fixed << "Frame times: " << t.frames << " frames, the longest " << t.longestMs
             << " ms (frame " << t.longestFrame << "), " << t.slowFrames << " over "
             << engine::FrameTimes::kSlowMs << " ms";
        runtime.log().info(line.str());
    }
    runtime.log().info("Quitting");
    platform->shutdown();
    return status;
}

} // namespace platform
