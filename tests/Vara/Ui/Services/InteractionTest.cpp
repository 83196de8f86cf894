// The interact key's choice: loot first, then by the target's kind and
// state (help a downed ally, finish a foe, attack, interact), a resource
// node only with its tool, and nothing without a controlled character or
// off the interaction selection.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Vara/Ui/Services/Interaction/Interaction.h"
#include "tests/Support/TestPlatform.h"

namespace {

using Ui::InteractionCommand;

constexpr uint32_t ME = 1, TARGET = 7;

struct World final : Ui::IInteractionEnv {
    uint32_t controlled = ME, selection = TARGET;
    bool ability = true, busy = false, actsOn = false;
    Ui::InteractionLoot loot = Ui::INTERACTION_LOOT_NONE;
    std::map<uint32_t, uint32_t> kinds{{TARGET, Ui::INTERACTION_AGENT_CHARACTER}};
    Ui::InteractionCharacter character;
    bool hasGadget = true;
    Ui::InteractionGadget gadget;
    // What was done.
    std::vector<std::pair<InteractionCommand, uint32_t>> issued;
    std::vector<uint32_t> messages;
    std::vector<bool> lootUses;  // refresh?
    uint32_t movementTarget = 0;

    uint32_t ControlledAgent() override { return controlled; }
    uint32_t InteractionSelection() override { return selection; }
    bool InteractionAbility(uint32_t source) override { return source == controlled && ability; }
    bool InteractionBusy() override { return busy; }
    bool ActsOn(uint32_t, bool) override { return actsOn; }
    void MovementTarget(uint32_t agent) override { movementTarget = agent; }
    Ui::InteractionLoot Loot(uint32_t) override { return loot; }
    void UseLoot(uint32_t, bool refresh) override { lootUses.push_back(refresh); }
    bool AgentKind(uint32_t agent, uint32_t* kind) override {
        const auto it = kinds.find(agent);
        if (it == kinds.end())
            return false;
        *kind = it->second;
        return true;
    }
    bool Character(uint32_t agent, Ui::InteractionCharacter* out) override {
        if (kinds.count(agent) == 0 || kinds[agent] != Ui::INTERACTION_AGENT_CHARACTER)
            return false;
        *out = character;
        return true;
    }
    bool Gadget(uint32_t, Ui::InteractionGadget* out) override {
        *out = gadget;
        return hasGadget;
    }
    void Issue(InteractionCommand command, uint32_t agent) override { issued.emplace_back(command, agent); }
    void SystemMessage(uint32_t text) override { messages.push_back(text); }
};

class InteractionTest : public TestPlatformFixture {
protected:
    void SetUp() override {
        TestPlatformFixture::SetUp();
        Ui::InteractionSetEnv(&world);
    }
    void TearDown() override {
        Ui::InteractionSetEnv(nullptr);
        TestPlatformFixture::TearDown();
    }
    World world;
};

constexpr int NONE = -1;

TEST_F(InteractionTest, ACharacterIsHelpedFinishedAttackedOrInteractedWithByItsState) {
    struct Case {
        bool downed, defeated, finishable, helpBlocked, attackable;
        uint32_t relation;
        bool ability, selected, actsOn;  // selected: the target stays the interaction selection for the fast form
        bool result;
        int command;
    };
    const Case cases[] = {
        // Downed allies (relations 1 and 2) are helped, fast while selected.
        {true, false, false, false, false, 1, true, true, false, true, Ui::INTERACTION_HELP_FAST},
        {true, false, false, false, false, 2, true, true, false, true, Ui::INTERACTION_HELP_FAST},
        // Already helping: true, nothing new.
        {true, false, false, false, false, 1, true, true, true, true, NONE},
        // No interaction ability (and not busy): no help.
        {true, false, false, false, false, 2, false, true, false, false, NONE},
        // The second blocking state: no help, the plain interaction.
        {true, false, false, true, false, 1, true, true, false, true, Ui::INTERACTION_INTERACT},
        // A downed foe that can be finished (relations 0 and 3).
        {true, false, true, false, true, 0, true, true, false, true, Ui::INTERACTION_FINISH_FAST},
        {false, false, true, false, true, 3, true, true, false, true, Ui::INTERACTION_FINISH_FAST},
        {false, false, true, false, true, 3, true, true, true, true, NONE},
        {false, false, true, false, true, 0, false, true, false, false, NONE},
        // A defeated foe is not finished again: attacked when it may be.
        {false, true, true, false, true, 0, true, true, false, true, Ui::INTERACTION_ATTACK},
        // A finishable ally is not finished.
        {false, false, true, false, false, 1, true, true, false, true, Ui::INTERACTION_INTERACT},
        // Standing characters: attack a foe, talk to the rest.
        {false, false, false, false, true, 0, true, true, false, true, Ui::INTERACTION_ATTACK},
        {false, false, false, false, false, 2, true, true, false, true, Ui::INTERACTION_INTERACT},
        {false, false, false, false, false, 1, false, true, false, true, Ui::INTERACTION_INTERACT},
    };
    int row = 0;
    for (const Case& c : cases) {
        world.issued.clear();
        world.character = {};
        world.character.downed = c.downed;
        world.character.defeated = c.defeated;
        world.character.finishable = c.finishable;
        world.character.helpBlocked = c.helpBlocked;
        world.character.attackable = c.attackable;
        world.character.relation = c.relation;
        world.ability = c.ability;
        world.actsOn = c.actsOn;
        EXPECT_EQ(Ui::InteractionInteractWith(TARGET), c.result) << "row " << row;
        if (c.command == NONE) {
            EXPECT_TRUE(world.issued.empty()) << "row " << row;
        } else {
            ASSERT_EQ(world.issued.size(), 1u) << "row " << row;
            EXPECT_EQ(world.issued[0].first, static_cast<InteractionCommand>(c.command)) << "row " << row;
            EXPECT_EQ(world.issued[0].second, TARGET);
        }
        ++row;
    }
    // A blocking character gets nothing.
    world.issued.clear();
    world.character = {};
    world.character.blocking = true;
    EXPECT_FALSE(Ui::InteractionInteractWith(TARGET));
    EXPECT_TRUE(world.issued.empty());
}

// The fast forms need the target under the interaction selection and the
// source's ability; finishing fast also a target not yet defeated.
TEST_F(InteractionTest, TheFastFormsNeedTheSelectionAndTheAbility) {
    world.character.relation = 0;
    EXPECT_TRUE(Ui::InteractionCanFastHelp(ME, TARGET));
    EXPECT_TRUE(Ui::InteractionCanFastFinish(ME, TARGET));
    world.character.defeated = true;
    EXPECT_TRUE(Ui::InteractionCanFastHelp(ME, TARGET));
    EXPECT_FALSE(Ui::InteractionCanFastFinish(ME, TARGET));
    world.character.defeated = false;
    EXPECT_FALSE(Ui::InteractionCanFastHelp(ME, TARGET + 1));
    EXPECT_FALSE(Ui::InteractionCanFastFinish(ME, TARGET + 1));
    EXPECT_FALSE(Ui::InteractionCanFastHelp(ME + 1, TARGET));
    world.ability = false;
    EXPECT_FALSE(Ui::InteractionCanFastHelp(ME, TARGET));
    EXPECT_FALSE(Ui::InteractionCanFastFinish(ME, TARGET));
}

TEST_F(InteractionTest, NothingIsIssuedWithoutTheCharacterOrOffTheSelectionOrWhileBusy) {
    world.controlled = 0;
    EXPECT_FALSE(Ui::InteractionInteractWith(TARGET));
    world.controlled = ME;
    EXPECT_FALSE(Ui::InteractionInteractWith(TARGET + 1));
    world.ability = false;
    world.busy = true;
    EXPECT_FALSE(Ui::InteractionInteractWith(TARGET));
    EXPECT_EQ(world.movementTarget, 0u);
    EXPECT_TRUE(world.issued.empty());
    // Busy with the ability: it goes on.
    world.ability = true;
    EXPECT_TRUE(Ui::InteractionInteractWith(TARGET));
    EXPECT_EQ(world.movementTarget, TARGET);
    // The key takes the selection; no selection, nothing.
    world.issued.clear();
    EXPECT_TRUE(Ui::InteractionInteractWithSelection());
    ASSERT_EQ(world.issued.size(), 1u);
    world.selection = 0;
    EXPECT_FALSE(Ui::InteractionInteractWithSelection());
    Ui::InteractionSetEnv(nullptr);
    EXPECT_FALSE(Ui::InteractionInteractWith(TARGET));
}

// A usable loot container on the target comes before its kind: opened,
// refreshed when it is the open one, left when another is open.
TEST_F(InteractionTest, LootOnTheTargetComesFirst) {
    world.character.attackable = true;
    for (Ui::InteractionLoot loot :
         {Ui::INTERACTION_LOOT_CLOSED, Ui::INTERACTION_LOOT_THIS_OPEN, Ui::INTERACTION_LOOT_OTHER_OPEN}) {
        world.loot = loot;
        EXPECT_TRUE(Ui::InteractionInteractWith(TARGET)) << loot;
    }
    EXPECT_EQ(world.lootUses, (std::vector<bool>{false, true}));
    EXPECT_TRUE(world.issued.empty());
}

// Gadgets: a resource node needs its gathering tool (node kind 3 none), the
// own gadget is used, others interacted with; a gadget, node or inventory
// the server has not sent refuses rather than failing. Kind 11 has no
// interaction, kind 15 its own command, other kinds none.
TEST_F(InteractionTest, GadgetsNodesAndOtherKinds) {
    world.kinds[TARGET] = Ui::INTERACTION_AGENT_GADGET;
    struct Case {
        uint32_t kind;
        bool own, hasNode;
        uint32_t nodeKind;
        bool hasInventory, tool, hasGadget;
        bool result;
        int command;
        bool message;
    };
    const Case cases[] = {
        {15, false, true, 1, true, true, true, true, Ui::INTERACTION_INTERACT, false},
        {15, false, true, 1, true, false, true, false, NONE, true},
        {15, false, true, 3, true, false, true, true, Ui::INTERACTION_INTERACT, false},
        {15, false, true, 3, false, false, true, true, Ui::INTERACTION_INTERACT, false},
        {15, true, true, 2, true, true, true, true, Ui::INTERACTION_INTERACT, false},
        {15, false, false, 1, true, true, true, false, NONE, false},  // no node record
        {15, false, true, 1, false, true, true, false, NONE, false},  // no inventory
        {4, true, false, 0, false, false, true, true, Ui::INTERACTION_USE_OWN_GADGET, false},
        {4, false, false, 0, false, false, true, true, Ui::INTERACTION_INTERACT, false},
        {4, false, false, 0, false, false, false, false, NONE, false},  // no gadget
    };
    int row = 0;
    for (const Case& c : cases) {
        world.issued.clear();
        world.messages.clear();
        world.gadget = {c.kind, c.own, c.hasNode, c.nodeKind, c.hasInventory, c.tool};
        world.hasGadget = c.hasGadget;
        EXPECT_EQ(Ui::InteractionInteractWith(TARGET), c.result) << "row " << row;
        if (c.command == NONE) {
            EXPECT_TRUE(world.issued.empty()) << "row " << row;
        } else {
            ASSERT_EQ(world.issued.size(), 1u) << "row " << row;
            EXPECT_EQ(world.issued[0].first, static_cast<InteractionCommand>(c.command)) << "row " << row;
        }
        EXPECT_EQ(world.messages, c.message ? std::vector<uint32_t>{Ui::INTERACTION_TEXT_NO_TOOL}
                                            : std::vector<uint32_t>{})
            << "row " << row;
        ++row;
    }
    world.issued.clear();
    world.kinds[TARGET] = Ui::INTERACTION_AGENT_ITEM;
    EXPECT_FALSE(Ui::InteractionInteractWith(TARGET));
    world.kinds[TARGET] = 3;
    EXPECT_FALSE(Ui::InteractionInteractWith(TARGET));
    world.kinds.erase(TARGET);
    EXPECT_FALSE(Ui::InteractionInteractWith(TARGET));
    EXPECT_TRUE(world.issued.empty());
    world.kinds[TARGET] = Ui::INTERACTION_AGENT_ATTACK_TARGET;
    EXPECT_TRUE(Ui::InteractionInteractWith(TARGET));
    ASSERT_EQ(world.issued.size(), 1u);
    EXPECT_EQ(world.issued[0].first, Ui::INTERACTION_ATTACK_TARGET);
}

}  // namespace
