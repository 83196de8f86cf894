// The controlled character's events light the machine: its listener is
// registered with the character, its health and its core stats only while
// the lighting effect manager exists, and the character's own notifications
// start and stop the effects.

#include "Vara/World/HwLighting/HwlCharacterEvents.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliHealth.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/World/Combat/CmbtCliBuff.h"
#include "Vara/World/HwLighting/HwlEffectManager.h"
#include "tests/Vara/Char/CharTestAgents.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

using namespace HwLighting;

namespace {

bool LoadFakeLibrary(HwlFunctions* functions) { return HwlLoadLibraryFunctions(VL_FAKE_HWL, functions); }

const int s_reviveSkill = 0, s_otherSkill = 0;
// Skill records of no content: zeros.
alignas(8) const uint8_t s_skills[3][256] = {};
const void* const s_configured = s_skills[1];
constexpr uint32_t HERO = 50, HEALER = 51, FOE = 52;

// The character stands at the origin; the camera looks along +y. Emote 7
// names the dance, emote 8 none; the foe stands in front.
struct FakeGame final : IHwlWorld, IHwlCharacterRules {
    bool HasControlledCharacter() override { return true; }
    bool IsCharacterDefeated() override { return false; }
    void CharacterPosition(float xy[2]) override { xy[0] = xy[1] = 0; }
    bool CameraPoints(float from[3], float to[3]) override {
        const float f[3] = {0, -5, 3}, t[3] = {0, 0, 1};
        std::memcpy(from, f, sizeof f);
        std::memcpy(to, t, sizeof t);
        return true;
    }
    unsigned EmoteEffect(uint32_t emoteId) override { return emoteId == 7 ? HWL_EFFECT_DANCE : 0; }
    bool IsReviveSkill(const void* skill) override { return skill == &s_reviveSkill; }
    bool IsConfiguredCondition(const void* skill) override { return skill == s_configured; }
    bool AgentPosition(uint32_t agentId, float xy[2]) override {
        if (agentId != FOE)
            return false;
        xy[0] = 0, xy[1] = 10;
        return true;
    }
};

class HwlCharacterEventsTest : public WorldContextTest {
protected:
    void SetUp() override {
        chartest::AgentsStartup();
        WorldContextTest::SetUp();
        chartest::AgentsStart();
        m_library = dlopen(VL_FAKE_HWL, RTLD_NOW);
        ASSERT_NE(m_library, nullptr) << dlerror();
        reinterpret_cast<void (*)(uint32_t)>(dlsym(m_library, "FakeHwlSetDeviceCount"))(2);
        HwlSetLibraryLoader(&LoadFakeLibrary);
        ASSERT_TRUE(HwlCreate());
        for (uint32_t id : {HERO, HEALER, FOE})
            ASSERT_NE(chartest::CreateChar(id, 2u << 28 | 55), nullptr);
        m_hero = CharClientContext()->CharacterGet(HERO);
        ASSERT_NE(m_hero, nullptr);
        ASSERT_TRUE(m_hero->FinalizeCreate());
        ASSERT_NE(m_hero->CreateCoreStats(), nullptr);
        ASSERT_TRUE(m_hero->CreateOrUpdateHealth({1000, 1000, 0, 0, 0, 0, 0}, 0));
    }
    void TearDown() override {
        HwlEffectManagerDestroy();
        HwlDestroy();
        HwlSetLibraryLoader(nullptr);
        dlclose(m_library);
        chartest::RemoveAll();
        chartest::Collect();
        chartest::AgentsStop();
        WorldContextTest::TearDown();
    }
    std::vector<unsigned> Active() {
        std::vector<unsigned> out;
        for (unsigned effect = 1; effect < 18; ++effect)
            if (HwlEffectManagerIsEffectActive(effect))
                out.push_back(effect);
        return out;
    }
    CAgent* Agent(uint32_t id) { return CharClientContext()->CharacterGet(id)->GetAgent(); }

    void* m_library = nullptr;
    FakeGame m_game;
    CharClient::CCharacter* m_hero = nullptr;
};

TEST_F(HwlCharacterEventsTest, WithoutTheManagerNothingIsFollowed) {
    CHwlCharacterEvents events(&m_game);
    events.Follow(m_hero);
    EXPECT_EQ(events.Followed(), nullptr);
    EXPECT_FALSE(m_hero->HasListeners());
}

TEST_F(HwlCharacterEventsTest, TheCharactersNotificationsStartAndStopTheEffects) {
    HwlEffectManagerCreate(&m_game);
    ASSERT_TRUE(HwlEffectManagerExists());
    HwlEffectManagerOnCharacterAvailable();
    CHwlCharacterEvents events(&m_game);
    events.Follow(m_hero);
    ASSERT_EQ(events.Followed(), m_hero);
    using N = CharClient::ICharacterNotify;
    // The effects lit at once; and those still lit once a stopped fade has
    // faded out and a flash has ended.
    const auto started = [&](auto&& notify) {
        notify();
        return Active();
    };
    const auto settled = [&](auto&& notify) {
        notify();
        HwlEffectManagerUpdate(1.1f);
        return Active();
    };
    const void* revive = &s_reviveSkill;
    const void* other = &s_otherSkill;
    using V = std::vector<unsigned>;

    // Emotes: the dance, then an emote without a light ends it.
    EXPECT_EQ(started([&] { m_hero->Notify(&N::OnEmote, 7u, 0u, 0u); }), V{HWL_EFFECT_DANCE});
    EXPECT_EQ(settled([&] { m_hero->Notify(&N::OnEmote, 8u, 0u, 0u); }), V{});

    // A revival by another agent with a revive skill; not with another
    // skill, nor by the character itself. It ends with the revival.
    EXPECT_EQ(started([&] { m_hero->Notify(&N::OnCharacterEvent49, other, Agent(HEALER)); }), V{});
    EXPECT_EQ(started([&] { m_hero->Notify(&N::OnCharacterEvent49, revive, Agent(HERO)); }), V{});
    EXPECT_EQ(started([&] { m_hero->Notify(&N::OnCharacterEvent49, revive, Agent(HEALER)); }), V{HWL_EFFECT_REVIVE});
    EXPECT_EQ(settled([&] { m_hero->Notify(&N::OnCharacterEvent70, revive, Agent(HEALER)); }), V{});

    // Damage from the foe in front leaves low health; then downed and dead.
    EXPECT_EQ(started([&] { m_hero->GetHealth()->ApplyHealthChange(-800, 0, 0, 0, FOE, 0); }),
              (V{HWL_EFFECT_FORWARD_DAMAGE, HWL_EFFECT_LOW_HEALTH}));
    EXPECT_EQ(settled([&] { m_hero->Notify(&N::OnDowned, 0u); }), V{HWL_EFFECT_DOWNED});
    EXPECT_EQ(settled([&] { m_hero->Notify(&N::OnDied, 0u); }), V{HWL_EFFECT_DEAD});
    EXPECT_EQ(settled([&] { m_hero->Notify(&N::OnRevived, 0u, uint8_t{0}); }), V{});
    // Damage without a known source flashes the middle.
    EXPECT_EQ(started([&] { m_hero->GetHealth()->ApplyHealthChange(-10, 0, 0, 0, HEALER, 0); }),
              (V{HWL_EFFECT_CENTRAL_DAMAGE, HWL_EFFECT_LOW_HEALTH}));
    EXPECT_EQ(settled([&] { m_hero->GetHealth()->ApplyHealthChange(700, 0, 0, 0, 0, 0); }), V{});

    // Conditions: on while one is on; a buff of category 1 only when the
    // configuration names it.
    {
        CombatClient::CBuffManager buffs(m_hero->GetCombatant());
        CombatClient::BuffRecord condition, configured, boon;
        condition.category = CombatClient::CMBT_BUFF_CATEGORY_CONDITION;
        configured.category = boon.category = 1;
        EXPECT_EQ(started([&] { buffs.AddBuff(FOE, s_skills[2], boon, 1, 5000, 0, 1); }), V{});
        EXPECT_EQ(started([&] { buffs.AddBuff(FOE, s_skills[0], condition, 2, 5000, 0, 1); }),
                  V{HWL_EFFECT_CONDITION});
        EXPECT_EQ(started([&] { buffs.AddBuff(FOE, s_skills[1], configured, 3, 5000, 0, 1); }),
                  V{HWL_EFFECT_CONDITION});
        EXPECT_EQ(settled([&] { buffs.RemoveBuff(2); }), V{HWL_EFFECT_CONDITION});
        EXPECT_EQ(settled([&] { buffs.RemoveBuff(1); }), V{HWL_EFFECT_CONDITION});
        EXPECT_EQ(settled([&] { buffs.RemoveBuff(3); }), V{});
    }

    // A level up.
    EXPECT_EQ(started([&] { m_hero->GetCoreStats()->SetLevel(2); }), V{HWL_EFFECT_LEVEL_UP});
    HwlEffectManagerUpdate(1.1f);  // it stops itself after 1 s, then fades out
    EXPECT_EQ(settled([] {}), V{});

    // Another character's events light nothing; nor do the hero's once it is
    // no longer followed.
    CharClient::CCharacter* healer = CharClientContext()->CharacterGet(HEALER);
    EXPECT_EQ(started([&] { healer->Notify(&N::OnDied, 0u); }), V{});
    events.Follow(nullptr);
    EXPECT_FALSE(m_hero->HasListeners());
    EXPECT_EQ(started([&] { m_hero->Notify(&N::OnDied, 0u); }), V{});
}

}  // namespace
