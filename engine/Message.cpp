/*
 * Turns a message argument into text by testing which alternative the variant holds.
 */
#include "engine/Message.h"

namespace engine {

std::string describe(const MessageArg& arg) {
    if (const int* i = std::get_if<int>(&arg))
        return std::to_string(*i);
    if (const std::string* s = std::get_if<std::string>(&arg))
        return *s;
    return {};
}

} // namespace engine
