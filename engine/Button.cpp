/*
 * Turns a click into calls: click() runs the bindings through invokeOperation, which finds the
 * operation by name and converts the text argument, and then runs the code listeners. Since any of
 * these calls may change the button, it works from lists taken at the start. A failed binding or a
 * standard exception is logged and the next one still runs.
 */
#include "engine/Button.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Operations.h"
#include "engine/Runtime.h"

#include <algorithm>

namespace engine {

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
        // An empty componentType matches any component, so the search goes on until one declares
        // the operation.
        if (c->isDestroyed() || (!componentType.empty() && c->typeName() != componentType))
            continue;
        auto found = findOperation(*c, operation);
        if (!found)
            continue;
        std::string why;
        auto arg =
            convertArgument(target.runtime(), *found, MessageArg(std::string(argument)), why);
        // A bad argument ends the search: later components that declare the same operation are not
        // tried.
        if (!arg)
            return fail("operation " + std::string(operation) + ": " + why);
        // Exceptions thrown by the operation pass through to the caller; click() catches and logs
        // them.
        found->call(*arg);
        return true;
    }
    if (!componentType.empty() && !target.getComponent(componentType))
        return fail("no component " + std::string(componentType) + " on " + target.path());
    return fail("no operation " + std::string(operation) + " on " + target.path() +
                (componentType.empty() ? "" : " (" + std::string(componentType) + ")"));
}

void Button::click() {
    // Counted first, so an operation that reads clickCount() sees this click included.
    ++clickCount_;
    // Copies: an operation may change this button's bindings or destroy it.
    const std::vector<ButtonBinding> bindings = onClick;
    // Holds ids, not functions: each is looked up again just before its call, so a listener added
    // during the click waits for the next one.
    std::vector<int> listenerIds;
    for (const auto& [id, f] : listeners_)
        listenerIds.push_back(id);
    // Read before any operation runs, so later messages do not depend on the object's state by
    // then.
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
        // Called through a copy, because a listener that removes itself or adds another would
        // otherwise destroy or move the function while it runs.
        const auto call = it->second;
        try {
            call();
        } catch (const std::exception& e) {
            rt.logError("Button " + where + ": click listener failed: " + e.what());
        }
    }
}

int Button::addListener(std::function<void()> listener) {
    // Ids count up and are not reused after removal: with 1 and 2 gone the next is still 3, so an
    // old id does not remove a newer listener.
    const int id = nextListener_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void Button::removeListener(int id) {
    // An unknown id removes nothing; the order of the remaining listeners is kept.
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [id](const auto& l) { return l.first == id; }),
                     listeners_.end());
}

} // namespace engine
