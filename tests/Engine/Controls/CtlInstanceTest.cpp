// Controllers bound to frames through TCtlInstance.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlInstance.h"
#include "tests/Engine/Frame/FrameTestSupport.h"

namespace {

// Checks that a controller object is created, fed and destroyed together with the frame it is
// bound to. The frame is created with TCtlInstance's proc for a controller type, and the small
// controllers here record the hooks that reach them, in their own fields or in this list. The list
// is global because the destructor call has to be seen after the object is gone. The later tests
// cover how the creation parameter is read, which depends on the preset style.
std::vector<std::string> g_calls;

class CCounter : public CCtlController {
public:
    // Naming the message here is enough to receive the broadcast; the controller has no
    // subscribing code of its own.
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    ~CCounter() override { g_calls.push_back("destructor"); }
    void BuildLayout(CtlWidgetLayout*) override { g_calls.push_back("layout"); }
    void OnCreate(void* param) override {
        // The parameter is optional: a null one starts the counter at 0, as the owner frame in the
        // widget test does.
        m_start = param ? *static_cast<int*>(param) : 0;
        g_calls.push_back("create");
    }
    void OnDestroy() override { g_calls.push_back("destroy"); }
    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = Coord2f{40, 10}; }
    // Adds 0 for other ids, so the checks do not depend on how many other messages pass through.
    void OnMsgEx(const FrameMsgHeader* hdr, void*, void*) override { m_ex += hdr->msgId == FRAME_MSG_EX ? 1 : 0; }
    void OnFrameMsg(uint32_t msgId, void*, void*) override { m_updates += msgId == FRAME_MSG_UPDATE ? 1 : 0; }

    int m_start = 0;
    int m_ex = 0;
    int m_updates = 0;
};

// Opts in to presets through SUPPORTS_PRESET; a controller without that constant, such as
// CCounter, asserts when created with the preset style.
class CPreset : public CCtlController {
public:
    static constexpr bool SUPPORTS_PRESET = true;
    void OnCreatePreset(void* preset) override { m_preset = preset; }
    void* m_preset = nullptr;
};

// Keeps the raw creation parameter, so the test can tell whether the base class read a record from
// it or left it to the widget.
class CWidget : public CtlInstanceBase {
public:
    void OnCreate(void* param) override { m_param = param; }
    void* m_param = nullptr;
};

class CtlInstanceTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        g_calls.clear();
    }
};

TEST_F(CtlInstanceTest, TheControllerLivesWithItsFrameAndGetsItsMessages) {
    int start = 5;
    const uint32_t id = FrameCreate(0, 0, 0, TCtlInstance<CCounter>::Proc, &start);
    auto* counter = static_cast<CCounter*>(FrameGetInstance(id));
    EXPECT_EQ(counter->m_frameId, id);
    EXPECT_EQ(counter->m_start, 5);
    // The layout is described after OnCreate, so it can name children that OnCreate has made.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"create", "layout"}));

    FrameUpdate(0, 0, 0);  // subscribed to the update broadcast
    FrameUpdate(0, 0, 0);
    EXPECT_EQ(counter->m_updates, 2);
    FrameSendMsg(id, FRAME_MSG_EX, nullptr, nullptr);
    EXPECT_EQ(counter->m_ex, 1);
    EXPECT_EQ(FrameGetNativeSize(id).x, 40);
    EXPECT_EQ(std::u16string(FrameGetClassName(id)), u"TCtlInstance");
    int target = 0;
    FrameSetNotifyTarget(id, &target);
    EXPECT_EQ(counter->m_notifyTarget, &target);

    // The controller is deleted with its frame, so counter must not be used after the destroy.
    // OnDestroy runs first, while the object is still whole.
    g_calls.clear();
    FrameDestroy(id);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"destroy", "destructor"}));
}

TEST_F(CtlInstanceTest, PresetStyleHandsOverThePresetObject) {
    int presetObject = 0;
    // Under the preset style the parameter is an array of pointers, and the hook receives its
    // first entry, not the array.
    void* record[2] = {&presetObject, nullptr};
    const uint32_t id = FrameCreate(0, FRAME_STYLE_INSTANCE_PRESET, 0, TCtlInstance<CPreset>::Proc, record);
    EXPECT_EQ(static_cast<CPreset*>(FrameGetInstance(id))->m_preset, &presetObject);
    EXPECT_ASSERTION(FrameCreate(0, FRAME_STYLE_INSTANCE_PRESET, 0, TCtlInstance<CCounter>::Proc, record), "0");
}

TEST_F(CtlInstanceTest, AWidgetTakesItsNotifyTargetFromTheCreateParamOnlyUnderThePresetStyle) {
    int listener = 0;
    const uint32_t owner = FrameCreate(0, 0, 0, TCtlInstance<CCounter>::Proc, nullptr);
    CWidget* child = CtlInstanceCreateChild<CWidget>(owner, 0x30, 7, &listener, 42);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(FrameGetChild(owner, 7), child->m_frameId);
    // The styles passed were 0x30; the helper adds 0x100 itself.
    EXPECT_EQ(FrameTestStyles(child->m_frameId, 0x130), 0x130u);
    EXPECT_EQ(child->m_notifyTarget, &listener);
    EXPECT_EQ(child->m_createValue, 42u);
    EXPECT_NE(child->m_param, nullptr);  // the record itself, for widgets that read more of it

    // Without the style the parameter is the creator's own and nobody is notified.
    CtlCreateParam record{&listener, 3};
    const uint32_t plain = FrameCreate(owner, 0, 8, TCtlInstance<CWidget>::Proc, &record);
    auto* widget = static_cast<CWidget*>(FrameGetInstance(plain));
    EXPECT_EQ(widget->m_param, &record);
    EXPECT_EQ(widget->m_notifyTarget, nullptr);
    EXPECT_EQ(widget->m_createValue, 0u);
    // With the style a record is required, so a null parameter asserts.
    EXPECT_ASSERTION(FrameCreate(owner, FRAME_STYLE_INSTANCE_PRESET, 9, TCtlInstance<CWidget>::Proc, nullptr),
                     "msg.createParam");
}

}  // namespace
