#include "engine/Button.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Runtime.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace engine {

namespace {

// Finds one named operation among the declarations of a component.
class OperationFinder : public NullVisitor {
public:
    explicit OperationFinder(std::string_view name) : name_(name) {}
    using NullVisitor::operation;
    void operation(std::string_view name, ArgKind kind, const Operation& call) override {
        if (!found_ && name == name_) {
            found_ = true;
            kind_ = kind;
            call_ = call;
        }
    }
    bool found() const { return found_; }
    ArgKind kind() const { return kind_; }
    const Operation& call() const { return call_; }

private:
    std::string_view name_;
    bool found_ = false;
    ArgKind kind_ = ArgKind::None;
    Operation call_;
};

std::optional<int> parseInt(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

} // namespace

void ButtonBinding::visit(Visitor& v) {
    v.field("target", target);
    v.field("component", component);
    v.field("operation", operation);
    v.field("argument", argument);
}

void Button::visit(Visitor& v) {
    v.field("interactable", interactable);
    v.list("onClick", onClick);
    v.field("pressedColor", pressedColor);
    v.field("disabledColor", disabledColor);
    v.operation("Click", [this] { click(); });
}

bool invokeOperation(GameObject& target, std::string_view componentType, std::string_view operation,
                     std::string_view argument, std::string* error) {
    auto fail = [&](std::string why) {
        if (error)
            *error = std::move(why);
        return false;
    };
    for (Component* c : target.components()) {
        if (c->isDestroyed() || (!componentType.empty() && c->typeName() != componentType))
            continue;
        OperationFinder finder(operation);
        c->visit(finder);
        if (!finder.found())
            continue;
        MessageArg arg;
        switch (finder.kind()) {
        case ArgKind::None:
            break;
        case ArgKind::Int: {
            auto value = parseInt(argument);
            if (!value)
                return fail("operation " + std::string(operation) + " takes an integer, not '" +
                            std::string(argument) + "'");
            arg = *value;
            break;
        }
        case ArgKind::Text:
            arg = std::string(argument);
            break;
        }
        finder.call()(arg);
        return true;
    }
    if (!componentType.empty() && !target.getComponent(componentType))
        return fail("no component " + std::string(componentType) + " on " + target.path());
    return fail("no operation " + std::string(operation) + " on " + target.path() +
                (componentType.empty() ? "" : " (" + std::string(componentType) + ")"));
}

void Button::click() {
    ++clickCount_;
    // Copies: an operation may change this button's bindings or destroy it.
    const std::vector<ButtonBinding> bindings = onClick;
    std::vector<int> listenerIds;
    for (const auto& [id, f] : listeners_)
        listenerIds.push_back(id);
    const std::string where = gameObject().path();
    Runtime& rt = runtime();
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        const ButtonBinding& b = bindings[i];
        if (!b.target || b.target->isDestroyed()) {
            rt.logError("Button " + where + ": click binding " + std::to_string(i) +
                        " has no target object");
            continue;
        }
        std::string why;
        try {
            if (!invokeOperation(*b.target, b.component, b.operation, b.argument, &why))
                rt.logError("Button " + where + ": " + why);
        } catch (const std::exception& e) {
            rt.logError("Button " + where + ": " + b.operation + " failed: " + e.what());
        }
    }
    for (int id : listenerIds) {
        auto it = std::find_if(listeners_.begin(), listeners_.end(),
                               [id](const auto& l) { return l.first == id; });
        if (it == listeners_.end())
            continue; // removed by an earlier one
        const auto call = it->second;
        try {
            call();
        } catch (const std::exception& e) {
            rt.logError("Button " + where + ": click listener failed: " + e.what());
        }
    }
}

int Button::addListener(std::function<void()> listener) {
    const int id = nextListener_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void Button::removeListener(int id) {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [id](const auto& l) { return l.first == id; }),
                     listeners_.end());
}

} // namespace engine
