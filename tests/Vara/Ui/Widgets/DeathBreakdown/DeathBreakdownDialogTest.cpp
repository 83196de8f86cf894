// The death breakdown dialog's content over scripted hits: it holds dialog
// 13 while it lives, opens on the top skills, builds the page of each type
// chosen in its drop list (the hits in order with their attackers, the top
// skills without, three attacker columns), shows an empty log as empty
// lists, and a line's names and numbers (an attacker gone: no source line).

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlText.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Widgets/DeathBreakdown/DeathBreakdownMain.h"
#include "Vara/Ui/Widgets/DeathBreakdown/DeathBreakdownMultiSkillList.h"
#include "Vara/Ui/Widgets/DeathBreakdown/DeathBreakdownSkillEntry.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace DeathBreakdownDialogTests {
namespace {

using namespace Ui::DeathBreakdown;

// Skill records without a description or icon: their name is the
// no-name text.
alignas(8) uint8_t g_skills[3][72] = {};
const void* Skill(int n) { return g_skills[n]; }

class CScriptedHits final : public IDeathBreakdownSource {
public:
    void ReadHits(TArray<Hit>* out) override {
        out->Clear();
        for (const Hit& hit : hits)
            out->Add(hit);
    }
    const char16_t* SourceName(int sourceIndex) override {
        return sourceIndex == 1 ? u"Wolf" : sourceIndex == 2 ? u"Bandit" : nullptr;
    }
    std::vector<Hit> hits;
};

class DeathBreakdownDialogTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        m_strings.Set(0, DB_TEXT_SKILL_LINE, u"%str1%");
        m_strings.Set(0, DB_TEXT_SOURCE_LINE, u"from %str1%");
        m_strings.Set(0, DB_TEXT_DAMAGE, u"%num1% damage");
        m_strings.Set(0, DB_TEXT_HITS, u"%num1% hits");
        DeathBreakdownSetSource(&m_hits);
    }
    void TearDown() override {
        FrameDestroyIfValid(m_main);
        Update();
        DeathBreakdownSetSource(nullptr);
        UiCtlTest::TearDown();
    }
    CDeathBreakdownMain* Open() {
        m_main = FrameCreate(m_parent, 0, 5, DeathBreakdownMainProc, nullptr);
        FrameSetPosSize(m_main, {100, 100}, {500, 450});
        Update();
        Update();
        return static_cast<CDeathBreakdownMain*>(FrameGetInstance(m_main));
    }
    static CDeathBreakdownSkillList* List(uint32_t frame) {
        return frame ? static_cast<CDeathBreakdownSkillList*>(FrameGetInstance(frame)) : nullptr;
    }
    std::u16string Text(uint32_t frame) {
        Decode();
        TArray<char16_t> out;
        CtlTextGetDecodedText(frame, &out);
        return std::u16string(out.Count() ? out.Data() : u"");
    }
    // "source line | damage | hits" of a list's line n.
    std::u16string Line(CDeathBreakdownSkillList* list, unsigned n) {
        const uint32_t entry = list->GetLine(n);
        const uint32_t info = FrameGetChild(entry, DB_ENTRY_CHILD_INFO);
        const uint32_t damage = FrameGetChild(entry, DB_ENTRY_CHILD_DAMAGE);
        return Text(FrameGetChild(info, DB_INFO_CHILD_SOURCE)) + u" | " +
               Text(FrameGetChild(damage, DB_DAMAGE_CHILD_DAMAGE)) + u" | " +
               Text(FrameGetChild(damage, DB_DAMAGE_CHILD_HITS));
    }

    CScriptedHits m_hits;
    uint32_t m_main = 0;
};

// The pages the content tells its listener of: the type and the lines.
std::vector<std::pair<uint32_t, unsigned>> g_pages;
void RecordPage(uint32_t displayType, unsigned lines) { g_pages.emplace_back(displayType, lines); }

TEST_F(DeathBreakdownDialogTest, EachChosenTypeBuildsItsPageFromTheHits) {
    g_pages.clear();
    DeathBreakdownSetPageListener(RecordPage);
    // The Wolf's A, B, A, then the Bandit's A twice; a hit without a skill
    // between them ends a run.
    m_hits.hits = {{Skill(0), 1, 1, 30}, {Skill(1), 1, 1, 50}, {Skill(0), 1, 1, 30},
                   {nullptr, 1, 1, 5},   {Skill(0), 2, 1, 20},  {Skill(0), 2, 1, 20.6f}};
    CDeathBreakdownMain* main = Open();
    ASSERT_TRUE(main);
    EXPECT_TRUE(Ui::DialogManagerGet()->IsDialogOpen(DEATH_BREAKDOWN_DIALOG));
    // The top skills first: A (100.6 in 4 hits) over B, no attacker named.
    EXPECT_EQ(main->GetDisplayType(), uint32_t(DISPLAY_TOP_SKILLS));
    EXPECT_EQ(CtlDropListGetSelectedValue(FrameGetChild(m_main, DB_MAIN_CHILD_TYPE)), 1);
    CDeathBreakdownSkillList* top = List(main->GetPage());
    ASSERT_TRUE(top);
    ASSERT_EQ(top->GetLineCount(), 2u);
    EXPECT_EQ(Line(top, 0), u" | 101 damage | 4 hits");
    EXPECT_EQ(Line(top, 1), u" | 50 damage | 1 hits");
    // The hits in order, each run with its attacker.
    main->Select(DISPLAY_HIT_SEQUENCE);
    Update();
    CDeathBreakdownSkillList* sequence = List(main->GetPage());
    EXPECT_EQ(main->GetDisplayType(), uint32_t(DISPLAY_HIT_SEQUENCE));
    ASSERT_TRUE(sequence);
    ASSERT_EQ(sequence->GetLineCount(), 4u);
    const std::u16string lines[] = {u"from Wolf | 30 damage | 1 hits", u"from Wolf | 50 damage | 1 hits",
                                    u"from Wolf | 30 damage | 1 hits", u"from Bandit | 41 damage | 2 hits"};
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(Line(sequence, i), lines[i]) << i;
    // The attackers by their damage (the Wolf's 110 first), a third column empty.
    main->Select(DISPLAY_ATTACKERS);
    Update();
    const uint32_t page = main->GetPage();
    ASSERT_TRUE(FrameHasClass(page, DeathBreakdownMultiSkillListProc));
    const unsigned counts[3] = {2, 1, 0};
    for (uint32_t i = 0; i < 3; ++i) {
        CDeathBreakdownSkillList* column = List(FrameGetChild(page, i));
        ASSERT_TRUE(column) << i;
        EXPECT_EQ(column->GetLineCount(), counts[i]) << i;
    }
    EXPECT_EQ(Line(List(FrameGetChild(page, 1)), 0), u"from Bandit | 41 damage | 2 hits");
    // Each page was told as it was built, the attackers' lines summed.
    DeathBreakdownSetPageListener(nullptr);
    const std::vector<std::pair<uint32_t, unsigned>> told = {
        {DISPLAY_TOP_SKILLS, 2}, {DISPLAY_HIT_SEQUENCE, 4}, {DISPLAY_ATTACKERS, 3}};
    EXPECT_EQ(g_pages, told);
    // Closed: the dialog's id is let go.
    FrameDestroy(m_main);
    m_main = 0;
    Update();
    EXPECT_FALSE(Ui::DialogManagerGet()->IsDialogOpen(DEATH_BREAKDOWN_DIALOG));
}

TEST_F(DeathBreakdownDialogTest, AnEmptyLogShowsEmptyListsAndAGoneAttackerNoSourceLine) {
    CDeathBreakdownMain* main = Open();
    ASSERT_TRUE(main);
    for (uint32_t type : {DISPLAY_HIT_SEQUENCE, DISPLAY_TOP_SKILLS}) {
        main->Select(type);
        Update();
        ASSERT_TRUE(List(main->GetPage())) << type;
        EXPECT_EQ(List(main->GetPage())->GetLineCount(), 0u) << type;
    }
    main->Select(DISPLAY_ATTACKERS);
    Update();
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(List(FrameGetChild(main->GetPage(), i))->GetLineCount(), 0u) << i;
    // A page is a snapshot: hits that come later show when a type is chosen again.
    m_hits.hits = {{Skill(2), 7, 1, 12.4f}};
    main->Select(DISPLAY_HIT_SEQUENCE);
    Update();
    ASSERT_EQ(List(main->GetPage())->GetLineCount(), 1u);
    EXPECT_EQ(Line(List(main->GetPage()), 0), u" | 12 damage | 1 hits") << "attacker 7 is gone: no source line";
}

}  // namespace
}  // namespace DeathBreakdownDialogTests
