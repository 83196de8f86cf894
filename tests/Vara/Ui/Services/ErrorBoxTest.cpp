// The error boxes: the interface's error display makes a box under its
// parent for a record of the servers or an error code alone, and none for
// success or a record it cannot read; the portal's records name their kind.

#include <gtest/gtest.h>

#include <cstdint>

#include "Vara/Ui/Services/Error/ErrorContext.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

class ErrorBoxTest : public UiCtlTest {};

TEST_F(ErrorBoxTest, RecordsAndCodesGetABoxUnderTheirParent) {
    uint32_t code = 1;
    for (const uint16_t error : {uint16_t{25}, uint16_t{29}, uint16_t{31}, uint16_t{104}}) {
        const uint32_t box = Ui::ErrorShowRecordMessageBox(m_parent, code, NetErrorInfo{error, 1, 2, 3}, u"the guild");
        EXPECT_NE(box, 0u) << error;
        EXPECT_EQ(FrameGetChild(m_parent, code), box) << error;
        ++code;
    }
    const NetErrorInfo record{7, 0, 0, 0};
    Ui::ErrorShowRecord(m_parent, 20, 0, &record, sizeof record);
    EXPECT_NE(FrameGetChild(m_parent, 20), 0u) << "a record of the servers";
    const uint32_t alone = 26;
    Ui::ErrorShowRecord(m_parent, 21, 0, &alone, sizeof alone);
    EXPECT_NE(FrameGetChild(m_parent, 21), 0u) << "a code alone";
    const NetErrorInfo success{0, 0, 0, 0};
    Ui::ErrorShowRecord(m_parent, 22, 0, &success, sizeof success);
    EXPECT_EQ(FrameGetChild(m_parent, 22), 0u) << "no error: no box";
    const NetErrorInfo ended{1, 0, 0, 0};
    Ui::ErrorShowRecord(m_parent, 25, 0, &ended, sizeof ended);
    EXPECT_EQ(FrameGetChild(m_parent, 25), 0u) << "a connection ended as asked";
    Ui::ErrorShowRecord(m_parent, 23, 0, &record, 2);
    EXPECT_EQ(FrameGetChild(m_parent, 23), 0u) << "too short to read";
    Ui::ErrorShowRecord(m_parent, 24, 0, nullptr, 8);
    EXPECT_EQ(FrameGetChild(m_parent, 24), 0u);
}

}  // namespace
