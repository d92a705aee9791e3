#pragma once

// The one lookup of named operations, shared by messages (GameObject::sendMessage, the host's
// answers, scripts) and button bindings (Button.h), with one rule for arguments:
//
//   operation takes   argument accepted
//   nothing           anything (ignored)
//   an integer        an int, or a text that is exactly a decimal integer: optional '-', then
//                     digits ("3", "-2"); " 3", "+3", "3 ", "3.0" and "" are refused; either way
//                     within the range the operation declares
//   a text            a text as it is, or an int written in decimal
//   a scene object    a text naming the object by its path (Runtime::find); a path that finds
//                     nothing, or an int, is refused
//
// A refused argument calls nothing and explains why.

#include "engine/Message.h"
#include "engine/Visitor.h"

#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Component;
class Runtime;

struct FoundOperation {
    ArgKind kind = ArgKind::None;
    Visitor::Operation call;
    IntRange range = IntRange::any();
};

// The operation `name` as `component` declares it in visit(), or nothing.
std::optional<FoundOperation> findOperation(Component& component, std::string_view name);

// A text that is exactly a decimal integer in the int range, else nothing.
std::optional<int> parseIntArgument(std::string_view text);

// `arg` converted for an operation of `kind`, or nothing with the reason in `why`.
std::optional<CallArg> convertArgument(const Runtime& runtime, ArgKind kind, const MessageArg& arg,
                                       std::string& why, IntRange range = IntRange::any());
// The same for a found operation (its kind and range).
std::optional<CallArg> convertArgument(const Runtime& runtime, const FoundOperation& found,
                                       const MessageArg& arg, std::string& why);

} // namespace engine
