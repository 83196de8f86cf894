// The alert trays over the process's alert context: banners one at a time,
// the feedback line, the update lines' limits and fades, and the
// reward-progress cards in their queue.

#include <gtest/gtest.h>

#include "tests/Vara/Ui/Widgets/Alert/AlTestSupport.h"

namespace {

using namespace Ui;

using AlertTrayTest = AlertWidgetTest;

TEST_F(AlertTrayTest, CardOfAnAchievementIsQueued) {
    MakeTray(AlRewardProgressTrayProc);
    const uint32_t id = Add(AL_TYPE_MAGIC_FIND, u"", 150);
    Update();
    FrameQueue* queue = Tray<AlRewardProgressTray>()->Queue();
    ASSERT_NE(queue, nullptr);
    EXPECT_TRUE(queue->GetFrame(id));
}

}  // namespace
