// The instance and travel dialogs drawn through the OpenGL back end (Mesa's
// software rasteriser) with the generated interface art, read back and
// compared with PNG goldens at 2/255 a channel (VL_UPDATE_GOLDENS=1 writes
// them again): the states of vl2-ui-dump --dialogs-ii (travel to a named
// point that costs more than the wallet holds, out of an instance; a
// guild-hall map with three halls to choose from; the map entry notice's
// first prompt once its button is usable and its map name; the VIP skill
// badge; the join family from the instance context's offers; the
// instance's entry vote, removal, boundary and closing notices), and the
// instance join dialog with one entry and with two side by side.

#include <cstring>
#include <string>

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
#include "tools/UiDump/UiDumpDialogsIIScene.h"

namespace GlUiDialogsIIGoldenTestFile {

uint32_t g_goldenMs = 1000;

class GlUiDialogsIIGolden : public GlUiArtGoldenTest {
protected:
    void SetUp() override {
        GlUiArtGoldenTest::SetUp();
        if (!m_started)
            return;
        size_t count = 0;
        const UiDialogsIIText* texts = UiDialogsIITexts(&count);
        for (size_t i = 0; i < count; ++i)
            m_strings.Set(0, texts[i].id, texts[i].text);
        Ui::DialogManagerGet()->ResetNotices();
        FrameSetTweenClock([] { return g_goldenMs; });
    }
    void StopArtUi() override {
        UiDialogsIISceneDestroy(&m_scene);
        FrameSetTweenClock(nullptr);
    }
    static void Run() {
        for (int i = 0; i < 80; ++i) {
            g_goldenMs += 50;
            FrameUpdate(0.05f, 0, 0);
        }
    }
    // One state of vl2-ui-dump --dialogs-ii, settled.
    void Build(UiDialogsIIState state) {
        m_scene = UiDialogsIISceneBuild(state);
        ASSERT_NE(m_scene.frame, 0u) << UiDialogsIIStateName(state);
        GlUiGeneratedArt::Settle();
        Run();
    }
    UiDialogsIIScene m_scene;
};

TEST_F(GlUiDialogsIIGolden, WaypointTravelOutOfAnInstanceThatCostsMoreThanTheWallet) {
    Build(UI_DIALOGS_II_WAYPOINT_COST);
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(), "gl-ui-waypoint-cost"));
}

TEST_F(GlUiDialogsIIGolden, WaypointTravelToOneOfThreeGuildHalls) {
    Build(UI_DIALOGS_II_WAYPOINT_HALLS);
    EXPECT_EQ(DlgWaypointConfirmationGetSelection(CtlDialogGetPageFrame(m_scene.frame)), 1);
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(), "gl-ui-waypoint-halls"));
}

TEST_F(GlUiDialogsIIGolden, TheMapEntryNoticesFirstPrompt) {
    m_scene = UiDialogsIISceneBuild(UI_DIALOGS_II_MAP_ENTRY_PROMPT);
    ASSERT_EQ(DlgMapEntryNoticeKind(m_scene.frame), DLG_MAP_ENTRY_PROMPT_FLAG_0);
    GlUiGeneratedArt::Settle();
    Run();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(), "gl-ui-map-entry-prompt"));
}

// The downed HUD's VIP skill badge: usable, and grey with its clock while a
// cool-down of 95 s runs.
TEST_F(GlUiDialogsIIGolden, TheVipSkillBadgeUsableAndInItsCooldown) {
    m_scene = UiDialogsIISceneBuild(UI_DIALOGS_II_VIP_BADGE);
    GlUiGeneratedArt::Settle();
    FrameUpdate(0, 0, 0);
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(), "gl-ui-vip-skill-badge"));
}

// The states the dump adds, each opened from the instance context's offer
// through the dialog manager: the join dialog with one entry and with three
// (the current story step first), the dungeon's two modes, the guild halls
// (the own guild's chosen), and the map entry notice naming the map.
TEST_F(GlUiDialogsIIGolden, TheDumpsJoinDungeonHallAndMapNameStates) {
    for (UiDialogsIIState state : {UI_DIALOGS_II_JOIN_ONE, UI_DIALOGS_II_JOIN_SEVERAL, UI_DIALOGS_II_DUNGEON,
                                   UI_DIALOGS_II_GUILD_HALL, UI_DIALOGS_II_MAP_ENTRY_NAME}) {
        SCOPED_TRACE(UiDialogsIIStateName(state));
        Build(state);
        const std::string golden = std::string("gl-ui-dialogs-ii-") + UiDialogsIIStateName(state);
        EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(), golden.c_str()));
        UiDialogsIISceneDestroy(&m_scene);
        Ui::DialogManagerGet()->ResetNotices();
    }
}

// The instance's own states: the parallel copies closed to a player in no
// squad of ten, Rowan's entry vote (the level red above the hero's, both
// voters, Accept and Leave, ten seconds left), the removal notice, the
// boundary notice and the closing notice naming the map to return to.
TEST_F(GlUiDialogsIIGolden, TheDumpsCopiesVoteRemovalBoundaryAndClosingStates) {
    for (UiDialogsIIState state : {UI_DIALOGS_II_COPIES, UI_DIALOGS_II_ENTRY_VOTE, UI_DIALOGS_II_REMOVAL,
                                   UI_DIALOGS_II_BOUNDARY, UI_DIALOGS_II_CLOSING}) {
        SCOPED_TRACE(UiDialogsIIStateName(state));
        Build(state);
        const std::string golden = std::string("gl-ui-dialogs-ii-") + UiDialogsIIStateName(state);
        EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(), golden.c_str()));
        UiDialogsIISceneDestroy(&m_scene);
    }
}

// The vote, the map queue's prompt and ready place, the megaphone and guest
// completion, each over its own contexts.
TEST_F(GlUiDialogsIIGolden, TheDumpsVoteQueueMegaphoneAndGuestStates) {
    for (UiDialogsIIState state : {UI_DIALOGS_II_VOTE, UI_DIALOGS_II_REDIRECT_QUEUE, UI_DIALOGS_II_REDIRECT_READY,
                                   UI_DIALOGS_II_MEGAPHONE, UI_DIALOGS_II_GUEST_COMPLETION}) {
        SCOPED_TRACE(UiDialogsIIStateName(state));
        Build(state);
        const std::string golden = std::string("gl-ui-dialogs-ii-") + UiDialogsIIStateName(state);
        EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(), golden.c_str()));
        UiDialogsIISceneDestroy(&m_scene);
    }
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
