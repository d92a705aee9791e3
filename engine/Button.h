#pragma once

// An interface button. A click (see Canvas.h: a press released on the same button) runs its
// bindings in order, each calling a named operation on a component of a target object:
//
//   - type: Button
//     onClick:
//       - {target: GlavnaSkripta, component: ButtonManager, operation: onBtnElemClick, argument: 3}
//       - {target: Canvas/Dialog, operation: Close}
//
// `component` is the component's type name; without it the first component of the target that
// declares the operation is called. The argument is given as text and passed as the operation
// declares it, by the rule of Operations.h: none, an integer (the text must be exactly one), the
// text itself, or the scene object at that path. A binding that finds no target, no such
// operation or a bad argument logs an error and the next binding runs.

#include "engine/Component.h"
#include "engine/Math.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class GameObject;

struct ButtonBinding {
    GameObject* target = nullptr;
    std::string component;
    std::string operation;
    std::string argument;

    void visit(Visitor& v);
};

class Button : public Component {
public:
    DRESSUP_COMPONENT(Button)

    bool interactable = true;
    std::vector<ButtonBinding> onClick;
    // Tints of the UIImage on the button's own object while it is held down, and while it is not
    // interactable (multiplied into the image's colour when drawn).
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{1, 1, 1, 1};

    void visit(Visitor& v) override;

    // Runs the bindings and listeners now (what a tap does), even when not interactable.
    void click();
    // Code listeners, run after the bindings. The number returned removes the listener again
    // (a component that listens removes itself before it goes).
    int addListener(std::function<void()> listener);
    void removeListener(int id);
    void removeAllListeners() { listeners_.clear(); }

    // How many clicks this button has run.
    int clickCount() const { return clickCount_; }

private:
    std::vector<std::pair<int, std::function<void()>>> listeners_;
    int nextListener_ = 1;
    int clickCount_ = 0;
};

// Calls the named operation on a component of `target` (of the type `componentType`, or the
// first declaring it when that is empty) with the argument given as text. Returns false and
// explains in `error` when nothing was called.
bool invokeOperation(GameObject& target, std::string_view componentType, std::string_view operation,
                     std::string_view argument, std::string* error);

} // namespace engine
