#pragma once

#include <climits>
#include <string>
#include <variant>

namespace engine {

class GameObject;

// The one optional argument of a message or a bound operation as it is sent: nothing, an
// integer or a text.
using MessageArg = std::variant<std::monostate, int, std::string>;

// How an operation takes its argument: nothing, an integer, a text, or a scene object (sent as
// its object path and looked up when the operation is called).
enum class ArgKind { None, Int, Text, Object };

// The values an integer operation accepts from a message, a binding or the host; others are
// refused before the operation is called, so no outside number reaches arithmetic it could
// overflow.
struct IntRange {
    int min = 0;
    int max = 0;
    bool contains(int v) const { return v >= min && v <= max; }
    static constexpr IntRange any() { return {INT_MIN, INT_MAX}; }
};

// The argument as the operation receives it, after conversion (see Operations.h).
using CallArg = std::variant<std::monostate, int, std::string, GameObject*>;

// Text of an argument for logs and recordings: "" for none.
std::string describe(const MessageArg& arg);

} // namespace engine
