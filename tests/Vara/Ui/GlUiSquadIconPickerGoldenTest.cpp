// The squad section of a player in no squad with its commander icon picker
// open, drawn through the OpenGL back end (Mesa's software rasteriser) with
// the generated interface art, read back and compared with a PNG golden at
// 2/255 a channel (VL_UPDATE_GOLDENS=1 writes it again): the picker's cell
// with the chosen icon and its drop-down marker left of Create, the grid of
// the three icons above it, the chosen one dimmed; and the commander's
// section, his icon at both sides of the title.

#include "Services/File3/File.h"
#include "Services/File3/FileId.h"
#include "Services/JobManager/JobManager.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlPartySquadPanel.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlSquadIconPicker.h"
#include "Vara/World/Frame/WldCharHooks.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"

namespace gl_squad_icon_picker_test {

using namespace Ui;

constexpr uint32_t PACK_FILE = 7102;
// Three of the generated 32 x 32 icons as the markers' art.
constexpr uint32_t ART[3] = {197162, 197163, 197164};

Ui::QlSquadFacts g_facts;

class GlSquadIconPickerGolden : public GlUiArtGoldenTest {
protected:
    void SetUp() override {
        ContentTestStartup();
        GlUiArtGoldenTest::SetUp();
        if (!m_started)
            return;
        FileStartup();
        JmSetupData setup;
        JmGetDefaultSetup(&setup);
        setup.jobThreads = 2;
        JmStartup(&setup);
        unsigned error = 0;
        m_archive = FileArchiveOpen(TestWide(m_root + "/GlSquadIcons.dat").c_str(), 111,
                                    FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE, 0, 0, &error, nullptr, nullptr, 1);
        ASSERT_NE(m_archive, nullptr) << error;
        FileSetDefaultArchive(m_archive);
        namespace MD = MarkerDefSchema;
        CContentPackBuilder pack(0);
        const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        pack.SetStandardTypeInfo(Content::CONTENT_TYPE_MARKER);
        pack.SetStandardTypeInfo(QL_SQUAD_CONTENT_TYPE_ICON);
        const char16_t* const names[3] = {u"Squads.Icons.Commander", u"Squads.Icons.Mend", u"Squads.Icons.Bolt"};
        for (uint32_t i = 0; i < 3; ++i) {
            const uint32_t marker = pack.RecordOffset(
                pack.AddStandardRecord(Content::CONTENT_TYPE_MARKER, global, nullptr, 800 + i, 0, nullptr, nullptr,
                                       ContentSchema::RECORD_HEADER_BYTES + MD::BYTES));
            pack.SetU32(marker + ContentSchema::RECORD_HEADER_BYTES + MD::ICON_FILE_ID, ART[i]);
            const uint32_t icon = pack.RecordOffset(
                pack.AddStandardRecord(QL_SQUAD_CONTENT_TYPE_ICON, global, nullptr, 900 + i, 0, names[i], nullptr,
                                       ContentSchema::RECORD_HEADER_BYTES + QL_SQUAD_ICON_BYTES));
            pack.SetU32(icon + ContentSchema::RECORD_HEADER_BYTES + QL_SQUAD_ICON_MARKER, 800 + i);
        }
        TArray<uint8_t> bytes;
        ASSERT_TRUE(pack.Write(&bytes, 0, nullptr));
        m_archive->Write(PACK_FILE, 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
        m_archive->Flush();
        char16_t name[FILE_ID_PATH_CHARS];
        FileConvertIdToPath(PACK_FILE, 0, name);
        const char16_t* packs[1] = {name};
        ASSERT_TRUE(ContentContext()->LoadCommonFrom(1, packs, 0, nullptr));
        m_content = true;
        const struct {
            uint32_t id;
            const char16_t* text;
        } strings[] = {{QL_SQUAD_TEXT_TITLE_NONE, u"Squad"},
                       {QL_SQUAD_TEXT_CREATE, u"Create squad"},
                       {QL_SQUAD_TEXT_TITLE_COMMANDER, u"You command this squad"},
                       {QL_SQUAD_TEXT_LEAVE, u"Leave squad"},
                       {QL_SQUAD_TEXT_DISPLAY, u"Show subgroups"},
                       {QL_SQUAD_TEXT_ROLE_COMMANDER_OFF, u"Ready check"}};
        for (const auto& s : strings)
            m_strings.Set(0, s.id, s.text);
        g_facts = QlSquadFacts{};
        g_facts.unlockStore = true;
        QlSquadSetFactsHook([](QlSquadFacts* facts) { *facts = g_facts; });
    }
    void StopArtUi() override {
        FrameDestroyIfValid(m_panel);
        QlSquadSetFactsHook(nullptr);
    }
    void TearDown() override {
        GlUiArtGoldenTest::TearDown();
        if (m_content)
            ContentReleaseCommon();
        FileSetDefaultArchive(nullptr);
        if (m_archive)
            m_archive->Release();
        if (m_content)
            JmShutdown();
    }

    IFileSystem* m_archive = nullptr;
    bool m_content = false;
    uint32_t m_panel = 0;
};

TEST_F(GlSquadIconPickerGolden, TheOpenPickerOffersTheThreeIconsAboveItsCell) {
    m_panel = FrameCreate(FrameGetRootId(), 0x30, 900, QlPartySquadPanelProc, nullptr);
    const Coord2f size = FrameMeasure(m_panel, Coord2f{360, 200});
    FrameSetPosSize(m_panel, Coord2f{110, 20}, Coord2f{360, size.y});
    GlUiGeneratedArt::Settle();
    CQlSquadIconPicker* picker = QlSquadIconPickerGet(FrameGetChild(m_panel, QL_SQUAD_CHILD_ICON_PICKER));
    ASSERT_TRUE(picker);
    ASSERT_TRUE(picker->Open());
    GlUiGeneratedArt::Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(), "gl-ui-squad-icon-picker"));
}

// The commander of a squad created under the second icon: that icon at both
// sides of the title, the squad's buttons below.
TEST_F(GlSquadIconPickerGolden, TheCommanderSeesHisIconAtBothSidesOfTheTitle) {
    UiContextSetSquadIcon(u"Squads.Icons.Mend");
    g_facts.inSquad = g_facts.commands = g_facts.hasCommander = true;
    g_facts.members = 2;
    m_panel = FrameCreate(FrameGetRootId(), 0x30, 900, QlPartySquadPanelProc, nullptr);
    const Coord2f size = FrameMeasure(m_panel, Coord2f{360, 200});
    FrameSetPosSize(m_panel, Coord2f{60, 120}, Coord2f{360, size.y});
    GlUiGeneratedArt::Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(), "gl-ui-squad-commander-icons"));
}

}  // namespace gl_squad_icon_picker_test
