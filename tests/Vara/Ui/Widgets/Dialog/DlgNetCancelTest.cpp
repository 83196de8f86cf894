// The network wait's cancel box: hidden for three seconds (shown at the
// first tick with flag 52), the box's cancel passed on and nothing else;
// the persistent scene makes it on the wait's message, cancels the wait on
// its cancel and lets it go when the wait ends.

#include <gtest/gtest.h>

#include <vector>

#include "Vara/Param/Param.h"
#include "Vara/Ui/Scenes/ScnPersistent.h"
#include "Vara/Ui/Widgets/Dialog/DlgNetCancel.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace DlgNetCancelTestFile {

class DlgNetCancelTest : public UiCtlTest {
protected:
    void TearDown() override {
        ParamSetFlag(DLG_NET_CANCEL_PARAM_FLAG_AT_ONCE, 0);
        ScnPersistentSetHost(ScnPersistentHost{});
        UiCtlTest::TearDown();
    }
    static uint32_t Box(uint32_t holder) { return FrameGetChild(holder, DLG_NET_CANCEL_CHILD_BOX); }
    static bool Shown(uint32_t holder) {
        const uint32_t box = Box(holder);
        return box && FrameIsShown(box) && FrameIsEnabled(box);
    }
    static std::vector<CtlTestNotice> Cancels(uint32_t childCode) {
        std::vector<CtlTestNotice> told;
        for (const CtlTestNotice& n : g_ctlNotices)
            if (n.childCode == childCode && n.id == DLG_NET_CANCEL_NOTIFY_CANCEL)
                told.push_back(n);
        return told;
    }
};

TEST_F(DlgNetCancelTest, AWaitUnderThreeSecondsShowsNothingThenTheBoxShowsAndItsCancelIsPassedOn) {
    const uint32_t holder = DlgNetCancelCreate(m_parent, 4);
    ASSERT_NE(holder, 0u);
    ASSERT_NE(Box(holder), 0u);
    EXPECT_FALSE(Shown(holder));
    Step(1.5f);
    Step(1.4f);
    EXPECT_FALSE(Shown(holder)) << "2.9 s";
    Step(0.2f);
    EXPECT_TRUE(Shown(holder));

    // Another notification of the box is not passed on; its cancel is, with
    // the box's words.
    g_ctlNotices.clear();
    FrameNotify(Box(holder), 3, 7, nullptr);
    EXPECT_TRUE(Cancels(4).empty());
    FrameNotify(Box(holder), DLG_NET_CANCEL_NOTIFY_CANCEL, 7, nullptr);
    ASSERT_EQ(Cancels(4).size(), 1u);
    EXPECT_EQ(Cancels(4)[0].value, 7u);
    FrameDestroy(holder);
}

TEST_F(DlgNetCancelTest, WithFlag52TheBoxShowsAtTheFirstTick) {
    ParamSetFlag(DLG_NET_CANCEL_PARAM_FLAG_AT_ONCE, 1);
    const uint32_t holder = DlgNetCancelCreate(m_parent, 4);
    EXPECT_FALSE(Shown(holder));
    Step(0.01f);
    EXPECT_TRUE(Shown(holder));
    FrameDestroy(holder);
}

unsigned g_cancels = 0;

TEST_F(DlgNetCancelTest, ThePersistentSceneMakesTheBoxOnTheWaitAndCancelsTheWaitOnItsCancel) {
    g_cancels = 0;
    ScnPersistentHost host{};
    host.cancelNetWait = [] { ++g_cancels; };
    ScnPersistentSetHost(host);
    const uint32_t scene = FrameCreate(m_parent, 0, 6, ScnPersistentProc, nullptr);
    ASSERT_NE(scene, 0u);
    EXPECT_EQ(FrameGetChild(scene, SCN_PERSISTENT_CHILD_NET_CANCEL), 0u);
    FrameBroadcastMsg(SCN_PERSISTENT_MSG_NET_WAIT, nullptr, nullptr);
    const uint32_t holder = FrameGetChild(scene, SCN_PERSISTENT_CHILD_NET_CANCEL);
    ASSERT_NE(holder, 0u);
    FrameBroadcastMsg(SCN_PERSISTENT_MSG_NET_WAIT, nullptr, nullptr);
    EXPECT_EQ(FrameGetChild(scene, SCN_PERSISTENT_CHILD_NET_CANCEL), holder) << "one box a wait";
    Step(3.1f);
    ASSERT_TRUE(Shown(holder));
    FrameNotify(Box(holder), DLG_NET_CANCEL_NOTIFY_CANCEL, 0, nullptr);
    EXPECT_EQ(g_cancels, 1u);
    EXPECT_FALSE(FrameIsEnabled(holder)) << "the box is disabled once cancelled";
    ScnPersistentEndNetWait(scene);
    EXPECT_FALSE(FrameGetChild(scene, SCN_PERSISTENT_CHILD_NET_CANCEL) &&
                 !FrameIsDestroying(FrameGetChild(scene, SCN_PERSISTENT_CHILD_NET_CANCEL)));
    FrameDestroy(scene);
}

}  // namespace DlgNetCancelTestFile
