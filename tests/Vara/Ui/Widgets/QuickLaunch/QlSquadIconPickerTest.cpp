// The squad section's commander icon picker over the content database and
// the UI context: what it starts from, what a cell of its grid chooses, what
// a second popup keeps, and what it makes of content without a choice.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameInt.h"
#include "Services/File3/File.h"
#include "Services/JobManager/JobManager.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlPartySquadPanel.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlSquadIconCell.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlSquadIconPicker.h"
#include "Vara/World/Frame/WldCharHooks.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace QlSquadIconPickerTests {

using namespace Ui;

constexpr uint32_t PACK_FILE = 7150;
constexpr uint32_t MARKER_FIRST = 800, ART_FIRST = 0x3000, ICON_FIRST = 900;
const char16_t* const ICON_NAMES[] = {u"Squads.Icons.Commander", u"Squads.Icons.Mend", u"Squads.Icons.Bolt"};

QlSquadFacts g_facts;

class QlSquadIconPickerTest : public UiCtlTest {
protected:
    void SetUp() override {
        ContentTestStartup();
        UiCtlTest::SetUp();
        UiStartup();
        UiReset();
        FileStartup();
        JmSetupData setup;
        JmGetDefaultSetup(&setup);
        setup.jobThreads = 2;
        JmStartup(&setup);
        unsigned error = 0;
        m_archive = FileArchiveOpen(TestWide(m_root + "/QlSquadIcons.dat").c_str(), 111,
                                    FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE, 0, 0, &error, nullptr, nullptr, 1);
        ASSERT_NE(m_archive, nullptr) << error;
        FileSetDefaultArchive(m_archive);
        g_facts = QlSquadFacts{};
        g_facts.unlockStore = true;
        QlSquadSetFactsHook([](QlSquadFacts* facts) { *facts = g_facts; });
    }
    void TearDown() override {
        FrameDestroyIfValid(m_panel);
        QlSquadSetFactsHook(nullptr);
        UiCtlTest::TearDown();
        if (m_loaded)
            ContentReleaseCommon();
        FileSetDefaultArchive(nullptr);
        if (m_archive)
            m_archive->Release();
        JmShutdown();
    }
    // The first `icons` commander icons, each naming a marker with art (but
    // the one at `artless`), and an item record under a name of its own.
    void Load(unsigned icons, unsigned artless = ~0u) {
        namespace MD = MarkerDefSchema;
        CContentPackBuilder pack(0);
        const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        pack.SetStandardTypeInfo(Content::CONTENT_TYPE_MARKER);
        pack.SetStandardTypeInfo(QL_SQUAD_CONTENT_TYPE_ICON);
        pack.SetStandardTypeInfo(Content::CONTENT_TYPE_ITEM);
        for (unsigned i = 0; i < icons; ++i) {
            const uint32_t marker = pack.RecordOffset(pack.AddStandardRecord(
                Content::CONTENT_TYPE_MARKER, global, nullptr, MARKER_FIRST + i, 0, nullptr, nullptr,
                ContentSchema::RECORD_HEADER_BYTES + MD::BYTES));
            pack.SetU32(marker + ContentSchema::RECORD_HEADER_BYTES + MD::ICON_FILE_ID, i == artless ? 0 : ART_FIRST + i);
            const uint32_t icon = pack.RecordOffset(pack.AddStandardRecord(
                QL_SQUAD_CONTENT_TYPE_ICON, global, nullptr, ICON_FIRST + i, 0, ICON_NAMES[i], nullptr,
                ContentSchema::RECORD_HEADER_BYTES + QL_SQUAD_ICON_BYTES));
            pack.SetU32(icon + ContentSchema::RECORD_HEADER_BYTES + QL_SQUAD_ICON_MARKER, MARKER_FIRST + i);
        }
        pack.AddStandardRecord(Content::CONTENT_TYPE_ITEM, global, nullptr, 5, 0, u"Items.Banner", nullptr);
        TArray<uint8_t> bytes;
        ASSERT_TRUE(pack.Write(&bytes, 0, nullptr));
        m_archive->Write(PACK_FILE, 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
        m_archive->Flush();
        char16_t name[FILE_ID_PATH_CHARS];
        FileConvertIdToPath(PACK_FILE, 0, name);
        const char16_t* names[1] = {name};
        ASSERT_TRUE(ContentContext()->LoadCommonFrom(1, names, 0, nullptr));
        m_loaded = true;
    }
    // The party popup's squad section, and its picker (null without one).
    CQlSquadIconPicker* Panel() {
        FrameDestroyIfValid(m_panel);
        m_panel = FrameCreate(m_parent, 0x30, 1, QlPartySquadPanelProc, nullptr);
        FrameSetPosSize(m_panel, Coord2f{100, 100}, Coord2f{360, 120});
        Update();
        return QlSquadIconPickerGet(FrameGetChild(m_panel, QL_SQUAD_CHILD_ICON_PICKER));
    }
    static uint32_t Uid(const void* record) {
        return record ? BytesLoadLe32(static_cast<const uint8_t*>(record) + ContentSchema::RECORD_UID) : 0;
    }
    // The quads the picker draws over its rectangle.
    static uint32_t MarkerQuads(const CQlSquadIconPicker* picker) {
        FrameContentRecord content{{40, 40}, {0, 0, 40, 40}, 0, 0};
        FrameMsgSend(FrameFromId(picker->m_frameId), FRAME_MSG_CONTENT, &content, nullptr);
        uint32_t count = 0;
        CtlArtGetPieces(picker->m_frameId, &count);
        return count;
    }
    static std::u16string Art(unsigned icon) {
        char16_t path[FILE_ID_PATH_CHARS];
        FileConvertIdToPath(ART_FIRST + icon, 0, path);
        return path;
    }
    // The art a title image of the panel shows ("" none).
    std::u16string TitleArt(uint32_t code) const {
        const SimpleImage* image = SimpleImageGet(FrameGetChild(m_panel, code));
        return image && image->GetTexture() ? image->GetTexture() : u"";
    }
    void Click(uint32_t code) { FrameNotify(FrameGetChild(m_panel, code), 3, 0, nullptr); }
    IFileSystem* m_archive = nullptr;
    bool m_loaded = false;
    uint32_t m_panel = 0;
};

TEST_F(QlSquadIconPickerTest, ACellOfTheGridChoosesTheIconWhichASecondPopupKeeps) {
    Load(3);
    CQlSquadIconPicker* picker = Panel();
    ASSERT_TRUE(picker);
    EXPECT_TRUE(FrameIsShown(picker->m_frameId));
    // The first icon to start with, its marker's art in the cell, and the
    // drop-down marker over the picker.
    EXPECT_EQ(picker->GetIconCount(), 3u);
    EXPECT_EQ(Uid(picker->GetSelected()), ICON_FIRST);
    EXPECT_EQ(std::u16string(UiContextGetSquadIcon()), ICON_NAMES[0]);
    const uint32_t cell = FrameGetChild(picker->m_frameId, QL_SQUAD_PICKER_CHILD_CELL);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(cell, QL_SQUAD_CELL_CHILD_IMAGE)));
    EXPECT_EQ(MarkerQuads(picker), 1u);

    // A press opens the grid, one cell per icon, the current one marked.
    ASSERT_TRUE(picker->Open());
    GridSelect* grid = picker->GetGrid();
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->GetEntryCount(), 3u);
    EXPECT_EQ(grid->GetSelected(), 0);
    const uint32_t second = grid->GetEntryFrame(1);
    ASSERT_TRUE(QlSquadIconCellGet(second));
    EXPECT_EQ(Uid(QlSquadIconCellGet(second)->GetIcon()), ICON_FIRST + 1);
    GridSelectEntryClicked(second);
    Update();
    EXPECT_FALSE(picker->GetGrid());
    EXPECT_EQ(Uid(picker->GetSelected()), ICON_FIRST + 1);
    EXPECT_EQ(Uid(QlSquadIconCellGet(cell)->GetIcon()), ICON_FIRST + 1);
    EXPECT_EQ(std::u16string(UiContextGetSquadIcon()), ICON_NAMES[1]);

    // The next popup's section starts from the choice.
    picker = Panel();
    ASSERT_TRUE(picker);
    EXPECT_EQ(Uid(picker->GetSelected()), ICON_FIRST + 1);
    // A commander starts from his squad's icon (the default one: a squad
    // keeps none here), which is no icon of this content: the choice stays.
    g_facts.inSquad = g_facts.commands = g_facts.hasCommander = true;
    picker = Panel();
    ASSERT_TRUE(picker);
    EXPECT_FALSE(FrameIsShown(picker->m_frameId));
    EXPECT_EQ(Uid(picker->GetSelected()), ICON_FIRST + 1);
}

TEST_F(QlSquadIconPickerTest, OneIconDrawsNoMarkerAndOpensNoGrid) {
    Load(1);
    CQlSquadIconPicker* picker = Panel();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->GetIconCount(), 1u);
    EXPECT_EQ(Uid(picker->GetSelected()), ICON_FIRST);
    EXPECT_EQ(MarkerQuads(picker), 0u);
    EXPECT_FALSE(picker->Open());
    EXPECT_FALSE(picker->GetGrid());
}

// Content and the UI context are data: a record of another type, a name
// the content lacks and content without icons leave a usable section.
TEST_F(QlSquadIconPickerTest, ARecordOfAnotherTypeOrAnUnknownNameIsRefused) {
    Load(2);
    UiContextSetSquadIcon(u"Squads.Icons.Gone");
    CQlSquadIconPicker* picker = Panel();
    ASSERT_TRUE(picker);
    EXPECT_EQ(Uid(picker->GetSelected()), ICON_FIRST);
    const void* item = ContentContext()->FindByUid(Content::CONTENT_TYPE_ITEM, 5);
    ASSERT_TRUE(item);
    EXPECT_FALSE(picker->Select(item));
    EXPECT_FALSE(picker->Select(nullptr));
    EXPECT_EQ(Uid(picker->GetSelected()), ICON_FIRST);
    EXPECT_EQ(std::u16string(UiContextGetSquadIcon()), ICON_NAMES[0]);
    // An icon whose marker has no art shows an empty cell.
    char16_t path[FILE_ID_PATH_CHARS];
    EXPECT_FALSE(QlSquadIconArt(item, path));
    EXPECT_EQ(path[0], 0);
}

TEST_F(QlSquadIconPickerTest, WithoutIconsOrAnUnlockStoreTheSectionStillOffersASquad) {
    Load(0);
    CQlSquadIconPicker* picker = Panel();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->GetSelected(), nullptr);
    EXPECT_FALSE(picker->Open());
    EXPECT_TRUE(FrameIsShown(FrameGetChild(m_panel, QL_SQUAD_CHILD_CREATE)));
    g_facts.unlockStore = false;
    EXPECT_FALSE(Panel());
    EXPECT_TRUE(FrameIsShown(FrameGetChild(m_panel, QL_SQUAD_CHILD_CREATE)));
}

// The commander's icon at both sides of the title: the picker's choice as
// Create (or take command) was clicked, shown only to the commander, the
// title between the two at its own width.
TEST_F(QlSquadIconPickerTest, TheCommanderSeesThePickedIconAtBothSidesOfTheTitle) {
    Load(3);
    m_strings.Set(0, QL_SQUAD_TEXT_TITLE_COMMANDER, u"You command this squad");
    CQlSquadIconPicker* picker = Panel();
    ASSERT_TRUE(picker);
    CQlPartySquadPanel* panel = QlPartySquadPanelGet(m_panel);
    ASSERT_TRUE(panel);
    const uint32_t left = FrameGetChild(m_panel, QL_SQUAD_CHILD_ICON_LEFT);
    const uint32_t right = FrameGetChild(m_panel, QL_SQUAD_CHILD_ICON_RIGHT);
    const uint32_t title = FrameGetChild(m_panel, QL_SQUAD_CHILD_TITLE);
    ASSERT_TRUE(left && right);
    // From the start they hold the picker's icon, hidden.
    EXPECT_EQ(TitleArt(QL_SQUAD_CHILD_ICON_LEFT), Art(0));
    EXPECT_FALSE(FrameIsShown(left));
    EXPECT_FALSE(FrameIsShown(right));
    // Another icon picked changes them only when Create is clicked.
    ASSERT_TRUE(picker->Select(ContentContext()->FindByUid(QL_SQUAD_CONTENT_TYPE_ICON, ICON_FIRST + 2)));
    EXPECT_EQ(TitleArt(QL_SQUAD_CHILD_ICON_LEFT), Art(0));
    Click(QL_SQUAD_CHILD_CREATE);
    EXPECT_EQ(Uid(panel->GetTitleIcon()), ICON_FIRST + 2);
    EXPECT_EQ(TitleArt(QL_SQUAD_CHILD_ICON_LEFT), Art(2));
    EXPECT_EQ(TitleArt(QL_SQUAD_CHILD_ICON_RIGHT), Art(2));

    // A member sees no icons; the commander both, side by side with the title.
    g_facts.inSquad = g_facts.hasCommander = true;
    panel->Update();
    Update();
    EXPECT_FALSE(FrameIsShown(left));
    EXPECT_FALSE(FrameIsShown(right));
    g_facts.commands = true;
    panel->Update();
    Decode();
    FrameInvalidateArrange(m_panel);
    Update();
    EXPECT_TRUE(FrameIsShown(left));
    EXPECT_TRUE(FrameIsShown(right));
    EXPECT_EQ(TitleArt(QL_SQUAD_CHILD_ICON_RIGHT), Art(2));
    const Rect2f l = FrameGetRect(left), t = FrameGetRect(title), r = FrameGetRect(right);
    for (const Rect2f& icon : {l, r}) {
        EXPECT_FLOAT_EQ(icon.x1 - icon.x0, QL_SQUAD_TITLE_ICON);
        EXPECT_FLOAT_EQ(icon.y1 - icon.y0, QL_SQUAD_TITLE_ICON);
        EXPECT_FLOAT_EQ(icon.y0 + icon.y1, t.y0 + t.y1);  // centred on the title's row
    }
    EXPECT_FLOAT_EQ(l.x0, 0);  // the picker is hidden for the commander
    EXPECT_FLOAT_EQ(t.x0, l.x1 + QL_SQUAD_TITLE_GAP);
    EXPECT_FLOAT_EQ(r.x0, t.x1 + QL_SQUAD_TITLE_GAP);
    EXPECT_GT(t.x1 - t.x0, 40.0f);
    EXPECT_LT(r.x1, 360.0f - 40);
    // The title row is the top one: the buttons below it.
    EXPECT_LE(FrameGetRect(FrameGetChild(m_panel, QL_SQUAD_CHILD_LEAVE)).y1, std::min(l.y0, t.y0));
}

// An icon whose marker has no art leaves both images empty (the title still
// between them); take command shows the choice the same way.
TEST_F(QlSquadIconPickerTest, AMarkerWithoutArtLeavesTheTitleImagesEmpty) {
    Load(3, 1);
    CQlSquadIconPicker* picker = Panel();
    ASSERT_TRUE(picker);
    CQlPartySquadPanel* panel = QlPartySquadPanelGet(m_panel);
    g_facts.inSquad = true;
    panel->Update();
    ASSERT_TRUE(picker->Select(ContentContext()->FindByUid(QL_SQUAD_CONTENT_TYPE_ICON, ICON_FIRST + 1)));
    Click(QL_SQUAD_CHILD_TAKE);
    EXPECT_EQ(Uid(panel->GetTitleIcon()), ICON_FIRST + 1);
    EXPECT_EQ(TitleArt(QL_SQUAD_CHILD_ICON_LEFT), u"");
    EXPECT_EQ(TitleArt(QL_SQUAD_CHILD_ICON_RIGHT), u"");
    ASSERT_TRUE(picker->Select(ContentContext()->FindByUid(QL_SQUAD_CONTENT_TYPE_ICON, ICON_FIRST + 2)));
    Click(QL_SQUAD_CHILD_TAKE);
    EXPECT_EQ(TitleArt(QL_SQUAD_CHILD_ICON_RIGHT), Art(2));
}

}  // namespace QlSquadIconPickerTests
