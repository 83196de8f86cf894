// The kennel through its messages: creation and destruction, pet slots,
// activation and deactivation (with a pet the client does not hold), the
// swap countdown on a set clock, unlocked companions and owned agents.

#include "Vara/Char/Cli/CharCliKennel.h"
#include "tests/Peers/VaraCharScript.h"
#include "tests/Support/FakeClock.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Char/CharTestAgents.h"

namespace {

using namespace CharClient;

// Companions 5 and 6 (kind 0) and 7 (kind 13); every sector but 0.
class CTestKennelContent final : public IKennelContent {
public:
    // An unknown id leaves the output untouched and returns false; the tests use 8 and 0 for that.
    // Companion 7 alone gets the kind that depends on the map's mode.
    bool FindCompanion(uint32_t id, KennelRecord* out) override {
        if (id < 5 || id > 7)
            return false;
        *out = KennelRecord{id, id == 7 ? CHAR_KENNEL_COMPANION_KIND_MODE : 0};
        return true;
    }
    // The record is written even for id 0, so callers have to go by the return value.
    bool FindSector(uint32_t id, KennelRecord* out) override {
        *out = KennelRecord{id, 0};
        return id != 0;
    }
    bool IsMapNonDefaultMode() override { return nonDefaultMode; }
    bool nonDefaultMode = false;
};

// Turns each notification it overrides into a line of a word and a number, such as "slot 1", so a
// test can compare what was heard, and in what order, with a plain list. Where the event carries
// no number the line ends in 0.
class CKennelRecorder final : public IKennelNotify {
public:
    std::vector<std::string> lines;
    void OnCompanionUnlocked(CKennel*, const KennelRecord& c) override { Add("unlocked", c.id); }
    void OnControlledKennel(CKennel*) override { Add("controlled", 0); }
    void OnKennelValueAChanged(CKennel* k) override { Add("value-a", k->GetValueA()); }
    void OnPetActivated(CKennel*, uint32_t slot) override { Add("activated", slot); }
    void OnPetSlotChanged(CKennel*, uint32_t slot) override { Add("slot", slot); }
    void OnPetDeactivated(CKennel*, uint32_t previous) override { Add("deactivated", previous); }
    void OnPetModeChanged(CKennel* k) override { Add("mode", k->GetPetMode()); }
    // The listener takes itself off the list from inside the callback, so the kennel has to allow
    // a removal while it is notifying.
    void OnKennelDestroyed(CKennel* k) override {
        Add("destroyed", 0);
        k->UnregisterNotify(this);
    }
    // Hands over the lines and leaves the list empty, so each call returns only what was heard
    // since the one before.
    std::vector<std::string> Take() { return std::exchange(lines, {}); }

private:
    void Add(const char* what, uint32_t value) { lines.push_back(std::string(what) + " " + std::to_string(value)); }
};

class CharCliKennel : public CharCliLocalTest {
protected:
    void SetUp() override {
        CharCliLocalTest::SetUp();
        CharCliSetKennelContent(&m_content);
    }
    void TearDown() override {
        // The content object is a member of this fixture, so the global pointer to it must not
        // outlive the test.
        CharCliSetKennelContent(nullptr);
        CharCliLocalTest::TearDown();
    }

    // The controlled ranger (agent 40) with a kennel and a listener on it.
    CKennel* Ranger(std::initializer_list<uint32_t> unlockWords = {}) {
        CCharacter* hero = JoinLocalPlayer(1, 40);
        MsgPeerWriter create(239);
        // Message 239 carries the agent, value A (3), the pet mode (1) and the number of unlock
        // words, then the words. Tests below rely on 3 and 1 as the starting values.
        create.Packed(40).Byte(3).Byte(1).Byte(static_cast<uint8_t>(unlockWords.size()));
        for (uint32_t word : unlockWords)
            create.Packed(word);
        EXPECT_TRUE(Feed(create));
        // The listener is added once the kennel exists, so it hears nothing of the creation.
        // Without a hero or a kennel the result is null, which the callers assert on before going
        // further.
        CKennel* kennel = hero ? hero->GetKennel() : nullptr;
        if (kennel)
            kennel->RegisterNotify(&m_kennelRecorder);
        return kennel;
    }
    // A finalized monster whose master is masterAgentId (0: none).
    CCharacter* Pet(uint32_t agentId, uint32_t masterAgentId) {
        CCharacter* pet = Monster(agentId);
        // Message 136 finalizes the monster. Without it the agent is known, but an activation
        // naming it is dropped.
        EXPECT_TRUE(Feed(One(136, agentId)));
        if (masterAgentId)
            pet->SetMaster(masterAgentId, Guid{}, 0, 0);
        return pet;
    }
    // Message 244 serves both ways: slots 0 to 3 with a pet agent activate it, and slot 4 with
    // agent 0 deactivates the current pet.
    static std::string Activate(uint8_t slot, uint32_t petAgentId) {
        return MsgPeerWriter(244).Packed(40).Byte(slot).Packed(petAgentId);
    }
    // Message 245 sets a slot's name, companion and sector together. An empty name or an id of 0
    // means none.
    static std::string PetSlot(uint8_t slot, const std::u16string& name, uint32_t companion, uint32_t sector) {
        return MsgPeerWriter(245).Packed(40).Byte(slot).String(name).Packed(companion).Packed(sector);
    }

    CTestKennelContent m_content;
    CKennelRecorder m_kennelRecorder;
};

TEST_F(CharCliKennel, CreationFillsTheUnlockedSetAndTheCharacterOwnsOneKennelAtATime) {
    CKennel* kennel = Ranger({0x40, 0});
    ASSERT_NE(kennel, nullptr);
    EXPECT_EQ(kennel->GetValueA(), 3u);
    EXPECT_EQ(kennel->GetPetMode(), 1u);
    // The slot count itself, 4, is the active slot's value while no pet is active.
    EXPECT_EQ(kennel->GetActiveEquipSlot(), CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS);
    EXPECT_EQ(kennel->GetActiveRangerPetCharacter(), nullptr);
    EXPECT_FLOAT_EQ(kennel->GetSwapCountdownProgress(), 1.0f);
    EXPECT_EQ(kennel->GetSwapCountdownRemaining(), 0u);
    // With no countdown and no active pet the two questions get different answers. In the
    // countdown test both say yes, once slot 0 is active and slot 1 has a companion.
    EXPECT_TRUE(kennel->CanSwapPet());
    EXPECT_FALSE(kennel->CanSwapPetNow());
    // The unlock words are a bit set indexed by companion id: 0x40 in word 0 is bit 6, so 6 is
    // unlocked and 5 is not. Two words reach up to id 63, so 900 has no bit to read and counts as
    // locked.
    EXPECT_TRUE(kennel->IsCompanionUnlocked(KennelRecord{6, 0}));
    EXPECT_FALSE(kennel->IsCompanionUnlocked(KennelRecord{5, 0}));
    EXPECT_FALSE(kennel->IsCompanionUnlocked(KennelRecord{900, 0}));  // beyond the set

    // A second kennel, a kennel message for a character without one, and a
    // missing character are dropped.
    Monster(41);
    // Five messages go in as one feed and each is dropped by itself: a second 239 for agent 40, a
    // 242 for 41 and for the absent 99, then 240 and 241 for 41. A drop must not stop the messages
    // behind it.
    EXPECT_EQ(DropsDuring([&] {
                  Feed(MsgPeerWriter(239).Packed(40).Byte(0).Byte(0).Byte(0).Bytes() +
                       MsgPeerWriter(242).Packed(41).Byte(1).Bytes() + MsgPeerWriter(242).Packed(99).Byte(1).Bytes() +
                       One(240, 41) + One(241, 41));
              }),
              5u);
    EXPECT_EQ(Context()->CharacterGet(40)->GetKennel(), kennel);

    // 241 destroys it, telling its listeners first.
    ASSERT_TRUE(Feed(One(241, 40)));
    EXPECT_EQ(m_kennelRecorder.Take(), std::vector<std::string>{"destroyed 0"});
    EXPECT_EQ(Context()->CharacterGet(40)->GetKennel(), nullptr);
}

TEST_F(CharCliKennel, ActivationAndDeactivationFollowTheActiveSlot) {
    CKennel* kennel = Ranger();
    ASSERT_NE(kennel, nullptr);
    CCharacter* pet = Pet(50, 40);
    struct Case {
        uint8_t slot;
        uint32_t agent;
        uint32_t drops;
        uint32_t active;
        std::vector<std::string> heard;
    } cases[] = {
        {4, 0, 1, 4, {}},                   // nothing to deactivate
        {2, 0, 1, 4, {}},                   // a real slot needs a pet
        {5, 50, 1, 4, {}},                  // no slot 5
        {2, 50, 0, 2, {"activated 2"}},
        {0, 50, 1, 2, {}},                  // one pet at a time
        {4, 0, 0, 4, {"deactivated 2"}},
        {0, 50, 0, 0, {"activated 0"}},
    };
    // The rows run in order on one kennel, each starting from the state the last one left. Agent
    // 50 is refused for slot 0 while slot 2 is active, and accepted there after the deactivation
    // in between.
    for (const Case& c : cases) {
        const uint32_t drops = DropsDuring([&] { Feed(Activate(c.slot, c.agent)); });
        EXPECT_EQ(drops, c.drops) << int(c.slot) << " " << c.agent;
        EXPECT_EQ(kennel->GetActiveEquipSlot(), c.active) << int(c.slot) << " " << c.agent;
        EXPECT_EQ(m_kennelRecorder.Take(), c.heard) << int(c.slot) << " " << c.agent;
    }
    EXPECT_EQ(kennel->GetActiveRangerPetCharacter(), pet);
    // The pet agent leaves the world: the kennel holds no stale character.
    chartest::Remove(50);
    EXPECT_EQ(kennel->GetActiveRangerPetCharacter(), nullptr);
    // Losing the character did not free the slot: slot 0 is still active, so this deactivation is
    // accepted where one without an active slot would be dropped.
    EXPECT_EQ(DropsDuring([&] { Feed(Activate(4, 0)); }), 0u);
}

TEST_F(CharCliKennel, APetTheClientDoesNotHoldLeavesTheKennelWithoutAnActivePet) {
    CKennel* kennel = Ranger();
    ASSERT_NE(kennel, nullptr);
    Monster(51);  // known but not finalized
    // Empties the log so that the search below sees only lines from the two activations.
    m_log.Take();
    // Agent 77 does not exist at all and 51 exists unfinalized. Both are dropped, but each leaves
    // its own log line, which tells the two cases apart.
    EXPECT_EQ(DropsDuring([&] { Feed(Activate(1, 77)); }), 1u);
    EXPECT_EQ(DropsDuring([&] { Feed(Activate(1, 51)); }), 1u);
    const std::vector<std::string> log = m_log.Take();
    const std::string all = ::testing::PrintToString(log);
    EXPECT_NE(all.find("Pet character not found on activate, not even unsafe."), std::string::npos) << all;
    EXPECT_NE(all.find("Pet character not found on activate, but unsafe one was."), std::string::npos) << all;
    EXPECT_EQ(kennel->GetActiveEquipSlot(), CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS);
    EXPECT_TRUE(m_kennelRecorder.Take().empty());
    // The next deactivation is refused cleanly, and a later activation works.
    EXPECT_EQ(DropsDuring([&] { Feed(Activate(4, 0)); }), 1u);
    Pet(52, 40);
    EXPECT_EQ(DropsDuring([&] { Feed(Activate(1, 52)); }), 0u);
    EXPECT_EQ(kennel->GetActiveEquipSlot(), 1u);
}

TEST_F(CharCliKennel, PetSlotsRaiseOnlyOnChangeAndAnEmptyNameClears) {
    CKennel* kennel = Ranger();
    ASSERT_NE(kennel, nullptr);
    struct Case {
        std::string message;
        uint32_t drops;
        std::vector<std::string> heard;
    } cases[] = {
        {PetSlot(1, u"Rex", 5, 9), 0, {"slot 1"}},
        {PetSlot(1, u"Rex", 5, 9), 0, {}},         // nothing changed
        {PetSlot(1, u"Rex", 6, 9), 0, {"slot 1"}},  // companion
        {PetSlot(1, u"", 6, 9), 0, {"slot 1"}},     // the name cleared
        {PetSlot(1, u"", 6, 9), 0, {}},             // already empty
        {PetSlot(1, u"Rex", 0, 0), 0, {"slot 1"}},  // companion and sector none
        {PetSlot(4, u"Rex", 5, 9), 1, {}},          // no slot 4
        {PetSlot(2, u"Rex", 8, 9), 1, {}},          // unknown companion
        {PetSlot(2, u"R\x01x", 5, 9), 1, {}},       // a control character
    };
    // Each row is compared with what the rows before it stored, which is why a repeated message is
    // silent. A dropped row stores nothing and raises nothing.
    for (const Case& c : cases) {
        EXPECT_EQ(DropsDuring([&] { Feed(c.message); }), c.drops) << VaraCharHex(c.message);
        EXPECT_EQ(m_kennelRecorder.Take(), c.heard) << VaraCharHex(c.message);
    }
    // The last accepted row for slot 1 set the name and took the companion away. Both rows for
    // slot 2 were dropped, so its name is still null.
    EXPECT_EQ(Narrow(kennel->GetPetName(1)), "Rex");
    EXPECT_FALSE(kennel->GetCompanionDef(1));
    EXPECT_EQ(kennel->GetPetName(2), nullptr);
    ASSERT_TRUE(Feed(PetSlot(1, u"", 6, 9)));
    // A cleared name reads as null, not as an empty string, and the companion and sector sent
    // along with it are still stored.
    EXPECT_EQ(kennel->GetPetName(1), nullptr);
    EXPECT_EQ(kennel->GetCompanionDef(1).id, 6u);
    EXPECT_EQ(kennel->GetSectorDef(1).id, 9u);
}

TEST_F(CharCliKennel, TheSwapCountdownRunsOnTheMillisecondClock) {
    // The clock is set before the kennel exists, so the countdown below starts at exactly 10000.
    CFakeClock clock(10000);
    CKennel* kennel = Ranger();
    ASSERT_NE(kennel, nullptr);
    Pet(50, 40);
    // Slot 1 gets a companion to swap to, the pet goes out in slot 0, and message 247 starts a
    // countdown of 1000 ms, due to end at 11000.
    ASSERT_TRUE(Feed(PetSlot(1, u"", 5, 0) + Activate(0, 50) + MsgPeerWriter(247).Packed(40).Packed(1000).Bytes()));
    EXPECT_EQ(kennel->GetSwapCountdownRemaining(), 1000u);
    EXPECT_FLOAT_EQ(kennel->GetSwapCountdownProgress(), 0.0f);
    EXPECT_FALSE(kennel->CanSwapPet());
    // At 10250 a quarter of the 1000 ms has passed: 750 remain and the progress is 0.25.
    CFakeClock::AdvanceMs(250);
    EXPECT_EQ(kennel->GetSwapCountdownRemaining(), 750u);
    EXPECT_FLOAT_EQ(kennel->GetSwapCountdownProgress(), 0.25f);
    // Now 11050, 50 ms past the end. The remainder has to stop at 0; an unsigned subtraction would
    // wrap to a huge value.
    CFakeClock::AdvanceMs(800);
    EXPECT_EQ(kennel->GetSwapCountdownRemaining(), 0u);
    EXPECT_EQ(kennel->GetSwapCountdownProgress(), 1.0f);
    // Over for good: the clock going round changes nothing.
    CFakeClock::SetMs(10100);
    EXPECT_EQ(kennel->GetSwapCountdownProgress(), 1.0f);
    EXPECT_TRUE(kennel->CanSwapPet());  // slot 1 pairs with the active slot 0
    EXPECT_TRUE(kennel->CanSwapPetNow());
    // A countdown of no length counts as finished, with no division by its zero duration.
    ASSERT_TRUE(Feed(MsgPeerWriter(247).Packed(40).Packed(0)));
    EXPECT_EQ(kennel->GetSwapCountdownProgress(), 1.0f);
}

TEST_F(CharCliKennel, ServerValuesNotifyOnChangeAndCompanionsUnlock) {
    CKennel* kennel = Ranger();
    ASSERT_NE(kennel, nullptr);
    // Value A 3 and mode 1 are what the kennel was created with, so the first 242 and the first
    // 246 raise nothing. The other four messages each give one line, in the order sent.
    ASSERT_TRUE(Feed(MsgPeerWriter(242).Packed(40).Byte(3).Bytes() + MsgPeerWriter(242).Packed(40).Byte(4).Bytes() +
                     MsgPeerWriter(246).Packed(40).Packed(9).Byte(1).Bytes() +
                     MsgPeerWriter(246).Packed(40).Packed(9).Byte(0).Bytes() + MsgPeerWriter(243).Bytes() +
                     MsgPeerWriter(249).Packed(40).Word(6).Bytes()));
    EXPECT_EQ(m_kennelRecorder.Take(),
              (std::vector<std::string>{"value-a 4", "mode 0", "controlled 0", "unlocked 6"}));
    EXPECT_TRUE(kennel->IsCompanionUnlocked(KennelRecord{6, 0}));
    // The content knows neither companion 0 nor 8, so both unlocks are dropped.
    EXPECT_EQ(DropsDuring([&] { Feed(MsgPeerWriter(249).Packed(40).Word(0).Bytes() +
                                     MsgPeerWriter(249).Packed(40).Word(8).Bytes()); }),
              2u);
    // Kind 13 counts as unlocked on maps of a non-default mode only.
    const KennelRecord modeKind{7, CHAR_KENNEL_COMPANION_KIND_MODE};
    // Companion 7 has no unlock bit here, so its answer rests on the map's mode alone. Companion 5
    // is of another kind and stays locked after the mode changes.
    EXPECT_FALSE(kennel->IsCompanionUnlocked(modeKind));
    m_content.nonDefaultMode = true;
    EXPECT_TRUE(kennel->IsCompanionUnlocked(modeKind));
    EXPECT_FALSE(kennel->IsCompanionUnlocked(KennelRecord{5, 0}));
}

TEST_F(CharCliKennel, OwnedAgentsFollowTheMastersAndStopAtACycle) {
    CKennel* kennel = Ranger();
    ASSERT_NE(kennel, nullptr);
    CCharacter* pet = Pet(50, 40);
    // The minion's master is the pet, not the ranger, so ownership has to be followed over two
    // steps: 51 to 50 to 40.
    CCharacter* minion = Pet(51, 50);
    CCharacter* stranger = Pet(52, 0);
    // 53 and 54 are each other's master; 55 serves that pair.
    CCharacter* a = Pet(53, 54);
    Pet(54, 53);
    // From 55 the masters run 53, 54, 53 and so on without reaching 40. The walk has to notice
    // this and answer no, or it would not end.
    CCharacter* c = Pet(55, 53);
    chartest::CreateKeyframed(60, AGENT_TYPE_GADGET);
    chartest::CreateKeyframed(61, AGENT_TYPE_GADGET);
    // Message 248 names the ranger's turret. Gadget 60 is owned through that link alone, while 61,
    // made the same way, is not.
    ASSERT_TRUE(Feed(MsgPeerWriter(248).Packed(40).Packed(60)));
    EXPECT_TRUE(kennel->IsOwnedAgent(pet->GetAgent()));
    EXPECT_TRUE(kennel->IsOwnedAgent(minion->GetAgent()));
    EXPECT_FALSE(kennel->IsOwnedAgent(stranger->GetAgent()));
    EXPECT_FALSE(kennel->IsOwnedAgent(a->GetAgent()));
    EXPECT_FALSE(kennel->IsOwnedAgent(c->GetAgent()));
    EXPECT_TRUE(kennel->IsOwnedAgent(AgentGet(60)));
    EXPECT_FALSE(kennel->IsOwnedAgent(AgentGet(61)));
    EXPECT_EQ(kennel->GetTurret(), AgentGet(60));
    // Agent 0 clears the turret.
    ASSERT_TRUE(Feed(MsgPeerWriter(248).Packed(40).Packed(0)));
    EXPECT_EQ(kennel->GetTurret(), nullptr);
}

TEST_F(CharCliKennel, RequestsRefuseWhatTheirChecksNameAndTheToggleStillNotifies) {
    CKennel* kennel = Ranger();
    ASSERT_NE(kennel, nullptr);
    m_log.Take();
    struct Case {
        bool (*request)(CKennel*);
        const char* check;
    } cases[] = {
        {[](CKennel* k) { return k->SendPetCommand(CHAR_KENNEL_RANGER_PET_COMMANDS, nullptr); },
         "command < CHAR_KENNEL_RANGER_PET_COMMANDS"},
        {[](CKennel* k) { return k->RequestSetCompanion(4, KennelRecord{5, 0}); },
         "equipSlot < CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS"},
        {[](CKennel* k) { return k->RequestSetCompanion(1, KennelRecord{}); }, "companionDef"},
        {[](CKennel* k) { return k->RequestRenamePet(1, u""); }, "name && name[0]"},
        {[](CKennel* k) { return k->RequestRenamePet(1, u"A name of thirty-two characters!!"); }, "at most 31"},
        {[](CKennel* k) { return k->SetPetMode(256); }, "mode < 256"},
    };
    // Every request has to return false and also log the text of the check that stopped it, so a
    // refusal for some other reason fails the test.
    for (const Case& c : cases) {
        EXPECT_FALSE(c.request(kennel)) << c.check;
        const std::string log = ::testing::PrintToString(m_log.Take());
        EXPECT_NE(log.find(c.check), std::string::npos) << log;
    }
    // The toggle changes and reports the mode before the request leaves
    // (here there is no game connection to take it).
    EXPECT_EQ(kennel->GetPetMode(), 1u);
    kennel->TogglePetMode();
    EXPECT_EQ(kennel->GetPetMode(), 0u);
    kennel->TogglePetMode();
    // The recorder was not emptied since the kennel was made, so this list also shows that none of
    // the refused requests notified anything.
    EXPECT_EQ(m_kennelRecorder.Take(), (std::vector<std::string>{"mode 0", "mode 1"}));
}

}  // namespace

namespace {

using namespace CharClient;

// The PvP and gadget contexts: gadget 61 is owned, 62 not, 63 has no gadget.
class CKennelContextsRecorder final : public IKennelContexts {
public:
    void AddPvpKennel(CKennel*) override { lines.push_back("pvp add"); }
    void RemovePvpKennel(CKennel*) override { lines.push_back("pvp remove"); }
    bool PvpQuery38() const override { return query38; }
    // The line is recorded even for 63, where the call fails, so the test sees the attempt as well
    // as the outcome.
    bool TellGadgetTurret(uint32_t agentId, bool isTurret) override {
        lines.push_back("turret " + std::to_string(agentId) + (isTurret ? " on" : " off"));
        return agentId != 63;
    }
    // The return value says whether there is a gadget at all; the flag says whether it is owned.
    // For 63 the flag is written but the call still fails.
    bool GetGadgetOwnership(uint32_t agentId, bool* owned) const override {
        *owned = agentId == 61;
        return agentId != 63;
    }
    std::vector<std::string> lines;
    bool query38 = false;
};

class CPvpHeard final : public IKennelNotify {
public:
    void OnKennelPvpChanged(CKennel*) override { ++changes; }
    void OnKennelDestroyed(CKennel* k) override { k->UnregisterNotify(this); }
    unsigned changes = 0;
};

using CharCliKennelContexts = CharCliKennel;

TEST_F(CharCliKennelContexts, TheKennelListensToPvpAndTellsTurretsAndAsksGadgets) {
    // The kennel keeps using this local object, so the test destroys the kennel with message 241
    // before the object goes out of scope.
    CKennelContextsRecorder contexts;
    // Set before the kennel is created, because the kennel adds itself to the contexts at
    // creation; that is the "pvp add" line.
    CharCliSetKennelContexts(&contexts);
    CKennel* kennel = Ranger();
    CharCliSetKennelContexts(nullptr);  // the kennel keeps the contexts it registered with
    ASSERT_NE(kennel, nullptr);
    CPvpHeard heard;
    kennel->RegisterNotify(&heard);
    // The answer is the opposite of PvpQuery38 and is asked for anew each time: it turns as soon
    // as the field does, before any change is announced.
    EXPECT_TRUE(kennel->CheckPvpState());
    contexts.query38 = true;
    EXPECT_FALSE(kennel->CheckPvpState());
    kennel->OnPvpContextChanged();
    EXPECT_EQ(heard.changes, 1u);

    for (uint32_t id : {60u, 61u, 62u, 63u})
        chartest::CreateKeyframed(id, AGENT_TYPE_GADGET);
    m_log.Take();
    EXPECT_TRUE(kennel->IsOwnedAgent(AgentGet(61)));  // its gadget says owned; the owner is controlled
    ASSERT_TRUE(Feed(MsgPeerWriter(248).Packed(40).Packed(60)));
    ASSERT_TRUE(Feed(MsgPeerWriter(248).Packed(40).Packed(60)));  // unchanged: nothing told
    // Changing turrets tells the old one first: 60 goes off, then 63 goes on. The failed call for
    // 63 does not undo the change.
    ASSERT_TRUE(Feed(MsgPeerWriter(248).Packed(40).Packed(63)));  // no gadget: logged, kept
    EXPECT_EQ(kennel->GetTurret(), AgentGet(63));
    EXPECT_FALSE(kennel->IsOwnedAgent(AgentGet(60)));  // no longer the turret
    // The turret link is enough by itself, since the gadget lookup for 63 fails.
    EXPECT_TRUE(kennel->IsOwnedAgent(AgentGet(63)));  // the turret
    EXPECT_FALSE(kennel->IsOwnedAgent(AgentGet(62)));
    ASSERT_TRUE(Feed(One(241, 40)));  // the kennel goes
    EXPECT_EQ(contexts.lines, (std::vector<std::string>{"pvp add", "turret 60 on", "turret 60 off", "turret 63 on",
                                                        "pvp remove"}));  // the link is only let go
    unsigned turretLines = 0;
    // Each matching line adds 1. The log was emptied before the turret messages, so only the
    // failed call for 63 may count.
    for (const std::string& line : m_log.Take())
        turretLines += line.find("gadget && turret") != std::string::npos;
    EXPECT_EQ(turretLines, 1u);  // 63 has no gadget to tell
}

}  // namespace
