#pragma once

#include <string>
#include <variant>

namespace engine {

// The one optional argument of a message or a bound operation: nothing, an integer or a text.
using MessageArg = std::variant<std::monostate, int, std::string>;

// How an operation takes its argument.
enum class ArgKind { None, Int, Text };

// Text of an argument for logs and recordings: "" for none.
std::string describe(const MessageArg& arg);

} // namespace engine
