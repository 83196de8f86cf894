// The waypoint travel confirmation and the map entry notice drawn through
// the OpenGL back end (Mesa's software rasteriser) with the generated
// interface art, read back and compared with PNG goldens at 2/255 a channel
// (VL_UPDATE_GOLDENS=1 writes them again): travel to a named point that
// costs more than the wallet holds, out of an instance (the warning, the
// grey travel button);
// a guild-hall map with three halls to choose from; the notice's first
// prompt once its button is usable; and the instance join dialog with one
// entry and with several.

#include <cstring>

#include "Core/Basics/Str.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "Vara/Ui/Widgets/Dialog/DlgInstanceJoin.h"
#include "Vara/Ui/Widgets/Dialog/DlgMapEntryPopup.h"
#include "Vara/World/Instance/InsCliContext.h"
#include "Vara/World/Instance/InsConst.h"
#include "Vara/Ui/Widgets/Dialog/DlgWaypointConfirmation.h"
#include "Vara/Ui/Widgets/EconRestrictDialog/DwnVipSkill.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"

namespace GlUiDialogsIIGoldenTestFile {

uint32_t g_goldenMs = 1000;
bool g_hall = false;
const char g_here = 0, g_there = 0, g_poi = 0;

const char16_t* const HALL_NAMES[3] = {u"Lanternwatch", u"The Mill Guild", u"Riverfolk"};

class GlUiDialogsIIGolden : public GlUiArtGoldenTest {
protected:
    void SetUp() override {
        GlUiArtGoldenTest::SetUp();
        if (!m_started)
            return;
        m_strings.Set(0, 49787, u"%str1%");
        m_strings.Set(0, 49780, u"%num1%");
        m_strings.Set(0, DLG_WAYPOINT_TEXT_CANCEL, u"Cancel");
        m_strings.Set(0, DLG_WAYPOINT_TEXT_TRAVEL, u"Travel");
        m_strings.Set(0, DLG_WAYPOINT_TEXT_COST, u"Travel to %str1% for");
        m_strings.Set(0, DLG_WAYPOINT_TEXT_FREE, u"Travel to %str1%");
        m_strings.Set(0, DLG_WAYPOINT_TEXT_WARN_INSTANCE, u"You will leave this instance.");
        m_strings.Set(0, 588945, u"Your hero panel");
        m_strings.Set(0, 587771, u"Your hero panel now shows your builds.");
        m_strings.Set(0, 49469, u"Show me");
        DlgWaypointSources sources;
        sources.currentMap = [](DlgWaypointMap* out) {
            *out = g_hall ? DlgWaypointMap{&g_here, 10, 5, 0} : DlgWaypointMap{&g_here, 10, DLG_WAYPOINT_MAP_TYPE_INSTANCE, 0};
        };
        sources.point = [](const void*, DlgWaypointPoint* out) {
            out->id = 77;
            out->map = DlgWaypointMap{&g_there, 20, 5, g_hall ? DLG_WAYPOINT_MAP_FLAG_HALL : 0u};
            m_pointName.Clear();
            TextSetBufferStrWithParams(&m_pointName, UI_TEXT_LITERAL_LINE, {TextParam::Literal(UI_TEXT_PARAM_LITERAL, TextLiteral{u"Mill Gate"})});
            out->name = TextCoded{m_pointName.Data()};
        };
        sources.alive = [] { return true; };
        sources.travelCost = [](uint32_t, bool) { return g_hall ? 0u : 1250u; };
        sources.coins = [] { return uint64_t{300}; };
        sources.nextGuildForMap = [](uint32_t, uint32_t* cursor, DlgWaypointGuild* out) {
            if (*cursor >= 3)
                return false;
            out->id = Guid{*cursor + 1, 0, 0, {}};
            out->name = nullptr;
            m_nameBuffer.Clear();
            TextSetBufferStrWithParams(&m_nameBuffer, UI_TEXT_LITERAL_LINE, {TextParam::Literal(UI_TEXT_PARAM_LITERAL, TextLiteral{HALL_NAMES[*cursor]})});
            out->name = m_nameBuffer.Data();
            ++*cursor;
            return true;
        };
        sources.representedGuild = [](Guid* out) {
            *out = Guid{2, 0, 0, {}};
            return true;
        };
        DlgWaypointSetSources(sources);
        DlgMapEntrySources entry;
        entry.hasPlayer = [] { return true; };
        entry.playerFlags = [] { return 1u; };
        DlgMapEntrySetSources(entry);
        Ui::DialogManagerGet()->ResetNotices();
        FrameSetTweenClock([] { return g_goldenMs; });
    }
    void StopArtUi() override {
        FrameDestroyIfValid(m_frame);
        DlgWaypointSetSources({});
        DlgMapEntrySetSources({});
        DwnVipSkillSetSources({});
        FrameSetTweenClock(nullptr);
    }
    static void Run() {
        for (int i = 0; i < 80; ++i) {
            g_goldenMs += 50;
            FrameUpdate(0.05f, 0, 0);
        }
    }
    void OpenWaypoint() {
        m_frame = CtlDialogCreate(FrameGetRootId(), 0x14, 87, 0, DlgWaypointConfirmationProc, nullptr);
        DlgWaypointConfirmationSetPoi(CtlDialogGetPageFrame(m_frame), &g_poi);
        const Coord2f size = FrameMeasure(m_frame, Coord2f{WIDTH, HEIGHT});
        FrameSetPosSize(m_frame, Coord2f{(WIDTH - size.x) / 2, (HEIGHT - size.y) / 2}, size);
        GlUiGeneratedArt::Settle();
        Run();
    }
    uint32_t m_frame = 0;
    static inline TArray<char16_t> m_nameBuffer;
    static inline TArray<char16_t> m_pointName;
};

TEST_F(GlUiDialogsIIGolden, WaypointTravelOutOfAnInstanceThatCostsMoreThanTheWallet) {
    g_hall = false;
    OpenWaypoint();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(), "gl-ui-waypoint-cost"));
}

TEST_F(GlUiDialogsIIGolden, WaypointTravelToOneOfThreeGuildHalls) {
    g_hall = true;
    OpenWaypoint();
    EXPECT_EQ(DlgWaypointConfirmationGetSelection(CtlDialogGetPageFrame(m_frame)), 1);
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(), "gl-ui-waypoint-halls"));
}

TEST_F(GlUiDialogsIIGolden, TheMapEntryNoticesFirstPrompt) {
    m_frame = FrameCreate(FrameGetRootId(), 0, 57, DlgMapEntryNoticeProc, nullptr);
    FrameSetPosSize(m_frame, Coord2f{0, 0}, Coord2f{WIDTH, HEIGHT});
    ASSERT_EQ(DlgMapEntryNoticeKind(m_frame), DLG_MAP_ENTRY_PROMPT_FLAG_0);
    GlUiGeneratedArt::Settle();
    Run();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(), "gl-ui-map-entry-prompt"));
}

// The downed HUD's VIP skill badge: usable, and grey with its clock while a
// cool-down of 95 s runs.
TEST_F(GlUiDialogsIIGolden, TheVipSkillBadgeUsableAndInItsCooldown) {
    static uint32_t cooldown = 0;
    DwnVipSkillSources sources;
    sources.hasPlayer = [] { return true; };
    sources.cooldownSeconds = [] { return cooldown; };
    sources.characterState = [] { return 2u; };
    DwnVipSkillSetSources(sources);
    m_frame = FrameCreate(FrameGetRootId(), 0, 60, FrameDefaultProc, nullptr);
    FrameSetPosSize(m_frame, Coord2f{0, 0}, Coord2f{WIDTH, HEIGHT});
    for (uint32_t i = 0; i < 2; ++i) {
        cooldown = i ? 95 : 0;
        const uint32_t badge = FrameCreate(m_frame, 0x10, i, DwnVipSkillProc, nullptr);
        FrameSetPosSize(badge, Coord2f{140.0f + 120 * i, 120}, Coord2f{DWN_VIP_SKILL_SIZE, DWN_VIP_SKILL_SIZE});
    }
    GlUiGeneratedArt::Settle();
    FrameUpdate(0, 0, 0);
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(), "gl-ui-vip-skill-badge"));
}

// The instance world's plain entry definitions 301 and 302.
class CJoinWorld final : public InstanceClient::IInstanceWorld {
public:
    CJoinWorld() {
        for (uint32_t i = 0; i < 2; ++i) {
            const uint32_t id = 301 + i, kind = InstanceClient::INSTANCE_ENTRY_PLAIN;
            std::memcpy(m_records[i] + ContentSchema::RECORD_DATA_ID, &id, 4);
            std::memcpy(m_records[i] + InstanceClient::INSTANCE_ENTRY_KIND, &kind, 4);
        }
    }
    const void* FindInstanceEntryDef(uint32_t key) override {
        return key == 301 || key == 302 ? m_records[key - 301] : nullptr;
    }

private:
    uint8_t m_records[2][InstanceClient::INSTANCE_ENTRY_BYTES] = {};
};

TEST_F(GlUiDialogsIIGolden, TheInstanceJoinDialogWithOneEntryAndWithTwo) {
    m_strings.Set(0, DLG_INSTANCE_JOIN_TEXT_HEADER, u"Choose an instance to enter:");
    m_strings.Set(0, DLG_INSTANCE_JOIN_TEXT_ACCEPT, u"Accept");
    m_strings.Set(0, DLG_INSTANCE_JOIN_TEXT_DECLINE, u"Decline");
    m_strings.Set(0, DLG_INSTANCE_JOIN_TEXT_CLOSE, u"Close");
    CJoinWorld world;
    InstanceClient::InstanceClientSetWorld(&world);
    InstanceClient::InstanceJoinable offers[2];
    const char16_t* const names[2] = {u"Old Mill Cellar", u"Flooded Cellar"};
    uint32_t dialogs[2] = {};
    for (uint32_t d = 0; d < 2; ++d) {
        offers[d].instanceEntryGroupIndex = 3;
        for (uint32_t e = 0; e <= d; ++e) {
            InstanceClient::InstanceJoinableEntry entry;
            StrCopy(entry.name, names[e], InstanceClient::JOINABLE_NAME_CHARS);
            entry.entryIndex = static_cast<uint16_t>(301 + e);
            offers[d].entries.Add(entry);
        }
        ScnInstanceJoin join{d + 1, InstanceClient::INSTANCE_ENTRY_PLAIN, {}, &offers[d]};
        dialogs[d] = CtlDialogCreate(FrameGetRootId(), 0x14, 37 + d, 0, DlgInstanceJoinProc, &join);
        const Coord2f size = FrameMeasure(dialogs[d], Coord2f{WIDTH, HEIGHT});
        FrameSetPosSize(dialogs[d], Coord2f{d ? WIDTH - 4 - size.x : 4.0f, (HEIGHT - size.y) / 2}, size);
    }
    GlUiGeneratedArt::Settle();
    Run();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(), "gl-ui-instance-join"));
    for (uint32_t dialog : dialogs)
        FrameDestroyIfValid(dialog);
    FrameUpdate(0, 0, 0);
    InstanceClient::InstanceClientSetWorld(nullptr);
}

}  // namespace GlUiDialogsIIGoldenTestFile
