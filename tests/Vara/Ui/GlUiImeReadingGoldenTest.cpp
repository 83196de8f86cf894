// The game edit box with an input method's reading window drawn through the
// OpenGL back end with the generated interface art, read back and compared
// with a PNG golden at 2/255 a channel (VL_UPDATE_GOLDENS=1 writes it again).
//
// On the dark blue clear: the framed edit box holding "ni" (selected when
// the box took the focus) with its caret,
// and beside the caret the reading window: a column of three strings, "ni",
// "nin" and "nine", the second on the engine's red highlight, all on one
// almost opaque dark backdrop (no lighter half-transparent background
// under it).

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlImeWindows.h"
#include "Engine/Event/Evt.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlEditBox.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"

namespace {

class GlUiImeReadingGolden : public GlUiArtGoldenTest {
protected:
    void StopArtUi() override { FrameDestroyIfValid(m_box); }
    uint32_t m_box = 0;
};

TEST_F(GlUiImeReadingGolden, TheReadingWindowsColumnOnTheDarkBackdrop) {
    m_box = FrameCreate(FrameGetRootId(), CTL_EDIT_STYLE_ENABLE_IME, 3, CtlEditBoxProc, nullptr);
    FrameSetPosSize(m_box, Coord2f{40, 220}, Coord2f{240, 30});
    CtlEditSetText(m_box, u"ni");
    const uint32_t edit = CtlEditBoxGetEdit(m_box);
    FrameSetFocus(edit);
    const uint32_t words[4] = {0, 3, 1, 0};
    const std::u16string strings(u"ni\0nin\0nine\0", 12);
    std::vector<uint8_t> posted(sizeof words + strings.size() * 2);
    std::memcpy(posted.data(), words, sizeof words);
    std::memcpy(posted.data() + sizeof words, strings.data(), strings.size() * 2);
    FrameDispatchInput(EVENT_IME_READING, posted.data(), static_cast<uint32_t>(posted.size()));
    GlUiGeneratedArt::Settle();
    const uint32_t window = FrameGetChild(edit, CTL_EDIT_CHILD_IME_READING);
    ASSERT_TRUE(window);
    // The window's place on the screen (its own rect is the edit's).
    const Rect2f r = FrameGetScreenRect(window);
    ASSERT_GT(r.x1 - r.x0, 10.0f);
    ASSERT_GE(r.x0, 0.0f);
    ASSERT_LE(r.y1, static_cast<float>(GlUiGoldenTest::HEIGHT) - 1);

    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-ime-reading", GlUiGoldenTest::TOLERANCE));
    // The backdrop's corner: 0xE0 of 0x10 grey over the clear, darker than
    // the engine's half-transparent black would leave it.
    const uint8_t* corner = frame.At(static_cast<int>(r.x0) + 1, static_cast<int>(GlUiGoldenTest::HEIGHT - r.y1) + 1);
    EXPECT_LE(corner[2], 0x18) << r.x0 << " " << r.y1;
    EXPECT_LE(corner[0], 0x14);
}

}  // namespace
