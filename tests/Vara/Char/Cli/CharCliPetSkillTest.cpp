// The kennel with the skill bars: a pet's bar shares its master's kennel's
// recharge object (which outlives whichever of the two goes first), pet
// activation and the player data's arrival (316) rebuild the bars and slot
// 11 of the master's bar follows the active companion, and the pet skills come from the companion's palettes.

#include "Core/Basics/DataCheck.h"
#include "Vara/Char/Cli/CharCliKennel.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "tests/Vara/Char/Cli/CharCliSkillContent.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tests/Vara/Char/CharTestAgents.h"

namespace {

using namespace CharClient;

class CharCliPetSkills : public CharCliLocalTest {
protected:
    static constexpr uint32_t PLAYER = 1, HERO = 40, PET = 50, STRAY = 51;

    void SetUp() override {
        ContentTestStartup();
        CharCliLocalTest::SetUp();
        ASSERT_TRUE(m_content.Open(m_root));
        ASSERT_TRUE(m_content.Load());
    }
    void TearDown() override {
        CharCliLocalTest::TearDown();
        m_content.Close();
    }

    // The hero with its skill bar and a kennel.
    CKennel* Ranger() {
        CCharacter* hero = JoinLocalPlayer(PLAYER, HERO);
        EXPECT_TRUE(hero);
        EXPECT_TRUE(Feed(One(452, HERO) + MsgPeerWriter(239).Packed(HERO).Byte(0).Byte(0).Byte(0).Bytes()));
        return hero ? hero->GetKennel() : nullptr;
    }
    // A finalized monster with a master (0: none) and, when asked, a skill bar.
    CCharacter* Pet(uint32_t agentId, uint32_t masterAgentId, bool skillbar = true) {
        CCharacter* pet = Monster(agentId);
        EXPECT_TRUE(Feed(One(136, agentId)));
        if (masterAgentId)
            pet->SetMaster(masterAgentId, Guid{}, 0, 0);
        if (skillbar) {
            EXPECT_TRUE(Feed(One(452, agentId)));
        }
        return pet;
    }
    static std::string Activate(uint8_t slot, uint32_t petAgentId) {
        return MsgPeerWriter(244).Packed(HERO).Byte(slot).Packed(petAgentId);
    }
    static std::string PetSlot(uint8_t slot, uint32_t companion) {
        return MsgPeerWriter(245).Packed(HERO).Byte(slot).String(u"Rex").Packed(companion).Packed(1);
    }
    static std::string Recharge(uint32_t agent, uint32_t skill, uint32_t remaining, uint32_t total) {
        return MsgPeerWriter(461).Packed(agent).Packed(skill).Byte(0).Packed(remaining).Packed(total).Word(0);
    }
    CSkillbar* HeroBar() { return Context()->CharacterGet(HERO)->GetSkillbar(); }

    SkillContent::CArchive m_content;
};

TEST_F(CharCliPetSkills, APetsSkillBarSharesTheKennelsRechargeAndOutlivesIt) {
    CKennel* kennel = Ranger();
    ASSERT_NE(kennel, nullptr);
    CSkillbar* petBar = Pet(PET, HERO)->GetSkillbar();
    CSkillbar* strayBar = Pet(STRAY, 0)->GetSkillbar();
    ASSERT_TRUE(petBar && strayBar);
    // No active pet: the fifth recharge object, held by the kennel and the pet.
    EXPECT_EQ(&petBar->GetRecharge(), &kennel->GetRangerPetRecharge());
    EXPECT_EQ(kennel->GetRangerPetRechargeShared()->GetRefCount(), 2u);
    EXPECT_NE(&strayBar->GetRecharge(), &kennel->GetRangerPetRecharge());
    EXPECT_NE(&HeroBar()->GetRecharge(), &kennel->GetRangerPetRecharge());

    // A recharge the server starts on the pet is the kennel's to read.
    const void* bolt = SkillFind(SkillContent::BOLT);
    ASSERT_TRUE(Feed(Recharge(PET, SkillContent::BOLT, 3000, 5000)));
    SkillbarRechargeInfo info;
    EXPECT_TRUE(kennel->GetRangerPetRecharge().GetRecharge(bolt, 0, &info));
    EXPECT_FALSE(strayBar->GetRecharge().GetRecharge(bolt, 0, &info));

    // The kennel goes first: the pet's bar keeps the object and its timer.
    ASSERT_TRUE(Feed(One(241, HERO)));
    EXPECT_TRUE(petBar->GetRecharge().GetRecharge(bolt, 0, &info));
    chartest::Advance(5000);
    EXPECT_FALSE(petBar->GetRecharge().GetRecharge(bolt, 0, &info));
    chartest::Remove(PET);  // the last holder lets go
}

TEST_F(CharCliPetSkills, ActivationRebuildsTheBarsAndSlotElevenFollowsTheActiveCompanion) {
    CKennel* kennel = Ranger();
    ASSERT_NE(kennel, nullptr);
    Pet(PET, HERO);
    Pet(STRAY, HERO, false);
    const void* bolt = SkillFind(SkillContent::BOLT);
    const void* strike = SkillFind(SkillContent::STRIKE);
    const void* before = HeroBar()->GetSlotSkillDef(11);
    ASSERT_NE(before, bolt);
    ASSERT_TRUE(Feed(PetSlot(2, SkillContent::COMPANION) + PetSlot(3, SkillContent::BARE_COMPANION)));
    EXPECT_EQ(kennel->GetActivePetSkill(), nullptr);  // no active pet

    EXPECT_EQ(DropsDuring([&] { Feed(Activate(2, PET)); }), 0u);
    EXPECT_EQ(kennel->GetActivePetSkill(), bolt);
    EXPECT_EQ(HeroBar()->GetSlotSkillDef(11), bolt);
    // A new companion in the active slot shows at the next full refresh (316).
    ASSERT_TRUE(Feed(PetSlot(2, SkillContent::BARE_COMPANION)));
    EXPECT_EQ(HeroBar()->GetSlotSkillDef(11), bolt);
    ASSERT_TRUE(Feed(MsgPeerWriter(316).Bytes()));
    EXPECT_EQ(HeroBar()->GetSlotSkillDef(11), nullptr);
    ASSERT_TRUE(Feed(Activate(4, 0)));
    EXPECT_EQ(HeroBar()->GetSlotSkillDef(11), before);

    // A pet without a skill bar still comes out; the companion without a
    // palette gives slot 11 nothing.
    m_log.Take();
    ASSERT_TRUE(Feed(Activate(3, STRAY)));
    EXPECT_EQ(kennel->GetActiveEquipSlot(), 3u);
    EXPECT_NE(::testing::PrintToString(m_log.Take()).find("skillbar"), std::string::npos);
    EXPECT_EQ(HeroBar()->GetSlotSkillDef(11), nullptr);

    // The pet skills of a companion: palette slot 11 and the species
    // weapon's slots 5-7; null where the records hold none.
    const void* skills[4] = {bolt, bolt, bolt, bolt};
    EXPECT_TRUE(kennel->GetPetSkills(KennelRecord{SkillContent::COMPANION, 0}, &skills[0], &skills[1], &skills[2],
                                     &skills[3]));
    EXPECT_EQ(skills[0], bolt);
    EXPECT_EQ(skills[1], strike);
    EXPECT_EQ(skills[3], strike);
    EXPECT_TRUE(kennel->GetPetSkills(KennelRecord{SkillContent::BARE_COMPANION, 0}, &skills[0], nullptr, &skills[2],
                                     nullptr));
    EXPECT_EQ(skills[0], nullptr);
    EXPECT_EQ(skills[2], nullptr);
    EXPECT_FALSE(kennel->GetPetSkills(KennelRecord{99, 0}, &skills[0], nullptr, nullptr, nullptr));
    EXPECT_EQ(skills[0], nullptr);
}

// Companions 10 to 12 with portrait ids from the content: plain file ids,
// the last encodable one, a packed name above the file ids, and ids that are
// neither.
class CharCliCompanionLook : public CharCliPetSkills {
protected:
    void SetUp() override {
        SkillContent::g_moreContent = [](CContentPackBuilder& pack, uint32_t global) {
            const uint32_t portraits[][2] = {{0x71C10, FILE_ID_MAX_ENCODABLE}, {0xFF000141, 0xFF000001}, {0xFE0100FF, 0}};
            for (uint32_t i = 0; i < 3; ++i) {
                const uint32_t companion = pack.RecordOffset(
                    pack.AddStandardRecord(SkillContent::COMPANION_CONTENT_TYPE, global, nullptr, 0, 10 + i, nullptr,
                                           nullptr, CharKennelSchema::COMPANION_BYTES));
                pack.SetU32(companion + CharKennelSchema::COMPANION_PORTRAIT, portraits[i][0]);
                pack.SetU32(companion + CharKennelSchema::COMPANION_PORTRAIT + 4, portraits[i][1]);
                pack.SetU32(companion + CharKennelSchema::COMPANION_DESCRIPTION, 900 + i);
            }
        };
        CharCliPetSkills::SetUp();
        SkillContent::g_moreContent = nullptr;
    }
};

TEST_F(CharCliCompanionLook, PortraitsKeepOnlyIdsTheArtCanNameAndLogTheRest) {
    const struct {
        uint32_t companion;
        uint32_t portraits[2];
        unsigned failedChecks;
    } cases[] = {
        {10, {0x71C10, FILE_ID_MAX_ENCODABLE}, 0},
        {11, {0xFF000141, 0}, 1},
        {12, {0, 0}, 1},
    };
    for (const auto& c : cases) {
        const unsigned before = DataCheckGetFailures();
        KennelCompanionLook look;
        ASSERT_TRUE(CharCliGetKennelContent().GetCompanionLook(c.companion, &look)) << c.companion;
        EXPECT_EQ(look.portraits[0], c.portraits[0]) << c.companion;
        EXPECT_EQ(look.portraits[1], c.portraits[1]) << c.companion;
        // The rest of the look is read all the same.
        EXPECT_EQ(look.descriptionText, 890 + c.companion) << c.companion;
        EXPECT_EQ(DataCheckGetFailures() - before, c.failedChecks) << c.companion;
    }
}

}  // namespace
