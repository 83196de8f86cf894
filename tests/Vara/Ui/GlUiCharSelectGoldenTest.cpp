// The character-select scene drawn through the OpenGL back end (Mesa's
// software rasteriser) with the interface's material cache over the
// generated interface art (vl2-mapgen's pieces served by file id), read back
// and compared with a PNG golden at 2/255 a channel (VL_UPDATE_GOLDENS=1
// writes it again).
//
// On a dark blue clear, an account with two characters, Hero and Ilsa:
// their names one above the other in the list at the lower middle, Hero's
// (selected) in white and Ilsa's in grey, each underlined as a text button;
// the selected character's name, Hero, in the information panel at the
// upper left; along the bottom the buttons as light stone plates with a
// dark rim and their labels in dark text (Log out and World at the left,
// Delete, Create and Play at the right). The staged sequence and the
// character model draw nothing: only the panels show.

#include <string>

#include "Core/Basics/Str.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Scenes/ScnCharSelect.h"
#include "Vara/Ui/UiContext.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"

namespace {

class CTwoCharacters final : public IScnCharSelectHost {
public:
    unsigned CharacterCount() override { return 2; }
    bool GetCharacter(unsigned index, ScnCharEntry* out) override {
        if (index >= 2)
            return false;
        *out = ScnCharEntry{};
        StrCopy(out->name, index ? u"Ilsa" : u"Hero", SCN_CHAR_NAME_CHARS);
        return true;
    }
    uint32_t ServerValue(uint32_t id) override { return id == 1 ? 1 : 0; }
};

class GlUiCharSelectGolden : public GlUiGoldenTest {
protected:
    void SetUp() override {
        GlUiGoldenTest::SetUp();
        if (!m_started)
            return;
        UiReset();
        ScnCharSelectSetHost(&m_host);
        GlUiGeneratedArt::Start();
        MaterialCacheGet()->Initialize();
    }
    void StopUi() override {
        ScnCharSelectSetHost(nullptr);
        UiReset();
        MaterialCacheGet()->Shutdown();
        GlUiGeneratedArt::Stop();
    }
    CTwoCharacters m_host;
};

// Whether a box of the frame holds a pixel far from the clear: text or art.
bool Marked(const TestImage& frame, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (frame.At(x, y)[0] > 0x60)
                return true;
    return false;
}

TEST_F(GlUiCharSelectGolden, TwoCharactersNamedInTheListAndTheSelectedOneInItsPanel) {
    m_strings.Set(0, 49787, u"%str1%");
    m_strings.Set(0, 48274, u"Create");
    m_strings.Set(0, 48151, u"Delete");
    m_strings.Set(0, 49324, u"Log out");
    m_strings.Set(0, 47160, u"Play");
    m_strings.Set(0, 74286, u"World");
    const uint32_t scene = FrameCreate(FrameGetRootId(), 8, 10, ScnCharSelectProc, nullptr);
    FrameSetPosSize(scene, Coord2f{0, 0}, Coord2f{static_cast<float>(WIDTH), static_cast<float>(HEIGHT)});
    GlUiGeneratedArt::Settle();
    // Every button carries its label in the game's texts.
    const struct {
        uint32_t code;
        const char16_t* label;
    } buttons[] = {{SCN_CHAR_SELECT_PLAY, u"Play"},
                   {SCN_CHAR_SELECT_CREATE, u"Create"},
                   {SCN_CHAR_SELECT_DELETE, u"Delete"},
                   {SCN_CHAR_SELECT_LOG_OUT, u"Log out"},
                   {SCN_CHAR_SELECT_WORLD, u"World"}};
    for (const auto& b : buttons) {
        const uint32_t label = FrameGetChild(FrameGetChild(scene, b.code), CTL_BTN_NORMAL_CHILD_LABEL);
        ASSERT_TRUE(label) << b.code;
        TArray<char16_t> text;
        CtlTextGetDecodedText(label, &text);
        EXPECT_EQ(std::u16string(text.Count() ? text.Data() : u""), std::u16string(b.label)) << b.code;
    }
    const char16_t* names[2] = {};
    ASSERT_EQ(ScnCharSelectListNames(names, 2), 2u);

    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-char-select"));
    // Rows from the top: both list rows carry their name; the top of the
    // screen is the clear.
    const Rect2f first = FrameGetScreenRect(FrameGetChild(FrameGetChild(scene, SCN_CHAR_SELECT_LIST), 0));
    const Rect2f second = FrameGetScreenRect(FrameGetChild(FrameGetChild(scene, SCN_CHAR_SELECT_LIST), 1));
    auto row = [](float y) { return static_cast<int>(HEIGHT) - static_cast<int>(y); };
    EXPECT_TRUE(Marked(frame, static_cast<int>(first.x0), row(first.y1), static_cast<int>(first.x1), row(first.y0)));
    EXPECT_TRUE(Marked(frame, static_cast<int>(second.x0), row(second.y1), static_cast<int>(second.x1),
                       row(second.y0)));
    EXPECT_FALSE(Marked(frame, 0, 0, static_cast<int>(WIDTH), 10)) << "the clear above the panels";
    FrameDestroy(scene);
}

}  // namespace
