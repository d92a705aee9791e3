#pragma once

// The scripted headless player: runs a text script of commands against a Runtime, one frame at
// a time at a fixed step. One command per line, `#` starts a comment:
//   wait SECONDS | frames N
//   tap X Y | tap-object PATH | press X Y | move X Y | release X Y   (and press2, move2, ...)
//   drag X1 Y1 X2 Y2 SECONDS | back
//   send OBJECT MESSAGE [ARG] | screenshot FILE
//   expect-scene NAME | expect-active PATH | expect-inactive PATH | expect-pref KEY VALUE
//   expect-log TEXT | wait-log SECONDS TEXT   (frames until a log line holds TEXT, for at most
//                                              SECONDS of real time: downloads take real time)
// Script coordinates are pixels from the top-left corner of the screen, or shares of its width
// and height with a '%' ("tap 50% 95%" at the middle of the bottom edge, at any screen size).

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace engine {

class Runtime;

struct ScriptCommand {
    int line = 0;
    std::string name;
    std::vector<std::string> args;
    std::string rest; // everything after the command name, trimmed (for TEXT arguments)
};

struct ScriptResult {
    bool ok = true;
    int exitCode = 0;    // 0 ran to the end, 1 an expectation failed, 2 a bad script or command
    int line = 0;        // of the failing command
    std::string message; // "line 7: expect-scene: expected ScenaMain, found Splash"
};

class ScriptPlayer {
public:
    // Numbers in a script are at most this (a day and more of waiting, any coordinate); larger
    // ones are a bad script (exit code 2).
    static constexpr double kMaxNumber = 1e6;
    static constexpr std::size_t kMaxScriptBytes = 16u << 20;

    explicit ScriptPlayer(Runtime& runtime, double frameSeconds = 1.0 / 60.0);

    // Parses a script; a syntax error (unknown command, bad arguments) fails with its line.
    static ScriptResult parse(const std::string& text, std::vector<ScriptCommand>& out);
    // Runs every command in order. Stops at the first failure.
    ScriptResult run(const std::vector<ScriptCommand>& commands);
    ScriptResult runText(const std::string& text);
    ScriptResult runFile(const std::string& path);
    // The text of a script file: a regular file of at most kMaxScriptBytes, else FileReadError
    // saying why ("<path>: not a regular file (a folder)").
    static std::string readScriptFile(const std::string& path);

    // Runs frames; stops early when the game asked to quit.
    void frames(int count);
    double frameSeconds() const { return frameSeconds_; }

    // The text the debug log holds so far (expect-log searches it). Defaults to the engine Log.
    void setLogSource(std::function<std::string()> source) { logSource_ = std::move(source); }

private:
    ScriptResult execute(const ScriptCommand& c);
    ScriptResult tapObject(const ScriptCommand& c);
    ScriptResult screenshot(const ScriptCommand& c);

    Runtime& runtime_;
    double frameSeconds_;
    std::function<std::string()> logSource_;
};

} // namespace engine
