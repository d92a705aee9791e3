// Interface buttons: taps on the topmost element, click bindings to named operations, presses
// that end elsewhere, disabled and broken bindings.

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Drawables.h"
#include "engine/Physics.h"
#include "engine/UIImage.h"
#include "widgets_fixture.h"

using namespace engine;
using namespace widgetstest;
using coretest::Lines;

namespace {

// World (x, y) is screen (360 + 100x, 640 + 100y).
const std::string kButtons = std::string("objects:") + kCamera + R"(
  - name: Target
    components: [{type: Probe, tag: t}]
  - name: Canvas
    components: [{type: Canvas}]
    children:
      - name: Back
        components:
          - {type: UIRect, size: [4, 4]}
          - {type: UIImage}
          - type: Button
            onClick: [{target: Target, component: Probe, operation: Ping}]
      - name: Front
        position: [1, 0]
        components:
          - {type: UIRect, size: [2, 2]}
          - {type: UIImage}
          - type: Button
            onClick:
              - {target: Target, operation: Add, argument: 3}
              - {target: Target, operation: Say, argument: hello}
        children:
          - name: Label
            components: [{type: UIRect, size: [1, 1]}, {type: UIText, text: OK}]
      - name: Locked
        position: [-2.5, 4]
        components:
          - {type: UIRect, size: [1, 1]}
          - {type: UIImage}
          - {type: Button, interactable: false, onClick: [{target: Target, operation: Ping}]}
      - name: Broken
        position: [2.5, 4]
        components:
          - {type: UIRect, size: [1, 1]}
          - {type: UIImage}
          - type: Button
            onClick:
              - {target: Target, operation: Add, argument: three}
              - {target: Target, operation: Nope}
              - {target: Target, component: Plain, operation: Ping}
              - {target: Target, operation: Ping}
      - name: Dialog
        position: [-2.5, -4]
        components: [{type: Canvas}]
        children:
          - name: Ok
            components:
              - {type: UIRect, size: [1, 1]}
              - {type: UIImage}
              - {type: Button, onClick: [{target: Target, operation: Add, argument: 5}]}
)";

// Back covers x -2..2 and Front x 0..2, so a tap at x 1.5 lies on both and one at x -1.5 on Back
// alone. Most tests choose between these two points. The target's Probe writes what it is asked to
// do in the journal, which calls() reads.
class Buttons : public WidgetTest {
protected:
    void SetUp() override { load("Buttons", kButtons); }
    // What the target did besides its hooks.
    Lines calls() {
        Lines out;
        // Lines of the probe tagged t begin with "t:". Both spellings of update are dropped
        // because the frames run by a tap would otherwise fill the result with hooks. A Say
        // argument containing either word would be dropped too.
        for (const auto& l : takeJournal())
            if (l.rfind("t:", 0) == 0 && l.find("update") == std::string::npos &&
                l.find("Update") == std::string::npos)
                out.push_back(l);
        return out;
    }
    static Vec2 screen(float x, float y) { return {360 + 100 * x, 640 + 100 * y}; }
};

TEST_F(Buttons, ATapClicksTheTopmostButtonUnderIt) {
    // Empties the journal of what loading the scene left there, so that the first case sees just
    // its own tap.
    calls();
    struct Case {
        Vec2 at;
        Lines expected;
    } cases[] = {
        {screen(1.5f, 0), {"t:Add 3", "t:Say hello"}}, // the later sibling lies on top
        {screen(1, 0), {"t:Add 3", "t:Say hello"}},    // its label leads up to it
        {screen(-1.5f, 0), {"t:Ping"}},                // the part of Back left uncovered
        {screen(-3, 0), {}},                           // nothing there
        {screen(-2.5f, -4), {"t:Add 5"}},              // once, by its own canvas
    };
    for (const auto& c : cases) {
        tap(c.at);
        EXPECT_EQ(calls(), c.expected) << c.at.x << "," << c.at.y;
    }
    // Clicks are counted per tap and not per binding: two cases hit Front, each running two
    // bindings, and the count is 2.
    EXPECT_EQ(component<Button>("Canvas/Front").clickCount(), 2);
}

TEST_F(Buttons, APressReleasedOverAnotherButtonClicksNothing) {
    calls();
    run().input().press(0, screen(1.5f, 0));
    frames(1);
    run().input().move(0, screen(1.5f, 0.05f)); // a small wobble is still a tap
    frames(1);
    // The press began on Front and ends over Back. A click needs both ends on the same button, so
    // neither counts one.
    run().input().release(0, screen(-1.5f, 0));
    frames(1);
    EXPECT_EQ(calls(), Lines{});
    EXPECT_EQ(component<Button>("Canvas/Front").clickCount(), 0);
    EXPECT_EQ(component<Button>("Canvas/Back").clickCount(), 0);
}

TEST_F(Buttons, AHeldButtonIsDrawnTinted) {
    // Reads the tint from the first quad handed to the renderer. An object that is not drawn gives
    // the clear colour, which cannot be mistaken for any colour expected below.
    auto colourOf = [this](const std::string& name) {
        for (const auto& d : collectDrawables(run()))
            if (d.object->name() == name && !d.quads.empty())
                return d.quads[0].color;
        return Color::clear();
    };
    EXPECT_EQ(colourOf("Front"), Color::white());
    run().input().press(0, screen(1.5f, 0));
    // The press is queued input; a frame has to run before the button takes it up and shows its
    // pressed tint.
    frames(1);
    EXPECT_EQ(colourOf("Front"), (Color{0.78f, 0.78f, 0.78f, 1}));
    EXPECT_EQ(colourOf("Back"), Color::white());
    run().input().release(0, screen(1.5f, 0));
    frames(1);
    EXPECT_EQ(colourOf("Front"), Color::white());
    // Locked is not interactable, so its disabled colour shows at once, with no input and no frame
    // in between.
    component<Button>("Canvas/Locked").disabledColor = {1, 1, 1, 0.5f};
    EXPECT_EQ(colourOf("Locked"), (Color{1, 1, 1, 0.5f}));
}

TEST_F(Buttons, ElementsThatAreNoTargetsLetTheTapThrough) {
    calls();
    component<UIImage>("Canvas/Front").raycastTarget = false;
    // The label has to go as well: it covers x 0.5..1.5, so the tap lies on its edge, and a tap on
    // the label leads up to Front.
    object("Canvas/Front/Label").setActive(false);
    tap(screen(1.5f, 0));
    EXPECT_EQ(calls(), Lines{"t:Ping"});
}

TEST_F(Buttons, AButtonThatIsNotInteractableSwallowsTheTap) {
    calls();
    tap(screen(-2.5f, 4));
    EXPECT_EQ(calls(), Lines{});
    // The same point is tapped again with just this flag changed, which shows that the flag alone
    // held the click back.
    component<Button>("Canvas/Locked").interactable = true;
    tap(screen(-2.5f, 4));
    EXPECT_EQ(calls(), Lines{"t:Ping"});
}

TEST_F(Buttons, BrokenBindingsAreLoggedAndTheOthersStillRun) {
    calls();
    // The three bindings that fail come before the good one, so the Ping at the end shows that a
    // failure does not end the pass.
    tap(screen(2.5f, 4));
    EXPECT_EQ(calls(), Lines{"t:Ping"});
    EXPECT_TRUE(logHas("operation Add: 'three' is not an integer"));
    EXPECT_TRUE(logHas("no operation Nope on Target"));
    EXPECT_TRUE(logHas("no component Plain on Target"));
}

TEST_F(Buttons, AButtonGoneBeforeTheReleaseClicksNothing) {
    calls();
    run().input().press(0, screen(1.5f, 0));
    frames(1);
    object("Canvas/Front").destroy();
    // Lets the destruction take effect while the finger is still down, before the release is
    // handled.
    frames(1);
    run().input().release(0, screen(1.5f, 0));
    frames(1);
    // The press was on Front; Back lies under the release point but was not pressed.
    EXPECT_EQ(calls(), Lines{});
    EXPECT_EQ(component<Button>("Canvas/Back").clickCount(), 0);
}

TEST_F(Buttons, AnInactiveCanvasOrButtonTakesNoTaps) {
    calls();
    object("Canvas/Back").setActive(false);
    tap(screen(-1.5f, 0));
    // Back is made active again so that the second tap can be stopped by nothing but the canvas
    // flag.
    object("Canvas/Back").setActive(true);
    component<Canvas>("Canvas").interactable = false;
    tap(screen(-1.5f, 0));
    EXPECT_EQ(calls(), Lines{});
}

// Bindings and messages find operations alike and convert their argument by one rule.
TEST_F(Buttons, BindingsAndMessagesConvertArgumentsByOneRule) {
    struct Case {
        const char* operation;
        const char* argument;
        const char* call; // what the operation receives, "" when it is refused
    };
    // Add takes a whole number from -1000 to 1000, and the entire text must be that number:
    // spaces, a plus sign, a decimal point or no digits at all are refused. 2147483648 does not
    // fit an int, while 2147483647 does and fails on the range. Say takes its text unchanged,
    // spaces included, Ping ignores its argument, and Close needs the path of an existing object.
    const Case cases[] = {
        {"Add", "7", "t:Add 7"},
        {"Add", "-2", "t:Add -2"},
        {"Add", " 7", ""},
        {"Add", "+7", ""},
        {"Add", "7 ", ""},
        {"Add", "", ""},
        {"Add", "3.0", ""},
        {"Add", "2147483648", ""},
        {"Add", "1000", "t:Add 1000"},
        {"Add", "-1000", "t:Add -1000"},
        {"Add", "1001", ""},
        {"Add", "2147483647", ""},
        {"Add", "-2147483648", ""},
        {"Say", "12", "t:Say 12"},
        {"Say", " spaced ", "t:Say  spaced "},
        {"Ping", "ignored", "t:Ping"},
        {"Close", "Canvas/Dialog", "t:Close Dialog"},
        {"Close", "Canvas/Nobody", ""},
        {"Close", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " '" + c.argument + "'");
        // An empty call text marks a refusal: its first character is the terminating zero, so
        // nothing is expected in the journal.
        const Lines expected = *c.call ? Lines{c.call} : Lines{};
        calls();
        std::string why;
        EXPECT_EQ(invokeOperation(object("Target"), "Probe", c.operation, c.argument, &why),
                  *c.call != 0)
            << why;
        // Checked between the two ways of calling, because reading the journal empties it and each
        // way must leave its own entry.
        EXPECT_EQ(calls(), expected);
        // The result is the number of receivers that took the message: 1 for the probe, 0 when the
        // argument is refused. The argument is wrapped so that it goes out as a std::string and
        // not as a character pointer.
        EXPECT_EQ(object("Target").sendMessage(c.operation, std::string(c.argument)),
                  *c.call ? 1 : 0);
        EXPECT_EQ(calls(), expected);
    }
    // An int goes to an integer or text operation as it is, never to an object one.
    EXPECT_EQ(object("Target").sendMessage("Add", 5), 1);
    // The int is turned into text here and arrives as "5".
    EXPECT_EQ(object("Target").sendMessage("Say", 5), 1);
    EXPECT_EQ(object("Target").sendMessage("Close", 5), 0);
    // Numbers outside the operation's range are refused however they come.
    EXPECT_EQ(object("Target").sendMessage("Add", 2147483647), 0);
    EXPECT_TRUE(rt().log().contains("2147483647 is out of range (-1000 to 1000)"));
    // Two entries for four messages: the refused Close and the Add out of range never reached the
    // operation.
    EXPECT_EQ(calls(), (Lines{"t:Add 5", "t:Say 5"}));
    std::string why;
    // Target does have a Ping, but on its Probe. Naming a component restricts the search to it, so
    // the call fails and the reason names the component.
    EXPECT_FALSE(invokeOperation(object("Target"), "Camera", "Ping", "", &why));
    EXPECT_NE(why.find("no component Camera"), std::string::npos) << why;
}

} // namespace

namespace {

TEST_F(Buttons, CodeListenersRunAfterTheBindingsUntilRemoved) {
    calls();
    Button& front = component<Button>("Canvas/Front");
    int heard = 0, second = 0;
    // Declared ahead of both listeners because the first one captures it by reference; its value
    // is known only once the second has been added.
    int secondId = 0;
    const int first = front.addListener([&] {
        ++heard;
        front.removeListener(secondId); // removed during the pass: not called in it
    });
    secondId = front.addListener([&] { ++second; });
    tap(screen(1.5f, 0));
    EXPECT_EQ(calls(), (Lines{"t:Add 3", "t:Say hello"}));
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(second, 0);
    front.removeListener(first);
    // By now both listeners are gone, the second since the first tap, so this tap leaves the count
    // at 1.
    tap(screen(1.5f, 0));
    EXPECT_EQ(heard, 1);
}

} // namespace
