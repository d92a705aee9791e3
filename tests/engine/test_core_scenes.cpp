// Scenes: files and their errors, templates, copies, messages, immediate and held loads.

#include "core_fixture.h"
#include "engine/SceneLoader.h"

#include <cctype>
#include <thread>

using namespace engine;
using namespace coretest;

namespace {

class Scenes : public CoreTest {};

// Covers the kinds of field a file can set: plain values, a list, references to objects and to
// components, and a list of references with an empty place in it.
TEST_F(Scenes, FieldsReferencesAndTransformsComeFromTheFile) {
    writeScene("S", R"(
objects:
  - name: Canvas
    position: [1, 2]
    rotation: 90
    scale: 2
    children:
      - name: Panel
        active: false
        position: [3, 0, 5]
        components:
          - type: Probe
            tag: panel
            count: 7
            speed: 1.5
            text: "Zdravo svete"
            target: Canvas
            peer: Other
            numbers: [3, 1, 2]
            objects: [Canvas, Canvas/Panel, ~]
  - name: Other
    components: [{type: Probe, tag: other, enabled: false}]
)");
    rt().scenes().loadSceneNow("S");
    GameObject* panel = rt().find("Canvas/Panel"); // inactive objects are found by path
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->activeInHierarchy());
    Probe* p = panel->getComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->tag, "panel");
    EXPECT_EQ(p->count, 7);
    EXPECT_FLOAT_EQ(p->speed, 1.5f);
    EXPECT_EQ(p->text, "Zdravo svete");
    EXPECT_EQ(p->target, rt().find("Canvas"));
    // The file names an object, but the field holds a component, so the loader looks up the
    // matching component on that object. Other is defined after Panel, so references are settled
    // once the objects exist.
    EXPECT_EQ(p->peer, rt().find("Other")->getComponent<Probe>());
    EXPECT_EQ(p->numbers, (std::vector<int>{3, 1, 2}));
    // The tilde is YAML's null and becomes an empty reference, so the list keeps its three places.
    EXPECT_EQ(p->objects, (std::vector<GameObject*>{rt().find("Canvas"), panel, nullptr}));
    EXPECT_FALSE(rt().find("Other")->getComponent<Probe>()->enabled());

    // World placement: parent at (1,2) turned 90 degrees and scaled 2.
    const Vec3 w = panel->position();
    // The local position (3,0,5) is scaled by 2 to (6,0,10), turned by 90 degrees about z to
    // (0,6,10) and moved by (1,2,0), which gives (1,8,10).
    EXPECT_NEAR(w.x, 1.0f, 1e-5);
    EXPECT_NEAR(w.y, 8.0f, 1e-5);
    EXPECT_NEAR(w.z, 10.0f, 1e-5);
    EXPECT_NEAR(panel->rotationZ(), 90.0f, 1e-5);
    // A single number for scale applies to all three axes.
    EXPECT_EQ(panel->lossyScale(), (Vec3{2, 2, 2}));
    EXPECT_EQ(panel->path(), "Canvas/Panel");
}

// Runs a table of faulty files through the loader. Lines are counted from 1, and an error must
// point at the line of the faulty entry, not at the start of the object around it.
TEST_F(Scenes, BadFilesNameTheFileTheLineAndTheFault) {
    struct Case {
        const char* yaml;
        int line;
        const char* says;
    };
    // To add a case, count the line breaks in the text up to the fault: in the first one the
    // unknown key stands after two of them, so the line is 3.
    const Case cases[] = {
        {"objects:\n  - name: A\n    colour: red\n", 3, "unknown key 'colour'"},
        {"objects:\n  - name: A\n    components:\n      - type: Nope\n", 4,
         "unknown component type 'Nope'"},
        {"objects:\n  - name: A\n    components:\n      - type: Probe\n        cont: 1\n", 5,
         "unknown field 'cont' of Probe"},
        {"objects:\n  - name: A\n    components:\n      - type: Probe\n        count: many\n", 5,
         "field 'count': expected an integer, found many"},
        {"objects:\n  - name: A\n    components:\n      - type: Probe\n        target: B/C\n", 5,
         "no object 'B/C'"},
        {"objects:\n  - name: A\n    components:\n      - type: Probe\n        peer: A\n"
         "  - name: B\n    components: [{type: Probe, peer: B/X}]\n",
         7, "no object 'B/X'"},
        {"objects:\n  - name: A\n    position: [1]\n", 3, "position: expected a list of 2 or 3"},
        {"objects:\n  - name: A\n   - bad indent\n", 3, ""},
        {"objects:\n  - components: []\n", 2, "an object needs a name"},
        {"objects:\n  - name: A\n    template: Missing\n", 3, "no template 'Missing'"},
        {"thing: 1\nobjects: []\n", 1, "unknown key 'thing' in the scene"},
        // Keys that are no text: an anchored empty key, a list, and a template named by a list.
        {"objects:\n  - {name: A, &k : [1]}\n", 2, "a key in an object must be a text"},
        {"objects:\n  - name: A\n    [x]: 1\n", 3, "a key in an object must be a text"},
        {"? [objects]\n: []\n", 1, "a key in the scene must be a text"},
        {"templates:\n  ? [T]\n  : {name: T}\nobjects: []\n", 2, "a template is named by a text"},
        {"objects:\n  - name: A\n    components:\n      - {type: Probe, [11.4, 2.6]}\n", 4,
         "a field of Probe is named by a list, not a text"},
    };
    for (const Case& c : cases) {
        // The same name is written again for each case, so the loader has to read the file afresh
        // each time.
        writeScene("Bad", c.yaml);
        try {
            rt().scenes().loadSceneNow("Bad");
            ADD_FAILURE() << "loaded: " << c.yaml;
        } catch (const SceneError& e) {
            const std::string what = e.what();
            const std::string where =
                (dir_ / "scenes" / "Bad.yaml").string() + ":" + std::to_string(c.line) + ": ";
            // rfind with position 0 looks at the start only, so this checks that the message
            // begins with the path and the line.
            EXPECT_EQ(what.rfind(where, 0), 0u) << what;
            EXPECT_NE(what.find(c.says), std::string::npos) << what;
        }
    }
}

// A few hundred bytes that stand for billions of objects, through aliases or templates, fail
// quickly at the limit with the file and line named.
TEST_F(Scenes, ExpansionIsCappedWithTheFileAndLine) {
    // Aliases: each level is ten uses of the level below, defined at its first use.
    std::string level = "&c0 [{name: a}, {name: a}, {name: a}, {name: a}, {name: a}]";
    // Level 0 holds 5 objects and each level above holds 5 objects with the level below as
    // children, so level k stands for 5 to the power k + 1 leaves. Level 7 already has 390625,
    // past the limit of 200000, and level 9 has 9765625.
    for (int k = 1; k <= 9; ++k) {
        const std::string below = "*c" + std::to_string(k - 1);
        // The level below is written out inside the first object, before the aliases that name it,
        // because YAML needs an anchor to come before its use.
        std::string next = "&c" + std::to_string(k) + " [{name: a, children: " + level + "}";
        for (int i = 0; i < 4; ++i)
            next += ", {name: a, children: " + below + "}";
        level = next + "]";
    }
    const std::string aliases = "objects:\n  - name: root\n    children: " + level + "\n";
    // Keeps the test honest: the file itself must stay small, so that the limit is reached by
    // expansion and not by length.
    ASSERT_LT(aliases.size(), 1500u);

    // Templates: each one holds six of the one below.
    std::string templates = "templates:\n  T0: {name: a}\n";
    // T1 holds 6 objects, T2 holds 6 of those, and so on up to T7, which stands for 335923 objects
    // in total. T6 alone comes to 55987 and is already past the limit of 50000.
    for (int k = 1; k <= 7; ++k) {
        templates += "  T" + std::to_string(k) + ": {name: a, children: [";
        for (int i = 0; i < 6; ++i)
            templates += std::string(i ? ", " : "") + "{template: T" + std::to_string(k - 1) + "}";
        templates += "]}\n";
    }
    templates += "objects:\n  - template: T7\n";
    ASSERT_LT(templates.size(), 1500u);

    // Holds a reference to the text, which is fine because both strings live until the end of the
    // test.
    struct Case {
        const std::string& yaml;
        const char* says;
    };
    // The two limits differ: aliases are counted as values while they are expanded, templates as
    // objects while they are laid out.
    for (const Case& c : {Case{aliases, "more than 200000 values once aliases are expanded"},
                          Case{templates, "more than 50000 objects once templates are laid out"}}) {
        writeScene("Bomb", c.yaml);
        try {
            rt().scenes().loadSceneNow("Bomb");
            ADD_FAILURE() << "loaded: " << c.yaml;
        } catch (const SceneError& e) {
            const std::string what = e.what();
            EXPECT_EQ(what.rfind((dir_ / "scenes" / "Bomb.yaml").string() + ":", 0), 0u) << what;
            EXPECT_NE(what.find(c.says), std::string::npos) << what;
            // A line number follows the file name.
            const auto colon = (dir_ / "scenes" / "Bomb.yaml").string().size() + 1;
            // The cast matters, because isdigit is undefined for negative values and char may be
            // signed.
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(what[colon]))) << what;
        }
    }
}

// An object that names a template starts from the template's content and lays its own entries over
// it; the same template can also be built by code.
TEST_F(Scenes, TemplatesAreLaidOverAndCanBeBuiltWhileRunning) {
    writeScene("T", R"(
templates:
  Banner:
    name: Banner
    scale: [2, 2, 1]
    components: [{type: Probe, tag: banner, count: 1, target: ./Label}]
    children:
      - name: Label
        components: [{type: Plain, value: 4}]
objects:
  - name: Column
    children:
      - template: Banner
        name: First
        position: [0, 1]
        components: [{type: Probe, count: 5}]
        children: [{name: Extra}]
)");
    rt().scenes().loadSceneNow("T");
    GameObject* first = rt().find("Column/First");
    ASSERT_NE(first, nullptr);
    Probe* p = first->getComponent<Probe>();
    // The Probe in the object and the one in the template are merged by type: the tag stays from
    // the template, the count 5 replaces 1, and there is still one Probe.
    EXPECT_EQ(p->tag, "banner");
    EXPECT_EQ(p->count, 5);
    // ./Label is looked up from the object that carries the component, so it finds the label of
    // this copy although the object is now called First.
    EXPECT_EQ(p->target, rt().find("Column/First/Label"));
    EXPECT_EQ(first->getComponents<Probe>().size(), 1u);
    // Scale is not mentioned in the object and stays as in the template; the position has two
    // numbers, so z is 0.
    EXPECT_EQ(first->localScale(), (Vec3{2, 2, 1}));
    EXPECT_EQ(first->localPosition(), (Vec3{0, 1, 0}));
    // Children are added to those of the template and don't replace them, since Label was found
    // above as well.
    EXPECT_NE(rt().find("Column/First/Extra"), nullptr);

    takeJournal();
    Scene& scene = *rt().scenes().activeScene();
    GameObject& made = scene.instantiate("Banner", rt().find("Column"));
    EXPECT_EQ(made.path(), "Column/Banner");
    // It woke with its fields already set.
    EXPECT_EQ(takeJournal(), (Lines{"banner:awake", "banner:onEnable"}));
    // The relative reference leads to the new object's own label, not to the one under First.
    EXPECT_EQ(made.getComponent<Probe>()->target, made.find("Label"));
    // An unknown template name throws the same error type as a faulty file.
    EXPECT_THROW(scene.instantiate("Nope"), SceneError);
}

// A reference that points into the copied subtree is moved to the matching object in the copy,
// while one that points outside is kept as it is.
TEST_F(Scenes, CopiesKeepFieldsAndPointInsideThemselves) {
    writeScene("C", R"(
objects:
  - name: Holder
  - name: Template
    active: false
    components: [{type: Probe, tag: t, count: 3, target: Template/Icon, peer: Other, numbers: [1, 2]}]
    children:
      - name: Icon
        components: [{type: Plain, value: 9}]
  - name: Other
    components: [{type: Probe, tag: o}]
)");
    rt().scenes().loadSceneNow("C");
    GameObject* original = rt().find("Template");
    GameObject& copy = original->clone(rt().find("Holder"));
    // The new name keeps the paths below apart from the original, and shows that the moved
    // reference follows the object and not its old name.
    copy.setName("7");
    copy.setActive(true);
    Probe* p = copy.getComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->count, 3);
    EXPECT_EQ(p->numbers, (std::vector<int>{1, 2}));
    EXPECT_EQ(p->target, rt().find("Holder/7/Icon"));              // moved into the copy
    EXPECT_EQ(p->peer, rt().find("Other")->getComponent<Probe>()); // kept outside
    EXPECT_EQ(rt().find("Holder/7/Icon")->getComponent<Plain>()->value, 9);
    // Switching the copy on must not touch the original, which was inactive in the file.
    EXPECT_FALSE(original->activeSelf());
}

TEST_F(Scenes, FieldsRoundTripThroughTheirDeclaration) {
    writeScene("R", "objects:\n  - name: A\n    components: [{type: Probe, tag: a}]\n");
    rt().scenes().loadSceneNow("R");
    Probe& p = probe("A");
    // Fields can also be set from a piece of YAML while running; the scene is passed so that a
    // path such as A can be resolved.
    SceneLoader::applyFields(p, "count: 4\nnumbers: [5, 6]\ntarget: A\ntext: hi",
                             *rt().scenes().activeScene());
    const std::string dumped = SceneLoader::dumpFields(p);
    EXPECT_NE(dumped.find("count: 4"), std::string::npos) << dumped;
    EXPECT_NE(dumped.find("target: A"), std::string::npos) << dumped;
    // A fresh component with default values takes the dumped text, so what it holds afterwards
    // must have come through the dump, list and reference included.
    Probe& q = rt().find("A")->addComponent<Probe>();
    SceneLoader::applyFields(q, dumped, *rt().scenes().activeScene());
    EXPECT_EQ(q.count, 4);
    EXPECT_EQ(q.numbers, (std::vector<int>{5, 6}));
    EXPECT_EQ(q.text, "hi");
    EXPECT_EQ(q.target, rt().find("A"));
}

// sendMessage returns how many components took the message. Plain stands on the same object
// without a handler, so the count stays at 2.
TEST_F(Scenes, MessagesReachEveryHandlerOnTheObject) {
    writeScene("M", R"(
objects:
  - name: Komunikacija
    components: [{type: Probe, tag: one}, {type: Probe, tag: two}, {type: Plain}]
)");
    rt().scenes().loadSceneNow("M");
    GameObject* o = rt().find("Komunikacija");
    takeJournal();
    EXPECT_EQ(o->sendMessage("Ping"), 2);
    EXPECT_EQ(o->sendMessage("Add", 3), 2);
    // A text that reads as a number is turned into one for a handler that wants an integer; the
    // next call goes the other way and turns 12 into text.
    EXPECT_EQ(o->sendMessage("Add", std::string("4")), 2);
    EXPECT_EQ(o->sendMessage("Say", 12), 2);
    // A text that can't be converted gives 0 and a log line, and the handlers don't run, which is
    // why no line for it is in the journal below.
    EXPECT_EQ(o->sendMessage("Add", std::string("x")), 0);
    EXPECT_EQ(o->sendMessage("Nobody"), 0);
    // The components answer in the order of the file, one before two, for each message in turn.
    EXPECT_EQ(takeJournal(), (Lines{"one:Ping", "two:Ping", "one:Add 3", "two:Add 3", "one:Add 4",
                                    "two:Add 4", "one:Say 12", "two:Say 12"}));
    EXPECT_TRUE(rt().log().contains("'x' is not an integer"));
}

TEST_F(Scenes, PostedMessagesArriveBetweenFramesInOrder) {
    writeScene("M", "objects:\n  - name: Host\n    components: [{type: Probe, tag: h}]\n");
    rt().scenes().loadSceneNow("M");
    frames(1);
    takeJournal();
    rt().postMessage("Host", "Say", std::string("first"));
    rt().postMessage("Host", "Say", std::string("second"));
    rt().postMessage("Missing", "Say", std::string("lost"));
    // Posting only queues the message; nothing is delivered before the next frame.
    EXPECT_TRUE(journal().lines.empty());
    // A message posted while delivering waits for the next frame.
    bool posted = false;
    probe("Host").onUpdate = [this, &posted](Probe&) {
        // exchange returns the old value and sets the flag, so Ping is posted in the first update
        // and not again in later ones.
        if (!std::exchange(posted, true))
            rt().postMessage("Host", "Ping");
    };
    frames(1);
    // Queued messages come before the update of the frame, in the order they were posted. Ping was
    // posted during this update and is not among them.
    EXPECT_EQ(takeJournal(), (Lines{"h:Say first", "h:Say second", "h:update", "h:lateUpdate"}));
    // A message to an unknown object is logged and dropped, and the frame goes on.
    EXPECT_TRUE(rt().log().contains("'Missing': no such object"));
    frames(1);
    EXPECT_EQ(takeJournal().front(), "h:Ping");
}

// Starts each test in a small scene without probes, so the journal stays empty until something of
// HomeWork wakes.
class Preloads : public CoreTest {
protected:
    void SetUp() override {
        writeScene("Splash", "objects:\n  - name: S\n");
        writeScene("HomeWork", "objects:\n  - name: H\n    components: [{type: Probe, tag: h}]\n");
        rt().scenes().loadSceneNow("Splash");
    }
    // Runs frames until `done` or a bound; background work finishes meanwhile.
    template <class F> void until(F done) {
        // The bound keeps a load that doesn't finish from hanging the test: after 2000 rounds of
        // at least a millisecond each the loop gives up, and the checks after it fail instead.
        for (int i = 0; i < 2000 && !done(); ++i) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

TEST_F(Preloads, AHeldPreloadWaitsAtNinetyPercentUntilReleased) {
    // The second argument is false, so the scene may be read but not shown yet.
    auto load = rt().scenes().preload("HomeWork", false);
    EXPECT_FALSE(load->isDone());
    until([&] { return load->progress() >= 0.9f; });
    EXPECT_FLOAT_EQ(load->progress(), 0.9f);
    // The extra frames show that the load stays held and doesn't slip through with time.
    frames(5);
    EXPECT_EQ(rt().scenes().activeSceneName(), "Splash");
    EXPECT_TRUE(journal().lines.empty()); // nothing of the new scene woke
    // The reading is finished, so a single frame after the release is enough to switch scenes.
    load->setAllowActivation(true);
    frames(1);
    EXPECT_EQ(rt().scenes().activeSceneName(), "HomeWork");
    EXPECT_TRUE(load->isDone());
    EXPECT_FLOAT_EQ(load->progress(), 1.0f);
}

TEST_F(Preloads, AReleaseBeforeTheLoadFinishesShowsTheSceneWhenComplete) {
    auto load = rt().scenes().preload("HomeWork", false);
    load->setAllowActivation(true); // at once, most likely before the reader is done
    // How many frames the reading takes is not fixed, so the test waits for the end instead of
    // counting.
    until([&] { return load->isDone(); });
    EXPECT_EQ(rt().scenes().activeSceneName(), "HomeWork");
    EXPECT_FLOAT_EQ(load->progress(), 1.0f);
    // Releasing early must not activate the scene twice.
    EXPECT_EQ(journal().only(":awake"), (Lines{"h:awake"}));
}

TEST_F(Preloads, AMissingOrBrokenSceneIsLoggedAndTheGameStays) {
    // This file is valid YAML with an unknown key, so it can be opened and fails in the loader,
    // unlike Nowhere, which does not exist.
    writeScene("Broken", "objects: [ {name: X, colour: 1} ]\n");
    auto missing = rt().scenes().preload("Nowhere", true);
    auto broken = rt().scenes().preload("Broken", true);
    rt().scenes().loadScene("AlsoNowhere");
    // The failures come from background work, so the test waits until the error text appears, then
    // runs two more frames.
    until([&] { return !broken->error().empty(); });
    frames(2);
    EXPECT_EQ(rt().scenes().activeSceneName(), "Splash");
    // A failed load does not count as done, so code that waits for isDone alone would wait for
    // good; the error text has to be looked at too.
    EXPECT_FALSE(missing->isDone());
    EXPECT_TRUE(rt().log().contains("Scene 'AlsoNowhere' couldn't be loaded"));
    EXPECT_TRUE(rt().log().contains("unknown key 'colour'"));
}

} // namespace

namespace {

// Takes only the values it knows, as components with named choices do.
class Picky : public engine::Component {
public:
    DRESSUP_COMPONENT(Picky)
    std::string mode = "Loop";
    void visit(engine::Visitor& v) override {
        v.field("mode", mode);
        // The value is checked after the field was filled, so the exception leaves the refused
        // value in the component. The loader turns the plain exception into a SceneError with the
        // file and line.
        if (mode != "Loop" && mode != "Once")
            throw std::invalid_argument("mode: unknown value '" + mode + "'");
    }
};

// Keeps one copy of itself across scenes, the way a facade does.
class Single : public engine::Component {
public:
    DRESSUP_COMPONENT(Single)
    void visit(engine::Visitor&) override {}

protected:
    void awake() override {
        // The slot belongs to the runtime and is returned by reference, so assigning to first
        // below is what later copies find.
        auto& first = runtime().extension<Single*>();
        // A first copy that has been destroyed no longer counts, so the next one to wake may take
        // its place.
        if (first && !first->isDestroyed()) {
            gameObject().destroy();
            // Leaving here keeps the slot pointing at the first copy; without it the dying object
            // would take over and be kept across scenes.
            return;
        }
        first = this;
        gameObject().dontDestroyOnLoad();
    }
};

class MoreScenes : public coretest::CoreTest {
protected:
    void SetUp() override {
        // The types must be known before a scene names them, as an unknown type is an error.
        rt().components().add<Picky>();
        rt().components().add<Single>();
    }
};

TEST_F(MoreScenes, AComponentRefusingAValueFailsWithTheComponentsLine) {
    writeScene("P", "objects:\n  - name: A\n    components:\n      - type: Picky\n"
                    "        mode: Sideways\n");
    try {
        rt().scenes().loadSceneNow("P");
        ADD_FAILURE();
    } catch (const engine::SceneError& e) {
        EXPECT_NE(std::string(e.what()).find("P.yaml:4: Picky: mode: unknown value 'Sideways'"),
                  std::string::npos)
            << e.what();
    }
    // enabled takes a truth value, so a word that is none makes the load fail.
    writeScene("Q", "objects:\n  - name: A\n    components: [{type: Probe, enabled: maybe}]\n");
    EXPECT_THROW(rt().scenes().loadSceneNow("Q"), engine::SceneError);
}

// Loads the same scene twice. The Facade of the first load survives, so the second load brings a
// duplicate that destroys itself in the middle of the waking walk.
TEST_F(MoreScenes, AnObjectDestroyingItselfWhileWakingLeavesTheSceneSound) {
    writeScene("S", R"(
objects:
  - name: Facade
    components: [{type: Single}, {type: Probe, tag: f}]
    children: [{name: Child, components: [{type: Probe, tag: child}]}]
  - name: After
    components: [{type: Probe, tag: after}]
)");
    rt().scenes().loadSceneNow("S");
    frames(1);
    // Only the root of the surviving tree is counted, not its child.
    EXPECT_EQ(rt().scenes().survivors().rootCount(), 1u);
    rt().scenes().loadScene("S");
    // Emptied before the second load takes effect, so that the lines of the first one don't count
    // below.
    takeJournal();
    // The requested scene is loaded at the end of the first of these frames; the second runs with
    // it in place.
    frames(2);
    // The second copy destroyed itself in its first hook: nothing else of it woke.
    const coretest::Lines got = takeJournal();
    EXPECT_EQ(std::count(got.begin(), got.end(), "child:awake"), 0);
    // After is a later root, so its waking shows that the walk went on past the destroyed object.
    EXPECT_EQ(std::count(got.begin(), got.end(), "after:awake"), 1);
    EXPECT_EQ(rt().scenes().survivors().rootCount(), 1u);
    // The duplicate is gone from the new scene; the Facade found by the runtime's own search below
    // is the old one among the survivors.
    EXPECT_EQ(rt().scenes().activeScene()->find("Facade"), nullptr);
    EXPECT_NE(rt().find("Facade/Child"), nullptr); // the survivor
}

} // namespace

namespace {

// A host that answers later, through the sink, as the native host does.
class LaterHost : public engine::HostBridge {
public:
    // Returns no value to the caller; the answer for the one known method goes through the sink as
    // a message with target, name and an empty argument.
    std::optional<engine::HostValue> call(std::string_view method,
                                          const std::vector<engine::HostValue>&) override {
        calls.emplace_back(method);
        if (method == "prikaziContinue")
            sink_("Loader", "nastaviContinueIzAS", "");
        return std::nullopt;
    }
    void setSink(Sink sink) override { sink_ = std::move(sink); }
    // Lets the test see whether the runtime has taken its sink back.
    bool hasSink() const { return static_cast<bool>(sink_); }
    std::vector<std::string> calls;

private:
    Sink sink_;
};

// The host is shared with the runtime but outlives it. If the sink stayed, a late answer could
// call into a runtime that no longer exists.
TEST(CoreHost, AnswersBecomeMessagesBetweenFramesAndTheSinkGoesWithTheRuntime) {
    auto host = std::make_shared<LaterHost>();
    {
        engine::RuntimeConfig config;
        config.openPreferences = false;
        engine::PlatformServices platform;
        platform.host = host;
        engine::Runtime rt(config, platform);
        rt.log().setEcho(false);
        rt.components().add<coretest::Probe>();
        engine::Scene& s = rt.scenes().createEmptyScene("S");
        auto& p = s.createObject("Loader").addComponent<coretest::Probe>();
        p.tag = "loader";
        rt.platform().host->call("prikaziContinue", {});
        // The sink was called inside call, yet nothing has reached the probe: the answer waits in
        // the queue until the next frame, like any posted message.
        EXPECT_TRUE(rt.extension<coretest::Journal>().only("nastavi").empty());
        rt.frame(1.0 / 60);
        // The probe has no such operation: the miss is logged, naming object and message.
        EXPECT_TRUE(rt.log().contains("Message 'nastaviContinueIzAS' to 'Loader' has no receiver"));
        EXPECT_TRUE(host->hasSink());
    }
    // The inner block has ended and destroyed the runtime, which must have replaced the sink with
    // an empty one.
    EXPECT_FALSE(host->hasSink());
}

} // namespace
