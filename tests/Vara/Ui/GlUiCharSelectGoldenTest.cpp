// The character-select scene drawn through the OpenGL back end (Mesa's
// software rasteriser) with the interface's material cache over the
// generated interface art (vl2-mapgen's pieces served by file id), read back
// and compared with a PNG golden at 2/255 a channel (VL_UPDATE_GOLDENS=1
// writes it again).
//
// On a dark blue clear, an account of four slots with two characters, Hero
// (level 12, Guardian) and Ilsa (level 80, Warrior, a crafter of two
// disciplines): four square cells of dark stone in a row at the lower
// middle, Hero's and Ilsa's with their level under their profession's
// round icon (Ilsa's two discipline icons at her cell's lower right),
// Hero's under the warm selection glow, the last two empty; the
// information panel at the lower left on its stone ground with Hero's
// name and the lines of his level, race and profession, progress and
// world, each after its round icon; along the bottom the buttons as light
// stone plates with a dark rim and their labels in dark text (Log out and
// World at the left, Delete, Create and Play at the right). The staged
// sequence and the character model draw nothing: only the panels show.
//
// The panels at 1024 x 768 over an account of seven slots (one additional
// and two reserved): Hero (in a guild), Ilsa and Tamsin (in a reserved
// slot) in the first three cells, four empty cells, the last two with the
// reserved badge; Hero's information panel with five lines (the guild's
// "The Wardens [WARD]" second); the awards at the upper right on their
// ground (the account's name, the VIP badge with 3, the four awards under
// "Account" and "Achievements"); the play-time notice's icon and 2:58:00
// at the left; and the deletion prompt in its dialog in the middle, the
// name typed exactly, its Delete button enabled. Then Ilsa selected and
// played: the rename prompt in its dialog instead, "Isolde" typed into its
// name box, the rules' rows below it and Rename enabled.

#include <algorithm>
#include <cstring>
#include <string>

#include "Core/Basics/Str.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlSelectionGrid.h"
#include "Engine/Controls/CtlEdit.h"
#include "Vara/Param/Param.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Scenes/ScnCharSelect.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectAddict.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectAwards.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectDeletePrompt.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectRenamePrompt.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectInfo.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectList.h"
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
        CharSummaryFields fields{};
        fields.level = index ? 80 : 12;
        fields.profession = index ? 2 : 1;
        fields.progress = 128;
        fields.disciplines = index ? 0x2 | 0x8 : 0;  // disciplines 0 and 1 active
        for (uint32_t& skin : fields.skinIds)
            skin = 0xFFFFFFFF;
        CharSelectSummary summary;
        CharSummaryWrite(fields, &summary);
        std::memcpy(out->data, summary.bytes, CHAR_SUMMARY_BYTES);
        out->dataBytes = CHAR_SUMMARY_BYTES;
        return true;
    }
    uint32_t ServerValue(uint32_t) override { return 0; }  // the four base slots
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
    // A box reaching past the picture is looked at inside it.
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, static_cast<int>(frame.width)), y1 = std::min(y1, static_cast<int>(frame.height));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (frame.At(x, y)[0] > 0x60)
                return true;
    return false;
}

TEST_F(GlUiCharSelectGolden, TwoCharactersInTheirCellsAndTheSelectedOneInItsPanel) {
    m_strings.Set(0, 49787, u"%str1%");
    m_strings.Set(0, 48274, u"Create");
    m_strings.Set(0, 48151, u"Delete");
    m_strings.Set(0, 49324, u"Log out");
    m_strings.Set(0, 47160, u"Play");
    m_strings.Set(0, 74286, u"World");
    m_strings.Set(0, 49780, u"%num1%");
    m_strings.Set(0, 59821, u"Level %num1% %str1% %str2%");
    m_strings.Set(0, 59823, u"Progress %num1%");
    m_strings.Set(0, 48155, u"Pellik");
    m_strings.Set(0, 47839, u"Guardian");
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
    // The cells: both characters' carry their level.
    const uint32_t grid = FrameGetChild(FrameGetChild(scene, SCN_CHAR_SELECT_LIST), CHAR_SELECT_LIST_GRID);
    auto row = [](float y) { return static_cast<int>(HEIGHT) - static_cast<int>(y); };
    for (uint32_t cell = 0; cell < 4; ++cell) {
        const uint32_t item = FrameGetChild(grid, CTL_SELECTION_GRID_FIRST_ITEM + cell);
        ASSERT_TRUE(item) << cell;
        const Rect2f r = FrameGetScreenRect(FrameGetChild(item, CHAR_SELECT_ITEM_LEVEL));
        EXPECT_EQ(FrameIsShown(FrameGetChild(item, CHAR_SELECT_ITEM_LEVEL)), cell < 2) << cell;
        if (cell < 2) {
            EXPECT_TRUE(Marked(frame, static_cast<int>(r.x0), row(r.y1), static_cast<int>(r.x1), row(r.y0))) << cell;
        }
    }
    // The information panel names the selected character over its ground.
    const uint32_t name = FrameGetChild(FrameGetChild(scene, SCN_CHAR_SELECT_INFO), CHAR_SELECT_INFO_NAME);
    TArray<char16_t> shown;
    CtlTextGetDecodedText(name, &shown);
    EXPECT_EQ(std::u16string(shown.Count() ? shown.Data() : u""), u"Hero");
    const Rect2f n = FrameGetScreenRect(name);
    EXPECT_TRUE(Marked(frame, static_cast<int>(n.x0), row(n.y1), static_cast<int>(n.x1), row(n.y0)));
    FrameDestroy(scene);
}

// ---- the panels ----

ScnCharEntry PanelCharacter(const char16_t* name, uint8_t level, uint8_t profession, uint8_t guild, uint32_t flags) {
    ScnCharEntry entry{};
    StrCopy(entry.name, name, SCN_CHAR_NAME_CHARS);
    CharSummaryFields fields{};
    fields.level = level;
    fields.profession = profession;
    fields.progress = 191;
    fields.guild[0] = guild;
    fields.disciplines = level > 40 ? 0x2 | 0x8 : 0;
    for (uint32_t& skin : fields.skinIds)
        skin = 0xFFFFFFFF;
    CharSelectSummary summary;
    CharSummaryWrite(fields, &summary);
    std::memcpy(entry.data, summary.bytes, CHAR_SUMMARY_BYTES);
    entry.dataBytes = CHAR_SUMMARY_BYTES;
    entry.reserved = flags;
    return entry;
}

class CPanelAccount final : public IScnCharSelectHost {
public:
    unsigned CharacterCount() override { return 3; }
    bool GetCharacter(unsigned index, ScnCharEntry* out) override {
        if (index >= 3)
            return false;
        *out = index == 0   ? PanelCharacter(u"Hero", 12, 1, 7, 0)
               : index == 1 ? PanelCharacter(u"Ilsa", 80, 2, 0, 0)
                            : PanelCharacter(u"Tamsin", 3, 4, 0, CHAR_LIST_FLAG_RESERVED);
        // Ilsa must be renamed before she is played.
        if (index == 1)
            out->value = SCN_CHAR_STATUS_RENAME;
        return true;
    }
    uint32_t ServerValue(uint32_t id) override { return id == 1 ? 1 : id == 49 ? 2 : 0; }
    void* FindGuild(const uint8_t (&guid)[16]) override {
        return guid[0] == 7 ? reinterpret_cast<void*>(uintptr_t{7}) : nullptr;
    }
    bool GuildText(void*, TArray<char16_t>* coded) override {
        TextSetBufferStrWithParams(coded, UI_TEXT_LITERAL_LINE,
                                   {TextParam::Literal(UI_TEXT_PARAM_LITERAL, TextLiteral{u"The Wardens [WARD]"})});
        return true;
    }
};

constexpr uint32_t PANELS_NOW = 800000000;

class GlUiCharSelectPanelsGolden : public GlUiCharSelectGolden {
protected:
    static constexpr uint32_t PANELS_WIDTH = 1024, PANELS_HEIGHT = 768;
    Coord2u DeviceSize() const override { return Coord2u{PANELS_WIDTH, PANELS_HEIGHT}; }
    void SetUp() override {
        GlUiCharSelectGolden::SetUp();
        if (!m_started)
            return;
        ScnCharSelectSetHost(&m_account);
        CharSelectAwardsSetSource(
            [](CharSelectAwardValues* out) {
                *out = CharSelectAwardValues{4210, 96, 0, 12, 3, true};
                return true;
            },
            [] { return u"Tamsin.4821"; });
        CharSelectAddictSetSource(
            [](CharSelectPlayTime* out) {
                *out = CharSelectPlayTime{3 * 3600 + 125, PANELS_NOW - 2 * 3600 - 120};
                return true;
            },
            [] { return PANELS_NOW; });
        ParamSetFlag(PARAM_FLAG_YOTD, 1);
    }
    void StopUi() override {
        ParamSetFlag(PARAM_FLAG_YOTD, 0);
        CharSelectAwardsSetSource(nullptr, nullptr);
        CharSelectAddictSetSource(nullptr, nullptr);
        GlUiCharSelectGolden::StopUi();
    }
    CPanelAccount m_account;
};

TEST_F(GlUiCharSelectPanelsGolden, TheListTheInformationTheAwardsThePlayTimeAndTheDeletionPrompt) {
    const std::pair<uint32_t, const char16_t*> texts[] = {
        {49787, u"%str1%"}, {49780, u"%num1%"}, {47160, u"Play"}, {48274, u"Create"}, {48151, u"Delete"},
        {49324, u"Log out"}, {74286, u"World"}, {49022, u"Cancel"}, {59821, u"Level %num1% %str1% %str2%"},
        {59823, u"Explored %num1%"}, {48155, u"Pellik"}, {47839, u"Guardian"}, {48207, u"Type %str1% to delete"},
        {618054, u"Account"}, {47153, u"Achievements"}, {618103, u"Mastery"}, {618323, u"PvP Rank"},
        {613135, u"WvW Rank"}, {620351, u"Achievement points"}};
    for (const auto& [id, text] : texts)
        m_strings.Set(0, id, text);
    const uint32_t scene = FrameCreate(FrameGetRootId(), 8, 10, ScnCharSelectProc, nullptr);
    FrameSetPosSize(scene, Coord2f{0, 0}, Coord2f{static_cast<float>(PANELS_WIDTH), static_cast<float>(PANELS_HEIGHT)});
    ScnCharSelectSequenceLoaded();
    GlUiGeneratedArt::Settle();
    FrameSendMsg(FrameGetChild(scene, SCN_CHAR_SELECT_DELETE), FRAME_MSG_EX, nullptr, nullptr);
    const uint32_t dialog = FrameGetChild(scene, SCN_CHAR_SELECT_DELETE_DIALOG);
    ASSERT_TRUE(dialog);
    const uint32_t prompt = FrameGetChild(dialog, CTL_DIALOG_CHILD_PAGE);
    CtlEditSetText(FrameGetChild(prompt, CHAR_SELECT_DELETE_EDIT), u"Hero");
    static_cast<CharSelectDeletePrompt*>(FrameGetInstance(prompt))->ApplyEnableRule();
    // Long enough for the dialog to fade in.
    for (int i = 0; i < 20; ++i)
        FrameUpdate(0.05f, 0, 0);
    GlUiGeneratedArt::Settle();
    EXPECT_TRUE(FrameIsEnabled(FrameGetChild(prompt, CHAR_SELECT_DELETE_BUTTON)));
    const uint32_t info = FrameGetChild(scene, SCN_CHAR_SELECT_INFO);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(info, CHAR_SELECT_INFO_GUILD)));
    ASSERT_TRUE(FrameGetChild(scene, SCN_CHAR_SELECT_AWARDS));

    const TestImage frame = GlUiRenderFrame(PANELS_WIDTH, PANELS_HEIGHT);
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-char-select-panels"));
    // The awards and the guild line carry text or art where they stand.
    auto row = [](float y) { return static_cast<int>(PANELS_HEIGHT) - static_cast<int>(y); };
    for (uint32_t frameId : {FrameGetChild(FrameGetChild(scene, SCN_CHAR_SELECT_AWARDS), CHAR_SELECT_AWARDS_FIRST_ROW + 1),
                             FrameGetChild(info, CHAR_SELECT_INFO_GUILD)}) {
        const Rect2f r = FrameGetScreenRect(frameId);
        EXPECT_TRUE(Marked(frame, static_cast<int>(r.x0), row(r.y1), static_cast<int>(r.x1), row(r.y0))) << frameId;
    }

    // The rename prompt.
    m_strings.Set(0, 90580, u"Choose a new name");
    m_strings.Set(0, 48707, u"Rename");
    FrameDestroy(dialog);
    ASSERT_TRUE(ScnCharSelectSelectCharacter(u"Ilsa"));
    FrameSendMsg(FrameGetChild(scene, SCN_CHAR_SELECT_PLAY), FRAME_MSG_EX, nullptr, nullptr);
    const uint32_t renameDialog = FrameGetChild(scene, SCN_CHAR_SELECT_RENAME_DIALOG);
    ASSERT_TRUE(renameDialog);
    const uint32_t rename = FrameGetChild(renameDialog, CTL_DIALOG_CHILD_PAGE);
    const uint32_t creator = FrameGetChild(rename, CHAR_SELECT_RENAME_NAME);
    const uint32_t edit = static_cast<Ui::CNameCreator*>(FrameGetInstance(creator))->GetEntry()->GetEdit();
    CtlEditSetText(edit, u"Isolde");
    FrameNotify(edit, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
    for (int i = 0; i < 20; ++i)
        FrameUpdate(0.05f, 0, 0);
    GlUiGeneratedArt::Settle();
    EXPECT_TRUE(FrameIsEnabled(FrameGetChild(rename, CHAR_SELECT_RENAME_BUTTON)));
    const TestImage renameFrame = GlUiRenderFrame(PANELS_WIDTH, PANELS_HEIGHT);
    EXPECT_TRUE(GlUiMatchesGolden(renameFrame, "gl-ui-char-select-rename"));
    FrameDestroy(scene);
}

}  // namespace
