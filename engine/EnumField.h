#pragma once

// Declares an enumeration field by name: scene files write the value's name ("MiddleCenter"),
// not its number. An unknown name throws std::invalid_argument listing the choices.

#include "engine/Visitor.h"

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

template <class E, std::size_t N>
E parseEnumName(std::string_view what, std::string_view name,
                const std::array<std::string_view, N>& names) {
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == name)
            return static_cast<E>(i);
    std::string choices;
    for (std::size_t i = 0; i < N; ++i)
        choices += (i ? ", " : "") + std::string(names[i]);
    throw std::invalid_argument("unknown " + std::string(what) + " '" + std::string(name) +
                                "' (one of: " + choices + ")");
}

template <class E, std::size_t N>
void enumField(Visitor& v, std::string_view name, E& value,
               const std::array<std::string_view, N>& names) {
    std::string text(names.at(static_cast<std::size_t>(value)));
    v.field(name, text);
    value = parseEnumName<E>(name, text, names);
}

} // namespace engine
