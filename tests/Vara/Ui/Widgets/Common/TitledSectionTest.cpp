// The titled section: its header strip over the content view, the header
// hidden, a title taller than the image, the content replaced, the
// backdrop and the notifications passed on.

#include <gtest/gtest.h>

#include "Engine/Controls/CtlText.h"
#include "Vara/Ui/Services/Common/Common.h"
#include "Vara/Ui/Widgets/Common/TitledSection/TitledSection.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

using namespace Ui;

// A page of 300 x 100.
void SectionPageProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        *static_cast<FrameMeasureRecord*>(in)->nativeSize = Coord2f{300, 100};
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

class TitledSectionTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        m_strings.Set(0, 7200, u"Equipment");
        m_strings.Set(0, 7201, u"A title\non\nfour\nlines");
    }
    TitledSection* Make(uint32_t styles = 0) {
        CtlCreateParam param{nullptr, 0};
        const uint32_t frame = FrameCreate(m_parent, 0x130 | styles, 6, TitledSectionProc, &param);
        FrameSetPosSize(frame, Coord2f{100, 100}, Coord2f{400, 300});
        TitledSection* section = TitledSectionGet(frame);
        section->SetTitle(TextEncodeStr(7200).words);
        section->SetContent(nullptr, 0, SectionPageProc, nullptr);
        Settle();
        return section;
    }
    static void Settle() {
        Decode();
        Update();
        Update();
    }
    static size_t Backdrops(uint32_t frame, Rect2f* first) {
        size_t n = 0;
        for (const CtlArtPiece& piece : Pieces(frame))
            if (piece.files[0] == UI_COMMON_BACKDROP_FILES_A[0] || piece.files[0] == UI_COMMON_BACKDROP_FILES_B[0]) {
                if (!n)
                    *first = piece.rect;
                ++n;
            }
        return n;
    }
};

// The strip is the image's height at the top, the view fills the rest and
// the backdrop stops at the strip; without the header the view and the
// backdrop take the whole frame.
TEST_F(TitledSectionTest, TheHeaderStripSitsAboveTheContentUnlessHidden) {
    TitledSection* section = Make();
    const uint32_t view = section->GetContentView();
    ASSERT_TRUE(view);
    ASSERT_TRUE(section->GetContentPage());
    const Rect2f image = FrameGetRect(FrameGetChild(section->m_frameId, TITLED_SECTION_CHILD_HEADER_IMAGE));
    EXPECT_FLOAT_EQ(image.y1, 300);
    const float h = image.y1 - image.y0;
    EXPECT_GT(h, 0);
    EXPECT_FLOAT_EQ(FrameGetRect(view).y1, 300 - h);
    EXPECT_FLOAT_EQ(FrameGetRect(view).y0, 0);
    Rect2f back{};
    EXPECT_GT(Backdrops(section->m_frameId, &back), 0u);

    section->ShowHeader(false);
    Settle();
    EXPECT_FALSE(FrameIsVisible(FrameGetChild(section->m_frameId, TITLED_SECTION_CHILD_TITLE)));
    EXPECT_FLOAT_EQ(FrameGetRect(view).y1, 300);
    Rect2f whole{};
    ASSERT_GT(Backdrops(section->m_frameId, &whole), 0u);
    EXPECT_GT(whole.y1, back.y1) << "the backdrop reaches the top now";

    TitledSection* bare = Make(TITLED_SECTION_STYLE_NO_BACKDROP);
    Rect2f none{};
    EXPECT_EQ(Backdrops(bare->m_frameId, &none), 0u);
}

// A title taller than the image makes the strip as tall as the title; a
// second SetContent replaces the view and its page.
TEST_F(TitledSectionTest, ALongTitleGrowsTheStripAndNewContentReplacesTheOld) {
    TitledSection* section = Make();
    const float imageH = FrameGetSize(FrameGetChild(section->m_frameId, TITLED_SECTION_CHILD_HEADER_IMAGE)).y;
    section->SetTitle(TextEncodeStr(7201).words);
    Settle();
    const uint32_t title = FrameGetChild(section->m_frameId, TITLED_SECTION_CHILD_TITLE);
    const float titleH = FrameGetSize(title).y;
    ASSERT_GT(titleH, imageH);
    EXPECT_FLOAT_EQ(FrameGetRect(section->GetContentView()).y1, 300 - titleH);
    EXPECT_FLOAT_EQ(FrameGetRect(title).x0, TITLED_SECTION_TITLE_LEFT);
    EXPECT_FLOAT_EQ(FrameGetRect(title).y1, 300 - TITLED_SECTION_TITLE_TOP);

    const uint32_t oldView = section->GetContentView(), oldPage = section->GetContentPage();
    const uint32_t page = section->SetContent(nullptr, 0, SectionPageProc, nullptr);
    Settle();
    EXPECT_FALSE(FrameIsValid(oldView));
    EXPECT_FALSE(FrameIsValid(oldPage));
    EXPECT_EQ(section->GetContentPage(), page);
    EXPECT_NE(page, 0u);
}

}  // namespace
