/*
 * Replaces the effect, model, collision and gadget interfaces under the gadget views with objects
 * that answer from tables and record the calls they get. ViewTest installs them through global
 * setters and swaps the process clock for one that moves when a test moves it. A test makes a
 * Gadget, hands it to a view, changes its public fields, and then either calls the registered
 * notify object or runs Frames so that the view polls. What the view did is read from the effect
 * records, from each model's played list and from the counters. Reference counts are recorded here
 * and free nothing: the fixture and the maker own the memory.
 */
#pragma once
// Fakes for the gadget, item and missile views: an effect layer that records
// what it is asked, models that answer animations, bones, points and
// sub-objects from tables, gadgets whose answers the test sets, a ground
// whose rays hit a plane, and a settable clock.

#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/Platform/Common/Time.h"
#include "Vara/AgentView/AvCollide.h"
#include "Vara/AgentView/AvContext.h"
#include "Vara/AgentView/AvEffectHost.h"
#include "Vara/AgentView/AvGadgetPort.h"
#include "Vara/AgentView/AvModelPort.h"

#include <gtest/gtest.h>

namespace avfake {

using namespace AgentView;

// ---- Effects ----

struct EffectRecord {
    // A record holds the arguments of the latest call of each kind, while the counters tell how
    // often it came. A second Play overwrites model and playFlags and raises plays to 2.
    AvEffectDef def = 0;
    int32_t durationMs = 0;
    uint32_t createFlags = 0;
    uint32_t source = 0, target = 0;
    uint32_t param = 0;
    bool alive = true;
    int plays = 0;
    uint32_t playFlags = 0;
    IAvModel* model = nullptr;
    IAvModel* targetModel = nullptr;
    uint64_t attachPoint = 0, offsetPoint = 0;
    int stops = 0;
    int transforms = 0;
    Matrix43 frame{};
    float scale = 0.0f;
    int launches = 0;
    IAvModel* ownModel = nullptr;
    IAvModel* connectFrom = nullptr;
    IAvModel* connectTo = nullptr;
    uint64_t connectToken = 0;
};

// An effect handle is the record's place in effects plus one, so 0 can mean no effect. Records are
// not erased when an effect stops, so a handle keeps naming the same effect for the whole test.
class RecordingEffects final : public IAvEffects {
public:
    AvEffectDef FindDef(const Guid& guid) override {
        for (const auto& [key, def] : guids)
            if (std::memcmp(&key, &guid, sizeof guid) == 0)
                return def;
        return 0;
    }
    // Looks with count first, so an unknown id answers 0 and leaves no entry behind. The lookups
    // below work the same way.
    AvEffectDef FindDefById(uint32_t id) override { return byId.count(id) ? byId[id] : 0; }
    AvEffectDef FindConfiguredDef(uint32_t entry) override { return configured.count(entry) ? configured[entry] : 0; }
    uint32_t GetDefKind(AvEffectDef def) override { return kinds.count(def) ? kinds[def] : 0; }
    int32_t GetDefMaterialPriority(AvEffectDef def) override { return priorities.count(def) ? priorities[def] : 0; }
    uint32_t GetDefMaterialType(AvEffectDef) override { return 2; }
    AvEffect Create(AvEffectDef def, int32_t duration, uint32_t flags, uint32_t source, uint32_t target, float,
                    uint32_t param) override {
        // A zero definition or the refuse switch gives handle 0 and leaves no record, so a refused
        // effect does not show up in OfDef.
        if (!def || refuse)
            return 0;
        EffectRecord r;
        r.def = def, r.durationMs = duration, r.createFlags = flags, r.source = source, r.target = target;
        r.param = param;
        effects.push_back(r);
        // Taken after the push, so the first effect, stored at index 0, gets handle 1.
        return static_cast<AvEffect>(effects.size());
    }
    void Play(AvEffect e, IAvEffectHost*, IAvModel* model, IAvModel* target, uint64_t attach, uint32_t flags) override {
        EffectRecord& r = At(e);
        ++r.plays, r.playFlags = flags, r.model = model, r.targetModel = target, r.attachPoint = attach;
    }
    void PlayWithOffset(AvEffect e, IAvEffectHost* host, IAvModel* model, IAvModel* target, uint64_t attach,
                        uint64_t offset, uint32_t flags) override {
        // Goes through Play, so a play with an offset raises plays as well. The offset is written
        // afterwards because Play does not touch it.
        Play(e, host, model, target, attach, flags);
        At(e).offsetPoint = offset;
    }
    void Stop(AvEffect e, uint32_t) override {
        ++At(e).stops;
        // The effect ends at once and has no fading phase. A second stop still raises stops, so
        // stopping twice can be noticed.
        At(e).alive = false;
    }
    bool Launch(AvEffect e, uint32_t, uint64_t, uint64_t, uint32_t, uint32_t) override {
        // Counted before the answer, so an attempt shows even when launchWorks is off.
        ++At(e).launches;
        return launchWorks;
    }
    void SetTransform(AvEffect e, const Matrix43& frame, uint32_t, float scale) override {
        EffectRecord& r = At(e);
        ++r.transforms, r.frame = frame, r.scale = scale;
    }
    // Accepts handle 0 and handles past the end and calls them not alive. At fails the test for
    // those, so a view may ask about an effect it never had but may not play or stop it.
    bool IsAlive(AvEffect e) override { return e && e <= effects.size() && effects[e - 1].alive; }
    bool IsFinished(AvEffect e) override { return !IsAlive(e); }
    AvEffectDef GetDef(AvEffect e) override { return e && e <= effects.size() ? effects[e - 1].def : 0; }
    void ReapplyMaterial(AvEffect) override { ++reapplies; }
    // Returns ownModel without adding a reference, unlike GetAudioScript on a model.
    IAvModel* GetModel(AvEffect e) override { return e && e <= effects.size() ? effects[e - 1].ownModel : nullptr; }
    void Connect(AvEffect e, IAvModel* from, IAvModel* to, uint64_t token) override {
        EffectRecord& r = At(e);
        r.connectFrom = from, r.connectTo = to, r.connectToken = token;
    }

    EffectRecord& At(AvEffect e) {
        EXPECT_TRUE(e >= 1 && e <= effects.size());
        // The expectation records the failure and at() then throws, so a bad handle cannot write
        // out of bounds. The reference points into the vector, so the next Create may invalidate
        // it.
        return effects.at(e - 1);
    }
    // Effects of the definition, in creation order.
    std::vector<EffectRecord*> OfDef(AvEffectDef def) {
        // Collects pointers into effects. They hold until the next Create, which may move the
        // records, so ask again after running frames.
        std::vector<EffectRecord*> out;
        for (EffectRecord& r : effects)
            if (r.def == def)
                out.push_back(&r);
        return out;
    }
    int Alive() const {
        int n = 0;
        for (const EffectRecord& r : effects)
            n += r.alive;
        return n;
    }

    std::vector<EffectRecord> effects;
    std::vector<std::pair<Guid, AvEffectDef>> guids;
    std::map<uint32_t, AvEffectDef> byId, configured;
    std::map<AvEffectDef, uint32_t> kinds;
    std::map<AvEffectDef, int32_t> priorities;
    bool refuse = false;
    bool launchWorks = true;
    int reapplies = 0;
};

// ---- Models ----

class Script final : public IAvAudioScript {
public:
    void AddRef() override { ++refs; }
    void Release() override { --refs; }
    void SetFloat(uint64_t name, float value) override { floats[name] = value; }
    void SetToken(uint64_t name, uint64_t value) override { tokens[name] = value; }
    uint64_t GetToken(uint64_t name) override { return tokens.count(name) ? tokens[name] : 0; }
    uint64_t GetHitEffectKey() override { return hitKey; }
    void Trigger(uint64_t event) override { triggers.push_back(event); }
    // The first reference is the test's own. Release frees nothing, because scripts are members of
    // the fixture.
    int refs = 1;
    uint64_t hitKey = 0;
    std::map<uint64_t, float> floats;
    std::map<uint64_t, uint64_t> tokens;
    std::vector<uint64_t> triggers;
};

// One call to PlayAnimation. The id is 0 when the model has no animation with that token, so a
// request that failed is kept in the list too.
struct Played {
    uint32_t layer;
    AvAnimPlay play;
    uint32_t id;
};

class Model final : public IAvModel {
public:
    explicit Model(std::u16string file = u"", bool loaded = true) : file(std::move(file)), loaded(loaded) {}
    void AddRef() override { ++refs; }
    void Release() override { --refs; }
    bool IsLoaded() override { return loaded; }
    void SetHidden(bool on) override { hidden = on; }
    void SetFade(float value) override { fade = value; }
    void SetTransform(const Matrix43& m, uint32_t) override {
        transform = m;
        ++transforms;
    }
    void SetDetailLevel(uint32_t) override {}
    void SetShaderConstant(uint32_t token, const float v[4]) override { constants[token] = {v[0], v[1], v[2], v[3]}; }
    void UpdateForCamera(const float[3], float) override { ++cameraUpdates; }
    void AddRenderFlags(uint32_t bits) override { renderFlags |= bits; }
    void RemoveRenderFlags(uint32_t bits) override { renderFlags &= ~bits; }
    void GetFadeDistances(float out[2]) override { out[0] = out[1] = 0; }

    uint32_t PlayAnimation(uint32_t layer, const AvAnimPlay& play) override {
        // A token missing from animations plays nothing and returns 0, which lets a test choose
        // what a model can do. The request is still recorded.
        if (!animations.count(play.token)) {
            played.push_back({layer, play, 0});
            return 0;
        }
        const uint32_t id = ++lastAnimation;
        played.push_back({layer, play, id});
        // Stores the time played and the time left. A 10 s animation started at offset 4 gets 4
        // and 6.
        times[id] = {play.offset, animations[play.token] - play.offset};
        return id;
    }
    bool GetAnimationTimes(uint32_t id, float* current, float* remaining) override {
        // An unknown id, 0 included, leaves both outputs as they were. An animation that was
        // replaced on its layer stays known here, because entries are not removed.
        if (!times.count(id))
            return false;
        *current = times[id].first, *remaining = times[id].second;
        return true;
    }
    // Moves every started animation on by the seconds.
    void Run(float seconds) {
        // The time left runs below zero past the end: a 1 s animation moved by 1.5 s reads 1.5 and
        // -0.5. ViewTest::Frames does not call this, so animation time stands still until a test
        // moves it.
        for (auto& [id, t] : times)
            t.first += seconds, t.second -= seconds;
    }
    int32_t FindBone(uint64_t token) override { return bones.count(token) ? bones[token] : -1; }
    bool GetBonePosition(uint32_t bone, Coord3f* out) override {
        // Positions come back as the test set them. The model's transform is not applied.
        if (bone >= bonePositions.size())
            return false;
        *out = bonePositions[bone];
        return true;
    }
    uint32_t GetBoneCount() override { return static_cast<uint32_t>(boneParents.size()); }
    int32_t GetBoneParent(uint32_t bone) override { return bone < boneParents.size() ? boneParents[bone] : -1; }
    bool IsSegmentBone(uint32_t) override { return true; }
    void SetBoneAngles(uint32_t bone, const Coord3f& angles) override { boneAngles[bone] = angles; }
    bool GetPointWorldPosition(uint64_t token, Coord3f* out) override {
        if (!points.count(token))
            return false;
        *out = points[token];
        return true;
    }
    uint32_t GetSubObjectCount() override { return static_cast<uint32_t>(subObjectLengths.size()); }
    // Does not check the index, so the caller has to stay below GetSubObjectCount.
    float GetSubObjectLength(uint32_t i) override { return subObjectLengths[i]; }
    void SetSubObjectTime(uint32_t i, float t) override { subObjectTimes[i] = t; }
    void ResetSubObjects() override { ++subObjectResets; }
    void GetSwapIds(uint32_t set, TArray<uint64_t>* out) override {
        // Adds to the list without clearing it, so ids of both sets can be gathered in one array.
        // There are two sets, and set has to be 0 or 1.
        for (uint64_t id : swapIds[set])
            out->Add(id);
        // Counts one per set asked, so collecting both sets once raises it by 2.
        ++swapQueries;
    }
    void ResetSwaps() override {}
    void AddFlags(uint32_t bits) override { flags |= bits; }
    IAvAudioScript* GetAudioScript() override {
        // A model has no script until the test sets one. When there is one, the caller gets a
        // reference to release.
        if (!script)
            return nullptr;
        script->AddRef();
        return script;
    }
    void SetAudioScript(const char16_t* name) override { scriptName = name; }
    void ClearAudioScript() override { ++scriptClears; }
    uint32_t GetAudioMode() override { return audioMode; }
    void SetAudioMode(uint32_t mode) override { audioMode = mode; }

    // The last animation played on a layer (null: none).
    const Played* Last(uint32_t layer) const {
        // Searches from the newest entry back. The result points into played and holds until the
        // next PlayAnimation, and it may be a request that failed, with id 0.
        for (auto it = played.rbegin(); it != played.rend(); ++it)
            if (it->layer == layer)
                return &*it;
        return nullptr;
    }
    int CountPlayed(uint64_t token) const {
        int n = 0;
        for (const Played& p : played)
            n += p.play.token == token;
        return n;
    }

    std::u16string file;
    bool loaded;
    int refs = 1;
    uint32_t renderFlags = 0;
    bool hidden = false;
    // Lies outside the 0 to 1 range of an opacity, so a test can tell a fade that was not set from
    // one set to 0.
    float fade = -1.0f;
    Matrix43 transform{};
    int transforms = 0;
    int cameraUpdates = 0;
    std::map<uint32_t, std::vector<float>> constants;
    std::map<uint64_t, float> animations;  // token -> length (seconds)
    std::vector<Played> played;
    std::map<uint32_t, std::pair<float, float>> times;
    uint32_t lastAnimation = 0;
    std::map<uint64_t, int32_t> bones;
    std::vector<Coord3f> bonePositions;
    std::vector<int32_t> boneParents;
    std::map<uint32_t, Coord3f> boneAngles;
    std::map<uint64_t, Coord3f> points;
    std::vector<float> subObjectLengths;
    std::map<uint32_t, float> subObjectTimes;
    int subObjectResets = 0;
    std::vector<uint64_t> swapIds[2];
    int swapQueries = 0;
    uint32_t flags = 0;
    Script* script = nullptr;
    std::u16string scriptName;
    int scriptClears = 0;
    uint32_t audioMode = 0;
};

// Owns the models it makes. They live until the fixture is destroyed, so a test may read one after
// the view has released it.
class Maker final : public IAvModelMaker {
public:
    IAvModel* CreateFromFile(const char16_t* file, uint32_t loadFlags) override {
        // Returns before lastFlags is written, so after a failure it still holds the flags of the
        // last model that was made.
        if (fail)
            return nullptr;
        made.push_back(std::make_unique<Model>(file, loadAtOnce));
        // The table is copied as it stands now. Fill animations before creating the view; later
        // changes reach new models, while an existing one needs its own table changed.
        made.back()->animations = animations;
        lastFlags = loadFlags;
        return made.back().get();
    }
    IAvModel* CreateQuad(uint32_t, uint32_t) override {
        // Ignores loadAtOnce and fail, so a quad is loaded at once. The same holds for boxes.
        made.push_back(std::make_unique<Model>(u"quad"));
        return made.back().get();
    }
    IAvModel* CreateBox(const char16_t* texture, uint32_t) override {
        // The texture name goes into file behind a prefix, so a test can tell which texture the
        // box was made with.
        made.push_back(std::make_unique<Model>(std::u16string(u"box:") + texture));
        return made.back().get();
    }
    Model* Last() { return made.empty() ? nullptr : made.back().get(); }
    std::vector<std::unique_ptr<Model>> made;
    std::map<uint64_t, float> animations;
    bool loadAtOnce = true;
    bool fail = false;
    uint32_t lastFlags = 0;
};

// ---- Ground ----

// A plane at height z (none: rays miss) with a normal.
class Ground final : public IAvCollide {
public:
    bool RayCast(const Coord3f& from, const Coord3f& to, uint32_t mask, AvRayHit* out) override {
        // Counted and the mask stored before the plane is looked at, so a ray that misses is
        // recorded too.
        ++rays;
        lastMask = mask;
        if (!plane)
            return false;
        // Orders the ends, because a ray may run up or down. The plane counts as hit when z lies
        // between them, the ends included.
        const float lo = std::fmin(from.z, to.z), hi = std::fmax(from.z, to.z);
        if (z < lo || z > hi)
            return false;
        // The share of the way to the plane: from z -50 to 0 with the plane at -5 it is 45 / 50 =
        // 0.9. A level ray has no height to divide by and, having passed the check above, starts
        // in the plane, so it hits at its start.
        const float t = to.z == from.z ? 0.0f : (z - from.z) / (to.z - from.z);
        out->point = {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, z};
        out->normal = normal;
        return true;
    }
    bool plane = false;
    float z = 0.0f;
    // Points toward negative z, which is up in these coordinates.
    Coord3f normal{0, 0, -1};
    int rays = 0;
    uint32_t lastMask = 0;
};

// ---- Gadgets ----

class Gadget final : public IAvGadgetSource {
public:
    Gadget(uint32_t agentId, uint32_t type) : agentId(agentId), type(type) {}
    uint32_t GetAgentId() override { return agentId; }
    uint32_t GetType() override { return type; }
    void GetPosition(SectionPoint* out) override { *out = position; }
    void GetFacing(float out[3]) override { out[0] = facing.x, out[1] = facing.y, out[2] = facing.z; }
    void GetEulerAngles(float out[3]) override { out[0] = euler.x, out[1] = euler.y, out[2] = euler.z; }
    float GetScale() override { return scale; }
    bool IsMoving() override { return moving; }
    const char16_t* GetModelFile() override { return modelFile.c_str(); }
    bool IsProp() override { return prop; }
    bool IsPropDisabled() override { return propDisabled; }
    bool FindPropModel(IAvModel** out) override {
        *out = propModel;
        // Passes a reference to the caller when there is a model. The answer comes from propFound
        // alone, so a prop can be found and still have no model.
        if (propModel)
            propModel->AddRef();
        return propFound;
    }
    void ApplyEmblem(IAvModel*) override { ++emblems; }
    uint64_t GetState() override { return state; }
    uint32_t GetStateElapsedMs() override { return stateElapsedMs; }
    bool IsInteractable() override { return interactable; }
    bool IsCombatant() override { return combatant; }
    void GetHealth(float* current, float* maximum) override { *current = health, *maximum = healthMax; }
    uint32_t GetBuffCount() override { return static_cast<uint32_t>(buffs.size()); }
    const AvSkillDef* GetBuff(uint32_t i, uint32_t* source) override {
        *source = buffs[i].second;
        return buffs[i].first;
    }
    // Compares ids, while RemoveBuff compares pointers, so two definitions with one id count as
    // the same buff here and as different ones there.
    bool HasBuff(const AvSkillDef* skill) override {
        for (auto& b : buffs)
            if (b.first->id == skill->id)
                return true;
        return false;
    }
    IAvCapturePoint* GetCapturePoint() override { return capture; }
    const AvPropBossData* GetPropBoss() override { return &propBoss; }
    float GetMeterValue() override { return meter; }
    bool IsGatherable() override { return gatherable; }
    AvTurretData GetTurret() override { return turret; }
    bool IsContainerAlwaysShown() override { return alwaysShown; }
    bool GetLoot(bool* available) override {
        *available = lootAvailable;
        return lootRecord;
    }
    // Holds one listener: a second registration replaces the first.
    void RegisterNotify(IAvGadgetNotify* n) override { notify = n; }
    void UnregisterNotify(IAvGadgetNotify* n) override {
        // Clears the listener only if it is the one leaving, so a view that was replaced cannot
        // cut off its successor.
        if (notify == n)
            notify = nullptr;
    }
    // Adds a buff stack and tells the view.
    void AddBuff(const AvSkillDef* skill, uint32_t source) {
        // Stored before the notice, so a view that answers by reading the buff list finds the new
        // stack in it.
        buffs.push_back({skill, source});
        if (notify)
            notify->OnBuffAdded(skill, source);
    }
    void RemoveBuff(const AvSkillDef* skill) {
        // Takes away one stack and not the whole buff: of two stacks with the same definition, one
        // stays.
        for (auto it = buffs.begin(); it != buffs.end(); ++it)
            if (it->first == skill) {
                buffs.erase(it);
                // Needed, because the erase has invalidated the iterator.
                break;
            }
        // Sent after the erase, so HasBuff answers with the stacks that remain.
        if (notify)
            notify->OnBuffRemoved(skill);
    }

    uint32_t agentId, type;
    SectionPoint position{100.0f, 200.0f, 0.0f, 0};
    Coord3f facing{0, 1, 0};
    Coord3f euler{0, 0, 0};
    float scale = 1.0f;
    bool moving = false;
    std::u16string modelFile = u"gadget.mdl";
    bool prop = false, propDisabled = false, propFound = true;
    IAvModel* propModel = nullptr;
    int emblems = 0;
    uint64_t state = 0;
    uint32_t stateElapsedMs = 0;
    bool interactable = false, combatant = false;
    float health = 0.0f, healthMax = 0.0f;
    std::vector<std::pair<const AvSkillDef*, uint32_t>> buffs;
    IAvCapturePoint* capture = nullptr;
    AvPropBossData propBoss;
    float meter = 0.0f;
    bool gatherable = false;
    AvTurretData turret;
    bool alwaysShown = false, lootRecord = false, lootAvailable = false;
    IAvGadgetNotify* notify = nullptr;
};

// ---- The clock and the fixture ----

// The process's clock while a test runs: the platform's own threads (the
// timer thread of a suite that started them) read it too.
inline std::atomic<uint32_t> s_nowMs = 1000;
// Relaxed order is enough, since readers need just the number and no other data is handed over
// through it.
inline uint32_t NowMs() { return s_nowMs.load(std::memory_order_relaxed); }

class ViewTest : public testing::Test {
protected:
    void SetUp() override {
        // The clock is shared by the whole program, so each test puts it back to 1000 ms before
        // the override makes it visible.
        s_nowMs = 1000;
        TimeSetOverride(&NowMs, nullptr);
        AvSetEffects(&effects);
        AvSetModelMaker(&maker);
        AvSetCollide(&ground);
    }
    void TearDown() override {
        // Has to come first: dying views unregister from their gadgets and may still stop effects
        // and release models.
        AgentViewContextGet()->GetManager().DestroyAll();
        AvSetCollide(nullptr);
        AvSetModelMaker(nullptr);
        AvSetEffects(nullptr);
        TimeSetOverride(nullptr, nullptr);
    }
    void Frames(int count, float dt = 0.05f) {
        for (int i = 0; i < count; ++i) {
            // The clock moves before the views advance, so they see the time of the new frame.
            // Fractions of a millisecond are dropped: 0.05 s adds 50.
            s_nowMs += static_cast<uint32_t>(dt * 1000.0f);
            AgentViewContextGet()->GetManager().Advance(dt);
        }
    }

    // Gadgets outlive the views (the views unregister from them).
    Gadget* NewGadget(uint32_t agentId, uint32_t type) {
        // Held through unique_ptr, so the returned pointer stays good when the vector grows.
        gadgets.push_back(std::make_unique<Gadget>(agentId, type));
        return gadgets.back().get();
    }

    std::vector<std::unique_ptr<Gadget>> gadgets;
    // Scripts and models that views hold until the views go.
    Script script;
    Model propA{u"prop1"}, propB{u"prop2"};
    RecordingEffects effects;
    Maker maker;
    Ground ground;
};

}  // namespace avfake
