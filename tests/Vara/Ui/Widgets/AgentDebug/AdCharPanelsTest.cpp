// The character panels of the agent debug floater over real client
// characters: the AI panel fed by a character's AI notifications (the best
// entry of each id, the target-kind filter, rows kept and dropped between
// updates, the running decision marked), the bars and lines of a row, the
// animation text and its flags, the own character's initiative line, and a
// character finalized after its panel got the agent.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlText.h"
#include "Vara/Ui/Widgets/AgentDebug/AdCharAiStatus.h"
#include "Vara/Ui/Widgets/AgentDebug/AdCharAnimationStatus.h"
#include "Vara/Ui/Widgets/AgentDebug/AdFloater.h"
#include "Vara/World/Development/DevContext.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"
#include "tests/Vara/Ui/Widgets/AgentStatus/AsTestWorld.h"

using namespace Ui::AgentDebug;

namespace ad_char_panels_test {

// Tests the text and bar functions directly, and the panels as live frames under a test page. AI
// data enters through a client character: entries given to OfferAiEntry belong to one round, and
// UpdateAi with the decision closes it. A frame update and a text decode must follow before the
// tests read the rows back through child frames. The world double and the client characters use
// the same agent ids, so a panel can match a name to a character.
constexpr uint32_t HERO = 40, WOLF = 41, BOAR = 42;

// The closing zero is stored as an element, so Wide(u"High") has a Count() of 5. Str relies on
// that zero to find the end of the text. The pointer is read at once and must not be null.
TArray<char16_t> Wide(const char16_t* text) {
    TArray<char16_t> out;
    for (; *text; ++text)
        out.Add(*text);
    out.Add(0);
    return out;
}

// Target 0 makes a standalone entry, one that names no agent. Members not set here, such as key
// and subItems, keep the defaults of AiEntry, and tests that need them fill them in afterwards.
CharClient::AiEntry Entry(const char16_t* label, uint32_t id, float score, float weight = 1, uint32_t target = 0) {
    CharClient::AiEntry e;
    e.label = Wide(label);
    e.id = id;
    e.score = score;
    e.weight = weight;
    e.targetAgentId = target;
    return e;
}

// An empty array may have no characters to point at, so the count is checked before Data() is read
// as a zero-terminated string.
std::u16string Str(const TArray<char16_t>& text) { return text.Count() ? std::u16string(text.Data()) : u""; }

TEST(AdAiRowTest, BarsAndLinesByScoreAndWeight) {
    // The ratio is score divided by weight, held between 0 and 1: 0.5 against 2 gives 0.25, while
    // 3 against weight 0 is taken as 3 / 1 and clamped to 1. The printed line keeps the raw
    // weight, hence "x0.00" in that case.
    const struct {
        const char* what;
        float score, weight;
        bool considered;
        float ratio;
        std::u16string scoreLine;
    } cases[] = {
        {"a negative score is not considered", -0.25f, 1.5f, false, 0, u"x1.50 = -0.2500"},
        {"weight 0 counts as 1, clamped", 3, 0, true, 1, u"x0.00 = 3.0000"},
        {"score against weight", 0.5f, 2, true, 0.25f, u"x2.00 = 0.5000"},
    };
    for (const auto& c : cases) {
        const AdAiBar bar = AdAiBarOf(c.score, c.weight);
        EXPECT_EQ(bar.considered, c.considered) << c.what;
        EXPECT_FLOAT_EQ(bar.ratio, c.ratio) << c.what;
        TArray<char16_t> name, score;
        AdAiEntryLines(Entry(u"Bite", 0, c.score, c.weight), &name, &score);
        EXPECT_EQ(Str(score), c.scoreLine) << c.what;
    }
    // A skill's decision is named by its id; a line longer than the room is cut.
    TArray<char16_t> name, score;
    CharClient::AiEntry skill = Entry(u"Maul", 3001, 1);
    // The key is what sets this entry apart from the ones above: with it the id 3001 goes in front
    // of the label. The key's own value does not appear in the line.
    skill.key = 9;
    AdAiEntryLines(skill, &name, &score);
    EXPECT_EQ(Str(name), u"Skill 3001 - Maul");
    std::u16string longLabel(400, u'a');
    AdAiEntryLines(Entry(longLabel.c_str(), 0, 1), &name, &score);
    // The count includes the closing zero, so 255 of the 400 letters remain and index 255 holds
    // the terminator.
    EXPECT_EQ(name.Count(), 256u);
    EXPECT_EQ(name[255], 0);
}

TEST(AdAnimationTextTest, FlagsByTheTableAndTheTextByForm) {
    const struct {
        uint32_t flags;
        std::u16string want;
    } cases[] = {
        {0, u""},
        {5, u" (LoopIfCompound, NoDeath)"},
        {8, u" (?)"},
        {64 | 2, u" (TrackMasks, HoldAtEnd)"},
        {13, u" (LoopIfCompound, NoDeath, ?)"},
    };
    // Named flags come first and a bit without a name adds a "?" at the end: 13 is 1 + 4 + 8,
    // where 1 and 4 have names and 8 has none.
    for (const auto& c : cases) {
        TArray<char16_t> out;
        AdAnimationFlags(c.flags, &out);
        EXPECT_EQ(Str(out), c.want) << c.flags;
    }
    // The same facts are filled further between the calls, so the order of these steps matters. An
    // animated view without a current name reads "(Not animating)", and setting the name replaces
    // that text.
    AdAnimationViewFacts facts;
    facts.lodName = Wide(u"High");
    TArray<char16_t> text;
    AdAnimationText(facts, true, &text);
    EXPECT_EQ(Str(text), u"AvLod: High\n");
    facts.animated = true;
    AdAnimationText(facts, false, &text);
    EXPECT_EQ(Str(text), u"(Not animating)");
    facts.current = Wide(u"RunFwd");
    AdAnimationText(facts, false, &text);
    EXPECT_EQ(Str(text), u"RunFwd");
    AdAnimationLayerFacts& layer = facts.layers.New();
    layer.id = 2;
    layer.weight = 0.5f;
    AdAnimationFacts& a = layer.animations.New();
    a.name = Wide(u"Idle");
    a.lod = true;
    a.flags = 5;
    a.easing = 0.5f;
    a.time = 1.25f;
    a.duration = 2;
    a.weight = 1;
    a.effectiveWeight = 0.5f;
    // In the expanded line "T: 1.25/2.00" is time over duration, and the last pair is the
    // animation's weight followed by its effective weight. The layer's own weight of 0.5 stands in
    // the heading above it.
    AdAnimationText(facts, true, &text);
    const std::u16string shown = Str(text);
    EXPECT_NE(shown.find(u"Layer 2 (W: 0.50):\n  #0 Idle (LOD)  (LoopIfCompound, NoDeath)Easing (T: 1.25/2.00 1.00x) "
                         u"(W: 1.00, 0.50)\n"),
              std::u16string::npos)
        << std::string(shown.begin(), shown.end());
    // Searching backwards from position 0 can match at the very start alone, so this checks the
    // prefix without fixing the rest of the model line.
    EXPECT_EQ(shown.rfind(u"Model: ", 0), 0u);
}

// Opens an AI panel on the wolf before each test. The hero and the wolf exist both as client
// characters and as agents in m_world; the boar is in m_world alone until a test creates its
// character, which leaves room to test the late arrival.
class AdCharPanelsTest : public CharCliLocalOn<UiCtlTest> {
protected:
    void SetUp() override {
        CharCliLocalOn<UiCtlTest>::SetUp();
        // The client's start-up leaves the text source unset.
        TextSetSource(&m_strings.Source());
        m_strings.Set(0, 49787, u"%str1%");
        m_strings.Set(0, 49800, u"no selection");
        hero = JoinLocalPlayer(1, HERO);
        wolf = Monster(WOLF);
        ASSERT_NE(hero, nullptr);
        ASSERT_NE(wolf, nullptr);
        // The short circuit calls FinalizeCreate just when the character is not finalized yet. The
        // panel takes a character once it is finalized, so this has to hold before the panel is
        // given the agent.
        ASSERT_TRUE(wolf->IsFinalized() || wolf->FinalizeCreate());
        m_world.Add(HERO, 0, Coord3f{0, 0, 0}, u"Tamsyn").isPlayer = true;
        m_world.Add(WOLF, 1, Coord3f{300, 0, 0}, u"Wolf");
        m_world.Add(BOAR, 1, Coord3f{400, 0, 0}, u"Boar");
        m_world.controlled = HERO;
        m_world.combatants[HERO] = hero->GetCombatant();
        m_page = FrameCreate(m_parent, 0, 90, UiTestPageProc, nullptr);
        FrameSetPosSize(m_page, Coord2f{0, 0}, Coord2f{1200, 800});
        m_panel = FrameCreate(m_page, 0x30, 1, TCtlInstance<CAdCharAiStatus>::Proc, nullptr);
        FrameSetPosSize(m_panel, Coord2f{0, 0}, Coord2f{800, 780});
        // The agent id itself travels in the pointer argument. It is a number and not an address,
        // so nothing has to outlive the message.
        FrameSendMsg(m_panel, AD_PANEL_MSG_SET, reinterpret_cast<void*>(uintptr_t{WOLF}), nullptr);
        Expand(m_panel, AD_AI_TOGGLE);
        Update();
    }
    void TearDown() override {
        // The page holding the panel is destroyed, and an update run, before the base fixture
        // takes down the characters that the panel has been following.
        FrameDestroy(m_page);
        Update();
        CharCliLocalOn<UiCtlTest>::TearDown();
    }
    CAdCharAiStatus* Panel() const { return static_cast<CAdCharAiStatus*>(FrameGetInstance(m_panel)); }
    static void Expand(uint32_t parent, uint32_t code) {
        // The cast is unchecked, so the code must name a child that exists and is an expand
        // toggle. Panels and rows both have one, which is why the parent is a parameter.
        static_cast<CAdExpandToggle*>(FrameGetInstance(FrameGetChild(parent, code)))->SetExpanded(true);
    }
    std::u16string Text(uint32_t frame) {
        Decode();
        TArray<char16_t> text;
        CtlTextGetPlainText(frame, &text);
        return Str(text);
    }
    // The name and score lines of the listed rows, in order.
    std::vector<std::u16string> Rows() {
        // Row frames have consecutive child codes from AD_AI_FIRST_ROW, and RowsUsed() bounds the
        // loop. Name and score are joined by a space, giving for example "Bite hard x1.00 =
        // 0.8000".
        std::vector<std::u16string> rows;
        for (uint32_t i = 0; i < Panel()->RowsUsed(); ++i) {
            const uint32_t row = FrameGetChild(m_panel, AD_AI_FIRST_ROW + i);
            rows.push_back(Text(FrameGetChild(row, AD_ROW_NAME)) + u" " + Text(FrameGetChild(row, AD_ROW_SCORE)));
        }
        return rows;
    }
    // Closes the wolf's round with the given decision and then runs the frames. It uses wolf
    // unchecked, so a test that has removed the characters must call the version without
    // arguments. This overload would hide that one, hence the using declaration below.
    void Update(const char16_t* decision, uint32_t target = 0, bool inControl = true) {
        CharClient::AiState state;
        state.decision = Wide(decision);
        state.targetAgentId = target;
        state.inControl = inControl;
        wolf->UpdateAi(state);
        UiCtlTest::Update();
    }
    using UiCtlTest::Update;

    CAsTestWorld m_world;
    CharClient::CCharacter* hero = nullptr;
    CharClient::CCharacter* wolf = nullptr;
    uint32_t m_page = 0, m_panel = 0;
};

TEST_F(AdCharPanelsTest, UnderBestOnlyTheHighestEntryOfEachIdIsListedAndTheFirstOfEqualsStays) {
    // For id 7 the score 0.8 replaces 0.5, and the second 0.8 is not higher, so "Bite hard" stays.
    // Howl has another id and is listed in spite of its negative score.
    wolf->OfferAiEntry(Entry(u"Bite", 7, 0.5f));
    wolf->OfferAiEntry(Entry(u"Bite hard", 7, 0.8f));
    wolf->OfferAiEntry(Entry(u"Bite again", 7, 0.8f));
    wolf->OfferAiEntry(Entry(u"Howl", 9, -1, 2));
    EXPECT_EQ(Panel()->RowsSinceUpdate(), 0u);  // nothing is listed before the update
    Update(u"Howl");
    std::vector<std::u16string> rows = Rows();
    // The order of the rows is not part of what is tested. Sorting puts Bite before Howl, and the
    // loop below asks each row whether it matches the decision instead of relying on its index.
    std::sort(rows.begin(), rows.end());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NE(rows[0].find(u"Bite hard x1.00 = 0.8000"), std::u16string::npos);
    EXPECT_NE(rows[1].find(u"Howl x2.00 = -1.0000"), std::u16string::npos);
    // The running decision's row is marked, the other not.
    for (uint32_t i = 0; i < 2; ++i) {
        const auto* row = static_cast<CAdAiEntryRow*>(FrameGetInstance(FrameGetChild(m_panel, AD_AI_FIRST_ROW + i)));
        EXPECT_EQ(row->IsActive(), row->Matches(u"Howl", 0)) << i;
    }
    // The next update with one entry keeps one row and destroys the other;
    // an update without entries lists nothing.
    wolf->OfferAiEntry(Entry(u"Bite", 7, 0.1f));
    Update(u"Bite");
    EXPECT_EQ(Panel()->RowsUsed(), 1u);
    EXPECT_NE(FrameGetChild(m_panel, AD_AI_FIRST_ROW), 0u);
    EXPECT_EQ(FrameGetChild(m_panel, AD_AI_FIRST_ROW + 1), 0u);
    Update(u"Bite");
    EXPECT_EQ(FrameGetChild(m_panel, AD_AI_FIRST_ROW), 0u);
}

TEST_F(AdCharPanelsTest, TheFilterSeparatesStandaloneEntriesFromTargetedOnesAndAChosenAgentListsAtOnce) {
    // "Standalone" hides every entry that names a target.
    wolf->OfferAiEntry(Entry(u"Idle", 1, 0.3f));
    // Chase has the higher score but names the hero as its target, so it must be missing although
    // it would win on score.
    wolf->OfferAiEntry(Entry(u"Chase", 2, 0.9f, 1, HERO));
    Update(u"Idle");
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_NE(Rows()[0].find(u"Idle"), std::u16string::npos);

    // "Characters": the targeted entries, and the agent list holds the characters.
    const uint32_t filter = FrameGetChild(m_panel, AD_AI_FILTER), agents = FrameGetChild(m_panel, AD_AI_AGENTS);
    CtlDropListSetSelection(filter, AD_AI_FILTER_CHARACTERS);
    Update();
    EXPECT_TRUE(CtlDropListHasEntry(agents, int32_t{HERO}));
    EXPECT_TRUE(CtlDropListHasEntry(agents, int32_t{BOAR}));
    EXPECT_EQ(CtlDropListGetSelectedValue(agents), 0);
    // Entries do not carry over from one update to the next, so both are offered again. Under this
    // filter the result is reversed: Idle has no target and drops out.
    wolf->OfferAiEntry(Entry(u"Idle", 1, 0.3f));
    wolf->OfferAiEntry(Entry(u"Chase", 2, 0.9f, 1, HERO));
    Update(u"Chase", HERO);
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_NE(Rows()[0].find(u"Chase"), std::u16string::npos);
    EXPECT_EQ(Text(FrameGetChild(m_panel, AD_AI_TARGET)), u"40 : Tamsyn");

    // With one agent chosen every entry is listed as it comes, duplicates too.
    CtlDropListSetSelection(agents, int32_t{HERO});
    Update();
    wolf->OfferAiEntry(Entry(u"Chase", 2, 0.9f, 1, HERO));
    EXPECT_EQ(Panel()->RowsSinceUpdate(), 1u);
    // Both entries have id 2, and the best-entry rule would keep just the 0.9 one. Here
    // RowsSinceUpdate() rises with each offer, before the round is closed, and the update keeps
    // both rows.
    wolf->OfferAiEntry(Entry(u"Chase", 2, 0.4f, 1, HERO));
    EXPECT_EQ(Panel()->RowsSinceUpdate(), 2u);
    Update(u"Chase", HERO);
    EXPECT_EQ(Panel()->RowsUsed(), 2u);
}

TEST_F(AdCharPanelsTest, TheHeaderShowsTheDecisionTheTargetAndWhenTheAiIsNotInControl) {
    EXPECT_EQ(Text(FrameGetChild(m_panel, AD_AI_STATE)), u"[none]");
    EXPECT_EQ(Text(FrameGetChild(m_panel, AD_AI_TARGET)), u"0 : (standalone)");
    EXPECT_FALSE(FrameIsShown(FrameGetChild(m_panel, AD_AI_NOT_IN_CONTROL)));
    // No agent in m_world has the id 999. The header still shows the number, with the standalone
    // text where the name would be.
    Update(u"Flee", 999, false);
    EXPECT_EQ(Text(FrameGetChild(m_panel, AD_AI_STATE)), u"Flee");
    EXPECT_EQ(Text(FrameGetChild(m_panel, AD_AI_TARGET)), u"999 : (standalone)");  // not found
    EXPECT_TRUE(FrameIsShown(FrameGetChild(m_panel, AD_AI_NOT_IN_CONTROL)));
    EXPECT_EQ(Text(FrameGetChild(m_panel, AD_AI_NOT_IN_CONTROL)), u"    [AI is not in control]");

    // Sub-scores: one row each, hidden until the row is expanded; an empty
    // name reads "- not named -".
    CharClient::AiEntry entry = Entry(u"Bite", 7, 0.5f);
    entry.subItems.New().value = 0.5f;
    CharClient::AiSubItem& named = entry.subItems.New();
    named.name = Wide(u"range");
    named.value = -1;
    wolf->OfferAiEntry(entry);
    Update(u"Bite");
    const uint32_t row = FrameGetChild(m_panel, AD_AI_FIRST_ROW);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(row, AD_ROW_TOGGLE)));
    // The sub-score rows exist as soon as the entry is listed; expanding merely shows them. Their
    // codes run on from AD_ROW_FIRST_SUB, and child 0 of a sub-row is its name.
    const uint32_t first = FrameGetChild(row, AD_ROW_FIRST_SUB);
    EXPECT_FALSE(FrameIsShown(first));
    Expand(row, AD_ROW_TOGGLE);
    EXPECT_TRUE(FrameIsShown(first));
    EXPECT_EQ(Text(FrameGetChild(first, 0)), u"- not named -");
    EXPECT_EQ(Text(FrameGetChild(FrameGetChild(row, AD_ROW_FIRST_SUB + 1), 0)), u"range");

    // The character going away leaves the panel without it.
    wolf->OfferAiEntry(Entry(u"Bite", 7, 0.5f));
    // The entry just offered has not been closed by an update, so the character leaves in the
    // middle of a round. The pointer is cleared because the character is gone, and the last update
    // must run through without it.
    Context()->RemoveAll();
    wolf = nullptr;
    Update();
}

// The server finalizes a character after its agent came: a panel given the
// agent before that, and opened, takes the character once it is finalized
// and lists what its AI weighs.
TEST_F(AdCharPanelsTest, APanelGivenTheAgentBeforeItsCharacterIsFinalizedTakesItOnceItIs) {
    CharClient::CCharacter* boar = Monster(BOAR);
    ASSERT_NE(boar, nullptr);
    ASSERT_FALSE(boar->IsFinalized());
    const uint32_t panel = FrameCreate(m_page, 0x30, 3, TCtlInstance<CAdCharAiStatus>::Proc, nullptr);
    FrameSetPosSize(panel, Coord2f{0, 0}, Coord2f{800, 780});
    FrameSendMsg(panel, AD_PANEL_MSG_SET, reinterpret_cast<void*>(uintptr_t{BOAR}), nullptr);
    Expand(panel, AD_AI_TOGGLE);
    Update();
    ASSERT_TRUE(boar->FinalizeCreate());
    // This update lets the panel take the finalized character before the entry is offered. The one
    // before FinalizeCreate ran while the character was still unfinished.
    Update();
    boar->OfferAiEntry(Entry(u"Charge", 4, 0.7f));
    // The state is built by hand because the fixture's Update with a decision goes to the wolf.
    CharClient::AiState state;
    state.decision = Wide(u"Charge");
    state.inControl = true;
    boar->UpdateAi(state);
    Update();
    const auto* ai = static_cast<CAdCharAiStatus*>(FrameGetInstance(panel));
    ASSERT_EQ(ai->RowsUsed(), 1u);
    const uint32_t row = FrameGetChild(panel, AD_AI_FIRST_ROW);
    EXPECT_TRUE(FrameIsShown(row));
    EXPECT_NE(Text(FrameGetChild(row, AD_ROW_NAME)).find(u"Charge"), std::u16string::npos);
    EXPECT_EQ(Text(FrameGetChild(panel, AD_AI_STATE)), u"Charge");
}

TEST_F(AdCharPanelsTest, TheOwnCharactersFloaterHasTheInitiativeLineAndAnotherAgentRemovesIt) {
    const uint32_t floater = FrameCreate(m_page, 0, 2, AdFloaterProc, nullptr);
    FrameSendMsg(floater, AD_FLOATER_MSG_SET_AGENT, reinterpret_cast<void*>(uintptr_t{HERO}), nullptr);
    Update();
    const uint32_t line = FrameGetChild(floater, AD_FLOATER_INITIATIVE);
    ASSERT_NE(line, 0u);
    // Collapsed, the floater is its square alone; expanded, the line shows.
    EXPECT_FALSE(FrameIsShown(line));
    EXPECT_EQ(FrameGetNativeSizeOrZero(floater).x, AD_ANCHOR);
    static_cast<CAdExpandToggle*>(FrameGetInstance(FrameGetChild(floater, AD_FLOATER_TOGGLE)))->SetExpanded(true);
    Update();
    EXPECT_TRUE(FrameIsShown(line));
    // The client is given no combat resource values: 0 of 0.
    EXPECT_EQ(Text(line), u"Initiative 0/0");
    FrameSendMsg(floater, AD_FLOATER_MSG_SET_AGENT, reinterpret_cast<void*>(uintptr_t{WOLF}), nullptr);
    // Checked without an update in between: the line is gone by the time the message returns, and
    // destroyed instead of hidden.
    EXPECT_EQ(FrameGetChild(floater, AD_FLOATER_INITIATIVE), 0u);
    // The character panels take the floater's character.
    Update();
    EXPECT_TRUE(FrameIsShown(FrameGetChild(floater, AD_FLOATER_AI)));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(floater, AD_FLOATER_ANIMATION)));
    // The fixture's own panel follows the wolf too, so this one round feeds two panels. The row is
    // read from the floater's panel to show that the floater passed its agent on.
    wolf->OfferAiEntry(Entry(u"Bite", 7, 0.5f));
    Update(u"Bite");
    const auto* ai = static_cast<CAdCharAiStatus*>(FrameGetInstance(FrameGetChild(floater, AD_FLOATER_AI)));
    EXPECT_EQ(ai->RowsUsed(), 1u);
}

}  // namespace ad_char_panels_test
