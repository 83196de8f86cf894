/*
 * Checks how CAvCharSound picks a character's sound script, feeds it values each frame, and
 * handles voices, gliders, the airplane effect and dialogue voice sets. A test sets fields on a
 * fake host, calls Advance or an event method, then reads what the host, its scripts and its
 * voices recorded. Advance does the polling, so a changed host field shows only after the next
 * call, and a script exists only after an Advance with the model loaded. Each host is declared
 * before the sounds that point to it, because a sound may still call its host while being
 * destroyed.
 */
#include "Vara/AgentView/AvCharSound.h"

#include <map>
#include <string>
#include <vector>

#include "tests/Vara/AgentView/AvGearFakes.h"

#include <gtest/gtest.h>

using namespace AgentView;

namespace {

// Keeps the last value written under each name and every triggered event in order. Release only
// lowers the count and never deletes: the host's scripts vector owns the object, so a test can
// still read it after the sound has let it go.
class FakeScript final : public IAvSoundScript {
public:
    explicit FakeScript(std::u16string file) : file(std::move(file)) {}
    void AddRef() override { ++refs; }
    void Release() override { --refs; }
    void SetToken(Token64 name, Token64 value) override { tokens[name.Bits()] = value; }
    void SetFloat(Token64 name, float value) override { floats[name.Bits()] = value; }
    // The count check comes first because operator[] on a map inserts a missing key, and a mere
    // read would then look like a write.
    Token64 GetToken(Token64 name) override { return tokens.count(name.Bits()) ? tokens[name.Bits()] : Token64{}; }
    float GetFloat(Token64 name) override { return floats.count(name.Bits()) ? floats[name.Bits()] : 0.0f; }
    void Trigger(Token64 event) override { events.push_back(event); }
    void SetMode(uint32_t value) override { mode = value; }
    void Stop() override { stopped = true; }
    bool CopyTo(Token64, IAvSoundScript*) override { return false; }

    std::u16string file;
    int refs = 1;
    std::map<uint64_t, Token64> tokens;
    // Tests read this with operator[], which yields 0 for a name never written. An expected 0
    // therefore covers both a written 0 and no write; an expected nonzero value proves the write.
    std::map<uint64_t, float> floats;
    std::vector<Token64> events;
    uint32_t mode = 0;
    bool stopped = false;
};

// Release sets a flag and frees nothing, so tests can look at a voice after it was replaced.
// SetFloat ignores the name and keeps only the last value.
class FakeVoice final : public IAvVoice {
public:
    void Release() override { released = true; }
    void Stop() override { playing = false; }
    bool IsPlaying() override { return playing; }
    void SetFloat(Token64, float value) override { force = value; }
    bool playing = true;
    bool released = false;
    // Starts at -1 so that a written 0 can be told from no write at all.
    float force = -1;
};

// The plain fields are inputs a test sets before a call; the vectors, maps and counters are the
// record it reads afterwards. The defaults describe a loaded player of race 2 and sex 1, which is
// why most tests need just the one entry {2, 1, racesex.scr} to get a script.
class FakeSoundHost final : public IAvCharSoundHost {
public:
    bool HasModel() override { return true; }
    bool IsModelLoaded() override { return loaded; }
    Token64 GetModelKey() override { return modelKey; }
    // Every call makes a new script and keeps the earlier ones, so scripts.size() counts the
    // calls. The unique_ptr keeps the returned address valid when the vector grows.
    IAvSoundScript* SetModelScript(const char16_t* file) override {
        scripts.push_back(std::make_unique<FakeScript>(file));
        return scripts.back().get();
    }
    // Counts the call only; scripts made earlier stay in the vector.
    void ClearModelScript() override { ++clears; }
    IAvSoundScript* GetModelDefaultScript() override { return nullptr; }
    Token64 GetModelToken(Token64, Token64 fallback) override { return fallback; }
    uint32_t GetAudioMode() override { return audioMode; }
    // Counts each call, even one that writes the same mode again, so a test can prove that
    // unchanged modes are not rewritten.
    void SetAudioMode(uint32_t mode) override {
        audioMode = mode;
        ++modeSets;
    }
    const AvSpeciesAudio* GetSpecies() override { return species; }
    // The returned pointer is good only until entries is next changed, so tests fill the vector
    // before the Advance that is to read it.
    const AvModelAudioEntry* GetModelAudioEntries(uint32_t* count) override {
        *count = static_cast<uint32_t>(entries.size());
        return entries.data();
    }
    bool IsControlled() override { return controlled; }
    bool IsPlayer() override { return true; }
    bool IsDead() override { return false; }
    uint32_t GetRace() override { return race; }
    uint32_t GetSex() override { return sex; }
    uint32_t GetProfession() override { return profession; }
    uint32_t GetOwnerKind() override { return AV_OWNER_NONE; }
    // With the maximum of 200 this makes a health share of 0.25, which the profession test expects
    // for any character not treated as having full health.
    float GetHealth() override { return 50; }
    float GetMaxHealth() override { return 200; }
    uint32_t GetState() override { return state; }
    float GetLevel() override { return 80; }
    bool IsUnderWater() override { return false; }
    uint32_t GetMovementMode() override { return mode; }
    bool IsGliding() override { return gliding; }
    uint32_t GetGlideFlags() override { return glideFlags; }
    // The whole speed lies on one axis, so the length of the velocity equals the field. Against
    // the maximum of 300, a speed of 180 is 0.6 and 240 is 0.8.
    void GetVelocity(float out[3]) override { out[0] = speed, out[1] = 0, out[2] = 0; }
    float GetMaxSpeed() override { return 300; }
    Token64 GetTerrain() override { return Token64{}; }
    bool GetPlayerAudioFlag() override { return playerAudio; }
    const AvItemDef* GetMainHandWeapon() override { return nullptr; }
    const AvItemDef* GetOffHandWeapon() override { return nullptr; }
    bool OwnerHasAudio() override { return false; }
    bool IsSelectionTarget() override { return target; }
    bool SelectionChanged() override { return selectionChanged; }
    void SetGlobalToken(Token64, Token64) override {}
    void SetGlobalFloat(Token64 name, float value) override { globals[name.Bits()] = value; }
    // Adds to voices and started together, so the same index in both means the same voice. It
    // never returns null.
    IAvVoice* StartVoice(Token64 sound, Token64) override {
        voices.push_back(std::make_unique<FakeVoice>());
        started.push_back(sound);
        return voices.back().get();
    }
    void RegisterWithAudio(CAvCharSound*) override {}
    void SetNamedAudioState(Token64 state) override { states.push_back(state); }
    // Each option is one bit of the mask, so an option number has to stay below 32.
    bool AudioDebugOption(uint32_t option) override { return debugOptions & (1u << option); }
    void ChatLine(const char* text) override { chat.push_back(text); }
    uint32_t GetAgentId() override { return 7; }
    void OnCombatReset() override {}
    // The effect handle is dropped here and in the two methods below, so events for a glider and
    // for the airplane land in one list. A test using both could not tell them apart.
    void EffectEvent(AvEffect, Token64 event) override { effectEvents.push_back(event); }
    void EffectToken(AvEffect, Token64 name, Token64 value) override {
        if (name == AvSoundVar::DIRECTION)
            directions.push_back(value);
    }
    void EffectFloat(AvEffect, Token64 name, float value) override { effectFloats[name.Bits()] = value; }
    // Written down before the answer is given, so a refused set leaves its accept entry too. A
    // null name is recorded as a dash.
    bool AcceptVoiceSet(const char16_t* from, const char16_t* to) override {
        dialog.push_back(u"accept " + std::u16string(from ? from : u"-") + u" " + (to ? to : u"-"));
        return acceptVoiceSets;
    }
    void BindVoiceSet(const char16_t* name) override { dialog.push_back(u"bind " + std::u16string(name)); }
    void UnbindVoiceSet(const char16_t* name) override { dialog.push_back(u"unbind " + std::u16string(name)); }
    bool IsVoiceLipSynced(IAvVoice*, bool) override { return lipSync; }
    bool PlayVoiceLine(const char16_t* set, Token64) override {
        dialog.push_back(u"line " + std::u16string(set ? set : u"-"));
        return true;
    }
    void OnVoiceSetCombatReset(const char16_t* name) override { dialog.push_back(u"reset " + std::u16string(name)); }
    // On failure the outputs are left untouched, which lets a test see whether the caller clears
    // them itself.
    bool GetVoiceSetEntry(const char16_t*, Token64* token, uint32_t* value) override {
        if (!entryToken.IsValid())
            return false;
        *token = entryToken;
        *value = 1;
        return true;
    }
    bool WantsInstrumentScript() override { return instruments; }
    void RegisterInstrumentScript(IAvSoundScript* script) override { instrumentScript = script; }

    bool acceptVoiceSets = true;
    bool lipSync = false;
    Token64 entryToken;
    bool instruments = false;
    IAvSoundScript* instrumentScript = nullptr;
    std::vector<std::u16string> dialog;
    bool loaded = true;
    Token64 modelKey{"species"};
    const AvSpeciesAudio* species = nullptr;
    std::vector<AvModelAudioEntry> entries;
    std::vector<std::unique_ptr<FakeScript>> scripts;
    int clears = 0;
    uint32_t audioMode = 0;
    int modeSets = 0;
    bool controlled = false;
    uint32_t race = 2, sex = 1, profession = 3, state = 0, mode = 0;
    bool gliding = false;
    uint32_t glideFlags = 0;
    float speed = 0;
    bool playerAudio = false;
    bool target = false;
    bool selectionChanged = false;
    std::map<uint64_t, float> globals;
    std::vector<std::unique_ptr<FakeVoice>> voices;
    std::vector<Token64> started;
    std::vector<Token64> effectEvents;
    std::vector<Token64> directions;
    std::map<uint64_t, float> effectFloats;
    std::vector<Token64> states;
    uint32_t debugOptions = 0;
    std::vector<std::string> chat;
};

// The downcast holds because the scripts a sound gets here come from SetModelScript, which makes
// nothing but FakeScript. Without a script the result is null, so tests assert on it before
// reading through it.
FakeScript* Loaded(const CAvCharSound& sound) { return static_cast<FakeScript*>(sound.GetScript()); }

// The first entry fails on race 1 against the host's 2. The second has a race and sex that do not
// match either, but its key equals the model key, so it wins before the race and sex match in
// third place is reached.
TEST(AvSoundScript, TheFirstMatchingEntryWinsByRaceAndSexOrBySpeciesKey) {
    FakeSoundHost host;
    host.entries = {{1, 1, u"other.scr", {}},
                    {9, 9, u"species.scr", Token64{"species"}},
                    {2, 1, u"racesex.scr", {}}};
    CAvCharSound sound(&host);
    sound.Advance(0.016f);
    ASSERT_NE(Loaded(sound), nullptr);
    EXPECT_EQ(Loaded(sound)->file, u"species.scr");
    EXPECT_TRUE(sound.GetFlags() & AVSOUND_FLAG_SCRIPT_TRIED);
    EXPECT_EQ(host.scripts.size(), 1u);
    // Identity and state are set: profession 3, state 5 gives 1.
    host.state = 5;
    sound.Advance(0.016f);
    EXPECT_EQ(Loaded(sound)->tokens[AvSoundVar::SEX.Bits()], Token64{"female"});
    EXPECT_FLOAT_EQ(Loaded(sound)->floats[AvSoundVar::STATE.Bits()], 1.0f);
    EXPECT_FLOAT_EQ(Loaded(sound)->floats[AvSoundVar::HEALTH.Bits()], 50.0f);
}

// Neither the species' own file nor the matching entry may get past the flag: the script is
// cleared once and none is made. The second half shows that an unloaded model leaves the tried
// flag clear, so the Advance after loading still finds its script.
TEST(AvSoundScript, ASpeciesWithFlagBit0HasNoScriptEvenWithAMatchingEntry) {
    FakeSoundHost host;
    AvSpeciesAudio silent{0x1, u"own.scr", Token64{"bodyx"}};
    host.species = &silent;
    host.entries = {{2, 1, u"racesex.scr", {}}};
    CAvCharSound sound(&host);
    sound.Advance(0.016f);
    EXPECT_EQ(sound.GetScript(), nullptr);
    EXPECT_EQ(host.clears, 1);
    EXPECT_TRUE(host.scripts.empty());
    // Until the model has loaded nothing is tried.
    FakeSoundHost waiting;
    waiting.loaded = false;
    waiting.entries = host.entries;
    CAvCharSound later(&waiting);
    later.Advance(0.016f);
    EXPECT_EQ(later.GetScript(), nullptr);
    EXPECT_FALSE(later.GetFlags() & AVSOUND_FLAG_SCRIPT_TRIED);
    waiting.loaded = true;
    later.Advance(0.016f);
    ASSERT_NE(Loaded(later), nullptr);
    EXPECT_EQ(Loaded(later)->file, u"racesex.scr");
}

TEST(AvSoundVoice, ANewVoiceReplacesThePlayingOneAtTheSameOrHigherPriority) {
    // Kinds do not rank in numeric order: kind 2 gives 4, kind 0 gives 1 and kind 7 gives 0. Flag
    // 0x8 lifts kind 3 from 2 to 5, above an unflagged kind 2, and 0x18 lifts it to 6.
    EXPECT_EQ(AvSoundVoicePriority(0, 0), 1u);
    EXPECT_EQ(AvSoundVoicePriority(2, 0), 4u);
    EXPECT_EQ(AvSoundVoicePriority(7, 0), 0u);
    EXPECT_EQ(AvSoundVoicePriority(3, 0x8), 5u);
    EXPECT_EQ(AvSoundVoicePriority(3, 0x18), 6u);
    FakeSoundHost host;
    CAvCharSound sound(&host);
    sound.PlayVoice(Token64{"hello"}, 2, false, 0);   // 4
    sound.PlayVoice(Token64{"lower"}, 3, false, 0);   // 2: ignored
    sound.PlayVoice(Token64{"same"}, 2, false, 0);    // 4: replaces
    // Kind 7 alone would rank 0 and lose to the playing 4; the flag is what lets it through.
    sound.PlayVoice(Token64{"story"}, 7, false, 0x8); // flagged: always
    EXPECT_EQ(host.started, (std::vector<Token64>{Token64{"hello"}, Token64{"same"}, Token64{"story"}}));
    EXPECT_FALSE(host.voices[0]->playing);
    EXPECT_TRUE(host.voices[0]->released);
    // The fake starts at -1, so 0 proves that the sound wrote the value to this voice.
    EXPECT_FLOAT_EQ(host.voices[2]->force, 0.0f);
    sound.StopVoiceOfKind0();  // kind 7 plays on
    EXPECT_TRUE(host.voices[2]->playing);
    // The empty token is turned away before any voice is touched, so the count of started voices
    // stays at three.
    sound.PlayVoice(Token64{}, 0, true, 0x10);  // no sound: nothing
    EXPECT_EQ(host.started.size(), 3u);
}

// Two speeds are at work: the smoothed one closes in on its target over many frames, while the
// moving time looks at the raw share of the maximum speed and grows by the frame time once that
// passes 0.7.
TEST(AvSoundMovement, TheSmoothedSpeedFollowsTheGliderTargetAndMovingTimeWaitsForSevenTenths) {
    avtest::RecordingEffects effects;
    FakeSoundHost host;
    host.entries = {{2, 1, u"racesex.scr", {}}};
    CAvCharSound sound(&host);
    host.speed = 180;  // 0.6 of the maximum
    // 600 steps of 0.016 are 9.6 seconds, enough for the smoothed speed to settle within 0.01 of
    // 0.6. As 0.6 is under the threshold, none of that time counts as moving.
    for (int i = 0; i < 600; ++i)
        sound.Advance(0.016f);
    EXPECT_NEAR(sound.GetSmoothedSpeed(), 0.6f, 0.01f);
    EXPECT_FLOAT_EQ(sound.GetMovingTime(), 0.0f);
    host.speed = 240;  // 0.8: the raw speed passes 0.7 at once
    sound.Advance(0.016f);
    EXPECT_FLOAT_EQ(sound.GetMovingTime(), 0.016f);
    // 1000 / 300 is about 3.33, so this checks the upper limit on the target.
    host.speed = 1000;  // past the maximum: 1.0
    sound.Advance(0.016f);
    EXPECT_FLOAT_EQ(sound.GetSpeedTarget(), 1.0f);
    // Gliding: the target is the glider's, standing resets the moving time.
    const AgentView::AvEffect glider = effects.Create(1, -1, 1, 7, 7, 1, 0);
    // The host's speed stays at 1000 from here on, yet the target becomes 0.25: while gliding, the
    // glide flags decide it and the velocity does not.
    host.glideFlags = 0x8000000;
    sound.OnGliderDeploy(glider);
    host.gliding = true;
    for (int i = 0; i < 120; ++i)
        sound.Advance(0.016f);
    EXPECT_FLOAT_EQ(sound.GetSpeedTarget(), 0.25f);
    EXPECT_NEAR(sound.GetSmoothedSpeed(), 0.25f, 0.05f);
    EXPECT_FLOAT_EQ(sound.GetMovingTime(), 0.0f);
    // One OnHover for 120 gliding frames: the event marks a change of direction and is not
    // repeated each frame.
    EXPECT_EQ(host.effectEvents, (std::vector<Token64>{Token64{"OnDeploy"}, Token64{"OnHover"}}));
}

TEST(AvSoundGlider, GlideStatesRaiseTheirEventsAndDirections) {
    struct Case {
        uint32_t state;
        const char* event;
        const char* direction;
    };
    const Case cases[] = {{11, "OnBackward", "Backward"}, {13, "OnBackward", "Backward"},
                          {15, "OnBankLeft", "BankLeft"}, {20, "OnBankLeft", "BankLeft"},
                          {21, "OnBankRight", "BankRight"}, {17, "OnLeft", "Left"},
                          {18, "OnRight", "Right"},       {19, "OnForward", "Forward"},
                          {14, "OnHover", "Hover"},       {0, "OnHover", "Hover"}};
    // Several states share one event, such as 11 and 13 for backward, and both 14 and 0 give
    // hover. The state is streamed into each check so that a failure names its row.
    for (const Case& c : cases) {
        Token64 event, direction;
        AvSoundGlideEvent(c.state, &event, &direction);
        EXPECT_EQ(event, Token64{c.event}) << c.state;
        EXPECT_EQ(direction, Token64{c.direction}) << c.state;
    }
    // The script's values do not follow the state numbers: 0 becomes 6 and 18 becomes 19, while 19
    // gives 0.
    EXPECT_FLOAT_EQ(AvSoundStateValue(0), 6.0f);
    EXPECT_FLOAT_EQ(AvSoundStateValue(18), 19.0f);
    EXPECT_FLOAT_EQ(AvSoundStateValue(19), 0.0f);
}

TEST(AvSoundPriority, AnImportantCharacterKeepsAudioModeOneForTwoSecondsAfter) {
    FakeSoundHost host;
    host.entries = {{2, 1, u"racesex.scr", {}}};
    host.target = true;
    CAvCharSound sound(&host);
    sound.Advance(0.016f);
    EXPECT_EQ(host.audioMode, 1u);
    host.target = false;
    // The host reports the changed selection so that the sound looks at its target again. The
    // first second without the target keeps mode 1; the next one completes the two seconds, and
    // that same call returns to mode 0.
    host.selectionChanged = true;
    sound.Advance(1.0f);
    EXPECT_EQ(host.audioMode, 1u);
    sound.Advance(1.0f);
    EXPECT_EQ(host.audioMode, 0u);
    const int sets = host.modeSets;
    sound.Advance(1.0f);
    EXPECT_EQ(host.modeSets, sets);  // written only when it changes
}

// The host reports 50 of 200 throughout. Profession 5 turns that into a global health of 1.0, and
// the switch to profession 3 at the end brings back the plain 0.25.
TEST(AvSoundState, TheControlledProfession5CharacterHasFullHealthAndHitsStartCombat) {
    FakeSoundHost host;
    host.entries = {{2, 1, u"racesex.scr", {}}};
    host.controlled = true;
    host.profession = 5;
    CAvCharSound sound(&host);
    sound.Advance(0.016f);
    EXPECT_FLOAT_EQ(host.globals[AvSoundVar::GLOBAL_HEALTH.Bits()], 1.0f);
    EXPECT_FLOAT_EQ(host.globals[AvSoundVar::GLOBAL_COMBAT.Bits()], 0.0f);
    // 0x11 is 0x1 and 0x10 together, so the critical value and the 0x10 value become 1 and the 0x2
    // value is 0. The hit also sets the combat timer to 8 seconds, and the next Advance reports
    // combat in the globals.
    sound.OnHit(9, nullptr, 0x11, 120.0f);
    EXPECT_FLOAT_EQ(sound.GetCombatTimer(), 8.0f);
    EXPECT_FLOAT_EQ(Loaded(sound)->floats[AvSoundVar::HIT_CRITICAL.Bits()], 1.0f);
    EXPECT_FLOAT_EQ(Loaded(sound)->floats[AvSoundVar::HIT_FLAG_2.Bits()], 0.0f);
    EXPECT_FLOAT_EQ(Loaded(sound)->floats[AvSoundVar::HIT_FLAG_10.Bits()], 1.0f);
    EXPECT_EQ(Loaded(sound)->events.back(), AvSoundVar::HIT_EVENT);
    sound.Advance(0.016f);
    EXPECT_FLOAT_EQ(host.globals[AvSoundVar::GLOBAL_COMBAT.Bits()], 1.0f);
    host.profession = 3;
    sound.Advance(0.016f);
    EXPECT_FLOAT_EQ(host.globals[AvSoundVar::GLOBAL_HEALTH.Bits()], 0.25f);
}

// The script has to exist before the state change, hence the Advance first. The glider effect gets
// the direction, the force and the time, and is ended by the timed change.
TEST(AvSoundGlider, ATimedStateChangeTellsScriptAndGliderThenEndsTheGlider) {
    avtest::RecordingEffects effects;
    FakeSoundHost host;
    host.entries = {{2, 1, u"racesex.scr", {}}};
    CAvCharSound sound(&host);
    sound.Advance(0.016f);
    const AgentView::AvEffect glider = effects.Create(1, -1, 1, 7, 7, 1, 0);
    sound.OnGliderDeploy(glider);
    sound.OnGlideDirection(15);
    sound.OnForce(0.5f);
    EXPECT_FLOAT_EQ(host.effectFloats[AvSoundVar::FORCE_VALUE.Bits()], 0.5f);
    EXPECT_EQ(host.directions.back(), Token64{"BankLeft"});
    // Milliseconds become whole seconds by dropping the rest: 2999 gives 2, where rounding would
    // give 3.
    sound.OnStateChangeWithTime(2999);
    EXPECT_FLOAT_EQ(Loaded(sound)->floats[AvSoundVar::TIME.Bits()], 2.0f);
    EXPECT_EQ(Loaded(sound)->events.back(), AvSoundVar::TIME_EVENT);
    EXPECT_FLOAT_EQ(host.effectFloats[AvSoundVar::TIME.Bits()], 2.0f);
    EXPECT_FALSE(effects.IsAlive(glider));
    // Without a glider, direction changes go nowhere.
    const size_t events = host.effectEvents.size();
    // State 19 would raise OnForward, so an unchanged event count shows that the ended glider was
    // really forgotten.
    sound.OnGlideDirection(19);
    EXPECT_EQ(host.effectEvents.size(), events);
}

// The sound is never handed the effects recorder, yet the effect it creates appears in the log, so
// the recorder has to be alive before the first UpdateAirplaneMode call.
TEST(AvSoundAirplane, TheControlledPlayersFixedHeadPieceFliesWithEngineEvents) {
    avtest::RecordingEffects effects;
    FakeSoundHost host;
    host.entries = {{2, 1, u"racesex.scr", {}}};
    CAvCharSound sound(&host);
    sound.UpdateAirplaneMode(true);  // not controlled: nothing
    EXPECT_EQ(sound.GetAirplaneEffect(), 0u);
    host.controlled = true;
    sound.UpdateAirplaneMode(true);
    const AgentView::AvEffect airplane = sound.GetAirplaneEffect();
    ASSERT_NE(airplane, 0u);
    // Source and target are both 7, the host's agent id: the character carries the effect itself.
    EXPECT_EQ(effects.log.back(), "create 1 def 1000 ms -1 flags 3 src 7 tgt 7");
    sound.UpdateAirplaneMode(true);  // still flying: the same effect
    EXPECT_EQ(sound.GetAirplaneEffect(), airplane);
    host.speed = 300;
    sound.Advance(0.016f);
    // The speed stays at 300, so it is the movement mode alone that stops the engine.
    host.mode = 1;
    sound.Advance(0.016f);
    EXPECT_EQ(host.effectEvents, (std::vector<Token64>{Token64{"EngineStart"}, Token64{"EngineStop"}}));
    sound.UpdateAirplaneMode(false);
    EXPECT_FALSE(effects.IsAlive(airplane));
    // AirplaneRag appears twice, matching the two calls made while controlled and flying: the
    // state is named again even though the effect is kept. The call before control left no entry.
    EXPECT_EQ(host.states, (std::vector<Token64>{Token64{"AirplaneRag"}, Token64{"AirplaneRag"}, Token64{"groundrag"}}));
}

TEST(AvSoundDebug, HitAndTerrainLinesGoToTheChatOnlyForTheControlledCharacter) {
    FakeSoundHost host;
    host.debugOptions = 1u << AV_AUDIO_DEBUG_HITS | 1u << AV_AUDIO_DEBUG_TERRAIN;
    // This sound is never advanced either, so it stays without a script even after entries are
    // added for the second one, and it adds no terrain lines of its own.
    CAvCharSound silent(&host);  // no entries: no script
    silent.OnHit(9, nullptr, 0, 1.0f);
    EXPECT_TRUE(host.chat.empty());  // neither side controlled
    host.controlled = true;
    silent.OnHit(9, nullptr, 0, 1.0f);
    EXPECT_EQ(host.chat, std::vector<std::string>{"Missing audio script for this character!"});
    host.chat.clear();
    host.entries = {{2, 1, u"racesex.scr", {}}};
    CAvCharSound sound(&host);
    host.mode = 1;  // standing: no terrain
    sound.Advance(0.016f);
    sound.OnHit(9, nullptr, 0, 1.0f);
    ASSERT_EQ(host.chat.size(), 1u);
    // rfind with position 0 can match only at the start, so this compares the prefix and leaves
    // the weapon text open.
    EXPECT_EQ(host.chat[0].rfind("Local player is hit! | Weapon: ", 0), 0u) << host.chat[0];
    host.mode = 0;
    host.speed = 100;
    sound.Advance(0.016f);
    // The host's terrain token is empty, and the line then shows terraindef.
    EXPECT_EQ(host.chat.back(), "Terrain type: terraindef");
}

}  // namespace

namespace {

TEST(AvSoundVoiceSet, ABoundVoiceSetSpeaksForTheCharacterUntilClearedAndIsUnboundAtTheEnd) {
    FakeSoundHost host;
    {
        // The inner scope destroys the sound while the host lives on, so that the unbind made by
        // its destructor can be read from the dialog list below.
        CAvCharSound sound(&host);
        sound.Advance(0.016f);
        host.acceptVoiceSets = false;
        sound.SetVoiceSet(u"Guard");
        EXPECT_FALSE(sound.HasVoiceSet()) << "the dialogue system refused";
        host.acceptVoiceSets = true;
        sound.SetVoiceSet(u"Guard");
        ASSERT_TRUE(sound.HasVoiceSet());
        sound.PlayVoice(Token64{"hello"}, 1, false, 0);
        EXPECT_TRUE(host.started.empty()) << "its own voices are ignored while a set is bound";
        sound.PlayVoiceLine(Token64{"greet"});
        Token64 token;
        // Starts at 9 so that the 0 expected below proves the sound cleared it; the fake leaves it
        // alone when there is no entry.
        uint32_t value = 9;
        sound.GetVoiceSetInfo(&token, &value);
        EXPECT_FALSE(token.IsValid());
        EXPECT_EQ(value, 0u) << "no dialogue entry";
        host.entryToken = Token64{"talk"};
        sound.GetVoiceSetInfo(&token, &value);
        EXPECT_EQ(token, Token64{"talk"});
        EXPECT_EQ(value, 1u);
        sound.ResetCombat();
        sound.SetVoiceSet(u"Captain");
        EXPECT_EQ(std::u16string(sound.GetVoiceSet()), u"Captain");
    }
    // Going from Guard to Captain is one accept call with both names and a bind, with no unbind of
    // Guard between them. The refused first try shows as an accept without a bind.
    EXPECT_EQ(host.dialog, (std::vector<std::u16string>{u"accept - Guard", u"accept - Guard", u"bind Guard",
                                                        u"line Guard", u"reset Guard", u"accept Guard Captain",
                                                        u"bind Captain", u"unbind Captain"}));
    host.dialog.clear();
    CAvCharSound sound(&host);
    sound.SetVoiceSet(u"Guard");
    sound.ClearVoiceSet();
    // The second clear finds no set bound and must not unbind again: accept, bind and one unbind
    // make the three entries.
    sound.ClearVoiceSet();
    EXPECT_FALSE(sound.HasVoiceSet());
    sound.PlayVoice(Token64{"hello"}, 1, false, 0);
    EXPECT_EQ(host.started.size(), 1u);
    EXPECT_EQ(host.dialog.back(), u"unbind Guard");
    EXPECT_EQ(host.dialog.size(), 3u);
}

// Each Advance copies the host's answer into the flag, but only while a voice of the character's
// own is playing; otherwise the flag keeps its last value.
TEST(AvSoundVoiceSet, TheLipSyncFlagFollowsTheDialogueSystemWhileAVoicePlays) {
    FakeSoundHost host;
    CAvCharSound sound(&host);
    sound.PlayVoice(Token64{"hello"}, 1, false, 0);
    host.lipSync = true;
    sound.Advance(0.016f);
    EXPECT_TRUE(sound.GetFlags() & AVSOUND_FLAG_LIPSYNC);
    host.lipSync = false;
    sound.Advance(0.016f);
    EXPECT_FALSE(sound.GetFlags() & AVSOUND_FLAG_LIPSYNC);
    host.lipSync = true;
    host.voices.back()->playing = false;
    // The flag was off before this call and is expected on afterwards, so the host is still asked
    // about the voice in the frame in which it ends.
    sound.Advance(0.016f);  // the voice ends in this frame
    host.lipSync = false;
    sound.Advance(0.016f);
    EXPECT_TRUE(sound.GetFlags() & AVSOUND_FLAG_LIPSYNC) << "no voice: the last report stands";
    sound.PlayVoice(Token64{"again"}, 1, false, 0);
    sound.Advance(0.016f);
    EXPECT_FALSE(sound.GetFlags() & AVSOUND_FLAG_LIPSYNC);
    sound.SetVoiceSet(u"Guard");
    host.lipSync = true;
    sound.Advance(0.016f);
    EXPECT_FALSE(sound.GetFlags() & AVSOUND_FLAG_LIPSYNC) << "not asked while a voice set is bound";
}

TEST(AvSoundInstrument, APlayersScriptIsRegisteredForInstrumentsWhenTheAudioManagerAsks) {
    FakeSoundHost host;
    host.entries = {{2, 1, u"racesex.scr", {}}};
    CAvCharSound plain(&host);
    plain.Advance(0.016f);
    EXPECT_EQ(host.instrumentScript, nullptr);
    host.instruments = true;
    // A second sound is used because the first already has its script. Both share the host, and
    // comparing addresses shows that the registered script is the new sound's own.
    CAvCharSound musician(&host);
    musician.Advance(0.016f);
    ASSERT_NE(musician.GetScript(), nullptr);
    EXPECT_EQ(host.instrumentScript, musician.GetScript());
}

}  // namespace
