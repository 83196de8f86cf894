// Coded text decoded for frames: the result arrives as a frame message, a
// second request for the same frame and value replaces the first, and a
// destroyed frame hears nothing.

#include <string>
#include <vector>

#include "Engine/Frame/FrameInt.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Text/TextDecode.h"
#include "tests/Engine/Text/TextTestSupport.h"

namespace {

// One delivered result. The text is an owned copy, so it can be checked after the message that
// brought it has ended.
struct Decoded {
    uint32_t frameId;
    uint32_t value;
    std::u16string text;
};
std::vector<Decoded> g_decoded;

// A plain function with no pointer to the test, so it leaves its results in the global list. Other
// messages go on to the default procedure.
void DecodeProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_TEXT_DECODED) {
        const auto* record = static_cast<FrameTextDecodedRecord*>(in);
        g_decoded.push_back({hdr->frameId, record->userValue, record->text});
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

class FrameDecodeTest : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        // This source keeps its answers back until Release, which lets the tests replace, cancel
        // or count requests while they are pending.
        TextSetSource(&m_holding);
        m_strings.Set(0, 10, u"first");
        m_strings.Set(0, 11, u"second");
        // The list outlives each fixture, so results of an earlier test would otherwise be counted
        // here.
        g_decoded.clear();
        FrameStartForClient(1024, 768);
    }
    void TearDown() override {
        FrameShutdown();
        TextTest::TearDown();
    }
    static uint32_t Make() { return FrameCreate(FrameGetRootId(), 0, 0, DecodeProc, nullptr); }

    // Wraps the string table inherited from the base class, which is built before this member and
    // destroyed after it.
    CHoldingTextSource m_holding{&m_strings.Source()};
};

TEST_F(FrameDecodeTest, TheSecondRequestForAFrameAndValueIsTheOnlyOneDelivered) {
    const uint32_t f = Make();
    const std::u16string first = Coded(u"{10}"), second = Coded(u"{11}");
    FrameDecodeText(f, TextCoded(first.c_str()), 5);
    FrameDecodeText(f, TextCoded(first.c_str()), 6);  // another value: kept
    // Same frame and value as the first request, so it takes that one's place: three calls leave
    // two pending, value 5 with the second text and value 6 with the first.
    FrameDecodeText(f, TextCoded(second.c_str()), 5);
    EXPECT_EQ(FrameGetPendingDecodeCount(), 2u);
    m_holding.Release();
    ASSERT_EQ(g_decoded.size(), 2u);
    for (const Decoded& d : g_decoded)
        EXPECT_EQ(d.text, d.value == 5 ? u"second" : u"first");
    EXPECT_EQ(FrameGetPendingDecodeCount(), 0u);
    EXPECT_EQ(TextDecodeGetActiveCount(), 0u);
}

TEST_F(FrameDecodeTest, DestroyingAFrameCancelsItsRequests) {
    const uint32_t gone = Make();
    const uint32_t kept = Make();
    const std::u16string coded = Coded(u"{10}");
    FrameDecodeText(gone, TextCoded(coded.c_str()), 1);
    // The same value on another frame is a separate request, so only the destroyed frame's is
    // dropped.
    FrameDecodeText(kept, TextCoded(coded.c_str()), 1);
    FrameDestroy(gone);
    EXPECT_EQ(FrameGetPendingDecodeCount(), 1u);
    m_holding.Release();
    ASSERT_EQ(g_decoded.size(), 1u);
    EXPECT_EQ(g_decoded[0].frameId, kept);
    EXPECT_EQ(g_decoded[0].text, u"first");
}

TEST_F(FrameDecodeTest, ShutdownFreesPendingRequests) {
    const std::u16string coded = Coded(u"{10}");
    FrameDecodeText(Make(), TextCoded(coded.c_str()), 1);
    FrameShutdown();
    EXPECT_EQ(FrameGetPendingDecodeCount(), 0u);
    m_holding.Release();
    EXPECT_TRUE(g_decoded.empty());
    EXPECT_EQ(TextDecodeGetActiveCount(), 0u);
    // Started again so that the shutdown in TearDown has a running frame system to close.
    FrameStartForClient(1024, 768);
}

}  // namespace
