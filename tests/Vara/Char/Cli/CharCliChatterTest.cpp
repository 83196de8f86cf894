// The chatter state's sources outside the character model (the combatant
// and the vendor context) and its profession: it registers with all of them
// at finalization and lets go of all of them when any source goes away.

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Char/Cli/CharCliChatter.h"
#include "Vara/Char/Cli/CharCliSkillShells.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Char/CharTestAgents.h"

namespace {

using namespace CharClient;

class CChatterContextsRecorder final : public IChatterContexts {
public:
    bool AddCombatantNotify(CCharacter& character, ICharCombatantNotify* notify) override {
        lines.push_back("combatant add " + std::to_string(character.GetAgentId()));
        combatants.push_back(notify);
        return true;
    }
    void RemoveCombatantNotify(CCharacter& character, ICharCombatantNotify*) override {
        lines.push_back("combatant remove " + std::to_string(character.GetAgentId()));
    }
    void AddVendorNotify(ICharVendorNotify*) override { lines.push_back("vendor add"); }
    void RemoveVendorNotify(ICharVendorNotify*) override { lines.push_back("vendor remove"); }
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
    std::vector<std::string> lines;
    std::vector<ICharCombatantNotify*> combatants;
};

class CharCliChatter : public CharCliLocalTest {
protected:
    void SetUp() override {
        CharCliLocalTest::SetUp();
        CharCliSetChatterContexts(&m_contexts);
    }
    void TearDown() override {
        CharCliLocalTest::TearDown();
        CharCliSetChatterContexts(nullptr);
    }
    // A player's character with a profession mechanic before it finalizes.
    CCharacter* Join(uint32_t playerId, uint32_t agentId) {
        EXPECT_TRUE(Feed(Player(playerId, u"Hero")));
        chartest::CreateChar(agentId, CHAR_KEY_PLAYER | playerId);
        CCharacter* character = Context()->CharacterGet(agentId);
        EXPECT_TRUE(character->SetProfession(MemNew<CProfession>(MemCategoryGetCharClient(), 0, nullptr, 0)));
        EXPECT_TRUE(Feed(One(136, agentId)));
        return character;
    }
    CChatterContextsRecorder m_contexts;
};

TEST_F(CharCliChatter, AnySourceGoingAwayEndsEveryRegistration) {
    CCharacter* hero = Join(1, 40);
    CCharacter* other = Join(2, 41);
    EXPECT_EQ(m_contexts.Take(), (std::vector<std::string>{"combatant add 40", "vendor add", "combatant add 41",
                                                           "vendor add"}));
    ASSERT_TRUE(hero->GetChatter()->IsRegistered() && other->GetChatter()->IsRegistered());

    // The profession mechanic goes (the server's destruction).
    ASSERT_TRUE(hero->DestroyProfession());
    EXPECT_FALSE(hero->GetChatter()->IsRegistered());
    EXPECT_EQ(m_contexts.Take(), (std::vector<std::string>{"combatant remove 40", "vendor remove"}));

    // The combat context drops the other's combatant.
    ASSERT_EQ(m_contexts.combatants.size(), 2u);
    m_contexts.combatants[1]->OnCombatantDestroyed();
    EXPECT_FALSE(other->GetChatter()->IsRegistered());
    EXPECT_EQ(m_contexts.Take(), (std::vector<std::string>{"combatant remove 41", "vendor remove"}));
    // Gone from the profession too: its destruction reaches no chatter.
    EXPECT_TRUE(other->DestroyProfession());
}

}  // namespace
