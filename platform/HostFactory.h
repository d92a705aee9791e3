#pragma once

// The host bridge the app runs with, by the value of --host:
//   "none"         no host (every host call of the game is skipped): nullptr
//   "desktop"      DesktopHost
//   "record:FILE"  RecordingHost appending to FILE
// Anything else throws std::invalid_argument with a message for the command line.
//
//   platform::HostOptions options;
//   options.deny = platform::parseDenyList("camera,storage");   // --host-deny
//   options.pickImage = "/tmp/picture.png";                     // --pick-image
//   options.language = "de";                                    // --language
//   options.dataDir = runtime.paths().dataPath();
//   options.interactive = !headless;
//   options.clock = [&runtime] {
//       return platform::HostClockReading{runtime.time().frameCount(),
//                                         runtime.time().timeAsDouble()};
//   };
//   options.log = [&runtime](engine::LogLevel l, std::string_view t) {
//       runtime.log().write(l, t);
//   };
//   auto host = platform::makeHostBridge(kind, options);
//
// The renderer finds the ad placeholders with adViewOf(host).

#include "platform/DesktopHost.h"
#include "platform/HostAnswers.h"
#include "platform/RecordingHost.h"

#include <memory>
#include <optional>
#include <string_view>

namespace platform {

std::shared_ptr<engine::HostBridge> makeHostBridge(std::string_view kind, HostOptions options);

// The ad placeholders to draw, when the host is the desktop host.
std::optional<AdView> adViewOf(const engine::HostBridge* host);

} // namespace platform
