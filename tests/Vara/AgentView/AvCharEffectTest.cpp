/*
 * Drives CAvCharEffect with a fake character and checks which effects it creates, plays, stops,
 * places and preloads. A test sets plain fields on FakeEffectHost, calls the component as the game
 * would, then reads what RecordingEffects logged or what the host collected in its decal and scene
 * lists. Time, random values and positions come from the host, so they change when a test changes
 * them and results repeat. Most tests share one fixture, while a second fixture builds and loads a
 * small content pack for the glider's dye colours. Effect ids count up from 1 in creation order,
 * which is why expected log lines can name them.
 */
#include "Vara/AgentView/AvCharEffect.h"

#include <cmath>

#include "Core/Basics/DataCheck.h"
#include "Engine/Map/MapMorphRegion.h"
#include "Vara/Content/ContentTypes.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tests/Vara/AgentView/AvGearFakes.h"

#include <gtest/gtest.h>

using namespace AgentView;
using avtest::RecordingEffects;

namespace {

// The id the host reports as its own. It turns up as "src 7 tgt 7" in expected log lines, so
// changing it breaks those strings.
constexpr uint32_t OWN = 7;
// Stands for another agent. The host knows a position for this id and for OWN; other ids have
// none.
constexpr uint32_t OTHER = 9;

// A character whose state the test sets.
class FakeEffectHost final : public IAvCharEffectHost {
public:
    // Tests set the pointer to null to take the model away, and must then call OnModelChanged for
    // the component to be told.
    IAvModel* GetModel() override { return model; }
    uint32_t GetAgentId() override { return OWN; }
    bool IsControlled() override { return controlled; }
    bool IsPlayer() override { return player; }
    bool ShowsEffectsFromOthers() override { return showsOthers; }
    float GetScale() override { return 1.0f; }
    void GetPosition(SectionPoint* out) override { *out = position; }
    // The character faces along +x. The requested-effect test depends on this when it expects an x
    // offset and no y offset.
    void GetFacing(float out[3]) override { out[0] = 1, out[1] = 0, out[2] = 0; }
    void GetVelocity(float out[3]) override {
        for (int i = 0; i < 3; ++i)
            out[i] = velocity[i];
    }
    float GetRadius() override { return 40.0f; }
    float GetHeight() override { return height; }
    uint32_t GetMovementMode() override { return mode; }
    uint32_t GetMedium() override { return medium; }
    Token64 GetGroundSurface() override { return surface; }
    uint32_t GetStateWord() override { return 0; }
    uint32_t GetViewFlags() override { return 0; }
    uint32_t GetRaceKey() override { return race; }
    uint32_t GetProfession() override { return 0; }
    uint32_t GetWeaponUseState() override { return 0; }
    const AvItemDef* GetMainHandWeapon() override { return mainHand; }
    const AvItemDef* GetOffHandWeapon() override { return nullptr; }
    bool HasAquaticHelm() override { return aquaticHelm; }
    // A bone the test has not entered fails and leaves the output untouched. The footstep test
    // uses this to send a footstep event that has no place to happen.
    bool GetBonePosition(Token64 bone, SectionPoint* out) override {
        auto it = bones.find(bone.Bits());
        if (it == bones.end())
            return false;
        *out = it->second;
        return true;
    }
    // Three outcomes: OTHER stands at x = 100, OWN gives the character's own position, and an
    // unknown id returns false without writing the output.
    bool GetAgentPosition(uint32_t agent, SectionPoint* out) override {
        if (agent != OTHER)
            return agent == OWN ? (*out = position, true) : false;
        *out = {100, 0, 0, 0};
        return true;
    }
    float GetAgentRadius(uint32_t) override { return 30.0f; }
    // Other agents face along +y, at right angles to the character's own +x, so a result shows
    // whose facing was used.
    void GetAgentFacing(uint32_t, float out[3]) override { out[0] = 0, out[1] = 1, out[2] = 0; }
    uint32_t GetControlledAgentId() override { return controlled ? OWN : 0; }
    // No agent has a model here, whatever its position. The targeted-effect test needs this to see
    // the effect refused.
    IAvModel* GetAgentModel(uint32_t) override { return nullptr; }
    IAvModel* GetHandModel(bool) override { return nullptr; }
    // The map's operator[] adds a missing id with the value 0, so a buff the test never mentioned
    // simply has no stacks.
    uint32_t GetBuffStacks(uint32_t id) override { return stacks[id]; }
    // Fills at most capacity entries and returns the number written, not the number the character
    // has.
    uint32_t GetBuffs(AvBuff* out, uint32_t capacity) override {
        uint32_t n = 0;
        for (const AvBuff& buff : buffs) {
            if (n < capacity)
                out[n++] = buff;
        }
        return n;
    }
    const AvCharSkillDef* FindSkill(uint32_t id) override { return skills.count(id) ? skills[id] : nullptr; }
    const AvCharSkillDef* GetSkillBarSkill(uint32_t slot) override { return bar.count(slot) ? bar[slot] : nullptr; }
    // Tests for the key and not the value, so an entry holding null still exists. One preload test
    // depends on telling these two cases apart.
    bool HasConfigEntry(uint32_t entry) override { return config.count(entry) != 0; }
    // Checks for the key before using operator[]. A plain operator[] would insert a null skill for
    // an absent entry, and HasConfigEntry would report that entry as present from then on.
    const AvCharSkillDef* GetConfigSkill(uint32_t entry) override { return config.count(entry) ? config[entry] : nullptr; }
    // Skills are keyed by the text GuidToStr writes, so a test must spell its key in exactly that
    // form: upper case, with hyphens and no braces.
    const AvCharSkillDef* FindSkillByGuid(const Guid& guid) override {
        char text[40];
        GuidToStr(guid, text, sizeof text);
        return byGuid.count(text) ? byGuid[text] : nullptr;
    }
    uint32_t GetMapId() override { return mapId; }
    const AvEmoteDef* FindEmote(uint32_t) override { return emote; }
    uint32_t GetLootState() override { return 0; }
    bool IsPrizeVisible() override { return true; }
    uint32_t GetTimeMs() override { return now; }
    ContentTimeOfDay GetTimeOfDay() override { return time; }
    bool AllowsFootprint(const SectionPoint&) override { return true; }
    void AddDecal(const AvDecal& decal) override { decals.push_back(decal); }
    // Never finds ground, so placements that want to align to it must use their fallback.
    bool CastGround(const SectionPoint&, float, float[3]) override { return false; }
    void ShakeCamera(uint32_t) override {}
    void Rumble(float, float) override {}
    // A fixed middle value keeps whatever depends on chance the same from run to run.
    float Random01() override { return 0.5f; }
    void OnAttachPointBegin(Token64) override {}
    void OnAttachPointEnd(Token64) override {}
    void ApplyProxyTint() override {}
    void ResetSelectionEffect() override {}
    bool IsPlayerUnderWater() override { return playerUnder; }
    uint32_t GetAnimationState() override { return 0; }
    void ClearModelAnimationControl() override {}
    bool HasScene(uint32_t) override { return scenesExist; }
    // Scene calls, flags, the underwater look and the audio state all append to one list. A test
    // can therefore check their order relative to each other, not just that they happened.
    void PlayScene(uint32_t scene) override { scenes.push_back("play " + std::to_string(scene)); }
    void StopScene(uint32_t scene) override { scenes.push_back("stop " + std::to_string(scene)); }
    void RecreateScene(uint32_t scene) override { scenes.push_back("remake " + std::to_string(scene)); }
    void SetAmbienceDepth(float) override {}
    // Answers from a set the test fills. PlayScene logs but does not add to that set, so a test
    // that needs a running scene must insert it by hand.
    bool IsScenePlaying(uint32_t scene) override { return playing.count(scene) != 0; }
    void SetSceneFlag(uint32_t flag) override { scenes.push_back("flag " + std::to_string(flag)); }
    void SetUnderwaterLook(bool on) override { scenes.push_back(on ? "look on" : "look off"); }
    uint32_t GetPostProcessLevel() override { return postLevel; }
    // Reduces the value to two words: the deep state logs "audio deep" and any other value logs
    // "audio above".
    void SetAudioState(Token64, Token64 value) override {
        scenes.push_back(value == AV_AUDIO_STATE_DEEP ? "audio deep" : "audio above");
    }

    avtest::FakeModel shown{u"char", 0, true};
    // Points at this object's own member, so a copied host would still refer to the model of the
    // one it was copied from.
    IAvModel* model = &shown;
    bool controlled = false;
    bool player = true;
    bool showsOthers = true;
    // Height runs downwards: the water plane lies at z = 0, negative z is above it and positive z
    // below. The default of -10 therefore starts the character out of the water.
    SectionPoint position{0, 0, -10, 0};
    float velocity[3] = {0, 0, 0};
    float height = 60.0f;
    uint32_t mode = AV_MOVE_GROUND;
    uint32_t medium = AV_MEDIUM_GROUND;
    Token64 surface{uint64_t{0x5244}};
    uint32_t race = 0;
    const AvItemDef* mainHand = nullptr;
    bool aquaticHelm = false;
    std::map<uint64_t, SectionPoint> bones;
    std::map<uint32_t, uint32_t> stacks;
    std::vector<AvBuff> buffs;
    std::map<uint32_t, const AvCharSkillDef*> skills;
    std::map<uint32_t, const AvCharSkillDef*> bar;
    std::map<uint32_t, const AvCharSkillDef*> config;
    std::map<std::string, const AvCharSkillDef*> byGuid;
    uint32_t mapId = 0;
    bool scenesExist = true;
    const AvEmoteDef* emote = nullptr;
    // Milliseconds. The clock stands still until a test adds to it, so intervals can be checked to
    // the exact millisecond.
    uint32_t now = 100000;
    // Noon, which the weapon effects count as day.
    ContentTimeOfDay time = ContentTimeOfDayInit(12, 0, 0);
    std::vector<AvDecal> decals;
    std::vector<std::string> scenes;
    std::set<uint32_t> playing;
    uint32_t postLevel = 0;
    bool playerUnder = false;
};

// GoogleTest builds a new fixture for each test, so logs, counts and effect ids start afresh.
// Members are destroyed in reverse order, so fx goes first, while the effects, the host and the
// skill it was shown still exist. Moving fx up the list would break that.
class AvEffectTest : public ::testing::Test {
protected:
    // A buff skill with an application and a lasting effect.
    void MakeBuff(uint32_t id, uint32_t buffFlags) {
        // The last number of an entry is its slot, here 2 and 0. The two entries use different
        // effects, so creating both shows up as two "create" lines.
        entries[0] = {effects.Def("11111111-0000-0000-0000-000000000001"), 0, Token64{"chest"}, 0, 2};
        entries[1] = {effects.Def("11111111-0000-0000-0000-000000000002"), 1, Token64{"chest"}, 0, 0};
        skill.id = id;
        skill.hasBuff = true;
        skill.buffFlags = buffFlags;
        skill.entries = entries;
        skill.entryCount = 2;
        // The host keeps a pointer to the one skill member. A second MakeBuff in the same test
        // would rewrite that record, and both ids would then lead to it.
        host.skills[id] = &skill;
    }

    RecordingEffects effects;
    FakeEffectHost host;
    AvAttachEntry entries[2];
    AvCharSkillDef skill;
    CAvCharEffect fx{&host};
};

// The three calls made without a model must create nothing. The first model to arrive then brings
// back the buffs the host lists, and a further model change must not do so again. Losing the model
// resets this, so the next one rebuilds once more.
TEST_F(AvEffectTest, WithoutAModelNothingPlaysAndTheFirstModelRebuildsTheBuffsOnce) {
    MakeBuff(50, 0);
    host.model = nullptr;
    host.stacks[50] = 1;
    // The rebuild needs the buff in the host's own list, because the OnBuffAdded below arrives
    // while there is no model to show it on.
    host.buffs = {{50, OWN}};
    fx.OnBuffAdded({50, OWN});
    fx.PlayHitEffects(nullptr, OTHER, false, nullptr, 0, 0);
    fx.OnLand();
    EXPECT_EQ(effects.Count("create"), 0u);
    host.model = &host.shown;
    fx.OnModelChanged();
    EXPECT_EQ(fx.GetBuffEffectCount(), 1u);
    // Kept as a reference number, since the rebuild may create more than the one lasting effect
    // that GetBuffEffectCount reports.
    const size_t made = effects.Count("create");
    fx.OnModelChanged();  // a later model: no second rebuild
    EXPECT_EQ(effects.Count("create"), made);
    host.model = nullptr;
    fx.OnModelChanged();
    host.model = &host.shown;
    fx.OnModelChanged();  // the model came back: a first model again
    EXPECT_GT(effects.Count("create"), made);
}

// Walks the stack count through 1, 2, 1, 0, setting it on the host before each event. Effects are
// created on the first stack and the lasting one stops on the last; the steps in between change
// nothing.
TEST_F(AvEffectTest, TwoStacksOfABuffShareOneLastingEffect) {
    MakeBuff(50, 0);
    host.stacks[50] = 1;
    fx.OnBuffAdded({50, OWN});
    EXPECT_EQ(effects.Count("create"), 2u);  // application and lasting effect
    host.stacks[50] = 2;
    fx.OnBuffAdded({50, OWN});
    EXPECT_EQ(effects.Count("create"), 2u);
    host.stacks[50] = 1;
    fx.OnBuffRemoved({50, OWN});
    // One stack remains, so the removal event alone is not enough to end the effect.
    EXPECT_EQ(effects.Count("stop"), 0u);
    EXPECT_EQ(fx.GetBuffEffectCount(), 1u);
    host.stacks[50] = 0;
    fx.OnBuffRemoved({50, OWN});
    // Effect 1 was the application and effect 2 the lasting one, so the stop must name 2.
    EXPECT_EQ(effects.log.back(), "stop 2 flag 1");
    EXPECT_EQ(fx.GetBuffEffectCount(), 0u);
}

// Moves one buff between two counts: shown effects and stowed ones. Whenever it leaves one count
// it must appear in the other, so that drawing the weapons can bring it back without a new buff
// event.
TEST_F(AvEffectTest, ACombatOnlyBuffWaitsForDrawnWeaponsAndIsHeldBackAgainWhenSheathed) {
    MakeBuff(60, AV_BUFF_FLAG_COMBAT_ONLY);
    host.stacks[60] = 1;
    fx.OnBuffAdded({60, OWN});
    EXPECT_EQ(fx.GetBuffEffectCount(), 0u);
    EXPECT_EQ(fx.GetStowedBuffCount(), 1u);
    // Cleared so that the single "stop" counted further down can only come from sheathing the
    // weapons.
    effects.log.clear();
    fx.SetWeaponsDrawn(true);
    ASSERT_EQ(fx.GetBuffEffectCount(), 1u);
    // Shown again on the whole model, not at its attach point.
    EXPECT_EQ(effects.log.back(), "play 2 flags 7 point 0");
    fx.SetWeaponsDrawn(false);
    EXPECT_EQ(fx.GetBuffEffectCount(), 0u);
    EXPECT_EQ(fx.GetStowedBuffCount(), 1u);
    EXPECT_EQ(effects.Count("stop"), 1u);
    // A transformation with flag 0x10 holds it back even with weapons drawn.
    fx.SetWeaponsDrawn(true);
    EXPECT_EQ(fx.GetBuffEffectCount(), 1u);
    fx.OnTransformationChanged(true, 0x10);
    EXPECT_EQ(fx.GetBuffEffectCount(), 0u);
    // The character is still transformed, but without the flag. The buff returns, so it is the
    // flag and not the transformation that holds it back.
    fx.OnTransformationChanged(true, 0x0);
    EXPECT_EQ(fx.GetBuffEffectCount(), 1u);
}

// Types 5, 6 and 8 must give the effects of type 1, with flag 1 choosing the critical one: type 6
// with flag 1 creates type1Critical. From 9 upwards nothing plays and the data check records a
// failure.
TEST_F(AvEffectTest, HitsOfDamageTypesFiveToEightUseTypeOnesImpactAndNineAndAboveNone) {
    const AvEffectDef type1Hit = effects.Def("551E3742-A99A-408B-96EE-6C1F44B3714F");
    const AvEffectDef type1Critical = effects.Def("AE8B44FA-8295-4E58-8DC6-783BD45DEA32");
    const AvEffectDef type0Hit = effects.Def("86C63F47-3417-40FE-AAB3-BD07E1D4B2C2");
    struct Case {
        uint32_t damageType, flags;
        AvEffectDef expected;
    };
    const Case cases[] = {{0, 0, type0Hit},     {1, 0, type1Hit}, {5, 0, type1Hit},
                          {6, 1, type1Critical}, {8, 0, type1Hit}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damageType);
        // Emptied for each case, so the comparison also proves that a hit creates exactly one
        // effect.
        effects.effectDefs.clear();
        fx.PlayHitEffects(nullptr, OTHER, false, nullptr, c.damageType, c.flags);
        EXPECT_EQ(effects.Created(), std::vector<AvEffectDef>{c.expected});
    }
    effects.effectDefs.clear();
    // The failure counter is compared with a reading taken just before, since it need not be zero
    // when the test starts.
    const unsigned failures = DataCheckGetFailures();
    fx.PlayHitEffects(nullptr, OTHER, false, nullptr, 9, 0);
    // The largest 32-bit value must be refused as 9 is, so the limit also holds at the far end of
    // the range.
    fx.PlayHitEffects(nullptr, OTHER, false, nullptr, 0xFFFFFFFF, 0);
    EXPECT_TRUE(effects.Created().empty());
    EXPECT_GT(DataCheckGetFailures(), failures);
    fx.PlayDeathEffects(9);
    fx.PlayDeathEffects(1);  // no death effect for type 1
    EXPECT_TRUE(effects.Created().empty());
    fx.PlayDeathEffects(2);
    EXPECT_EQ(effects.Created(), std::vector<AvEffectDef>{effects.Def("6C42CF47-6E97-417B-9C4A-4A80938D6FDC")});
}

// Switching effects off blocks new hits and landings but does not reach back: the buff effect
// already running gets no stop. Once switched on again, a single hit adds exactly one creation.
TEST_F(AvEffectTest, SuppressedEffectsPlayNoHitsWhileRunningBuffEffectsStay) {
    MakeBuff(50, 0);
    host.stacks[50] = 1;
    fx.OnBuffAdded({50, OWN});
    const size_t made = effects.Count("create");
    fx.SetEffectsEnabled(false);
    fx.PlayHitEffects(nullptr, OTHER, false, nullptr, 0, 1);
    fx.OnLand();
    EXPECT_EQ(effects.Count("create"), made);
    EXPECT_EQ(effects.Count("stop"), 0u);
    fx.SetEffectsEnabled(true);
    fx.PlayHitEffects(nullptr, OTHER, false, nullptr, 0, 1);
    EXPECT_EQ(effects.Count("create"), made + 1);
}

// With refuse set, each attempt to create yields no effect. The callers must then neither play it
// nor keep it, so the emote count and the prize handle stay at 0.
TEST_F(AvEffectTest, EffectsThatCannotBeMadePlayNothingOnEmoteDeathAndPrizePaths) {
    AvEmoteEffect emoteEffects[2] = {{effects.Def("22222222-0000-0000-0000-000000000001"), 500, 0, 0, {}},
                                     {effects.Def("22222222-0000-0000-0000-000000000002"), 0, 1, 0, {}}};
    AvEmoteDef emote{emoteEffects, 2};
    host.emote = &emote;
    effects.refuse = true;
    fx.PlayEmote(3);
    fx.PlayDeathEffects(2);
    fx.CreatePrizeEffect();
    fx.UpdatePrizeEffect(2, false);
    EXPECT_EQ(effects.Count("play"), 0u);
    EXPECT_EQ(fx.GetEmoteEffectCount(), 0u);
    EXPECT_EQ(fx.GetPrizeEffect(), 0u);
    effects.refuse = false;
    fx.PlayEmote(3);
    EXPECT_EQ(fx.GetEmoteEffectCount(), 2u);
    // The first successful creation has id 1 and is the first log line, so the refused attempts
    // used up no ids and left no trace.
    EXPECT_EQ(effects.log[0], "create 1 def " + std::to_string(emoteEffects[0].effect) + " ms 500 flags 0 src 7 tgt 7");
    // A time of 0 in the emote entry is passed on as -1, whereas the 500 of the first entry is
    // passed on unchanged.
    EXPECT_EQ(effects.log[2], "create 2 def " + std::to_string(emoteEffects[1].effect) + " ms -1 flags 1 src 7 tgt 7");
}

// The effect is created but neither played on the model nor counted among the emote effects, even
// though its offset is all zeros. The 0x2 in the entry decides this, not the offset.
TEST_F(AvEffectTest, AnEmoteEntryPlacedAtAZeroOffsetRunsFreeAndIsNotKept) {
    AvEmoteEffect placed{effects.Def("22222222-0000-0000-0000-000000000003"), 0, 0, 0x2, {}};
    AvEmoteDef emote{&placed, 1};
    host.emote = &emote;
    fx.PlayEmote(4);
    EXPECT_EQ(effects.Count("create"), 1u);
    EXPECT_EQ(effects.Count("play"), 0u);
    EXPECT_EQ(fx.GetEmoteEffectCount(), 0u);
}

TEST_F(AvEffectTest, AFootprintNeedsTwentyUnitsFromTheFeetLastOne) {
    host.controlled = true;
    host.bones[g_avToeBones[0].Bits()] = {0, 10, 0, 0};
    // Distance is measured from the last print actually left. The step to 20 leaves one; 39.9 is
    // 19.9 further, 396.01 when squared, and is refused; 40 is again measured from 20, because the
    // refused step did not move the stored point.
    for (float x : {20.0f, 39.9f, 40.0f}) {
        host.bones[g_avBallBones[0].Bits()] = {x, 0, 0, 0};
        host.bones[g_avToeBones[0].Bits()] = {x, 10, 0, 0};
        fx.LeaveFootprint(0);
    }
    // 20 (400 squared from the origin), not 39.9 (399.0), then 40 (exactly 400).
    ASSERT_EQ(host.decals.size(), 2u);
    EXPECT_FLOAT_EQ(host.decals[1].position.x, 40.0f);
    EXPECT_EQ(host.decals[0].materialFileId, 198738u);
    EXPECT_EQ(host.decals[0].textureFileId, 198728u);
    EXPECT_FLOAT_EQ(host.decals[0].textureOffset[0][0], -1.0f);
    // Toe straight along +y from the ball: yaw pi/2 - pi/2.
    EXPECT_NEAR(host.decals[0].yaw, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(host.decals[0].lifetime, 12.5f);
    // The other foot has a point of its own.
    host.bones[g_avBallBones[1].Bits()] = {40.0f, 0, 0, 0};
    host.bones[g_avToeBones[1].Bits()] = {40.0f, 10, 0, 0};
    fx.LeaveFootprint(1);
    EXPECT_EQ(host.decals.size(), 3u);
}

// One print is left with race 1, then three attempts must leave none: race 5, standing still, and
// a weapon with a footfall effect. Each attempt moves the ball bone 100 units on, so the minimum
// distance cannot be what refuses it.
TEST_F(AvEffectTest, FootprintsFollowRaceStandingAndFootfallWeapons) {
    host.controlled = true;
    host.bones[g_avBallBones[0].Bits()] = {100, 0, 0, 0};
    host.bones[g_avAnkleBones[0].Bits()] = {90, 0, 0, 0};
    host.bones[g_avToeBones[0].Bits()] = {100, 10, 0, 0};
    // The ankle at x = 90 and the ball at x = 100 give a direction along +x, which is a yaw of
    // pi/2. Measured from ball to toe it would be +y and a yaw of 0, so the result shows which
    // bones were used.
    host.race = 1;  // ankle to ball: along +x
    fx.LeaveFootprint(0);
    ASSERT_EQ(host.decals.size(), 1u);
    EXPECT_NEAR(host.decals[0].yaw, 1.5707963f, 1e-6f);
    EXPECT_FLOAT_EQ(host.decals[0].width, 9.0f);
    host.race = 5;
    host.bones[g_avBallBones[0].Bits()] = {200, 0, 0, 0};
    fx.LeaveFootprint(0);
    host.race = 0;
    host.mode = AV_MOVE_GROUND_STANDING;
    host.bones[g_avBallBones[0].Bits()] = {300, 0, 0, 0};
    fx.LeaveFootprint(0);
    host.mode = AV_MOVE_GROUND;
    AvItemDef boots;
    boots.itemType = AV_ITEM_TYPE_WEAPON;
    // The footfall effect sits on the main-hand weapon and suppresses the print as well as
    // replacing the footstep below.
    boots.footfall = effects.Def("33333333-0000-0000-0000-000000000001");
    host.mainHand = &boots;
    host.bones[g_avBallBones[0].Bits()] = {400, 0, 0, 0};
    fx.LeaveFootprint(0);
    EXPECT_EQ(host.decals.size(), 1u);
    // The footfall effect replaces the surface's footstep too.
    fx.PlayFootstep({0, 0, 0, 0});
    EXPECT_EQ(effects.Created(), std::vector<AvEffectDef>{boots.footfall});
}

// Follows the 500 ms timer: 499 ms after a step there is none, and one more millisecond brings the
// next. The distance check and the standing mode then block a step although a full second has
// passed.
TEST_F(AvEffectTest, WalkingOnGroundStepsAtLeastEveryHalfSecondAndStandingDoesNot) {
    const float observer[3] = {0, 0, -100};
    const AvEffectDef step = CAvCharEffect::LookupEffect(AV_FX_FOOTSTEP_1);
    ASSERT_NE(step, 0u);
    fx.Advance(0.016f, observer, 0.0f);  // 500 ms since construction
    EXPECT_EQ(effects.Created().size(), 1u);
    host.now += 499;
    fx.Advance(0.016f, observer, 0.0f);
    EXPECT_EQ(effects.Created().size(), 1u);
    host.now += 1;
    fx.Advance(0.016f, observer, 0.0f);
    EXPECT_EQ(effects.Created().size(), 2u);
    host.now += 200;  // an animation footstep resets the timer
    fx.OnModelEvent(AV_EVENT_FOOTSTEP_0);  // without the bone: no step
    // Once the bone exists, the same event makes a step at its position.
    host.bones[g_avBallBones[0].Bits()] = {1, 2, 3, 0};
    fx.OnModelEvent(AV_EVENT_FOOTSTEP_0);
    EXPECT_EQ(effects.Created().size(), 3u);
    // 600 ms after the last timed step but only 400 ms after the animation's, so no step is due. A
    // timer that ignored animation footsteps would fire here.
    host.now += 400;
    fx.Advance(0.016f, observer, 0.0f);
    EXPECT_EQ(effects.Created().size(), 3u);
    host.now += 1000;
    fx.Advance(0.016f, observer, 1000000.0f);  // too far from the controlled character
    host.mode = AV_MOVE_GROUND_STANDING;
    fx.Advance(0.016f, observer, 0.0f);
    EXPECT_EQ(effects.Created(), (std::vector<AvEffectDef>{step, step, step}));
}

TEST_F(AvEffectTest, AMovingCharacterPloughsTheMorphRegionAlongItsLastStepAndStoppingClearsIt) {
    const float observer[3] = {0, 0, -100};
    // Fetched once and read after each Advance, so the component must go on updating the same
    // object and not hand out a new one.
    const MorphSource* source = fx.GetMorphSource();
    // At 210 units per second, 0.1 s covers 21 units, so the trail ends at x = -21, behind a
    // character standing at 0.
    host.velocity[0] = 210.0f;
    fx.Advance(0.1f, observer, 0.0f);
    EXPECT_FLOAT_EQ(source->p0.x, 0.0f);  // from where it stands back along its step
    EXPECT_FLOAT_EQ(source->p1.x, -21.0f);
    EXPECT_FLOAT_EQ(source->p1.z, -10.0f);
    EXPECT_FLOAT_EQ(source->radius, 40.0f);
    EXPECT_FLOAT_EQ(source->strength, 0.1f);  // speed / 210 x 0.1
    host.medium = AV_MEDIUM_AIR;
    fx.Advance(0.1f, observer, 0.0f);
    EXPECT_EQ(source->radius, 0.0f) << "in the air the trail stops";
    // Going from air to water brings the trail back, so the zero radius that follows can only come
    // from the distance.
    host.medium = AV_MEDIUM_WATER;
    fx.Advance(0.1f, observer, 0.0f);
    EXPECT_FLOAT_EQ(source->radius, 40.0f);
    fx.Advance(0.1f, observer, 1000000.0f);
    EXPECT_EQ(source->radius, 0.0f) << "too far from the controlled character";
}

// Follows the load count of each effect. Preloading adds one per use, a repeated preload adds
// nothing, and a changed slot, an explicit unload or the component's end takes back what was
// added. An effect used by two skills is counted twice, so releasing one use leaves it loaded for
// the other.
TEST_F(AvEffectTest, TheControlledCharacterPreloadsItsBarLevelUpAndMapSkillsOnceAndReleasesThemAtTheEnd) {
    // Entries in slot order whatever their order in the record. Skills are
    // content: they outlive the component, which reads them at its end.
    static const AvAttachEntry swingEntries[2] = {{51, 0, Token64{}, 0, 5}, {52, 0, Token64{}, 0, 0}};
    static const AvAttachEntry otherEntries[1] = {{53, 0, Token64{}, 0, 19}};
    static const AvAttachEntry levelEntries[1] = {{54, 0, Token64{}, 0, 2}};
    static const AvAttachEntry mapEntries[1] = {{55, 0, Token64{}, 0, 0}};
    static const AvCharSkillDef swing{.id = 1, .entries = swingEntries, .entryCount = 2};
    static const AvCharSkillDef other{.id = 2, .entries = otherEntries, .entryCount = 1};
    static const AvCharSkillDef levelUp{.id = 3, .entries = levelEntries, .entryCount = 1};
    static const AvCharSkillDef mapSkill{.id = 4, .entries = mapEntries, .entryCount = 1};
    host.bar[0] = &swing;
    host.bar[18] = &other;
    host.config[408] = &levelUp;
    host.byGuid["3162C212-5B98-4E03-8741-AD856396A237"] = &mapSkill;
    host.mapId = 212;
    // With no scenes present, preloading has to make them, which the "remake 2" line confirms.
    host.scenesExist = false;

    fx.PreloadEffects(true);
    EXPECT_TRUE(effects.preloadOrder.empty()) << "only the controlled character preloads";
    host.controlled = true;
    fx.PreloadEffects(true);
    const AvEffectDef fixed = effects.Def("D265211A-B51B-4660-9A2F-5967C491A4B9");
    // The order is bar slot 0 with its entries sorted by slot (52 in slot 0, then 51 in slot 5),
    // bar slot 18, the level-up skill, one fixed effect and finally the map's skill.
    EXPECT_EQ(effects.preloadOrder, (std::vector<AvEffectDef>{52, 51, 53, 54, fixed, 55}));
    EXPECT_TRUE(fx.GetFlags() & AVFX_FLAG_PRELOADED);
    EXPECT_NE(std::find(host.scenes.begin(), host.scenes.end(), "remake 2"), host.scenes.end())
        << "the underwater scenes are made with the preloads";
    fx.PreloadSkillBarEffects();
    EXPECT_EQ(effects.loaded[51], 1) << "once";

    // The host's bar changes first, then the event passes the old skill. The component releases 53
    // for the old one and loads 54 for the new one, which the level-up skill had already loaded
    // once, giving 2.
    host.bar[18] = &levelUp;
    fx.OnSkillBarSlotChanged(18, &other);
    EXPECT_EQ(effects.loaded[53], 0);
    EXPECT_EQ(effects.loaded[54], 2);
    {
        // A second component on the same host adds its own loads to the shared counts, and leaving
        // the block must take off exactly those.
        CAvCharEffect gone{&host};
        gone.PreloadSkillBarEffects();
        EXPECT_EQ(effects.loaded[52], 2);
    }
    EXPECT_EQ(effects.loaded[52], 1) << "a component's end releases its preloads";
    fx.UnloadSkillBarEffects();
    // A second unload must change nothing. Without that rule it would take the counts below what
    // is really held.
    fx.UnloadSkillBarEffects();
    EXPECT_EQ(effects.loaded[51], 0);
    EXPECT_EQ(effects.loaded[54], 1) << "the level-up skill stays until the end";
    EXPECT_FALSE(fx.GetFlags() & AVFX_FLAG_PRELOADED);
}

TEST_F(AvEffectTest, AConfigurationWithoutItsLevelUpSkillPreloadsTheRest) {
    static const AvAttachEntry entries1[1] = {{61, 0, Token64{}, 0, 0}};
    static const AvCharSkillDef bar{.id = 1, .entries = entries1, .entryCount = 1};
    host.controlled = true;
    host.bar[4] = &bar;
    // HasConfigEntry answers true for this entry while GetConfigSkill returns null, so the
    // presence of an entry does not promise a skill.
    host.config[409] = nullptr;  // the entry exists but names nothing
    fx.PreloadSkillBarEffects();
    EXPECT_EQ(effects.preloadOrder, (std::vector<AvEffectDef>{61}));
}

// While a stun effect is held, another start keeps it: same handle and still one creation. Only
// after StopStun does a new start create a second effect.
TEST_F(AvEffectTest, ASecondStunKeepsTheFirstUntilItIsStopped) {
    fx.StartStun(OTHER, 0);
    const AvEffect first = fx.GetStunEffect();
    ASSERT_NE(first, 0u);
    fx.StartStun(OTHER, 4);
    EXPECT_EQ(fx.GetStunEffect(), first);
    EXPECT_EQ(effects.Count("create"), 1u);
    fx.StopStun();
    EXPECT_EQ(effects.log.back(), "stop 1 flag 1");
    fx.StartStun(OTHER, 4);
    EXPECT_NE(fx.GetStunEffect(), first);
    EXPECT_EQ(effects.Count("create"), 2u);
    fx.StartStun(OTHER, 5);  // kind 5 only for the controlled character
    fx.StartStun(OTHER, 2);  // unknown kinds do nothing
    EXPECT_EQ(effects.Count("create"), 2u);
}

// Switched on twice, a configured effect replaces the one it holds (the
// old one stops: nothing runs on out of reach) and the prize switch keeps
// the one sparkle it shows; switched off, each leaves nothing running.
TEST_F(AvEffectTest, AnEffectSwitchedOnTwiceLeavesOneRunning) {
    // Switch 0 takes its effect from configuration value 398 and the prize switch from 397, so
    // each must be filled in before its switch is used.
    effects.configured[398] = effects.Def("22222222-0000-0000-0000-000000000398");
    fx.SetConfiguredEffect(0, true);
    fx.SetConfiguredEffect(0, true);
    // Two were created but one is alive, so the second call stopped the first effect before its
    // handle was lost.
    EXPECT_EQ(effects.Count("create"), 2u);
    EXPECT_EQ(effects.alive.size(), 1u);
    fx.SetConfiguredEffect(0, false);
    EXPECT_TRUE(effects.alive.empty());

    effects.configured[397] = effects.Def("C8CE1605-EB57-4D73-ACA3-D83D3B443E56");
    fx.SetPrizeSwitch(true);
    const AvEffect prize = fx.GetPrizeEffect();
    ASSERT_NE(prize, 0u);
    fx.SetPrizeSwitch(true);
    EXPECT_EQ(fx.GetPrizeEffect(), prize);
    EXPECT_EQ(effects.alive.size(), 1u);
    fx.SetPrizeSwitch(false);
    EXPECT_TRUE(effects.alive.empty());
}

// The first surfacing sounds, and the one 400 ms later is dropped. The last comes 1001 ms after
// the first but only 601 ms after the dropped one, so a count of 2 also shows that a dropped
// surfacing does not restart the second.
TEST_F(AvEffectTest, TheCameraSurfacingTwiceWithinASecondSoundsOnce) {
    host.controlled = true;
    const float under[3] = {0, 0, 50}, above[3] = {0, 0, -5};
    fx.UpdateUnderwaterCamera(above);
    fx.UpdateUnderwaterCamera(under);
    fx.UpdateUnderwaterCamera(above);
    host.now += 400;
    fx.UpdateUnderwaterCamera(under);
    fx.UpdateUnderwaterCamera(above);
    host.now += 601;
    fx.UpdateUnderwaterCamera(under);
    fx.UpdateUnderwaterCamera(above);
    size_t surfacings = 0;
    // Scene 0 is the surfacing sound. The whole line is compared because other scene calls share
    // the list, and each match adds 1.
    for (const std::string& line : host.scenes)
        surfacings += line == "play 0";
    EXPECT_EQ(surfacings, 2u);
}

// The top of the character is z minus height. At z = 80 it is at 20, below the plane, and both
// effects run; at z = 50 it is at -10, out of the water, and both end. Without the helm the
// underwater effect runs alone.
TEST_F(AvEffectTest, TheBreathingEffectNeedsAnAquaticHelmAndTheCharactersTopUnderWater) {
    host.aquaticHelm = true;
    host.position.z = 80.0f;  // 20 below the plane with height 60
    fx.UpdateUnderwaterEffects();
    EXPECT_NE(fx.GetUnderwaterEffect(), 0u);
    EXPECT_NE(fx.GetBreathingEffect(), 0u);
    host.position.z = 50.0f;  // the head above the water plane
    fx.UpdateUnderwaterEffects();
    EXPECT_EQ(fx.GetUnderwaterEffect(), 0u);
    EXPECT_EQ(fx.GetBreathingEffect(), 0u);
    host.position.z = 80.0f;
    host.aquaticHelm = false;
    fx.UpdateUnderwaterEffects();
    EXPECT_NE(fx.GetUnderwaterEffect(), 0u);
    EXPECT_EQ(fx.GetBreathingEffect(), 0u);
}

TEST_F(AvEffectTest, AfterTwentyOneHoursDayOnlyWeaponEffectsGoAndNightOnesCome) {
    // One entry for day, one for night and one for both. Two of them are active at any hour, so
    // the count stays 2 across a change and the test has to look at stops and creations instead.
    AvWeaponEffectEntry entries[3] = {
        {effects.Def("44444444-0000-0000-0000-000000000001"), 0, AV_WEAPON_FX_VARIANT_CLEAR | AV_WEAPON_FX_DAY},
        {effects.Def("44444444-0000-0000-0000-000000000002"), 0, AV_WEAPON_FX_VARIANT_CLEAR | AV_WEAPON_FX_NIGHT},
        {effects.Def("44444444-0000-0000-0000-000000000003"), 0,
         AV_WEAPON_FX_VARIANT_CLEAR | AV_WEAPON_FX_DAY | AV_WEAPON_FX_NIGHT},
    };
    AvItemDef sword;
    sword.itemType = AV_ITEM_TYPE_WEAPON;
    sword.weaponEffects = entries;
    sword.weaponEffectCount = 3;
    AvItem item{&sword};
    host.mainHand = &sword;
    fx.SetWeaponsDrawn(true);
    EXPECT_EQ(fx.GetWeaponEffectCount(), 2u);  // day and always
    const float observer[3] = {0, 0, -100};
    // Night begins a second after 21:00:00, which still counts as day.
    host.time = ContentTimeOfDayInit(21, 0, 1);
    // The time of day is looked at again once 60 ms have passed: at 59 ms the day effect still
    // runs, at 60 ms it is swapped.
    host.now += 59;
    // The large distance keeps walking footsteps from being created, which would otherwise end up
    // last in the list of created effects checked below.
    fx.Advance(0.016f, observer, 2e6f);
    EXPECT_EQ(fx.GetWeaponEffectCount(), 2u);  // not yet: 59 ms
    host.now += 1;
    fx.Advance(0.016f, observer, 2e6f);
    ASSERT_EQ(fx.GetWeaponEffectCount(), 2u);
    // A single stop means the entry valid by day and night kept running and was not restarted with
    // the others.
    EXPECT_EQ(effects.Count("stop"), 1u);
    EXPECT_EQ(effects.Created().back(), entries[1].mainHand);
    host.time = ContentTimeOfDayInit(21, 0, 0);
    host.now += 60;
    fx.Advance(0.016f, observer, 2e6f);
    EXPECT_EQ(effects.Count("stop"), 2u);
    EXPECT_EQ(effects.Created().back(), entries[0].mainHand);
    // Removal takes the item and not its definition, and clears both remaining effects at once.
    fx.RemoveWeaponEffects(&item);
    EXPECT_EQ(fx.GetWeaponEffectCount(), 0u);
}

// Two material effects with priorities 2 and 5 are added lowest first, then reapplied highest
// first. The order must therefore come from the priority and not from the order of adding.
TEST_F(AvEffectTest, MaterialEffectsAreKeptByPriorityAndRemovalReappliesTheRest) {
    const AvEffectDef low = effects.Def("55555555-0000-0000-0000-000000000001");
    const AvEffectDef high = effects.Def("55555555-0000-0000-0000-000000000002");
    effects.kinds[low] = effects.kinds[high] = AV_EFFECT_DEF_KIND_MATERIAL;
    effects.priorities[low] = 2;
    effects.priorities[high] = 5;
    const AvEffect a = effects.Create(low, -1, 1, OWN, OWN, 1, 0);
    const AvEffect b = effects.Create(high, -1, 1, OWN, OWN, 1, 0);
    fx.AddEffectMaterial(a);
    fx.AddEffectMaterial(b);
    EXPECT_TRUE(fx.IsMaterialEffect(a));
    effects.log.clear();
    // Removing an id that was never added still reapplies the list, so callers need not check
    // whether an effect was a material one.
    fx.OnEffectRemoved(999);  // not listed: the rest still reapply, highest first
    EXPECT_EQ(effects.log, (std::vector<std::string>{"reapply 2", "reapply 1"}));
    fx.OnEffectRemoved(b);
    EXPECT_FALSE(fx.IsMaterialEffect(b));
}

// With agent 0 there is no one to point towards, so the character's own facing decides the
// direction. The effect gets a world transform and no "play", meaning it is not tied to the model.
TEST_F(AvEffectTest, ARequestedEffectWithoutAnAgentSitsAtTheRimAlongTheFacing) {
    fx.PlayRequestedEffect(0);
    ASSERT_EQ(effects.transforms.size(), 1u);
    const Matrix43& frame = effects.transforms.begin()->second;
    // The fourth column of the matrix holds the position.
    EXPECT_FLOAT_EQ(frame.m[0][3], 28.0f);  // radius 40 - 12 along +x
    EXPECT_FLOAT_EQ(frame.m[1][3], 0.0f);
    EXPECT_FLOAT_EQ(frame.m[2][3], -10.0f);
    EXPECT_EQ(effects.Count("play"), 0u);
}

// The arguments give the state left and then the state entered. Rising from under water and
// stepping in from the ground both give the surface effect, going under gives the dive effect, and
// entering water from the air gives the medium-change effect.
TEST_F(AvEffectTest, SurfacingAndDivingPlayAtTheWaterPlane) {
    const AvEffectDef surface = CAvCharEffect::LookupEffect(AV_FX_SURFACE);
    const AvEffectDef dive = CAvCharEffect::LookupEffect(AV_FX_DIVE);
    const AvEffectDef medium = CAvCharEffect::LookupEffect(AV_FX_MEDIUM_CHANGE);
    fx.OnMovementStateChanged(AV_MOVE_UNDER_WATER_SWIMMING, AV_MEDIUM_WATER, AV_MOVE_SURFACE_SWIMMING,
                              AV_MEDIUM_WATER);
    fx.OnMovementStateChanged(AV_MOVE_SURFACE_STANDING, AV_MEDIUM_WATER, AV_MOVE_UNDER_WATER_STANDING,
                              AV_MEDIUM_WATER);
    fx.OnMovementStateChanged(AV_MOVE_GROUND, AV_MEDIUM_GROUND, AV_MOVE_SURFACE_SWIMMING, AV_MEDIUM_WATER);
    fx.OnMovementStateChanged(AV_MOVE_GROUND, AV_MEDIUM_AIR, AV_MOVE_SURFACE_SWIMMING, AV_MEDIUM_WATER);
    EXPECT_EQ(effects.Created(), (std::vector<AvEffectDef>{surface, dive, surface, medium}));
    // The same surface effect is placed differently: at z = 1, just below the plane, when coming
    // from under water, and at exactly 0 when coming from the ground.
    EXPECT_FLOAT_EQ(effects.transforms[1].m[2][3], 1.0f);
    EXPECT_FLOAT_EQ(effects.transforms[3].m[2][3], 0.0f);
}

// Skin and skill both have an entry in slot 3, and exactly one effect is created each time. The
// skin's entry thus replaces the skill's and does not add to it, until the flag makes the skill
// use its own.
TEST_F(AvEffectTest, ASkillWithFlag0x200IgnoresTheWeaponSkinsEntries) {
    const AvAttachEntry skinEntries[1] = {{effects.Def("66666666-0000-0000-0000-000000000001"), 0, {}, 0, 3}};
    const AvAttachEntry skillEntries[1] = {{effects.Def("66666666-0000-0000-0000-000000000002"), 0, {}, 0, 3}};
    AvItemDef weapon;
    weapon.itemType = AV_ITEM_TYPE_WEAPON;
    weapon.skinEntries = skinEntries;
    weapon.skinEntryCount = 1;
    AvCharSkillDef cast;
    cast.entries = skillEntries;
    cast.entryCount = 1;
    fx.PlaySkillCastEffects(&cast, &weapon);
    EXPECT_EQ(effects.Created(), std::vector<AvEffectDef>{skinEntries[0].effect});
    effects.effectDefs.clear();
    cast.flags = AV_SKILL_FLAG_OWN_EFFECTS;
    fx.PlaySkillCastEffects(&cast, &weapon);
    EXPECT_EQ(effects.Created(), std::vector<AvEffectDef>{skillEntries[0].effect});
}

// The host finds no ground, so the effect must stay at the given point (5, 6, 7) and still be
// created. The scale of 1 matches the one the host reports.
TEST_F(AvEffectTest, GroundAlignedPlacementOverEmptySpaceFacesAlongTheFacingAtThePoint) {
    const AvEffect effect = fx.PlayEffectAt(effects.Def("77777777-0000-0000-0000-000000000001"), {5, 6, 7, 0}, 7);
    ASSERT_NE(effect, 0u);
    const Matrix43& frame = effects.transforms[effect];
    EXPECT_FLOAT_EQ(frame.m[0][3], 5.0f);
    EXPECT_FLOAT_EQ(frame.m[1][3], 6.0f);
    EXPECT_FLOAT_EQ(frame.m[2][3], 7.0f);
    EXPECT_FLOAT_EQ(effects.scales[effect], 1.0f);
}

// Uses its own objects instead of the fixture, so that the record is already marked missing when
// the component is constructed. A missing record gives 0 for its own row and leaves the others
// usable.
TEST(AvEffectLookup, ARowWhoseRecordIsMissingGivesNone) {
    RecordingEffects effects;
    effects.missing.insert("5518C1B9-7B1F-47C9-BDD6-7A8A8DFF7E3F");
    FakeEffectHost host;
    CAvCharEffect fx(&host);
    EXPECT_EQ(CAvCharEffect::LookupEffect(AV_FX_FOOTSTEP_FLAGGED), 0u);
    EXPECT_NE(CAvCharEffect::LookupEffect(AV_FX_FOOTSTEP_1), 0u);
    EXPECT_EQ(CAvCharEffect::LookupEffect(AV_FX_ROWS), 0u);
}

// Slot 15 belongs to the main hand and slot 17 to the off hand. The skin covers slot 15 alone, so
// one call mixes both sources, choosing for each hand separately.
TEST_F(AvEffectTest, StreaksStartPerHandFromTheWeaponSkinAndStopTogether) {
    const AvAttachEntry skinEntries[1] = {{effects.Def("88888888-0000-0000-0000-000000000001"), 0, {}, 0, 15}};
    const AvAttachEntry skillEntries[2] = {{effects.Def("88888888-0000-0000-0000-000000000002"), 0, {}, 0, 15},
                                           {effects.Def("88888888-0000-0000-0000-000000000003"), 0, {}, 0, 17}};
    AvItemDef weapon;
    weapon.itemType = AV_ITEM_TYPE_WEAPON;
    weapon.skinEntries = skinEntries;
    weapon.skinEntryCount = 1;
    AvCharSkillDef swing;
    swing.entries = skillEntries;
    swing.entryCount = 2;
    fx.StartStreaks(&swing, 1, OTHER, &weapon);
    // The main hand from the skin; the off hand has no weapon in state 0,
    // so the skill's own entry.
    EXPECT_EQ(effects.Created(), (std::vector<AvEffectDef>{skinEntries[0].effect, skillEntries[1].effect}));
    const AvEffect main = fx.GetStreak(0, 1);
    // Starting again creates two more effects and must stop the two it replaces, or their handles
    // would be lost while they still ran.
    fx.StartStreaks(&swing, 1, OTHER, &weapon);  // replaces both
    EXPECT_FALSE(effects.IsAlive(main));
    fx.StopAllStreaks();
    EXPECT_FALSE(effects.IsAlive(fx.GetStreak(0, 1)));
    EXPECT_FALSE(effects.IsAlive(fx.GetStreak(1, 1)));
    fx.StartStreaks(&swing, 2, OTHER, &weapon);  // no such index
    // Two starts of two effects each make 4; the call with index 2 adds none.
    EXPECT_EQ(effects.Count("create"), 4u);
}

// The host gives OTHER a position but no model, and that is enough to refuse the effect. The event
// effects go to the character itself: placement 3 creates without playing, placement 1 plays on
// the model.
TEST_F(AvEffectTest, ATargetedEffectNeedsTheTargetsModel) {
    fx.PlayTargetedEffect(effects.Def("99999999-0000-0000-0000-000000000001"), OTHER, 0, 4, Token64{}, false);
    EXPECT_EQ(effects.Count("create"), 0u);
    fx.PlayEventEffect(effects.Def("99999999-0000-0000-0000-000000000002"), 0, 3, true, true);
    EXPECT_EQ(effects.Count("create"), 1u);
    EXPECT_EQ(effects.Count("play"), 0u);  // placement 3 runs free
    fx.PlayEventEffect(effects.Def("99999999-0000-0000-0000-000000000002"), 0, 1, true, false);
    EXPECT_EQ(effects.log.back(), "play 2 flags 3 point 0");
}

// Followers must outlive the component, as its destructor still calls them; here they are declared
// outside the block that ends it. Adding one twice must not make it hear things twice, and one
// that was removed hears nothing more.
TEST(AvEffectHostTest, FollowersHearModelChangesLossAndTheHostGoing) {
    struct Follower final : IAvEffectHostNotify {
        void OnHostModelChanged(IAvEffectHost*) override { heard += "changed "; }
        void OnHostModelLost(IAvEffectHost*) override { heard += "lost "; }
        void OnHostDestroyed(IAvEffectHost*) override { heard += "gone"; }
        std::string heard;
    } follower, leaver;
    RecordingEffects effects;
    FakeEffectHost host;
    {
        CAvCharEffect fx(&host);
        fx.AddHostNotify(&follower);
        fx.AddHostNotify(&follower);  // once only
        fx.AddHostNotify(&leaver);
        fx.OnModelChanged();
        fx.RemoveHostNotify(&leaver);
        host.model = nullptr;
        fx.OnModelChanged();
    }
    EXPECT_EQ(follower.heard, "changed lost gone");
    EXPECT_EQ(leaver.heard, "changed ");
}

// Does nothing until the character is the controlled one. Under water, level 0 gives the look
// without the deep scene, and raising the level to 1 adds scene 2 and the deep audio state.
// Leaving the water undoes these in a fixed order, which the exact lists check.
TEST_F(AvEffectTest, UnderWaterTheLookAndDeepSceneFollowThePostProcessingLevel) {
    fx.UpdateUnderwaterState();  // not the controlled character
    EXPECT_TRUE(host.scenes.empty());
    host.controlled = true;
    host.playerUnder = true;
    fx.UpdateUnderwaterState();
    EXPECT_EQ(host.scenes, (std::vector<std::string>{"flag 0", "look on", "audio above"}));
    host.scenes.clear();
    host.postLevel = 1;
    const float camera[3] = {0, 0, 50};
    fx.UpdateUnderwaterCamera(camera);  // the level changed: the look again
    EXPECT_EQ(host.scenes, (std::vector<std::string>{"flag 0", "look on", "play 2", "audio deep"}));
    host.scenes.clear();
    // The fake does not mark scenes as playing by itself. Scene 2 is entered here so that the
    // component finds it running and stops it.
    host.playing.insert(2);
    host.playerUnder = false;
    fx.UpdateUnderwaterState();
    EXPECT_EQ(host.scenes, (std::vector<std::string>{"look off", "stop 2", "flag 1", "audio above"}));
}

}  // namespace

namespace {

// The glider's dyes come from dye-colour records of the content database.
class AvGliderDyeTest : public ContentArchiveTest {
protected:
    // Runs after the members are constructed, so fx exists before the content does. That works
    // because the dyes are given later, when a glider starts.
    void SetUp() override {
        ContentArchiveTest::SetUp();
        CContentPackBuilder pack(0);
        pack.SetStandardTypeInfo(Content::CONTENT_TYPE_DYE_COLOR);
        pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        const uint8_t base[3] = {128, 128, 128};
        // A byte of 128 means no change and 64 steps up are worth half: (192 - 128) / 128 = 0.5.
        const uint8_t brighter[5] = {192, 128, 0, 128, 128};  // brightness +0.5, the rest neutral
        const uint8_t neutral[5] = {128, 128, 0, 128, 128};
        // The last number is the id by which the tests ask for the dye, 31 for the bright one and
        // 32 for the plain one.
        pack.AddDyeColor(0, nullptr, u"Dye.Bright", base, brighter, 1, 31);
        pack.AddDyeColor(0, nullptr, u"Dye.Plain", base, neutral, 1, 32);
        // The pack has to be written before Load can read it, and a failed load ends the test here
        // rather than in misleading colour checks.
        WritePacks({&pack});
        ASSERT_TRUE(Load());
    }

    RecordingEffects effects;
    FakeEffectHost host;
    CAvCharEffect fx{&host};
};

// Colours are set when two dyes are given and the effect is a model effect, so the first two
// starts must leave the parameters empty. The third sets two dyes times three rows, 6 parameters.
TEST_F(AvGliderDyeTest, BothDyesSetThreeRowsOfTheirColourTransformOnTheGlidersModel) {
    const AvEffectDef glider = effects.Def("22222222-0000-0000-0000-000000000001");
    const AvEffectDef plain = effects.Def("22222222-0000-0000-0000-000000000002");
    // Giving the effect a model token is what makes it a model effect here; the plain one has
    // none.
    effects.modelTokens[glider] = 0x6C67;
    const uint32_t oneDye[4] = {31, 0, 0, 0};
    fx.StartGlider(glider, oneDye, true);
    EXPECT_TRUE(effects.parameters.empty()) << "one dye alone colours nothing";
    const uint32_t dyes[4] = {31, 32, 0, 0};
    fx.StartGlider(plain, dyes, true);
    EXPECT_TRUE(effects.parameters.empty()) << "not a model effect";
    fx.StartGlider(glider, dyes, true);
    ASSERT_EQ(effects.parameters.size(), 6u);
    EXPECT_EQ(effects.parameterToken, 0x6C67u);
    // Brightness +0.5 adds (2 x 0.5 + 1 - 1) x 128 = 128 to every channel, a
    // half once divided by 255; the neutral dye is the identity.
    EXPECT_EQ(effects.parameters[0x3632180D], (std::vector<float>{1, 0, 0, 128.0f / 255.0f}));
    // The fourth value of a row is the amount added to the channel. This row shares the bright
    // dye's 128 / 255 shift, while the one below has 0 and so belongs to the neutral dye.
    EXPECT_EQ(effects.parameters[0x47D7CA6F], (std::vector<float>{0, 0, 1, 128.0f / 255.0f}));
    EXPECT_EQ(effects.parameters[0x597D7CD1], (std::vector<float>{0, 1, 0, 0}));
    effects.parameters.clear();
    // The parameters were emptied just before, so finding 6 again proves that attaching sets all
    // of them anew.
    fx.OnEffectAttachPointBegin(fx.GetGliderEffect(), Token64{"back"});
    EXPECT_EQ(effects.parameters.size(), 6u) << "applied again when the glider attaches";
    // An id with no record is not the same as 0. Zero in the second place earlier meant no
    // colouring at all, whereas 99 still counts as a dye and gives the identity, with nothing
    // added.
    const uint32_t unknown[4] = {99, 32, 0, 0};
    fx.StartGlider(glider, unknown, true);
    EXPECT_EQ(effects.parameters[0x3632180D], (std::vector<float>{1, 0, 0, 0})) << "an unknown dye shifts nothing";
}

}  // namespace
