// The combat module over the real character client and combat tracker:
// the wolf fight as a page hears it, the combat state of the hero, and a
// page bound before the hero is in the world.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Services/CombatTracker/CombatTracker.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleCombat.h"
#include "tests/Support/FakeClock.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Ui/Services/WebUi/WebUiPageRecorder.h"

using Ui::CombatTrackerGet;
using Ui::WuModuleCombat;
using web_ui_test::CPageRecorder;
using web_ui_test::WebJson;

namespace web_ui_combat_test {

// Plays server messages and combat hits into the fixture's character client and checks what the
// combat module then shows a recorded page. The path runs from Feed or Hit through the client's
// characters to the combat tracker, and from there through the bound module to m_page, where the
// tests read properties and events back. The hero has to join before the tracker enters, and both
// characters have to be handed to the tracker for the list to show them. The last test needs none
// of this and calls the event conversion directly.
constexpr uint32_t HERO = 40, WOLF = 41;

// The four bytes go out in the host's order, ready to be appended to a message with Raw.
std::string Float(float value) {
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

class WebUiCombatTest : public CharCliLocalTest {
protected:
    // Takes things down from the page inwards: the module leaves the binder while the binder still
    // lives, then the tracker leaves, and the character client goes last because the tracker
    // follows its characters. The IsInitialized check covers tests that stopped before
    // EnterWithTheWolf reached EnterVara.
    void TearDown() override {
        if (m_bound)
            m_module->Unbind(m_page.binder.get());
        m_module = nullptr;
        if (CombatTrackerGet()->IsInitialized())
            CombatTrackerGet()->LeaveVara();
        CharCliLocalTest::TearDown();
    }
    void Bind() {
        m_module->Bind(m_page.binder.get());
        m_bound = true;
    }
    // The hero and the wolf in the world, both followed by the tracker.
    void EnterWithTheWolf() {
        // A failed ASSERT in this helper leaves the helper only; the calling test still runs on.
        ASSERT_TRUE(JoinLocalPlayer(1, HERO));
        Monster(WOLF);
        ASSERT_TRUE(Feed(One(136, WOLF) + Health(HERO, 500) + Health(WOLF, 300)));
        CombatTrackerGet()->EnterVara();
        // The order counts: the fight test expects the wolf at index 1 of the published list,
        // behind the hero.
        for (uint32_t id : {HERO, WOLF})
            CombatTrackerGet()->AddCombatant(chartest::Find(id));
    }
    static std::string Health(uint32_t agentId, float health) {
        // After the packed id and a zero byte come seven floats, 28 bytes: the given value twice,
        // then 1 and four zeros.
        return MsgPeerWriter(187).Packed(agentId).Byte(0).Raw(Float(health) + Float(health) + Float(1) + Float(0) +
                                                              Float(0) + Float(0) + Float(0));
    }
    static void Hit(uint32_t target, uint32_t source, uint32_t amount, uint16_t hitFlags) {
        // Lays the event out by hand in 22 bytes: 36 at offset 0, the source at 1 to 4, 255 at 9
        // and 10, the amount at 11 to 14 and the flags at 19 and 20, with zeros elsewhere. The
        // offsets are unaligned, hence memcpy rather than a cast pointer.
        uint8_t event[22] = {36};
        std::memcpy(event + 1, &source, 4);
        event[9] = event[10] = 255;
        std::memcpy(event + 11, &amount, 4);
        std::memcpy(event + 19, &hitFlags, 2);
        ASSERT_TRUE(chartest::PostEvent(target, 0x10, event, sizeof event));
    }
    // The payload of the last event of that name.
    TRef<TwWebObject> LastPayload(const std::string& name) {
        // Walks from the newest event back and passes over those whose first argument is no
        // object. With no match the result is null, so callers assert on it before use.
        for (auto it = m_page.events.rbegin(); it != m_page.events.rend(); ++it) {
            TRef<TwWebObject> payload;
            if (it->name == name && it->args && it->args->GetObject(0, &payload))
                return payload;
        }
        return {};
    }
    // Tells which delta keys are present, whatever their values. The result follows the order of
    // this list, and expected vectors have to be written in the same order.
    static std::vector<std::string> DeltaKeys(const TwWebObject* event) {
        std::vector<std::string> keys;
        for (const char16_t* key :
             {u"targetEnergyPointsDelta", u"targetExperiencePointsBaseDelta", u"targetExperiencePointsBonusDelta",
              u"targetHealthPointsDelta", u"targetKarmaPointsDelta", u"targetLuckPointsDelta",
              u"targetWvwExperiencePointsDelta"})
            if (event->Contains(key))
                keys.push_back(CPageRecorder::Narrow(key));
        return keys;
    }

    // Time stands at 1000 ms until a test advances it, so events age only when a test says so.
    CFakeClock m_clock{1000};
    CPageRecorder m_page{u"vl2/combat"};
    TRef<WuModuleCombat> m_module{new WuModuleCombat};
    // Keeps TearDown from unbinding twice; a test that calls Unbind itself must set this back to
    // false.
    bool m_bound = false;
};


TEST_F(WebUiCombatTest, TheWolfFightReachesThePageAsCombatantsAndEvents) {
    EnterWithTheWolf();
    Bind();
    TRef<TwWebValue> combatants = m_page.Property("vl2/combat::combatants");
    ASSERT_TRUE(combatants && combatants->IsArray());
    TRef<TwWebArray> list = combatants->GetArray();
    ASSERT_EQ(list->Count(), 2u);
    TRef<TwWebObject> wolf;
    ASSERT_TRUE(list->GetObject(1, &wolf));
    double agentId = 0;
    EXPECT_TRUE(wolf->GetDouble(u"agentId", &agentId));
    EXPECT_EQ(agentId, WOLF);
    TString<char16_t> text;
    EXPECT_TRUE(wolf->GetString(u"type", &text) && text == u"character");
    // Starts as true so that the false expected below can only come from the payload.
    bool isPlayer = true;
    EXPECT_TRUE(wolf->GetBool(u"isPlayer", &isPlayer));
    EXPECT_FALSE(isPlayer);
    // The test content has no species records: the zero Guid's text.
    EXPECT_TRUE(wolf->GetString(u"speciesDef", &text) && text == u"00000000-0000-0000-0000-000000000000");

    // The amount goes in as a positive 120 and reaches the page as a health delta of -120.
    Hit(WOLF, HERO, 120, 0x1);  // the hero's critical strike
    TRef<TwWebObject> strike = LastPayload("eventCreate");
    ASSERT_TRUE(strike);
    EXPECT_TRUE(strike->GetString(u"type", &text) && text == u"health_adjustment");
    double value = 0;
    EXPECT_TRUE(strike->GetDouble(u"targetHealthPointsDelta", &value));
    EXPECT_EQ(value, -120);
    EXPECT_TRUE(strike->GetDouble(u"sourceAgent", &value) && value == HERO);
    EXPECT_TRUE(strike->GetDouble(u"targetAgent", &value) && value == WOLF);
    bool critical = false;
    EXPECT_TRUE(strike->GetBool(u"isCritical", &critical) && critical);
    EXPECT_EQ(DeltaKeys(strike.Get()), std::vector<std::string>{"targetHealthPointsDelta"});
    TRef<TwWebValue> none;
    // These keys are present with a null value, unlike the unused delta keys, which are missing
    // altogether.
    EXPECT_TRUE(strike->Get(u"resistance", &none) && none->IsNull());
    EXPECT_TRUE(strike->Get(u"sourceSkillDef", &none) && none->IsNull());

    // Experience carries its two deltas and nothing else.
    ASSERT_TRUE(Feed(MsgPeerWriter(147).Packed(HERO).Raw(std::string(45, '\x01')).Byte(2).Byte(2).Byte(3)));
    // The first message gives the starting numbers 1000 and 0, the second moves them to 1300 and
    // 100. Both have to move for both delta keys to appear; the test checks the keys and not the
    // amounts.
    ASSERT_TRUE(Feed(MsgPeerWriter(155).Packed(HERO).Packed(1000).Packed(0).Byte(1)));
    ASSERT_TRUE(Feed(MsgPeerWriter(155).Packed(HERO).Packed(1300).Packed(100).Byte(1)));
    TRef<TwWebObject> gain = LastPayload("eventCreate");
    ASSERT_TRUE(gain);
    EXPECT_TRUE(gain->GetString(u"type", &text) && text == u"experience_adjustment");
    EXPECT_EQ(DeltaKeys(gain.Get()),
              (std::vector<std::string>{"targetExperiencePointsBaseDelta", "targetExperiencePointsBonusDelta"}));

    // Thirty seconds on, the page hears the events go; the wolf leaving
    // republishes the list before "changed".
    m_page.events.clear();
    CFakeClock::AdvanceMs(30000);
    // Advancing the clock alone sends nothing; the tracker acts in Advance. The zero passed here
    // shows that the expiry follows the clock and not the argument.
    CombatTrackerGet()->Advance(0.0f);
    ASSERT_FALSE(m_page.events.empty());
    EXPECT_EQ(m_page.events.front().name, "eventDestroy");
    m_page.events.clear();
    ASSERT_TRUE(chartest::Remove(WOLF));
    EXPECT_EQ(m_page.EventNames(), std::vector<std::string>{"changed"});
    EXPECT_EQ(m_page.Property("vl2/combat::combatants")->GetArray()->Count(), 1u);
}

TEST_F(WebUiCombatTest, TheHerosCombatStateAndAPageBoundBeforeTheHeroCame) {
    // Character select: no controlled character yet; the module waits.
    Bind();
    EXPECT_EQ(m_module->GetWatched(), nullptr);
    EXPECT_EQ(WebJson(m_page.Property("vl2/combat::combatants").Get()), "[]");
    EnterWithTheWolf();
    // Nothing was bound again: the module that was already waiting picked up the hero when he
    // joined.
    EXPECT_EQ(m_module->GetWatched(), Context()->GetControlledCharacter());
    // The wolf's flag sits between the hero's two, so a module that listened to every combatant
    // would report a second combatEnter.
    ASSERT_TRUE(Feed(Flag(143, HERO, 1) + Flag(143, WOLF, 1) + Flag(143, HERO, 0)));
    std::vector<std::string> states;
    for (const std::string& name : m_page.EventNames())
        if (name.rfind("combat", 0) == 0)
            states.push_back(name);
    // Only the hero's state, in order.
    EXPECT_EQ(states, (std::vector<std::string>{"combatEnter", "combatExit"}));

    // Unbinding leaves the hero's listeners as they were; binding again
    // follows the hero at once.
    m_module->Unbind(m_page.binder.get());
    // The module is already off the binder, so TearDown must not unbind it again unless Bind runs
    // once more.
    m_bound = false;
    m_page.events.clear();
    ASSERT_TRUE(Feed(Flag(143, HERO, 1)));
    EXPECT_TRUE(m_page.events.empty());
    Bind();
    EXPECT_NE(m_module->GetWatched(), nullptr);
}

TEST(WebUiCombatEventTest, ANullEventAndATypeOutsideTheTable) {
    // A null event still gives a value object, one that holds JSON null, so the result can be used
    // without a pointer check.
    EXPECT_TRUE(Ui::WebUiCombatEventValue(nullptr)->IsNull());
    // A fresh event has no type of the table (and no resistance).
    Ui::CCombatTrackerEvent blank;
    TRef<TwWebValue> value = Ui::WebUiCombatEventValue(&blank);
    ASSERT_TRUE(value && value->IsObject());
    TRef<TwWebValue> type;
    EXPECT_TRUE(value->GetObject()->Get(u"type", &type) && type->IsNull());
    EXPECT_TRUE(value->GetObject()->Get(u"resistance", &type) && type->IsNull());
}

}  // namespace web_ui_combat_test
