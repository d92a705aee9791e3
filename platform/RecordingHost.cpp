/*
 * Turns host calls and opened links into single-line JSON objects and sends them to a file or to a
 * vector, a choice fixed by the constructor. Both record functions take one clock reading, build
 * the whole line in memory and hand it to write(), the one place that knows the destination.
 * Values pass through jsonValue(), which sends numbers and texts to the helpers that keep each
 * line valid JSON.
 */
#include "platform/RecordingHost.h"

#include "engine/FileRead.h"
#include "engine/Services.h"
#include "engine/Utf8.h"
#include "host/HostProtocol.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <unistd.h>

namespace platform {

namespace {

// JSON has no form for NaN or infinity, so these become null. to_chars without a precision gives
// the shortest text that reads back as the same double, and it ignores the locale, so the decimal
// separator is a point.
std::string jsonNumber(double value) {
    if (!std::isfinite(value))
        return "null";
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc())
        return "null";
    return std::string(buffer, end);
}

std::string jsonValue(const engine::HostValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            // The types are matched exactly, with no conversions. A new alternative in HostValue
            // would fall into the last branch and compile only if it converts to a string_view.
            if constexpr (std::is_same_v<T, bool>)
                return v ? "true" : "false";
            else if constexpr (std::is_same_v<T, std::int64_t>)
                return std::to_string(v);
            else if constexpr (std::is_same_v<T, double>)
                return jsonNumber(v);
            else
                return jsonString(v);
        },
        value);
}

} // namespace

std::string jsonString(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            // A length of 0 is treated as a bad byte: it alone is replaced, and decoding resumes
            // at the next byte. Other sequences are copied whole, unescaped.
            const std::size_t n = engine::utf8SequenceLength(text, i);
            if (n == 0) {
                out += "\\ufffd";
                ++i;
            } else {
                out.append(text.substr(i, n));
                i += n;
            }
            continue;
        }
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (c < 0x20 || c == 0x7f) {
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
            } else {
                out += static_cast<char>(c);
            }
        }
        ++i;
    }
    out += '"';
    return out;
}

RecordingHost::RecordingHost(std::filesystem::path file, HostOptions options)
    : HostAnswers(std::move(options)), file_(std::move(file)), toFile_(true) {
    if (file_.has_parent_path()) {
        std::error_code ec;
        // A failure here is not reported by itself; the opening below then fails and throws.
        std::filesystem::create_directories(file_.parent_path(), ec);
    }
    try {
        out_ = engine::openForAppending(file_);
    } catch (const engine::ServiceError& e) {
        throw std::runtime_error(std::string("--host record: ") + e.what());
    }
}

RecordingHost::RecordingHost(HostOptions options) : HostAnswers(std::move(options)) {}

RecordingHost::~RecordingHost() {
    // Runs while this class's members still exist, so a call recorded during shutdown would still
    // have its destination.
    shutdown();
}

void RecordingHost::installed() {
    if (auto language = configuredLanguage())
        send(options().receivers.splash, game::hostcallback::kLanguage, *language);
}

void RecordingHost::recordCall(std::string_view method, const std::vector<engine::HostValue>& args,
                               const std::optional<engine::HostValue>& result,
                               const std::string* error) {
    const HostClockReading t = now();
    std::string line = "{\"frame\":" + std::to_string(t.frame) + ",\"time\":" + jsonNumber(t.time) +
                       ",\"method\":" + jsonString(method) + ",\"args\":[";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i)
            line += ',';
        line += jsonValue(args[i]);
    }
    line += ']';
    // A call with neither result nor error simply ends after its arguments.
    if (result)
        line += ",\"result\":" + jsonValue(*result);
    if (error)
        line += ",\"error\":" + jsonString(*error);
    line += '}';
    ++calls_;
    write(std::move(line));
}

void RecordingHost::recordLink(std::string_view url) {
    const HostClockReading t = now();
    write("{\"frame\":" + std::to_string(t.frame) + ",\"time\":" + jsonNumber(t.time) +
          ",\"link\":" + jsonString(url) + "}");
}

void RecordingHost::write(std::string line) {
    if (!toFile_) {
        lines_.push_back(std::move(line));
        return;
    }
    line += '\n';
    ssize_t written = 0;
    // Text and line end go out in one call. It is repeated only when interrupted before anything
    // was written, so no part of a line is doubled.
    do {
        written = ::write(out_.get(), line.data(), line.size());
    } while (written < 0 && errno == EINTR);
    if (written != static_cast<ssize_t>(line.size()))
        log(engine::LogLevel::Error, "host: cannot write the recording " + file_.string());
}

} // namespace platform
