// The death breakdown dialog drawn through the OpenGL back end with the
// generated interface art, read back and compared with PNG goldens at
// 2/255 a channel (VL_UPDATE_GOLDENS=1 writes them again), over scripted
// hits (the Wolf's first skill twice, its second, the Bandit's first; the
// skills' records name none and have no icon):
// - gl-ui-death-breakdown-top: the title, the drop list on "Top skills", the
//   two skills by damage without attackers;
// - gl-ui-death-breakdown-sequence: "Hit sequence", each run with its
//   attacker;
// - gl-ui-death-breakdown-attackers: "By attacker", the Wolf's column
//   then the Bandit's, the third empty.

#include <vector>

#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Widgets/DeathBreakdown/DeathBreakdownMain.h"
#include "Vara/Ui/Widgets/DeathBreakdown/DeathBreakdownMultiSkillList.h"
#include "Vara/Ui/Widgets/DeathBreakdown/DeathBreakdownSkillEntry.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"

namespace GlUiDeathBreakdownTests {

using namespace Ui::DeathBreakdown;

namespace {

alignas(8) uint8_t g_skills[2][72] = {};

class CScriptedHits final : public IDeathBreakdownSource {
public:
    void ReadHits(TArray<Hit>* out) override {
        out->Clear();
        const Hit hits[] = {{g_skills[0], 1, 1, 120}, {g_skills[0], 1, 1, 80}, {g_skills[1], 1, 1, 45},
                            {g_skills[0], 2, 1, 60}};
        for (const Hit& hit : hits)
            out->Add(hit);
    }
    const char16_t* SourceName(int sourceIndex) override {
        return sourceIndex == 1 ? u"Wolf" : sourceIndex == 2 ? u"Bandit" : nullptr;
    }
};

class GlUiDeathBreakdownGolden : public GlUiArtGoldenTest {
protected:
    static constexpr uint32_t W = 640, H = 560;
    Coord2u DeviceSize() const override { return Coord2u{W, H}; }
    void SetUp() override {
        GlUiArtGoldenTest::SetUp();
        if (!m_started)
            return;
        m_strings.Set(0, DB_TEXT_TITLE, u"Death Breakdown");
        m_strings.Set(0, DB_TEXT_TYPES[0], u"Hit sequence");
        m_strings.Set(0, DB_TEXT_TYPES[1], u"Top skills");
        m_strings.Set(0, DB_TEXT_TYPES[2], u"By attacker");
        m_strings.Set(0, DB_TEXT_SKILL_LINE, u"%str1%");
        m_strings.Set(0, 49800, u"Unnamed skill");  // the skills' records have no description
        m_strings.Set(0, DB_TEXT_SOURCE_LINE, u"from %str1%");
        m_strings.Set(0, DB_TEXT_DAMAGE, u"%num1% damage");
        m_strings.Set(0, DB_TEXT_HITS, u"%num1% hits");
        DeathBreakdownSetSource(&m_hits);
    }
    void StopArtUi() override {
        FrameDestroyIfValid(m_dialog);
        FrameUpdate(0, 0, 0);
        DeathBreakdownSetSource(nullptr);
    }
    CScriptedHits m_hits;
    uint32_t m_dialog = 0;
};

TEST_F(GlUiDeathBreakdownGolden, EachDisplayTypeOfTheDropList) {
    m_dialog = CtlDialogCreate(FrameGetRootId(), CTL_DIALOG_STYLE_TITLE | CTL_DIALOG_STYLE_CLOSE, 13, 0,
                               DeathBreakdownMainProc, nullptr);
    FrameSetPosSize(m_dialog, Coord2f{20, 20}, Coord2f{600, 520});
    GlUiGeneratedArt::Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(W, H), "gl-ui-death-breakdown-top"));
    const uint32_t page = CtlDialogGetPageFrame(m_dialog);
    auto* main = static_cast<CDeathBreakdownMain*>(FrameGetInstance(page));
    ASSERT_TRUE(main);
    main->Select(DISPLAY_HIT_SEQUENCE);
    GlUiGeneratedArt::Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(W, H), "gl-ui-death-breakdown-sequence"));
    main->Select(DISPLAY_ATTACKERS);
    GlUiGeneratedArt::Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(W, H), "gl-ui-death-breakdown-attackers"));
}

}  // namespace
}  // namespace GlUiDeathBreakdownTests
