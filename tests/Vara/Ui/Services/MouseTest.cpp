// The widgets' mouse helpers: a click told from a drag, momentum, the hover
// and highlight tweens, the drag and drop names; and the view module's
// readers of what pages pass (payloads, drop targets, the list of targets,
// rectangles) and its metrics.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Frame/FrameInt.h"
#include "Vara/Ui/Services/Mouse/Mouse.h"
#include "Vara/Ui/Services/Mouse/MouseWebView.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace Ui {
namespace {

TEST(MouseTest, APressBecomesADragOncePastTheThreshold) {
    // The threshold is compared with the squared distance from the press point, so 25 means five
    // units. The move to (13, 14) gives 9 + 16 = 25 and does not count; the move to (16, 10) gives
    // 36 and does.
    MouseDragTracker drag{25.0f};
    EXPECT_FALSE(drag.Update(Coord2f{100, 100}));  // not tracking
    drag.Begin(Coord2f{10, 10});
    EXPECT_FALSE(drag.Update(Coord2f{13, 14}));  // 25: not past it
    EXPECT_FALSE(drag.End());                    // a click
    drag.Begin(Coord2f{10, 10});
    EXPECT_TRUE(drag.Update(Coord2f{16, 10}));
    // Update reports only the step that crosses the threshold, so a caller can start its drag
    // there exactly once; IsDragging carries the lasting state.
    EXPECT_FALSE(drag.Update(Coord2f{30, 30}));  // once
    EXPECT_TRUE(drag.IsDragging());
    EXPECT_TRUE(drag.End());
    // End returns whether the press had become a drag and clears both states.
    EXPECT_FALSE(drag.IsTracking() || drag.IsDragging());
}

TEST(MouseTest, MomentumFollowsTheLastDeltaAndDecaysByAtLeastATenthAStep) {
    MouseMomentum m;
    m.Init();
    m.SetPosition(Coord2f{3, 4});
    // One call moves the position (3 + 2 = 5) and feeds the velocity, which Decay then wears down.
    m.AddDelta(Coord2f{2, -1});
    EXPECT_FLOAT_EQ(m.position.x, 5);
    EXPECT_FLOAT_EQ(m.velocity.x, 2);  // smoothing 1: the last delta
    EXPECT_FLOAT_EQ(m.velocity.y, -1);
    struct Case {
        float dt, kept;
    } cases[] = {{0.0001f, 0.9f}, {0.1f, 0.5f}, {0.2f, 0.0f}, {5.0f, 0.0f}, {-1.0f, 0.9f}};
    // The rows fit a kept share of 1 - 5 * dt, held between 0 and 0.9: 0.1 s keeps 0.5, 0.2 s
    // keeps nothing, 5 s does not turn the velocity round, and a negative step still loses a
    // tenth.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dt);
        // Set afresh for each row, since Decay changes it in place and the shares would otherwise
        // multiply.
        m.velocity = Coord2f{10, 0};
        const bool moving = m.Decay(c.dt);
        EXPECT_NEAR(m.velocity.x, 10 * c.kept, 1e-4);
        EXPECT_EQ(moving, c.kept > 0);
    }
    m.velocity = Coord2f{0.1f, 0};  // 0.81 * 0.01: below the stop threshold
    EXPECT_FALSE(m.Decay(0.001f));
    // At 0.5 the old velocity and the new delta weigh the same: 4 * 0.5 + 2 * 0.5 = 3.
    m.smoothing = 0.5f;
    m.velocity = Coord2f{4, 0};
    m.AddDelta(Coord2f{2, 0});
    EXPECT_FLOAT_EQ(m.velocity.x, 3);
}

TEST(MouseTest, DragTypesAndDropEffectsByName) {
    struct Case {
        const char16_t* name;
        uint32_t dragType, dropEffect;
    } cases[] = {
        {u"drag_item", 8, 7},        {u"DRAG_WEB_ICON", 15, 7}, {u"apply_item", 0, 7}, {u"swap", 16, 6},
        {u"invalid", 16, 0},         {u"move", 16, 5},          {u"nothing", 16, 7},   {u"", 16, 7},
        {nullptr, 16, 7},
    };
    // Each name goes through both readers, so a drag name also shows the drop fallback (7) and a
    // drop name the drag fallback (16). Null, empty and unknown names get both fallbacks, and
    // upper case matches too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dragType * 100 + c.dropEffect);
        EXPECT_EQ(MouseDragTypeFromName(c.name), c.dragType);
        EXPECT_EQ(MouseDropEffectFromName(c.name), c.dropEffect);
    }
    EXPECT_EQ(MouseDragTypeFromName("drag_trait"), 11u);
    EXPECT_STREQ(MouseDragTypeName(8), "drag_item");
    // The fallback 16 has no name of its own, so callers of the reverse lookup must expect null.
    EXPECT_EQ(MouseDragTypeName(16), nullptr);
    EXPECT_EQ(MouseDropEffectFromName("invalid_override"), 1u);
    EXPECT_STREQ(MouseDropEffectName(6), "swap");
}

// ---- the frame tweens ----

uint32_t g_mouseNowMs = 0;

// Runs the tweens on a hand-driven clock, so that the values checked after each Tick depend on the
// milliseconds given and not on real time.
class MouseTweenTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        g_mouseNowMs = 0;
        FrameSetTweenClock([] { return g_mouseNowMs; });
        m_frame = FrameCreate(m_parent, 0, 40, UiTestPageProc, nullptr);
    }
    void TearDown() override {
        FrameDestroyIfValid(m_frame);
        // The clock is put back so that tests run later do not read this fixture's frozen counter.
        FrameSetTweenClock(nullptr);
        UiCtlTest::TearDown();
    }
    // The clock moves before the step, and both get the same span: Tick(60) adds 60 ms and steps
    // 0.06 s. A tween that reads the clock during the step thus sees the new time.
    void Tick(uint32_t ms) {
        g_mouseNowMs += ms;
        Step(ms / 1000.0f);
    }
    uint32_t m_frame = 0;
};

TEST_F(MouseTweenTest, TheGlowRisesFastFallsSlowAndTheHighlightFollowsTheEnabledState) {
    MouseHoverGlow glow;
    glow.frameId = m_frame;
    glow.Set(true);
    Tick(60);
    EXPECT_FLOAT_EQ(glow.value, 1);
    glow.Set(false);
    Tick(100);
    EXPECT_GT(glow.value, 0.2f);  // half of the 0.2 s out
    EXPECT_LT(glow.value, 0.8f);
    Tick(100);
    EXPECT_FLOAT_EQ(glow.value, 0);
    glow.Update();  // the pointer is elsewhere: stays off
    // Longer than both the rise and the fall tested above, so a glow wrongly started by Update
    // would have had time to show.
    Tick(300);
    EXPECT_FLOAT_EQ(glow.value, 0);

    MouseHighlightTween highlight;
    highlight.frameId = m_frame;
    // The first field tells which state changed and the second its new value; only state 1 drives
    // the highlight here.
    highlight.OnStateNotify(MouseStateNotify{2, 1});  // another state changed
    Tick(30);
    EXPECT_FALSE(highlight.on);
    highlight.OnStateNotify(MouseStateNotify{1, 1});
    Tick(30);
    EXPECT_TRUE(highlight.on);
    EXPECT_FLOAT_EQ(highlight.value, 1);
    // The message that follows is the same one that switched the highlight on, so the frame's
    // enabled state alone makes the difference.
    FrameEnable(m_frame, false);
    highlight.OnStateNotify(MouseStateNotify{1, 1});  // set, but the frame is disabled
    Tick(30);
    EXPECT_FALSE(highlight.on);
    EXPECT_FLOAT_EQ(highlight.value, 0);

    MouseValueTween fade;
    fade.Init(m_frame, 1, 0, 0);
    fade.Set(false);
    Tick(150);
    EXPECT_FLOAT_EQ(fade.value, 0);
}

// ---- what pages pass ----

class WuViewTest : public ::testing::Test {
protected:
    // A test's local references are released when its body ends, before TearDown runs, so a count
    // above the starting one means that a reader kept a value.
    void TearDown() override { EXPECT_EQ(TwWebGetLiveCount(), m_live); }

    static TRef<TwWebValue> Object(TRef<TwWebObject> object) { return TwWebNewObjectValue(object.Get()); }
    static TRef<TwWebArray> Numbers(std::initializer_list<double> numbers) {
        TRef<TwWebArray> array = TwWebNewArray();
        for (double n : numbers)
            array->InsertDouble(n, TW_WEB_END);
        return array;
    }
    // Builds a valid target with parts left out on request: a null effect or a false withId omits
    // that field altogether. The four rect numbers differ so that swapped edges show.
    static TRef<TwWebObject> Target(const char16_t* effect, bool withId = true) {
        TRef<TwWebObject> t = TwWebNewObject();
        if (withId)
            t->SetString(u"id", u"slot-1");
        t->SetArray(u"rect", Numbers({10, 20, 30, 40}).Get());
        if (effect)
            t->SetString(u"effect", effect);
        return t;
    }
    // Taken while the fixture is constructed, before the test body makes any value; comparing with
    // it rather than with 0 ignores values already alive.
    unsigned m_live = TwWebGetLiveCount();
};

TEST_F(WuViewTest, DragPayloadsTakeOnlyItemsAndWebIconsWithData) {
    // code: a name, or a number when null; data: absent, a number or null.
    enum Data { NONE, NUMBER, NULL_VALUE };
    struct Case {
        const char16_t* code;
        bool hasCode;
        Data data;
        const char* error;  // empty: read
    };
    // A null data value counts as present, while an absent one fails. The code is checked first:
    // the row with a numeric code lacks data too, yet reports the code. drag_trait is a known drag
    // name but is refused here.
    const Case cases[] = {
        {u"drag_item", true, NUMBER, ""},
        {u"drag_web_icon", true, NULL_VALUE, ""},
        {u"drag_item", true, NONE, "data value expected"},
        {u"drag_trait", true, NUMBER, "Unsupported op code"},
        {u"no such", true, NUMBER, "Unsupported op code"},
        {nullptr, true, NONE, "Expected string type"},
        {nullptr, false, NUMBER, "No value with name 'code'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        TRef<TwWebObject> o = TwWebNewObject();
        if (c.hasCode && c.code)
            o->SetString(u"code", c.code);
        else if (c.hasCode)
            o->SetInt(u"code", 3);
        if (c.data == NUMBER)
            o->SetInt(u"data", 5);
        else if (c.data == NULL_VALUE)
            o->SetNull(u"data");
        WuViewDragPayload payload;
        TString<char> error;
        EXPECT_EQ(WuViewReadDragPayload(&payload, &error, Object(o).Get()), !*c.error);
        EXPECT_STREQ(error.Str(), c.error);
        EXPECT_EQ(static_cast<bool>(payload.data), !*c.error);
        if (!*c.error) {
            // The sixth letter tells the two accepted names apart: 'i' in drag_item, 'w' in
            // drag_web_icon. Only rows that read reach this, so the code is not null.
            EXPECT_EQ(payload.code, c.code[5] == 'i' ? uint32_t{MOUSE_DRAG_ITEM} : uint32_t{MOUSE_DRAG_WEB_ICON});
        }
    }
    TString<char> error;
    WuViewDragPayload payload;
    EXPECT_FALSE(WuViewReadDragPayload(&payload, &error, TwWebNewNumber(7).Get()));
    EXPECT_STREQ(error.Str(), "Expected object");
    // The error text is optional, and a null value is an ordinary failure.
    EXPECT_FALSE(WuViewReadDragPayload(&payload, nullptr, nullptr));
}

TEST_F(WuViewTest, DropTargetsKeepTheirIdAsGivenAndUnknownEffectsReadAsSeven) {
    WuViewDropTarget target;
    TString<char> error;
    ASSERT_TRUE(WuViewReadDropTarget(&target, &error, Object(Target(u"swap")).Get()));
    EXPECT_EQ(target.effect, uint32_t{MOUSE_DROP_SWAP});
    ASSERT_TRUE(target.id && target.id->IsString());
    // [1, 2, 3, 4] is top, right, bottom, left.
    EXPECT_FLOAT_EQ(target.rect.x0, 40);
    EXPECT_FLOAT_EQ(target.rect.y0, 30);
    EXPECT_FLOAT_EQ(target.rect.x1, 20);
    EXPECT_FLOAT_EQ(target.rect.y1, 10);

    WuViewDropTarget bare;
    // The id may be missing, and an effect with an unknown name falls back to 7. An effect that is
    // absent is an error, as the last failure row shows.
    ASSERT_TRUE(WuViewReadDropTarget(&bare, &error, Object(Target(u"sideways", false)).Get()));
    EXPECT_FALSE(bare.id);
    EXPECT_EQ(bare.effect, uint32_t{MOUSE_DROP_EFFECTS});

    struct Failure {
        TRef<TwWebValue> value;
        const char* error;
    };
    TRef<TwWebObject> noRect = TwWebNewObject();
    noRect->SetString(u"effect", u"move");
    TRef<TwWebObject> badRect = Target(u"move");
    // Replaces the good rectangle under the same key, so the field exists but has the wrong type,
    // unlike in noRect.
    badRect->SetString(u"rect", u"wide");
    const Failure failures[] = {
        {TwWebNewString(u"x"), "Expected object type"},
        {Object(noRect), "No value with name 'rect'"},
        {Object(badRect), "Expected rectangle"},
        {Object(Target(nullptr)), "No value with name 'effect'"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.error);
        error.Clear();
        WuViewDropTarget out;
        EXPECT_FALSE(WuViewReadDropTarget(&out, &error, f.value.Get()));
        EXPECT_STREQ(error.Str(), f.error);
    }
}

TEST_F(WuViewTest, RectanglesFromEveryFormAPageMayUse) {
    struct Case {
        TRef<TwWebValue> value;
        Rect2f expected;
    };
    TRef<TwWebObject> corners = TwWebNewObject(), edges = TwWebNewObject(), sized = TwWebNewObject();
    // The first element spells out std::pair so that the list's type can be deduced; the bare
    // braces after it convert to that type.
    for (auto [k, v] : {std::pair{u"x0", 1}, {u"y0", 2}, {u"x1", 3}, {u"y1", 4}})
        corners->SetInt(k, v);
    for (auto [k, v] : {std::pair{u"left", 1}, {u"bottom", 2}, {u"right", 3}, {u"top", 4}})
        edges->SetInt(k, v);
    for (auto [k, v] : {std::pair{u"x", 1}, {u"y", 2}, {u"width", 10}, {u"height", 20}})
        sized->SetInt(k, v);
    // Width and height are added to the corner: 1 + 10 = 11, 2 + 20 = 22. One number fills all
    // edges and two are x then y. Three are top, both sides, bottom, so {1, 2, 3} gives x0 = x1 =
    // 2, y0 = 3, y1 = 1.
    const Case cases[] = {
        {Object(corners), {1, 2, 3, 4}},
        {Object(edges), {1, 2, 3, 4}},
        {Object(sized), {1, 2, 11, 22}},
        {TwWebNewArrayValue(Numbers({5}).Get()), {5, 5, 5, 5}},
        {TwWebNewArrayValue(Numbers({5, 6}).Get()), {5, 6, 5, 6}},
        {TwWebNewArrayValue(Numbers({1, 2, 3}).Get()), {2, 3, 2, 1}},
        {TwWebNewArrayValue(Numbers({1, 2, 3, 4}).Get()), {4, 3, 2, 1}},
        {TwWebNewArrayValue(Numbers({1, 2, 3, 4, 5}).Get()), {-1, -1, -1, -1}},  // left as it was
        {TwWebNewArrayValue(Numbers({}).Get()), {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        // The -1 values reveal an untouched rectangle: an array of no or five numbers still
        // returns true but writes nothing, so callers must set a default first.
        Rect2f r{-1, -1, -1, -1};
        TString<char> error;
        ASSERT_TRUE(WuReadRect(&r, &error, c.value.Get()));
        EXPECT_FLOAT_EQ(r.x0, c.expected.x0);
        EXPECT_FLOAT_EQ(r.y0, c.expected.y0);
        EXPECT_FLOAT_EQ(r.x1, c.expected.x1);
        EXPECT_FLOAT_EQ(r.y1, c.expected.y1);
    }
    Rect2f r{};
    TString<char> error;
    EXPECT_FALSE(WuReadRect(&r, &error, TwWebNewBool(true).Get()));
    TRef<TwWebArray> mixed = Numbers({1, 2});
    // Two numbers would do on their own; a single element that is not a number fails the whole
    // array.
    mixed->InsertString(u"3", TW_WEB_END);
    EXPECT_FALSE(WuReadRect(&r, &error, TwWebNewArrayValue(mixed.Get()).Get()));
}

TEST_F(WuViewTest, ATargetListIsTakenWholeUpToTwoHundredFiftySixOrNotAtAll) {
    // A bad last element comes on top of the count, so list(3, true) holds four elements.
    auto list = [&](unsigned count, bool badLast) {
        TRef<TwWebArray> array = TwWebNewArray();
        for (unsigned i = 0; i < count; ++i)
            array->InsertObject(Target(u"move").Get(), TW_WEB_END);
        if (badLast)
            array->InsertInt(1, TW_WEB_END);
        return TwWebNewArrayValue(array.Get());
    };
    TArray<WuViewDropTarget> targets;
    TString<char> error;
    EXPECT_TRUE(WuViewReadDropTargets(&targets, &error, list(0, false).Get()));
    EXPECT_EQ(targets.Count(), 0u);
    EXPECT_TRUE(WuViewReadDropTargets(&targets, &error, list(256, false).Get()));
    EXPECT_EQ(targets.Count(), 256u);
    EXPECT_EQ(targets[255].effect, uint32_t{MOUSE_DROP_MOVE});

    struct Case {
        TRef<TwWebValue> value;
        const char* error;
    };
    const Case cases[] = {
        {list(257, false), "Too many drag targets"},
        {list(3, true), "Expected object type"},  // the three read before go with it
        {TwWebNewString(u"targets"), "Invalid type; expected an array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        error.Clear();
        // On the first row the array still holds the 256 targets read above, so the count of 0
        // shows that a failed read also empties earlier contents.
        EXPECT_FALSE(WuViewReadDropTargets(&targets, &error, c.value.Get()));
        EXPECT_EQ(targets.Count(), 0u);
        EXPECT_STREQ(error.Str(), c.error);
    }
}

TEST_F(WuViewTest, MetricsReachOnlyABoundPageThenChangedIsRaised) {
    std::vector<std::u16string> raised;
    WuViewMetrics metrics;
    metrics.width = 640;
    metrics.height = 480;
    metrics.context = &raised;
    metrics.raiseEvent = [](void* context, const char16_t* name) {
        static_cast<std::vector<std::u16string>*>(context)->push_back(name);
    };
    // Without a script object there is no page to write to, and the event is held back as well.
    WuViewPublishMetrics(&metrics, 1.5f);
    EXPECT_TRUE(raised.empty());
    metrics.script = TwWebNewObject();
    WuViewPublishMetrics(&metrics, 1.5f);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0], u"changed");
    // The scale comes from the call's argument, the height from the metrics' own field.
    double v = 0;
    EXPECT_TRUE(metrics.script->GetDouble(u"scale", &v));
    EXPECT_DOUBLE_EQ(v, 1.5);
    EXPECT_TRUE(metrics.script->GetDouble(u"height", &v));
    EXPECT_DOUBLE_EQ(v, 480);
}

}  // namespace
}  // namespace Ui
