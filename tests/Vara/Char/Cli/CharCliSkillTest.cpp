// The skill bar, activation and deferral, the skill manager and the build
// holders, driven by server messages written with the peer's writer into
// the character model, over skill content written by the content writer.
// The order manager's uses, the chat's error lines and the skill bar's
// notifications are recorded as short lines.

#include <bit>
#include <cmath>
#include <cstring>

#include "Vara/Char/Cli/CharCliChatter.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Char/Cli/CharCliSkillMgr.h"
#include "Vara/Char/Cli/CharCliSkillOrder.h"
#include "Vara/Char/Cli/CharCliSkillShells.h"
#include "Vara/Content/ContentConfig.h"
#include "Vara/Content/ContentValue.h"
#include "Core/Platform/Common/Time.h"
#include "tests/Vara/Char/Cli/CharCliSkillContent.h"
#include "tests/Peers/VaraCharScript.h"
#include "tests/Vara/Char/Cli/CharCliProgressFixture.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tests/Vara/Char/CharTestAgents.h"

using namespace CharClient;

namespace {

constexpr uint32_t PLAYER = 1, HERO = 40, WOLF = 41;

// Messages written one after the other.
std::string operator+(const MsgPeerWriter& a, const MsgPeerWriter& b) {
    return static_cast<const std::string&>(a) + static_cast<const std::string&>(b);
}
std::string operator+(const MsgPeerWriter& a, const std::string& b) { return static_cast<const std::string&>(a) + b; }
std::string operator+(const std::string& a, const MsgPeerWriter& b) { return a + static_cast<const std::string&>(b); }

std::vector<std::string>* s_chat = nullptr;

void RecordChat(uint32_t channel, uint32_t kind, uint32_t textId) {
    if (s_chat)
        s_chat->push_back("chat " + std::to_string(channel) + "/" + std::to_string(kind) + " " +
                          std::to_string(textId));
}

class CharCliSkills : public CharCliLocalTest,
                      public IOrderObserver,
                      public ISkillbarNotify,
                      public ICharacterNotify {
protected:
    void SetUp() override {
        ContentTestStartup();
        CharCliLocalTest::SetUp();
        ASSERT_TRUE(m_content.Open(m_root));
        ASSERT_TRUE(m_content.Load());
        CharCliSetOrderObserver(this);
        s_chat = &m_lines;
        CharCliSetSkillChatSink(&RecordChat);
    }
    void TearDown() override {
        CharCliSetSkillChatSink(nullptr);
        s_chat = nullptr;
        CharCliSetOrderObserver(nullptr);
        if (m_hero)
            m_hero->RemoveNotify(static_cast<ICharacterNotify*>(this));
        CharCliLocalTest::TearDown();
        m_content.Close();
    }

    // The hero with a skill bar that this test listens to.
    CSkillbar* Hero() {
        m_hero = JoinLocalPlayer(PLAYER, HERO);
        EXPECT_TRUE(m_hero);
        m_hero->AddNotify(static_cast<ICharacterNotify*>(this));
        EXPECT_TRUE(Feed(One(452, HERO)));
        CSkillbar* bar = m_hero->GetSkillbar();
        EXPECT_TRUE(bar && bar->AddNotify(this));
        return bar;
    }
    // A hostile wolf at (x, 0); the hero stands at the origin.
    CAgent* Wolf(float x) {
        CAgent* agent = chartest::CreateChar(WOLF, CHAR_KEY_MONSTER | 55);
        EXPECT_TRUE(Feed(MsgPeerWriter(273).Packed(WOLF).String(u"Wolf").Byte(1).Byte(0).Byte(0) + One(136, WOLF) +
                         Pair(127, WOLF, 2)));
        chartest::SetPosition(agent, x, 0.0f);
        return agent;
    }
    // The player learns the skill and places it in a standard slot.
    void Equip(uint32_t skill, uint32_t slot, uint32_t locale = 0) {
        EXPECT_TRUE(Feed(MsgPeerWriter(448).Packed(skill).Byte(0).Packed(PLAYER) +
                         MsgPeerWriter(447).Packed(skill).Byte(static_cast<uint8_t>(slot))
                             .Byte(static_cast<uint8_t>(locale)).Packed(PLAYER)));
    }
    static std::string Scale(float scale) {
        uint32_t bits;
        std::memcpy(&bits, &scale, sizeof bits);
        return MsgPeerWriter(458).Packed(HERO).Dword(bits);
    }
    static std::string Recharge(uint32_t skill, uint8_t kind, uint32_t remaining, uint32_t total, uint16_t value = 0) {
        return MsgPeerWriter(461).Packed(HERO).Packed(skill).Byte(kind).Packed(remaining).Packed(total).Word(value);
    }
    void Down() {
        uint8_t event[12] = {38};
        ASSERT_TRUE(chartest::PostEvent(HERO, 0x10, event, sizeof event));
    }
    void Revive() {
        uint8_t event[2] = {58, 0};
        ASSERT_TRUE(chartest::PostEvent(HERO, 0x10, event, sizeof event));
    }
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(m_lines);
        return out;
    }

    // IOrderObserver
    void OnUseSkill(CCharacter* owner, uint32_t target, uint32_t slot) override {
        m_lines.push_back("use " + std::to_string(owner->GetAgentId()) + " slot " + std::to_string(slot) + " on " +
                          std::to_string(target));
    }
    void OnUseSkillAt(CCharacter*, float x, float y, uint32_t slot) override {
        m_lines.push_back("use slot " + std::to_string(slot) + " at " + std::to_string(static_cast<int>(x)) + "," +
                          std::to_string(static_cast<int>(y)));
    }
    void OnEndSkillInput(CCharacter*) override { m_lines.push_back("end input"); }
    // ISkillbarNotify
    void OnSkillbarDestroyed(CCharacter* owner) override { owner->GetSkillbar()->RemoveNotify(this); }
    void OnSlotSkillChanged(CCharacter*, uint32_t slot, const void*) override {
        m_lines.push_back("slot " + std::to_string(slot) + " skill " +
                          std::to_string(SkillGetId(m_hero->GetSkillbar()->GetSlotSkillDef(slot))));
    }
    void OnSlotPendingChanged(CCharacter*, uint32_t slot, bool on) override {
        m_lines.push_back("pending " + std::to_string(slot) + (on ? " on" : " off"));
    }
    void OnOutOfRangeActivationChanged(CCharacter*, uint32_t oldSlot, uint32_t, const float*) override {
        m_lines.push_back("deferral " + std::to_string(oldSlot) + "->" +
                          std::to_string(m_hero->GetSkillbar()->GetOutOfRangeActivationSlot()));
    }
    void OnActivationPressed(CCharacter*, uint32_t slot, CAgent*) override {
        m_lines.push_back("pressed " + std::to_string(slot));
    }
    void OnToggleSkillUsed(CCharacter*, uint32_t slot, const void* skill) override {
        m_lines.push_back("aim " + std::to_string(slot) + " skill " + std::to_string(SkillGetId(skill)));
    }
    void OnToggleSkillRepeated(CCharacter*) override { m_lines.push_back("place"); }
    void OnActivationInputCancelled(CCharacter*, uint32_t oldSlot) override {
        m_lines.push_back("cancelled " + std::to_string(oldSlot));
    }
    void OnRechargeRateScaleChanged(CCharacter*, float scale) override {
        m_lines.push_back("scale " + std::to_string(scale));
    }
    // ICharacterNotify
    void OnSkillFailure(CCharacter*, const void*, uint32_t reason) override {
        m_lines.push_back("failure " + std::to_string(reason));
    }
    // The order notifications of a knock-back.
    void OnCharacterEvent56(CCharacter*, uint32_t target, uint32_t value) override {
        m_lines.push_back("knock-back " + std::to_string(target) + " " + std::to_string(value));
    }
    void OnCharacterEvent57(CCharacter*) override { m_lines.push_back("knock-back over"); }
    void OnCharacterEvent81(CCharacter*, uint32_t track1) override {
        m_lines.push_back("order completed on track " + std::to_string(track1));
    }
    void OnCharacterDestroyed(CCharacter* c) override {
        c->RemoveNotify(static_cast<ICharacterNotify*>(this));
        if (c == m_hero)
            m_hero = nullptr;
    }

    using Lines = std::vector<std::string>;
    SkillContent::CArchive m_content;
    CCharacter* m_hero = nullptr;
    Lines m_lines;
};

TEST_F(CharCliSkills, SlotSkillsFollowLearnedSkillsAndStandardSlots) {
    CSkillbar* bar = Hero();
    Take();
    // A placed skill shows only once it is learned.
    ASSERT_TRUE(Feed(MsgPeerWriter(447).Packed(SkillContent::BOLT).Byte(1).Byte(0).Packed(PLAYER)));
    EXPECT_EQ(bar->GetSlotSkillDef(1), nullptr);
    ASSERT_TRUE(Feed(MsgPeerWriter(448).Packed(SkillContent::BOLT).Byte(3).Packed(PLAYER)));
    EXPECT_EQ(Take(), Lines({"slot 1 skill 2"}));
    EXPECT_FLOAT_EQ(bar->GetMaxRange(), SkillContent::ATTACK_RANGE);
    // Water slots do not show on land; unlearning empties the slot.
    Equip(SkillContent::STRIKE, 2, 1);
    EXPECT_EQ(bar->GetSlotSkillDef(2), nullptr);
    ASSERT_TRUE(Feed(MsgPeerWriter(445).Packed(SkillContent::BOLT).Packed(PLAYER)));
    EXPECT_EQ(Take(), Lines({"slot 1 skill 0"}));
    EXPECT_FLOAT_EQ(bar->GetMaxRange(), SKILLBAR_DEFAULT_MAX_RANGE);
    // 442 marks the skill learned without a rebuild; the controlled player's
    // rebuild then shows it.
    ASSERT_TRUE(Feed(MsgPeerWriter(442).Packed(SkillContent::BOLT).Packed(PLAYER)));
    EXPECT_EQ(bar->GetSlotSkillDef(1), nullptr);
    bar->RebuildForControlledPlayer();
    EXPECT_EQ(Take(), Lines({"slot 1 skill 2"}));
    // Slot 10 is the server's; slot 18 is never rebuilt.
    ASSERT_TRUE(Feed(MsgPeerWriter(457).Packed(HERO).Packed(SkillContent::HEAL).Packed(WOLF) +
                     MsgPeerWriter(465).Packed(SkillContent::COSTLY)));
    EXPECT_EQ(SkillGetId(bar->GetSlotSkillDef(10)), SkillContent::HEAL);
    EXPECT_EQ(SkillGetId(bar->GetSlotSkillDef(18)), SkillContent::COSTLY);
    bar->RebuildSlotSkills();
    EXPECT_EQ(SkillGetId(bar->GetSlotSkillDef(18)), SkillContent::COSTLY);
    ASSERT_TRUE(Feed(One(450, HERO) + MsgPeerWriter(466)));
    EXPECT_EQ(bar->GetSlotSkillDef(10), nullptr);
    EXPECT_EQ(bar->GetSlotSkillDef(18), nullptr);
}

TEST_F(CharCliSkills, ARechargeRunsAtTheServersScaleOnTheAgentWorldClock) {
    CSkillbar* bar = Hero();
    Equip(SkillContent::BOLT, 0);
    ASSERT_TRUE(Feed(Recharge(SkillContent::BOLT, 0, 10000, 10000) + Scale(2.0f)));
    SkillbarRechargeInfo info;
    ASSERT_TRUE(bar->GetSlotRecharge(0, 0, &info));
    EXPECT_EQ(info.remainingScaledMs, 5000u);
    EXPECT_FALSE(bar->IsSkillReady(bar->GetSlotSkillDef(0)));
    chartest::Advance(4999);
    EXPECT_TRUE(bar->IsSlotRecharging(0));
    chartest::Advance(1);
    EXPECT_FALSE(bar->IsSlotRecharging(0));
    // A charge skill is not ready while its charge record holds no charge.
    Equip(SkillContent::CHARGES, 1);
    ASSERT_TRUE(Feed(Recharge(SkillContent::CHARGES, 1, 1000, 1000, 0)));
    EXPECT_FALSE(bar->IsSkillReady(bar->GetSlotSkillDef(1)));
    chartest::Advance(500);
    EXPECT_TRUE(bar->IsSkillReady(bar->GetSlotSkillDef(1)));
}

// Scales that would stop or flood the recharge (infinite, not a number, zero,
// negative, far outside what play uses) are refused and the scale stays.
TEST_F(CharCliSkills, RechargeScalesOutsideTheirBoundsAreRefused) {
    CSkillbar* bar = Hero();
    for (float scale : {INFINITY, -INFINITY, NAN, 0.0f, -1.0f, 1e-9f, 1000.0f, 64.5f}) {
        EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(Scale(scale))); }), 1u) << scale;
        EXPECT_EQ(bar->GetRechargeRateScale(), 1.0f) << scale;
    }
    for (float scale : {1.0f / 64.0f, 0.5f, 64.0f}) {
        EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(Scale(scale))); }), 0u) << scale;
        EXPECT_EQ(bar->GetRechargeRateScale(), scale);
    }
}

TEST_F(CharCliSkills, SkillMessagesWithoutTargetOrWithBadValuesAreDropped) {
    Hero();
    Monster(50);
    const struct {
        std::string message;
        const char* why;
    } cases[] = {
        {One(452, HERO), "a second skill bar"},
        {One(454, 50), "no skill bar to destroy"},
        {One(449, 50), "no skill bar"},
        {One(449, 999), "no character"},
        {Recharge(SkillContent::BOLT, 0, 2000, 1000), "remaining over total"},
        {Recharge(777, 0, 10, 10), "unknown skill"},
        {MsgPeerWriter(455).Packed(HERO).Byte(19), "slot 19"},
        {MsgPeerWriter(447).Packed(SkillContent::BOLT).Byte(5).Byte(0).Packed(PLAYER), "standard slot 5"},
        {MsgPeerWriter(448).Packed(SkillContent::BOLT).Byte(0).Packed(9), "unknown player"},
        {MsgPeerWriter(465).Packed(777), "unknown slot-18 skill"},
        {One(339, HERO), "no profession to destroy"},
        {MsgPeerWriter(360).Packed(HERO).Packed(1), "state of a missing profession"},
        {MsgPeerWriter(356).Packed(HERO).Byte(1).Byte(4), "one legend"},
        {MsgPeerWriter(467).Packed(PLAYER).Packed(5).Byte(3), "specialization slot 3"},
        {MsgPeerWriter(470).Packed(PLAYER).Byte(1).Byte(1), "a slot swapped with itself"},
        {MsgPeerWriter(495).Packed(PLAYER).Packed(99), "a trait the content lacks"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(c.message)); }), 1u) << c.why;
    EXPECT_TRUE(m_hero->GetSkillbar());
}

TEST_F(CharCliSkills, APressInRangeReachesTheOrderManagerAndTheServersAnswerClearsPending) {
    CSkillbar* bar = Hero();
    Equip(SkillContent::BOLT, 1);
    CAgent* wolf = Wolf(500.0f);
    Take();
    bar->PressActivationInput(1, wolf, false);
    EXPECT_EQ(Take(), Lines({"use 40 slot 1 on 41", "pending 1 on", "pressed 1"}));
    EXPECT_TRUE(bar->IsSlotPending(1));
    bar->ReleaseActivationInput(1);
    EXPECT_EQ(Take(), Lines({"end input"}));
    ASSERT_TRUE(Feed(MsgPeerWriter(455).Packed(HERO).Byte(1)));
    EXPECT_FALSE(bar->IsSlotPending(1));
    // The order running for the slot also clears the pending bit, even when
    // the order bit was already set.
    bar->SetSlotPending(1, true);
    bar->SetSlotOrderRunning(1, true);
    bar->SetSlotPending(1, true);
    bar->SetSlotOrderRunning(1, true);
    EXPECT_FALSE(bar->IsSlotPending(1));
}

TEST_F(CharCliSkills, AnOutOfRangeTargetDefersTheUseUntilTheAgentComesWithinRange) {
    CSkillbar* bar = Hero();
    Equip(SkillContent::BOLT, 1);
    CAgent* wolf = Wolf(1000.0f);
    Take();
    bar->PressActivationInput(1, wolf, false);
    EXPECT_EQ(Take(), Lines({"deferral 19->1"}));
    EXPECT_EQ(bar->GetOutOfRangeActivationTargetId(), WOLF);
    chartest::Advance(40);
    EXPECT_TRUE(Take().empty());
    // Within the range but not within the margin the timer keeps for itself.
    chartest::SetPosition(wolf, SkillContent::ATTACK_RANGE - 10.0f, 0.0f);
    chartest::Advance(40);
    EXPECT_TRUE(Take().empty());
    chartest::SetPosition(wolf, SkillContent::ATTACK_RANGE - 40.0f, 0.0f);
    chartest::Advance(39);
    EXPECT_TRUE(Take().empty());
    chartest::Advance(1);
    EXPECT_EQ(Take(), Lines({"use 40 slot 1 on 41", "pending 1 on"}));
    // The server turning it down retries after 200 ms, not before.
    ASSERT_TRUE(Feed(MsgPeerWriter(455).Packed(HERO).Byte(1)));
    Take();
    chartest::Advance(199);
    EXPECT_TRUE(Take().empty());
    chartest::Advance(1);
    EXPECT_EQ(Take(), Lines({"use 40 slot 1 on 41", "pending 1 on"}));
    // Clearing another slot's pending bit leaves the deferral's timer alone.
    bar->SetSlotPending(2, true);
    bar->SetSlotPending(2, false);
    EXPECT_FALSE(bar->IsDeferralTimerQueued());
    // The order starting ends the deferral.
    bar->SetSlotOrderRunning(1, true);
    EXPECT_EQ(bar->GetOutOfRangeActivationSlot(), CHAR_SKILLBAR_SLOTS);
}

TEST_F(CharCliSkills, ADeferredTargetThatGoesAwayEndsTheDeferral) {
    CSkillbar* bar = Hero();
    Equip(SkillContent::BOLT, 1);
    bar->PressActivationInput(1, Wolf(1000.0f), false);
    ASSERT_EQ(bar->GetOutOfRangeActivationSlot(), 1u);
    Take();
    ASSERT_TRUE(chartest::Remove(WOLF));
    EXPECT_EQ(Take(), Lines({"deferral 1->19"}));
    EXPECT_FALSE(bar->IsDeferralTimerQueued());
    chartest::Advance(100);
    EXPECT_TRUE(Take().empty());
}

TEST_F(CharCliSkills, APressSoonAfterGoingDownedDoesNothingAndARevivalGivesTheSkillsBack) {
    CSkillbar* bar = Hero();
    Equip(SkillContent::BOLT, 1);
    CAgent* wolf = Wolf(100.0f);
    ASSERT_TRUE(Feed(MsgPeerWriter(442).Packed(SkillContent::DOWNED).Packed(PLAYER)));
    Down();
    // Downed, the bar holds the downed palette's skill in every slot.
    EXPECT_EQ(SkillGetId(bar->GetSlotSkillDef(1)), SkillContent::DOWNED);
    Take();
    chartest::Advance(SKILLBAR_DOWNED_GRACE_MS - 1);
    bar->PressActivationInput(1, wolf, false);
    EXPECT_TRUE(Take().empty());
    chartest::Advance(1);
    bar->PressActivationInput(1, wolf, false);
    EXPECT_EQ(Take(), Lines({"use 40 slot 1 on 41", "pending 1 on", "pressed 1"}));
    // Revived, the bar holds the character's own skills again.
    Revive();
    EXPECT_EQ(SkillGetId(bar->GetSlotSkillDef(1)), SkillContent::BOLT);
}

TEST_F(CharCliSkills, RefusedPressesPrintTheirLineReportTheReasonAndSendNothing) {
    CSkillbar* bar = Hero();
    Equip(SkillContent::BOLT, 0);
    Equip(SkillContent::HOSTILE, 1);
    Equip(SkillContent::IGNORED, 2);
    CAgent* wolf = Wolf(100.0f);
    ASSERT_TRUE(Feed(Recharge(SkillContent::BOLT, 0, 5000, 5000)));
    Take();
    bar->PressActivationInput(0, wolf, false);
    EXPECT_EQ(Take(), Lines({"chat 8/1 48175", "failure 5"}));
    bar->PressActivationInput(1, nullptr, false);
    EXPECT_EQ(Take(), Lines({"chat 8/1 46881", "failure 4"}));
    bar->PressActivationInput(2, wolf, false);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(bar->GetPressedSlot(), SKILLBAR_SLOT_HELD_NONE);
}

TEST_F(CharCliSkills, APressWithoutHealthLeftIsReportedAndStillSent) {
    CSkillbar* bar = Hero();
    Equip(SkillContent::HEAL, 1);
    ASSERT_TRUE(m_hero->CreateOrUpdateHealth({0.0f, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, CHAR_LIFE_ALIVE));
    Take();
    bar->PressActivationInput(1, nullptr, false);
    EXPECT_EQ(Take(), Lines({"chat 8/1 486149", "failure 2", "use 40 slot 1 on 0", "pending 1 on", "pressed 1"}));
}

// The bar asks the hero's mechanic for the skill's resource cost (5): a
// counter of 4 refuses the press (the hero's profession is not known yet, so
// the plain line) and sends nothing; one of 5 lets the use go out.
TEST_F(CharCliSkills, APressTheMechanicCannotAffordIsRefusedAndSendsNothing) {
    CSkillbar* bar = Hero();
    Equip(SkillContent::HEAL, 1);
    bar->PressActivationInput(1, nullptr, false);  // no mechanic: nothing to run short of
    EXPECT_EQ(Take().back(), "pressed 1");
    ASSERT_TRUE(Feed(MsgPeerWriter(338).Packed(HERO).Packed(10).Packed(4)));
    bar->ReleaseActivationInput(1);
    Take();
    bar->PressActivationInput(1, nullptr, false);
    EXPECT_EQ(Take(), Lines({"chat 8/1 46415", "failure 3"}));
    ASSERT_TRUE(Feed(MsgPeerWriter(340).Packed(HERO).Packed(10).Packed(5)));
    bar->PressActivationInput(1, nullptr, false);
    EXPECT_EQ(Take().back(), "pressed 1");
    EXPECT_TRUE(bar->GetOwnerQuery().HasResourceForSkill(SkillContent::Skill(SkillContent::HEAL)));
    EXPECT_TRUE(bar->GetOwnerQuery().HasResourceForSkill(SkillContent::Skill(SkillContent::BOLT)));  // costs nothing
}

// A ground-targeted skill's press is held for its point: the listeners hear
// that aiming begins, the key's release uses nothing, a second press asks
// for the place, and the point's release uses the skill there. Another
// slot's press cancels the held one.
TEST_F(CharCliSkills, AGroundSkillsPressWaitsForItsPoint) {
    CSkillbar* bar = Hero();
    Equip(SkillContent::GROUND, 3);
    Equip(SkillContent::HEAL, 4);
    Take();
    bar->PressActivationInput(3, nullptr, false);
    bar->ReleaseActivationInput(3);
    EXPECT_TRUE(bar->IsActivationInputPressed(3));
    bar->PressActivationInput(3, nullptr, false);
    EXPECT_EQ(Take(), Lines({"aim 3 skill 4", "pressed 3", "place"}));
    bar->ReleaseActivationInputAt(250.0f, -40.0f);
    EXPECT_EQ(Take(), Lines({"use slot 3 at 250,-40", "pending 3 on", "end input"}));
    EXPECT_FALSE(bar->IsActivationInputPressed(3));

    bar->PressActivationInput(3, nullptr, false);
    bar->PressActivationInput(4, nullptr, false);
    const Lines lines = Take();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + 3), Lines({"aim 3 skill 4", "pressed 3", "cancelled 3"}));
    EXPECT_TRUE(bar->IsActivationInputPressed(4));
}

// The ground block of a ground-targeted skill; other skills have none.
TEST_F(CharCliSkills, AGroundSkillsAreaComesFromItsAbility) {
    Hero();
    SkillGround ground;
    ASSERT_TRUE(SkillGetGround(SkillContent::Skill(SkillContent::GROUND), &ground));
    EXPECT_FLOAT_EQ(ground.radius, 120.0f);
    EXPECT_FLOAT_EQ(ground.minRange, 50.0f);
    EXPECT_FLOAT_EQ(ground.maxRange, 900.0f);
    EXPECT_EQ(ground.flags, 1u);
    EXPECT_EQ(ground.orientation, 5u);
    EXPECT_EQ(ground.highlightKind, 2u);
    ASSERT_NE(ground.decalTextures[0], nullptr);
    EXPECT_EQ(std::u16string(ground.decalTextures[0]), u"area.dds");
    EXPECT_EQ(ground.decalTextures[1], nullptr);
    EXPECT_EQ(ground.previewModel, nullptr);
    EXPECT_FALSE(SkillGetGround(SkillContent::Skill(SkillContent::BOLT), &ground));
    EXPECT_FALSE(SkillGetGround(nullptr, &ground));
}

TEST_F(CharCliSkills, TheSkillManagerKeepsPointsProgressAndLearnedSkills) {
    Hero();
    CSkillMgr& mgr = Context()->PlayerFind(PLAYER)->GetSkillMgr();
    const void* bolt = SkillContent::Skill(SkillContent::BOLT);
    ASSERT_TRUE(Feed(MsgPeerWriter(440).Packed(7).Packed(9).Packed(PLAYER) +
                     MsgPeerWriter(444).Packed(SkillContent::BOLT).Packed(PLAYER).Word(30)));
    EXPECT_EQ(mgr.GetSkillPoints(), 7u);
    EXPECT_EQ(mgr.GetSecondPointValue(), 9u);
    EXPECT_EQ(mgr.GetSkillProgress(bolt), 30u);
    {
        // Slot type 6 scales to 100 here (no level range); 5 does not scale.
        struct Config final : IContentConfigTable {
            const ContentValueCell* GetValue(uint32_t entry) override { return entry == 525 ? &base : nullptr; }
            ContentValueCell base = ContentValueInitInteger(100);
        } config;
        ContentConfigSetTable(&config);
        EXPECT_FLOAT_EQ(mgr.GetSkillUnlockFraction(bolt, 6), 0.3f);
        EXPECT_FLOAT_EQ(mgr.GetSkillUnlockFraction(bolt, 5), 0.0f);
        config.base = ContentValueInitInteger(20);  // progress past the value: capped
        EXPECT_FLOAT_EQ(mgr.GetSkillUnlockFraction(bolt, 6), 1.0f);
        ContentConfigSetTable(nullptr);
    }
    // Learning removes the progress; progress toward a learned skill is not kept.
    ASSERT_TRUE(Feed(MsgPeerWriter(448).Packed(SkillContent::BOLT).Byte(0).Packed(PLAYER) +
                     MsgPeerWriter(444).Packed(SkillContent::BOLT).Packed(PLAYER).Word(40)));
    EXPECT_TRUE(mgr.HasSkill(bolt));
    EXPECT_EQ(mgr.GetSkillProgress(bolt), 0u);
    EXPECT_FLOAT_EQ(mgr.GetSkillUnlockFraction(bolt, 5), 1.0f);  // learned
    EXPECT_FALSE(mgr.PurchaseSkill(bolt));
    ASSERT_TRUE(Feed(One(443, PLAYER)));
    EXPECT_TRUE(mgr.IsSkillUnlearned(bolt));
    ASSERT_TRUE(Feed(MsgPeerWriter(442).Packed(SkillContent::HEAL).Packed(PLAYER)));
    EXPECT_TRUE(mgr.HasSkill(SkillContent::Skill(SkillContent::HEAL)));
}

// A purchase goes out only for an unlearned skill that the owner's
// profession offers; any other is logged and refused before anything is sent.
TEST_F(CharCliSkills, APurchaseGoesOutOnlyForASkillTheProfessionOffers) {
    Hero();
    CSkillMgr& mgr = Context()->PlayerFind(PLAYER)->GetSkillMgr();
    struct CPurchases final : ISkillMgrNotify {
        void OnSkillPurchaseRequested(CSkillMgr*, const void* skill) override { ids.push_back(SkillGetId(skill)); }
        std::vector<uint32_t> ids;
    } purchases;
    mgr.RegisterNotify(&purchases);
    const void* offered = SkillContent::Skill(SkillContent::OFFERED);
    const void* toggle = SkillContent::Skill(SkillContent::GROUND);
    const auto coreStats = [](uint8_t profession) {
        return MsgPeerWriter(147).Packed(HERO).Raw(std::string(45, '\0')).Byte(12).Byte(12).Byte(profession);
    };
    m_log.Take();
    // Before the core stats name a profession, nothing is offered.
    EXPECT_FALSE(mgr.PurchaseSkill(offered));
    ASSERT_TRUE(Feed(coreStats(SkillContent::PROFESSION + 1)));  // another profession's list is empty
    EXPECT_FALSE(mgr.PurchaseSkill(offered));
    ASSERT_TRUE(Feed(MsgPeerWriter(148).Packed(HERO) + coreStats(SkillContent::PROFESSION)));
    EXPECT_FALSE(mgr.PurchaseSkill(toggle));  // no list offers it
    EXPECT_TRUE(mgr.PurchaseSkill(offered));
    Equip(SkillContent::OFFERED, 0);  // learned: no longer for sale
    EXPECT_FALSE(mgr.PurchaseSkill(offered));
    mgr.UnregisterNotify(&purchases);
    EXPECT_EQ(purchases.ids, std::vector<uint32_t>{SkillContent::OFFERED});
    std::vector<std::string> refusals;
    for (const std::string& line : m_log.Take()) {
        if (line.find("Skill purchase refused") != std::string::npos)
            refusals.push_back(line.substr(line.find("skill ", 20), 7));
    }
    EXPECT_EQ(refusals, (std::vector<std::string>{"skill 3", "skill 3", "skill 4", "skill 3"}));
}

TEST_F(CharCliSkills, AnEquipRequestForARechargingSlotIsRefusedWithALine) {
    CSkillbar* bar = Hero();
    Equip(SkillContent::BOLT, 0);
    CSkillMgr& mgr = Context()->PlayerFind(PLAYER)->GetSkillMgr();
    const void* heal = SkillContent::Skill(SkillContent::HEAL);
    ASSERT_TRUE(Feed(Recharge(SkillContent::BOLT, 0, 5000, 5000)));
    Take();
    EXPECT_FALSE(mgr.RequestEquipSkill(heal, 0, 0));
    EXPECT_EQ(Take(), Lines({"chat 8/25 48175"}));
    bar->GetOrderMgr().SetRunningSkillSlot(2);
    EXPECT_FALSE(mgr.RequestEquipSkill(heal, 2, 0));
    EXPECT_EQ(Take(), Lines({"chat 8/25 301782"}));
}

TEST_F(CharCliSkills, TheCharactersOrdersTellItsListeners) {
    CSkillbar* bar = Hero();
    Take();
    COrderMgr& orders = bar->GetOrderMgr().GetOrders();
    // A knock-back by the hero's own agent (the agent world has it), its
    // recover update and its completion.
    OrderBehavior knock;
    knock.id = 5;
    const uint8_t bytes[12] = {79, 0, HERO, 0, 0, 0, 250, 0, 0, 0, 0xBC, 2};
    knock.Set(bytes, sizeof bytes);
    orders.OnBehaviorBegin(ORDER_COMMAND_REPLACES, knock);
    knock.data[1] = ORDER_BASE_FLAG_UPDATE;
    orders.OnBehaviorBegin(ORDER_COMMAND_REPLACES, knock);
    orders.OnBehaviorComplete(ORDER_COMMAND_REPLACES, knock);
    EXPECT_EQ(Take(), Lines({"knock-back " + std::to_string(HERO) + " 250", "knock-back over",
                             "order completed on track 0"}));
    EXPECT_EQ(bar->GetOrderMgr().GetRunningSkillSlot(), ORDER_NO_SLOT);
}

TEST_F(CharCliSkills, ProfessionMechanicsAreCreatedUpdatedAndDestroyedByMessage) {
    Hero();
    ASSERT_TRUE(Feed(MsgPeerWriter(338).Packed(HERO).Packed(1).Packed(2)));
    const CProfession* first = m_hero->GetProfession();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetInt(1), 2u);
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(MsgPeerWriter(341).Packed(HERO).Packed(1).Packed(2))); }), 1u);
    EXPECT_EQ(m_hero->GetProfession(), first);
    ASSERT_TRUE(Feed(One(339, HERO) + MsgPeerWriter(338).Packed(HERO).Packed(3).Packed(4)));
    ASSERT_TRUE(m_hero->GetProfession());
    EXPECT_EQ(m_hero->GetProfession()->GetInt(0), 3u);
    ASSERT_TRUE(Feed(MsgPeerWriter(360).Packed(HERO).Packed(16)));
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(MsgPeerWriter(360).Packed(HERO).Packed(17))); }), 1u);
    EXPECT_EQ(m_hero->GetProfession()->GetState(), 16u);
    // Kind I's signed value.
    ASSERT_TRUE(Feed(One(339, HERO) + MsgPeerWriter(365).Packed(HERO).Packed(3).Packed(4) +
                     MsgPeerWriter(367).Packed(HERO).Packed(5).Byte(1)));
    EXPECT_EQ(m_hero->GetProfession()->GetCounter(), -5);
    // Kind G keeps its two legends.
    ASSERT_TRUE(Feed(One(339, HERO) + MsgPeerWriter(356).Packed(HERO).Byte(2).Byte(7).Byte(8)));
    EXPECT_EQ(m_hero->GetProfession()->GetLegend(1), 8);
}

// The mechanic's resource definition is the palette of the profession slots:
// with Bolt's palette (any slot value) behind entry 421, a Warrior's mechanic
// made before its bar fills slots 12 to 16 and nothing else; a
// transformation that keeps profession skills off the bar empties them, and
// the Thief's (profession 5) palette fills every slot it names.
TEST_F(CharCliSkills, TheMechanicsPaletteFillsTheProfessionSlots) {
    struct Config final : IContentConfigTable {
        const ContentValueCell* GetValue(uint32_t entry) override { return entry == 421 ? &cell : nullptr; }
        ContentValueCell cell = {};
    } config;
    config.cell = ContentValueInitRecord(CHAR_PROFESSION_RESOURCE_TYPE, SkillGetPalette(SkillFind(SkillContent::BOLT)));
    ContentConfigSetTable(&config);
    struct Transformations final : ITransformationContent {
        bool FindTransformation(uint32_t id, TransformationDef* out) override {
            *out = {id, false, {}, id == 70 ? SKILLBAR_TRANSFORMATION_BLOCKS_PROFESSION : 0u};
            return id == 70 || id == 71;
        }
        bool FindSpecies(uint32_t, TransformationDef*) override { return false; }
        bool HasSkill(uint32_t, uint32_t) override { return false; }
    } transformations;
    CharSetTransformationContent(&transformations);
    const auto held = [&](CSkillbar* bar) {
        std::string slots;
        for (uint32_t slot = 0; slot < CHAR_SKILLBAR_SLOTS; ++slot)
            if (SkillGetId(bar->GetSlotSkillDef(slot)) == SkillContent::BOLT)
                slots += std::to_string(slot) + " ";
        return slots;
    };
    m_hero = JoinLocalPlayer(PLAYER, HERO);
    ASSERT_TRUE(m_hero);
    ASSERT_TRUE(Feed(MsgPeerWriter(338).Packed(HERO).Packed(5).Packed(3) + One(452, HERO)));
    CSkillbar* bar = m_hero->GetSkillbar();
    ASSERT_TRUE(bar);
    // A skill the player has not learned stays off the bar.
    EXPECT_EQ(held(bar), "");
    ASSERT_TRUE(Feed(MsgPeerWriter(448).Packed(SkillContent::BOLT).Byte(0).Packed(PLAYER)));
    EXPECT_EQ(held(bar), "12 13 14 15 16 ");
    CTransformationMgr& transformation = m_hero->GetPlayer()->GetTransformationMgr();
    ASSERT_TRUE(transformation.SetTransformation(71, 0));
    bar->RebuildSlotSkills();
    EXPECT_EQ(held(bar), "12 13 14 15 16 ");
    ASSERT_TRUE(transformation.SetTransformation(70, 0));
    bar->RebuildSlotSkills();
    EXPECT_EQ(held(bar), "");
    ASSERT_TRUE(transformation.SetTransformation(0, 0));
    ASSERT_TRUE(Feed(MsgPeerWriter(147).Packed(HERO).Raw(std::string(45, '\0')).Byte(12).Byte(12).Byte(5)));
    bar->RebuildSlotSkills();
    EXPECT_EQ(held(bar), "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 ");
    // Without the entry's record no slot is filled.
    ContentConfigSetTable(nullptr);
    bar->RebuildSlotSkills();
    EXPECT_EQ(held(bar), "");
    CharSetTransformationContent(nullptr);
}

// A transformation with palettes gives slots 0-4 the skills of its palette
// (Bolt's, any slot value) as soon as it is in force, and a downed player's
// slots 5-8 the skills of its downed palette (Heal's); the tooltip's pages
// come from the same palettes. One without palettes, and none, leave the
// bar as it was.
TEST_F(CharCliSkills, ATransformationsPalettesFillTheFirstFiveSlotsAndDownedTheWeaponSlots) {
    struct Transformations final : ITransformationContent {
        bool FindTransformation(uint32_t id, TransformationDef* out) override {
            *out = {id, false, {}, 0};
            if (id == 72) {
                out->palette = SkillGetPalette(SkillFind(SkillContent::BOLT));
                out->downedPalette = SkillGetPalette(SkillFind(SkillContent::HEAL));
            }
            return id == 72 || id == 73;
        }
        bool FindSpecies(uint32_t, TransformationDef*) override { return false; }
        bool HasSkill(uint32_t, uint32_t) override { return false; }
    } transformations;
    CharSetTransformationContent(&transformations);
    CSkillbar* bar = Hero();
    ASSERT_TRUE(bar);
    ASSERT_TRUE(Feed(MsgPeerWriter(448).Packed(SkillContent::BOLT).Byte(0).Packed(PLAYER) +
                     MsgPeerWriter(448).Packed(SkillContent::HEAL).Byte(0).Packed(PLAYER)));
    const auto held = [&](uint32_t first, uint32_t last) {
        std::string ids;
        for (uint32_t slot = first; slot <= last; ++slot)
            ids += std::to_string(SkillGetId(bar->GetSlotSkillDef(slot))) + " ";
        return ids;
    };
    const std::string before = held(0, 9), weapons = held(5, 9);
    ASSERT_NE(held(0, 4), "2 2 2 2 2 ");
    CTransformationMgr& transformation = m_hero->GetPlayer()->GetTransformationMgr();
    ASSERT_TRUE(transformation.SetTransformation(72, 0));
    EXPECT_EQ(held(0, 4), "2 2 2 2 2 ");
    EXPECT_EQ(held(5, 9), weapons);
    TArray<const void*> pages;
    bar->GetSlotPaletteSkills(0, &pages);
    ASSERT_GE(pages.Count(), 1u);
    EXPECT_EQ(SkillGetId(pages[0]), SkillContent::BOLT);
    // Downed: slots 5-8 from the downed palette, and so the tooltip's pages.
    Down();
    ASSERT_TRUE(m_hero->IsDowned());
    EXPECT_EQ(held(5, 8), "1 1 1 1 ");
    pages.Clear();
    bar->GetSlotPaletteSkills(6, &pages);
    ASSERT_GE(pages.Count(), 1u);
    EXPECT_EQ(SkillGetId(pages[0]), SkillContent::HEAL);
    Revive();
    for (const uint32_t id : {73u, 0u}) {
        ASSERT_TRUE(transformation.SetTransformation(id, 0));
        EXPECT_EQ(held(0, 9), before) << id;
    }
    CharSetTransformationContent(nullptr);
}

// An Engineer's profession slots hold the companion skills of its standard
// slots where the mechanic's palette names nothing: Bolt in slot 2 puts
// Bolt's companion (skill 9) in slot 14. The palette wins where it names a
// skill; a transformation that keeps profession skills off the bar empties
// the slot; another profession has no companion skills.
TEST_F(CharCliSkills, AnEngineersProfessionSlotsTakeTheCompanionSkillsOfItsStandardSlots) {
    struct Transformations final : ITransformationContent {
        bool FindTransformation(uint32_t id, TransformationDef* out) override {
            *out = {id, false, {}, SKILLBAR_TRANSFORMATION_BLOCKS_PROFESSION};
            return id == 70;
        }
        bool FindSpecies(uint32_t, TransformationDef*) override { return false; }
        bool HasSkill(uint32_t, uint32_t) override { return false; }
    } transformations;
    CharSetTransformationContent(&transformations);
    struct Config final : IContentConfigTable {
        const ContentValueCell* GetValue(uint32_t entry) override { return on && entry == 421 ? &cell : nullptr; }
        ContentValueCell cell = {};
        bool on = false;
    } config;
    config.cell = ContentValueInitRecord(CHAR_PROFESSION_RESOURCE_TYPE, SkillGetPalette(SkillFind(SkillContent::CHARGES)));
    ContentConfigSetTable(&config);
    const auto slots = [](CSkillbar* bar) {
        std::string held;
        for (uint32_t slot = 12; slot <= 16; ++slot)
            held += std::to_string(SkillGetId(bar->GetSlotSkillDef(slot))) + " ";
        return held;
    };
    m_hero = JoinLocalPlayer(PLAYER, HERO);
    ASSERT_TRUE(m_hero);
    ASSERT_TRUE(Feed(MsgPeerWriter(147).Packed(HERO).Raw(std::string(45, '\0')).Byte(1).Byte(0).Byte(3) +
                     MsgPeerWriter(338).Packed(HERO).Packed(5).Packed(3) + One(452, HERO)));
    CSkillbar* bar = m_hero->GetSkillbar();
    ASSERT_TRUE(bar);
    Equip(SkillContent::BOLT, 2);
    EXPECT_EQ(SkillGetId(bar->GetSlotSkillDef(2)), SkillContent::BOLT);
    EXPECT_EQ(slots(bar), "0 0 9 0 0 ");
    // The mechanic's palette (its skill, once learned) goes first.
    config.on = true;
    ASSERT_TRUE(Feed(MsgPeerWriter(448).Packed(SkillContent::CHARGES).Byte(0).Packed(PLAYER)));
    EXPECT_EQ(slots(bar), "6 6 6 6 6 ");
    config.on = false;
    bar->RebuildSlotSkills();
    EXPECT_EQ(slots(bar), "0 0 9 0 0 ");
    CTransformationMgr& transformation = m_hero->GetPlayer()->GetTransformationMgr();
    ASSERT_TRUE(transformation.SetTransformation(70, 0));
    bar->RebuildSlotSkills();
    EXPECT_EQ(slots(bar), "0 0 0 0 0 ");
    ASSERT_TRUE(transformation.SetTransformation(0, 0));
    // A Warrior's slot 14 stays empty.
    ASSERT_TRUE(Feed(MsgPeerWriter(157).Packed(HERO).Byte(2)));
    bar->RebuildSlotSkills();
    EXPECT_EQ(slots(bar), "0 0 0 0 0 ");
    ContentConfigSetTable(nullptr);
    CharSetTransformationContent(nullptr);
}

// A monster has a mechanic from the start that lacks nothing and offers no
// profession slot; the server's create finds it there.
TEST_F(CharCliSkills, AMonsterStartsWithTheDefaultMechanic) {
    CCharacter* monster = Monster(50);
    ASSERT_TRUE(monster);
    const CProfession* profession = monster->GetProfession();
    ASSERT_TRUE(profession);
    EXPECT_EQ(profession->GetKind(), PROF_KIND_DEFAULT);
    EXPECT_TRUE(profession->HasResource(1000));
    EXPECT_EQ(profession->GetResourceDef(), nullptr);
    for (uint32_t slot = 12; slot <= 16; ++slot)
        EXPECT_FALSE(profession->IsSkillSlotEnabled(slot)) << slot;
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(MsgPeerWriter(338).Packed(50).Packed(1).Packed(2))); }), 1u);
    EXPECT_EQ(monster->GetProfession(), profession);
    Hero();
    EXPECT_EQ(m_hero->GetProfession(), nullptr);  // a player's comes from the server
}

class CReckonerHeard final : public IProfessionReckonerNotify {
public:
    void OnLegendsChanged(CProfession*, bool swapped) override { lines.push_back(swapped ? "swapped" : "legends"); }
    void OnSwapCooldownStarted(CProfession*, uint32_t ms) override { lines.push_back("cooldown " + std::to_string(ms)); }
    void OnEnergyChanged(CProfession*, float value, float maximum, float) override {
        lines.push_back("energy " + std::to_string(int(value)) + "/" + std::to_string(int(maximum)));
    }
    void OnReckonerDestroyed(CProfession* p) override {
        lines.push_back("gone");
        p->RemoveReckonerNotify(this);
    }
    std::vector<std::string> lines;
};

TEST_F(CharCliSkills, LegendsSwapThroughTheSwapSlotOnlyOutsideTheCooldownAndTellTheirListeners) {
    CSkillbar* bar = Hero();
    ASSERT_TRUE(Feed(MsgPeerWriter(356).Packed(HERO).Byte(2).Byte(11).Byte(12)));
    CProfession* legends = m_hero->GetProfession();
    ASSERT_TRUE(legends);
    EXPECT_EQ(legends->GetOwnerCharacter(), m_hero);
    CReckonerHeard heard;
    legends->AddReckonerNotify(&heard);
    EXPECT_TRUE(legends->CanSwapLegend());
    EXPECT_FALSE(legends->IsSkillSlotEnabled(CHAR_PROFESSION_SLOT_SWAP_LEGEND));  // only while the swap asks
    EXPECT_TRUE(legends->SwapLegend());  // the bar's slot 12 (empty here) is pressed on the hero
    // The server answers with the legends the other way round and a cooldown.
    ASSERT_TRUE(Feed(MsgPeerWriter(358).Packed(HERO).Packed(500).Byte(2).Byte(12).Byte(11)));
    EXPECT_FALSE(legends->CanSwapLegend());
    EXPECT_FALSE(legends->SwapLegend());
    chartest::Advance(500, 100);
    EXPECT_TRUE(legends->CanSwapLegend());
    bar->SetSlotOrderRunning(CHAR_PROFESSION_SLOT_SWAP_LEGEND, true);  // the swap slot is in use
    EXPECT_FALSE(legends->CanSwapLegend());
    bar->SetSlotOrderRunning(CHAR_PROFESSION_SLOT_SWAP_LEGEND, false);
    ASSERT_TRUE(Feed(MsgPeerWriter(358).Packed(HERO).Packed(0).Byte(2).Byte(13).Byte(14)));  // no cooldown to end
    ASSERT_TRUE(Feed(MsgPeerWriter(359).Packed(HERO).Dword(std::bit_cast<uint32_t>(30.0f))
                         .Dword(std::bit_cast<uint32_t>(50.0f)).Dword(0)));
    EXPECT_FLOAT_EQ(legends->GetEnergyMaximum(), 100.0f);
    m_hero->SetState20(true);
    EXPECT_FLOAT_EQ(legends->GetEnergyMaximum(), 50.0f);
    m_hero->SetState20(false);
    ASSERT_TRUE(Feed(One(357, HERO)));
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"swapped", "cooldown 500", "legends", "energy 30/50", "gone"}));
}

// An update reads the fields of one kind of mechanic: one for a mechanic of
// another kind is dropped and leaves its values as they were.
TEST_F(CharCliSkills, AProfessionUpdateForAnotherKindOfMechanicIsDropped) {
    Hero();
    ASSERT_TRUE(Feed(MsgPeerWriter(338).Packed(HERO).Packed(10).Packed(4)));  // kind A: ints
    const std::string updates[] = {
        MsgPeerWriter(343).Packed(HERO).Packed(7).Packed(7),  // kind B's
        MsgPeerWriter(346).Packed(HERO).Dword(0x3F800000).Dword(0x3F800000).Dword(0x3F800000),
        MsgPeerWriter(349).Packed(HERO).Byte(1).Byte(1),
        MsgPeerWriter(352).Packed(HERO).Dword(0x3F800000).Dword(0x3F800000),
        MsgPeerWriter(358).Packed(HERO).Packed(5).Byte(2).Byte(11).Byte(12),
        MsgPeerWriter(367).Packed(HERO).Packed(5).Byte(1),
        MsgPeerWriter(368).Packed(HERO).Packed(7).Packed(7),
    };
    for (const std::string& update : updates)
        EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(update)); }), 1u) << VaraCharHex(update);
    const CProfession* profession = m_hero->GetProfession();
    ASSERT_TRUE(profession);
    EXPECT_EQ(profession->GetInt(0), 10u);
    EXPECT_EQ(profession->GetInt(1), 4u);
    EXPECT_EQ(profession->GetCounter(), 0);
    EXPECT_EQ(profession->GetByte(0), 0u);
    ASSERT_TRUE(Feed(MsgPeerWriter(340).Packed(HERO).Packed(11).Packed(5)));  // its own kind
    EXPECT_EQ(profession->GetInt(0), 11u);
}

// A process clock the test sets (0 reads as a clock without time).
uint32_t s_mechanicClockMs = 0;
uint32_t MechanicClockMs() { return s_mechanicClockMs; }

class CMechanicStatePrinter final : public IProfessionNotify {
public:
    void OnProfessionStateChanged(CProfession*, uint32_t previous) override { states.push_back(previous); }
    void OnProfessionDestroyed(CProfession* profession) override { profession->RemoveNotify(this); }
    std::vector<uint32_t> states;
};

TEST_F(CharCliSkills, EachMechanicKeepsItsResourceAndItsSlotsOnItsClock) {
    Hero();
    TimeSetOverride(&MechanicClockMs, nullptr);
    const auto f32 = [](float v) { return std::bit_cast<uint32_t>(v); };
    const auto make = [&](const std::string& create) {
        if (m_hero->GetProfession()) {
            EXPECT_TRUE(Feed(One(339, HERO)));
        }
        EXPECT_TRUE(Feed(create));
        return m_hero->GetProfession();
    };
    // A counter clips to its maximum and reads 0 below it.
    const CProfession* counter = make(MsgPeerWriter(338).Packed(HERO).Packed(10).Packed(25));
    EXPECT_FLOAT_EQ(counter->GetResourceValue(), 10.0f);
    ASSERT_TRUE(Feed(MsgPeerWriter(340).Packed(HERO).Packed(10).Packed(0xFFFFFFFB)));  // -5
    EXPECT_FLOAT_EQ(counter->GetResourceFraction(), 0.0f);
    EXPECT_TRUE(counter->HasResource(0));
    EXPECT_FALSE(counter->HasResource(1));
    // The byte counter fills the other way and covers costs of 0 and 1 only.
    const CProfession* bytes = make(MsgPeerWriter(347).Packed(HERO).Byte(4).Byte(0));
    EXPECT_FLOAT_EQ(bytes->GetResourceFraction(), 1.0f);
    EXPECT_TRUE(bytes->HasResource(1));
    EXPECT_FALSE(bytes->HasResource(2));
    ASSERT_TRUE(Feed(MsgPeerWriter(349).Packed(HERO).Byte(4).Byte(4)));
    EXPECT_FLOAT_EQ(bytes->GetResourceFraction(), 0.0f);
    // Kind E compares its fill with a percentage.
    const CProfession* plain = make(MsgPeerWriter(350).Packed(HERO).Dword(f32(50)).Dword(f32(100)));
    EXPECT_TRUE(plain->HasResource(50));
    EXPECT_FALSE(plain->HasResource(51));
    // A timed float drains on the process clock: 100 at -10 a second.
    s_mechanicClockMs = 1000;
    const CProfession* timed = make(MsgPeerWriter(344).Packed(HERO).Dword(f32(100)).Dword(f32(-10)).Dword(f32(100)));
    s_mechanicClockMs = 6000;
    EXPECT_FLOAT_EQ(timed->GetResourceValue(), 50.0f);
    s_mechanicClockMs = 20000;
    EXPECT_FLOAT_EQ(timed->GetResourceValue(), 0.0f);
    s_mechanicClockMs = 0;
    EXPECT_FLOAT_EQ(timed->GetResourceValue(), 100.0f);  // no time: the stored value
    EXPECT_TRUE(timed->IsSkillSlotEnabled(14));
    EXPECT_FALSE(timed->IsSkillSlotEnabled(15));
    // Kind F fills on the agent world's clock.
    const CProfession* agent = make(MsgPeerWriter(353).Packed(HERO).Dword(f32(10)).Dword(f32(2)).Dword(f32(0)));
    chartest::Advance(2000);
    EXPECT_FLOAT_EQ(agent->GetResourceValue(), 4.0f);
    EXPECT_TRUE(agent->IsSkillSlotEnabled(16));
    EXPECT_FALSE(agent->IsSkillSlotEnabled(12));
    // Attunements: the one in use disables its own slot; listeners hear the state.
    CProfession* elemental = make(MsgPeerWriter(341).Packed(HERO).Packed(1).Packed(1));
    CMechanicStatePrinter printer;
    elemental->AddNotify(&printer);
    ASSERT_TRUE(Feed(MsgPeerWriter(360).Packed(HERO).Packed(2)));
    EXPECT_EQ(printer.states, (std::vector<uint32_t>{0}));
    for (uint32_t slot = 12; slot <= 16; ++slot)
        EXPECT_EQ(elemental->IsSkillSlotEnabled(slot), slot != 13) << slot;
    // Legends: a cooldown of 0 ends a running one and starts nothing.
    const CProfession* legends = make(MsgPeerWriter(356).Packed(HERO).Byte(2).Byte(11).Byte(12));
    EXPECT_TRUE(printer.states.size() == 1);  // the attunement mechanic went away with its listener
    ASSERT_TRUE(Feed(MsgPeerWriter(358).Packed(HERO).Packed(0).Byte(2).Byte(11).Byte(12)));
    EXPECT_EQ(legends->GetSwapCooldownRemaining(), 0u);
    ASSERT_TRUE(Feed(MsgPeerWriter(358).Packed(HERO).Packed(3000).Byte(2).Byte(12).Byte(11)));
    chartest::Advance(1000);
    EXPECT_EQ(legends->GetSwapCooldownRemaining(), 2000u);
    ASSERT_TRUE(Feed(MsgPeerWriter(358).Packed(HERO).Packed(0).Byte(2).Byte(11).Byte(12)));
    EXPECT_EQ(legends->GetSwapCooldownRemaining(), 0u);
    TimeSetOverride(nullptr, nullptr);
}

TEST_F(CharCliSkills, PlayerFlagsFollowTheirMessage) {
    Hero();
    CPlayer* player = Context()->PlayerFind(PLAYER);
    ASSERT_TRUE(Feed(Flag(471, PLAYER, 3)));
    EXPECT_EQ(player->GetFlags() & (CPlayer::FLAG_5 | CPlayer::FLAG_3), CPlayer::FLAG_5 | CPlayer::FLAG_3);
    ASSERT_TRUE(Feed(Flag(471, PLAYER, 0)));
    EXPECT_EQ(player->GetFlags() & (CPlayer::FLAG_5 | CPlayer::FLAG_3), 0u);
}

// A query whose answers the test sets and whose questions it counts.
struct CountingQuery final : CSkillbarOwnerForward {
    explicit CountingQuery(const ISkillbarOwner& inner) : CSkillbarOwnerForward(inner) {}
    bool IsSkillReady(const void*) const override { return ++asked, ready; }
    bool HasSlot10Skill() const override { return ++asked, slot10; }
    mutable int asked = 0;
    bool ready = true, slot10 = false;
};

TEST_F(CharCliSkills, TheOrderCheckAsksTheBarOnlyWhenToldAndGuardsTheMechanicSlots) {
    CSkillbar* bar = Hero();
    const void* bolt = SkillContent::Skill(SkillContent::BOLT);
    CountingQuery query(bar->GetOwnerQuery());
    EXPECT_TRUE(CharOrder(11, *m_hero, bolt, nullptr, query, false));
    EXPECT_EQ(query.asked, 0);
    EXPECT_FALSE(CharOrder(12, *m_hero, bolt, nullptr, query, false));  // no profession object
    ASSERT_TRUE(Feed(MsgPeerWriter(338).Packed(HERO).Packed(1).Packed(2)));
    EXPECT_TRUE(CharOrder(12, *m_hero, bolt, m_hero->GetProfession(), query, false));
    EXPECT_FALSE(CharOrder(10, *m_hero, bolt, nullptr, query, true));
    query.slot10 = true;
    EXPECT_TRUE(CharOrder(10, *m_hero, bolt, nullptr, query, true));
    query.ready = false;
    EXPECT_FALSE(CharOrder(1, *m_hero, bolt, nullptr, query, true));
}

}  // namespace

namespace {

TEST_F(CharCliSkills, TheChatterListensOnlyForPlayersAndLetsGoOfAPlayerThatGoesFirst) {
    Hero();
    Wolf(10.0f);
    ASSERT_TRUE(m_hero->GetChatter());
    EXPECT_TRUE(m_hero->GetChatter()->IsRegistered());
    EXPECT_FALSE(Context()->CharacterGet(WOLF)->GetChatter()->IsRegistered());
    // The player goes before its character: the chatter leaves the player it
    // is handed (its skill manager would report a listener left behind).
    ASSERT_TRUE(Feed(One(315, PLAYER)));
    EXPECT_FALSE(m_hero->GetChatter()->IsRegistered());
    // A character that goes away while registered lets go of everything.
    chartest::CreateChar(42, CHAR_KEY_PLAYER | 2);
    ASSERT_TRUE(Feed(Player(2, u"Other") + One(136, 42)));
    CCharacter* other = Context()->CharacterGet(42);
    ASSERT_TRUE(other && other->GetChatter()->IsRegistered());
    ASSERT_TRUE(chartest::Remove(42));
}

// Resource records 1-3 (type 48); configuration entry 443 names record 1,
// 426 record 2, 420 a record of another type.
class CharCliProfessionResources : public CharCliContentTest {
protected:
    class CConfig final : public IContentConfigTable {
    public:
        const ContentValueCell* GetValue(uint32_t entry) override {
            const uint32_t id = entry == 443 ? 1 : entry == 426 ? 2 : 0;
            if (entry == 420)
                cell = ContentValueInitInteger(4);
            else if (id)
                cell = ContentValueInitRecord(CHAR_PROFESSION_RESOURCE_TYPE, Resource(id));
            else
                return nullptr;
            return &cell;
        }
        ContentValueCell cell = {};
    };
    void SetUp() override {
        CharCliContentTest::SetUp();
        for (uint32_t id = 1; id <= 3; ++id)
            m_content.Record(CHAR_PROFESSION_RESOURCE_TYPE, id, ContentSchema::RECORD_HEADER_BYTES);
        ASSERT_TRUE(LoadContent());
        m_hero = JoinLocalPlayer(1, 40);
        ContentConfigSetTable(&m_config);
    }
    void TearDown() override {
        ContentConfigSetTable(nullptr);
        CharCliContentTest::TearDown();
    }
    static const void* Resource(uint32_t id) { return ContentContext()->FindByDataId(CHAR_PROFESSION_RESOURCE_TYPE, id); }
    static std::string Floats3(uint16_t id) {
        return MsgPeerWriter(id).Packed(40).Dword(0x42C80000).Dword(0).Dword(0x42C80000);
    }

    CConfig m_config;
    CCharacter* m_hero = nullptr;
};

TEST_F(CharCliProfessionResources, EachKindNamesItsResourceAndKindHTakesItsOverrideInStateThirteen) {
    // Kind H: entry 443 until the override stands in state 13.
    ASSERT_TRUE(Feed(Floats3(361)));
    CProfession* profession = m_hero->GetProfession();
    ASSERT_TRUE(profession);
    EXPECT_EQ(profession->GetResourceDef(), Resource(1));
    ASSERT_TRUE(Feed(MsgPeerWriter(364).Packed(3).Byte(7)));
    EXPECT_EQ(profession->GetOverrideByte(), 7u);
    EXPECT_EQ(profession->GetResourceDef(), Resource(1));  // state 0
    ASSERT_TRUE(Feed(MsgPeerWriter(360).Packed(40).Packed(CHAR_PROFESSION_STATE_H_OVERRIDE)));
    EXPECT_EQ(profession->GetResourceDef(), Resource(3));
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(MsgPeerWriter(364).Packed(99).Byte(1))); }), 1u);  // no such record
    EXPECT_EQ(profession->GetOverrideRecord(), Resource(3));
    ASSERT_TRUE(Feed(MsgPeerWriter(364).Packed(0).Byte(2)));  // no override: the entry again
    EXPECT_EQ(profession->GetResourceDef(), Resource(1));
    EXPECT_EQ(profession->GetOverrideByte(), 2u);

    // Kind F names entry 426 in state 16 only; an entry of no record gives none.
    ASSERT_TRUE(Feed(One(362, 40) + Floats3(353)));
    profession = m_hero->GetProfession();
    ASSERT_TRUE(profession);
    EXPECT_EQ(profession->GetResourceDef(), nullptr);
    ASSERT_TRUE(Feed(MsgPeerWriter(364).Packed(3).Byte(7)));  // not kind H: kept as it is
    EXPECT_EQ(profession->GetOverrideRecord(), nullptr);
    ASSERT_TRUE(Feed(MsgPeerWriter(360).Packed(40).Packed(CHAR_PROFESSION_STATE_F_RESOURCE)));
    EXPECT_EQ(profession->GetResourceDef(), Resource(2));
    ASSERT_TRUE(Feed(One(354, 40) + MsgPeerWriter(341).Packed(40).Packed(1).Packed(2)));
    EXPECT_EQ(m_hero->GetProfession()->GetResourceDef(), nullptr);
}

}  // namespace

// A ground-targeted skill whose ground block is missing, or holds an
// orientation or highlight kind the aim has no case for, has no area; a
// radius that is no number reads as 0.
TEST_F(CharCliContentTest, ADamagedGroundBlockGivesNoArea) {
    using namespace ContentSchema;
    struct Case {
        const char* name;
        bool block;
        uint32_t orientation, highlight;
        float radius;
        bool area;
    };
    const Case cases[] = {
        {"no ground block", false, 0, 0, 10.0f, false},
        {"orientation 9", true, 9, 0, 10.0f, false},
        {"highlight kind 6", true, 0, 6, 10.0f, false},
        {"a radius that is no number", true, 8, 5, std::nanf(""), true},
    };
    constexpr uint32_t FIRST = 100;
    CContentPackBuilder& pack = m_content.pack;
    pack.SetStandardTypeInfo(Content::CONTENT_TYPE_SKILL);
    for (uint32_t i = 0; i < std::size(cases); ++i) {
        const uint32_t skill = m_content.Record(Content::CONTENT_TYPE_SKILL, FIRST + i, SKILL_RECORD_BYTES);
        pack.SetU32(skill + SKILL_FLAGS, SKILL_FLAG_GROUND_TARGETED);
        const uint32_t ability = pack.AddBytes(ABILITY_GROUND_BYTES);
        pack.SetLocalSlot(skill + SKILL_ABILITY, ability);
        if (!cases[i].block)
            continue;
        const uint32_t area = pack.AddBytes(GROUND_BYTES);
        pack.SetU32(area + GROUND_RADIUS, std::bit_cast<uint32_t>(cases[i].radius));
        pack.SetU32(area + GROUND_ORIENTATION, cases[i].orientation);
        pack.SetU32(area + GROUND_HIGHLIGHT, cases[i].highlight);
        pack.SetLocalSlot(ability + ABILITY_GROUND, area);
    }
    ASSERT_TRUE(LoadContent());
    for (uint32_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const void* skill = SkillFind(FIRST + i);
        ASSERT_TRUE(skill);
        SkillGround ground;
        EXPECT_EQ(SkillGetGround(skill, &ground), cases[i].area);
        if (cases[i].area) {
            EXPECT_EQ(ground.radius, 0.0f);
        }
    }
}
