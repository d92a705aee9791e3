/*
 * Looks up a component's operation by name and converts a message argument to the form it takes.
 * The lookup result carries the kind and range that the conversion then checks. A refusal comes
 * back as an empty optional with its reason in `why`, which is left untouched on success.
 */
#include "engine/Operations.h"

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"

#include <charconv>

namespace engine {

namespace {

// Collects the first operation with the wanted name and ignores later ones of that name. It keeps
// only a view of the name, so the text must outlive the finder.
class OperationFinder : public NullVisitor {
public:
    explicit OperationFinder(std::string_view wanted) : wanted_(wanted) {}
    using NullVisitor::operation;
    void operation(std::string_view name, ArgKind kind, const Operation& call,
                   IntRange range) override {
        if (!found_ && name == wanted_)
            found_ = FoundOperation{kind, call, range};
    }
    std::optional<FoundOperation>& found() { return found_; }

private:
    std::string_view wanted_;
    std::optional<FoundOperation> found_;
};

} // namespace

std::optional<FoundOperation> findOperation(Component& component, std::string_view name) {
    OperationFinder finder(name);
    // The component lists its operations in its own order; one that visits its base first, as
    // ParticleSystem does, lets the base's operation win.
    component.visit(finder);
    return std::move(finder.found());
}

std::optional<int> parseIntArgument(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Parsing "3.0" stops at the dot, so ptr falls short of end; a number too large for int sets
    // ec.
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

std::optional<CallArg> convertArgument(const Runtime& runtime, const FoundOperation& found,
                                       const MessageArg& arg, std::string& why) {
    return convertArgument(runtime, found.kind, arg, why, found.range);
}

std::optional<CallArg> convertArgument(const Runtime& runtime, ArgKind kind, const MessageArg& arg,
                                       std::string& why, IntRange range) {
    // With a range of 0 to 5, the value 7 is refused as "7 is out of range (0 to 5)".
    const auto inRange = [&](int v) -> std::optional<CallArg> {
        if (range.contains(v))
            return CallArg{v};
        why = std::to_string(v) + " is out of range (" + std::to_string(range.min) + " to " +
              std::to_string(range.max) + ")";
        return std::nullopt;
    };
    switch (kind) {
    case ArgKind::None:
        // A filled optional holding the empty alternative, which callers must tell apart from the
        // nullopt of a refusal.
        return CallArg{};
    case ArgKind::Text:
        return CallArg{describe(arg)};
    case ArgKind::Int:
        if (const int* v = std::get_if<int>(&arg))
            return inRange(*v);
        if (const std::string* s = std::get_if<std::string>(&arg)) {
            if (auto v = parseIntArgument(*s))
                return inRange(*v);
            why = "'" + *s + "' is not an integer";
            return std::nullopt;
        }
        why = "an integer argument is needed";
        return std::nullopt;
    case ArgKind::Object:
        if (const std::string* s = std::get_if<std::string>(&arg)) {
            // An empty path is refused here without asking the runtime.
            if (GameObject* object = s->empty() ? nullptr : runtime.find(*s))
                return CallArg{object};
            why = "no object '" + *s + "'";
            return std::nullopt;
        }
        why = "an object path is needed";
        return std::nullopt;
    }
    // Reached only when `kind` holds none of the enumerators, as each case returns.
    why = "unknown argument kind";
    return std::nullopt;
}

} // namespace engine
