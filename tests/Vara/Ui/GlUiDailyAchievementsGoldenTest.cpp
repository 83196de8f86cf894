// The daily achievement dialog drawn over the play content's daily
// achievement category: its title, the countdown, the three tabs with the
// open world's checked and the rows of today's achievements with their
// progress (the gatherer 4 of 10, the wolf hunter 2 of 5); then the PvP tab.

#include "Engine/Controls/CtlBtn.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Services/AchievementManager/AchManager.h"
#include "Vara/Ui/Widgets/Achievements/AchEntry.h"
#include "Vara/Ui/Widgets/DailyAchievementDialog/DailyAchievementDialog.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Content/ContentTestArchive.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"
#include "tools/ContentServer/ContentSet.h"

namespace Ui {
namespace {

// Write and Load in SetUp both take this id, so the pack that is loaded is the one just written.
constexpr uint32_t DAILY_GOLDEN_PACK = 7142;

// CharCliLocalOn wraps the art fixture, so one test has both a local player and the GL picture.
// SetUp and TearDown call the wrapper rather than GlUiArtGoldenTest, since going straight to the
// inner class would skip the wrapper's share.
class GlUiDailyAchievementsGolden : public CharCliLocalOn<GlUiArtGoldenTest> {
protected:
    // Used for the device and again for each read-back, so the picture covers the whole device.
    static constexpr uint32_t W = 640, H = 480;
    Coord2u DeviceSize() const override { return Coord2u{W, H}; }
    void SetUp() override {
        ContentTestStartup();
        CharCliLocalOn<GlUiArtGoldenTest>::SetUp();
        // Without a started device nothing below is set up.
        if (!m_started)
            return;
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        TextSetSource(&m_strings.Source());
        const std::pair<uint32_t, std::u16string> texts[] = {
            {DAILY_ACHIEVEMENT_TEXT_TITLE, u"Daily achievements"}, {46524, u"Today's achievements"},
            {248449, u"Resets in %str1%"}, {316480, u"World"}, {316475, u"PvP"}, {316481, u"WvW"},
            {ACH_ENTRY_TEXT_PROGRESS, u"%num1% / %num2%"}, {ACH_ENTRY_TEXT_NUMBER, u"%num1%"},
            {ACH_ENTRY_TEXT_IN_PROGRESS, u"In progress"}, {49177, u"%num1% %str1%"}, {48222, u"hour[s]"},
            {48963, u"minute[s]"}};
        for (const auto& [id, text] : texts)
            m_strings.Set(0, id, text);
        // The archive is opened, filled, written and loaded before the player joins, as the
        // progress definitions are looked up further down. A failed ASSERT here leaves SetUp at
        // once; the test body is then skipped, but TearDown still runs.
        ASSERT_TRUE(m_content.Open(m_root + "/Daily.dat"));
        CContentPackBuilder pack(0);
        const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        (void)pack.AddBytes(8);
        pack.SetStandardTypeInfo(Content::CONTENT_TYPE_ACHIEVEMENT);
        pack.SetStandardTypeInfo(CharProgressSchema::CONTENT_TYPE_PROGRESS);
        ContentSetFillDailyAchievements(&pack, global);
        ASSERT_TRUE(m_content.Write(DAILY_GOLDEN_PACK, pack));
        ASSERT_TRUE(CTestContentArchive::Load(DAILY_GOLDEN_PACK));
        ASSERT_NE(JoinLocalPlayer(1, 50), nullptr);
        CharClient::CPlayer* player = Context()->GetControlledPlayer();
        // The game peer's day: the reset five hours away, the gatherer at 4,
        // the wolf hunter at 2.
        player->GetAchievementMgr().SetRotation(0, 0, {5 * 3600, 0, 0}, 40, 40);
        // Each pair is an offset from the first daily progress id and the count to store there:
        // offset 0 gets 4, offset 1 gets 2. The rows show these as the first number of "%num1% /
        // %num2%", so 4 of 10 and 2 of 5.
        for (const auto& [offset, value] : {std::pair{0u, 4u}, std::pair{1u, 2u}}) {
            const uint32_t count = value;
            ASSERT_TRUE(player->GetProgressMgr().SetCounts(
                CharClient::ProgressDefFind(CONTENT_SET_PROGRESS_DAILY_FIRST + offset), &count, 1));
        }
        AchievementUiManager()->EnterVara();
    }
    void StopArtUi() override {
        // The dialog is destroyed and a frame update of zero time is run before LeaveVara, which
        // undoes the EnterVara at the end of SetUp.
        FrameDestroyIfValid(m_dialog);
        m_dialog = 0;
        FrameUpdate(0, 0, 0);
        AchievementUiManager()->LeaveVara();
    }
    void TearDown() override {
        CharCliLocalOn<GlUiArtGoldenTest>::TearDown();
        // Content is released only after the base has torn down the interface and the player, and
        // the archive is closed last.
        ContentReleaseCommon();
        m_content.Close();
    }
    CTestContentArchive m_content;
    // Stays 0 until the test creates the dialog.
    uint32_t m_dialog = 0;
};

TEST_F(GlUiDailyAchievementsGolden, TheDialogShowsTodaysRowsAndThePvpTabItsOwn) {
    m_dialog = CtlDialogCreate(FrameGetRootId(), 0x1214, 62, 0, DailyAchievementDialogProc, nullptr);
    ASSERT_NE(m_dialog, 0u);
    // The dialog ends at 600 by 460, which leaves an even margin of 40 at the sides and 20 above
    // and below in the 640 by 480 picture.
    FrameSetPosSize(m_dialog, Coord2f{40, 20}, Coord2f{560, 440});
    GlUiGeneratedArt::Settle();
    // EXPECT rather than ASSERT, so a mismatch here still lets the PvP picture be compared.
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(W, H), "gl-ui-daily-achievements"));
    // The dialog frame is only the surround; the instance that owns the tabs belongs to its page
    // frame. The cast relies on the dialog having been created with DailyAchievementDialogProc.
    const auto* page = static_cast<DailyAchievementDialog*>(FrameGetInstance(CtlDialogGetPageFrame(m_dialog)));
    ASSERT_NE(page, nullptr);
    // The click is delivered as the button's own notification, so no pointer position is involved.
    // Child 1 is the PvP tab.
    FrameNotify(FrameGetChild(page->GetView()->GetTabs()->m_frameId, 1), CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    GlUiGeneratedArt::Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(W, H), "gl-ui-daily-achievements-pvp"));
}

}  // namespace
}  // namespace Ui
