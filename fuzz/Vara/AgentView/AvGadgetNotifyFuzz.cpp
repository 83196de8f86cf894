// Gadget, item and missile notifications as servers send them: gadgets of
// any type appear and go, their states, hits (any damage type), buffs,
// capture shapes, meter values and turret angles change; items come and
// go; missiles with any id fly, hit and end. Nothing may assert.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Core/Common/Prop.h"
#include "Core/Common/Random.h"
#include "Core/Platform/Common/MemNew.h"
#include <cstdlib>
#include "Vara/AgentView/AvCapturePoint.h"
#include "Vara/AgentView/AvCollide.h"
#include "Vara/AgentView/AvContext.h"
#include "Vara/AgentView/AvGadget.h"
#include "Vara/AgentView/AvGadgetKinds.h"
#include "Vara/AgentView/AvItem.h"
#include "Vara/AgentView/AvMissile.h"
#include "fuzz/FuzzReader.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

using namespace AgentView;

using CReader = CFuzzReader;

// Every effect is made and kept alive until stopped.
class CEffects final : public IAvEffects {
public:
    AvEffectDef FindDef(const Guid&) override { return 1; }
    // The id serves as the definition, so id 0 means no definition and Create turns it down.
    AvEffectDef FindDefById(uint32_t id) override { return id; }
    AvEffectDef FindConfiguredDef(uint32_t) override { return 2; }
    // Spreads definitions over six kinds by remainder: definition 8 is of kind 2.
    uint32_t GetDefKind(AvEffectDef def) override { return def % 6; }
    // A handle is the list's size after the push, so the first is 1 and handle n lives at index n
    // - 1. Entries are not reused, so an old handle cannot come to mean a newer effect.
    AvEffect Create(AvEffectDef def, int32_t, uint32_t, uint32_t, uint32_t, float, uint32_t) override {
        if (!def)
            return 0;
        alive.push_back(true);
        return static_cast<AvEffect>(alive.size());
    }
    // The range check lets 0 and handles that were never given out pass without touching the list.
    void Stop(AvEffect e, uint32_t) override {
        if (e && e <= alive.size())
            alive[e - 1] = false;
    }
    bool IsAlive(AvEffect e) override { return e && e <= alive.size() && alive[e - 1]; }
    // Returns the handle itself as the definition, so the kind a view sees changes with the number
    // of effects made so far.
    AvEffectDef GetDef(AvEffect e) override { return e; }
    std::vector<bool> alive;
};

// Counts references but does not delete itself at zero, since the maker owns each model until the
// run ends.
class CModel final : public IAvModel {
public:
    void AddRef() override { ++refs; }
    void Release() override { --refs; }
    bool IsLoaded() override { return loaded; }
    void SetHidden(bool) override {}
    void SetFade(float) override {}
    void SetTransform(const Matrix43&, uint32_t) override {}
    void SetDetailLevel(uint32_t) override {}
    void SetShaderConstant(uint32_t, const float[4]) override {}
    void UpdateForCamera(const float[3], float) override {}
    void AddRenderFlags(uint32_t) override {}
    void RemoveRenderFlags(uint32_t) override {}
    void GetFadeDistances(float out[2]) override { out[0] = out[1] = 0; }
    // Odd tokens start an animation and get the next number, beginning with 1. Even ones return 0,
    // so views also meet animations that do not start.
    uint32_t PlayAnimation(uint32_t, const AvAnimPlay& play) override { return play.token & 1 ? ++animations : 0; }
    // The clock belongs to the model and not to the animation, so one started late begins part way
    // through. Past two seconds the remaining time goes below zero.
    bool GetAnimationTimes(uint32_t, float* current, float* remaining) override {
        *current = time, *remaining = 2.0f - time;
        return true;
    }
    uint32_t GetSubObjectCount() override { return subObjects; }
    float GetSubObjectLength(uint32_t) override { return length; }
    int refs = 1;
    bool loaded = true;
    uint32_t animations = 0;
    float time = 0;
    uint32_t subObjects = 1;
    float length = 1;
};

// Hands out plain pointers and keeps the models itself. Each sits behind its own unique_ptr, so
// growing the list does not move a model that a view already holds.
class CMaker final : public IAvModelMaker {
public:
    // The file name is ignored, which is why the quad and the box can pass null.
    IAvModel* CreateFromFile(const char16_t*, uint32_t) override {
        models.push_back(std::make_unique<CModel>());
        return models.back().get();
    }
    IAvModel* CreateQuad(uint32_t, uint32_t) override { return CreateFromFile(nullptr, 0); }
    IAvModel* CreateBox(const char16_t*, uint32_t) override { return CreateFromFile(nullptr, 0); }
    std::vector<std::unique_ptr<CModel>> models;
};

// Answers a ray from two settings that the item step changes, without any geometry.
class CGround final : public IAvCollide {
public:
    bool RayCast(const Coord3f& from, const Coord3f&, uint32_t, AvRayHit* out) override {
        // The hit point is the start of the ray, whatever its direction. The result is filled in
        // even when the answer is no hit.
        out->point = from;
        out->normal = normal;
        return hit;
    }
    bool hit = false;
    Coord3f normal{0, 0, -1};
};

// Checks what the capture views draw and aborts on a bad call. Release does nothing because the
// renderer owns the bands.
class CBand final : public IAvCaptureBand {
public:
    void Release() override {}
    void SetVisible(bool) override {}
    void SetPosition(const Coord3f&) override {}
    void SetTextureScroll(float) override {}
    void SetColor(uint64_t, const float rgba[4]) override {
        if (!rgba)
            std::abort();
    }
    void SetShaderConstant(uint32_t, const float[4]) override {}
    void SetGeometry(const AvBandVertex*, uint32_t vertices, const uint16_t* indices, uint32_t indexCount,
                     const Coord3f&, const Coord3f&) override {
        // Every index must name a vertex that was passed: with 4 vertices, 0 to 3 are valid and 4
        // aborts. An empty index list passes.
        for (uint32_t i = 0; i < indexCount; ++i)
            if (indices[i] >= vertices)
                std::abort();
    }
};

// Decals come from the shared maker, so they age with the other models in the frame step. The
// maker must be set before the first decal is asked for.
class CRender final : public IAvCaptureRender {
public:
    IAvModel* CreateDecal(uint32_t) override { return maker->CreateFromFile(nullptr, 0); }
    IAvCaptureBand* CreateBand() override {
        bands.push_back(std::make_unique<CBand>());
        return bands.back().get();
    }
    CMaker* maker = nullptr;
    std::vector<std::unique_ptr<CBand>> bands;
};

// Holds values that steps write directly and the view reads back through the getters, so a change
// is visible at the next read even without a notification.
class CCapture final : public IAvCapturePoint {
public:
    bool GetShape(AvCaptureShape* out) override {
        *out = shape;
        // Points into the vector, so the pointer is good only until the points next change. The
        // shape step sends its notification after refilling them.
        out->points = points.data();
        out->pointCount = polygonCount;
        return true;
    }
    float GetCaptureValue() override { return value; }
    uint32_t GetDecalTexture() override { return decal; }
    uint32_t GetDecalSize() override { return size; }
    bool IsDecalHidden() override { return hidden; }
    bool IsNeutralAllowed() override { return neutral; }
    uint32_t GetRadiusColor() override { return colors[0]; }
    uint32_t GetCaptureColor() override { return colors[1]; }
    uint32_t GetOwnedColor() override { return colors[2]; }
    Coord2f GetCenter() override { return center; }
    bool GetCollisionFlag() override { return false; }
    AvCaptureShape shape;
    std::vector<Coord2f> points;
    uint32_t polygonCount = 0;
    float value = 0;
    uint32_t decal = 1, size = 0;
    bool hidden = false, neutral = false;
    uint32_t colors[3] = {0, 0, 0};
    Coord2f center{0, 0};
};

// These tables have static storage, so a skill pointer handed to a view stays valid across runs.
const AvSkillEffectEntry kEntries[] = {{5, 1, 0, 0, 1}, {6, 2, 0, 4, 8}, {7, 1, 0, 7, 9},
                                       {8, 0, 0, 0, AVMISSILE_EFFECT_KIND_PROJECTILE},
                                       {9, 0, 0, 0, AVMISSILE_EFFECT_KIND_IMPACT}};
// The second skill shares the first one's table but starts at its second entry and uses two, those
// beginning with 6 and 7. The third has no entries, for skills with nothing to play.
const AvSkillDef kSkills[] = {{.id = 1, .kind = 1, .entries = kEntries, .entryCount = 5},
                              {.id = 2, .kind = 1, .entries = kEntries + 1, .entryCount = 2},
                              {.id = 3, .name = u"bare"}};

// The game's side of a gadget: the view reads it through the getters and registers for
// notifications, while the steps write the fields. A null notify means no view is listening, so
// steps check it before they call.
class CGadget final : public IAvGadgetSource {
public:
    CGadget(uint32_t id, uint32_t type) : id(id), type(type) {}
    uint32_t GetAgentId() override { return id; }
    uint32_t GetType() override { return type; }
    void GetPosition(SectionPoint* out) override { *out = position; }
    void GetFacing(float out[3]) override { out[0] = facing[0], out[1] = facing[1], out[2] = facing[2]; }
    void GetEulerAngles(float out[3]) override { out[0] = euler[0], out[1] = euler[1], out[2] = euler[2]; }
    float GetScale() override { return scale; }
    bool IsMoving() override { return true; }
    bool IsProp() override { return prop; }
    // A prop gadget finds no model here; the output is still set to null, so the caller does not
    // read a stale pointer.
    bool FindPropModel(IAvModel** out) override {
        *out = nullptr;
        return false;
    }
    uint64_t GetState() override { return state; }
    uint32_t GetStateElapsedMs() override { return elapsed; }
    bool IsInteractable() override { return flags & 1; }
    bool IsCombatant() override { return flags & 2; }
    bool IsGatherable() override { return flags & 4; }
    // Two separate bits: 0x18 returns true with loot available, 0x10 returns true with none
    // available, and 0x08 returns false.
    bool GetLoot(bool* available) override {
        *available = flags & 8;
        return flags & 16;
    }
    uint32_t GetBuffCount() override { return buffs; }
    // Wraps over the three skills, so any index gives a valid one, and the index itself serves as
    // the source agent.
    const AvSkillDef* GetBuff(uint32_t i, uint32_t* source) override {
        *source = i;
        return &kSkills[i % 3];
    }
    // Ignores which skill is asked about: from two buffs up, every skill counts as held.
    bool HasBuff(const AvSkillDef*) override { return buffs > 1; }
    IAvCapturePoint* GetCapturePoint() override { return &capture; }
    const AvPropBossData* GetPropBoss() override { return &boss; }
    float GetMeterValue() override { return meter; }
    AvTurretData GetTurret() override { return turret; }
    void RegisterNotify(IAvGadgetNotify* n) override { notify = n; }
    // Clears only its own registration, so a listener that leaves late does not cut off one that
    // registered after it.
    void UnregisterNotify(IAvGadgetNotify* n) override {
        if (notify == n)
            notify = nullptr;
    }
    uint32_t id, type;
    SectionPoint position{0, 0, 0, 0};
    float facing[3] = {0, 1, 0}, euler[3] = {0, 0, 0};
    float scale = 1;
    bool prop = false;
    uint64_t state = 0;
    uint32_t elapsed = 0, flags = 0, buffs = 0;
    CCapture capture;
    AvTimedEffect timed[2] = {{0, 3, 4, 0}, {0, 4, 8, 500}};
    // Points at the array in this same object. A copied gadget would still point into the
    // original, so gadgets are held by pointer and not copied.
    AvPropBossData boss{2, 4, 6, timed, 2};
    float meter = 0;
    AvTurretData turret;
    IAvGadgetNotify* notify = nullptr;
};

// The game's side of a missile, with motion reduced to one velocity vector that also serves, at
// its full length, as direction and step.
class CMissile final : public IAvMissileSource {
public:
    uint32_t GetMissileId() override { return id; }
    const AvSkillDef* GetSkill() override { return skill; }
    uint32_t GetSourceAgentId() override { return source; }
    void GetPosition(SectionPoint* out) override { *out = position; }
    // Straight-line motion: from x = 10 with a speed of 4, half a second ahead is x = 12. The last
    // field is set to 0.
    void GetPositionAhead(float dt, SectionPoint* out) override {
        *out = {position.x + velocity.x * dt, position.y + velocity.y * dt, position.z + velocity.z * dt, 0};
    }
    Coord3f GetVelocity() override { return velocity; }
    Coord3f GetDirection() override { return velocity; }
    Coord3f GetStep() override { return velocity; }
    void SetStartPosition(const SectionPoint& p) override { position = p; }
    void RegisterNotify(IAvMissileNotify* n) override { notify = n; }
    void UnregisterNotify(IAvMissileNotify* n) override {
        if (notify == n)
            notify = nullptr;
    }
    uint32_t id = 0;
    const AvSkillDef* skill = nullptr;
    uint32_t source = 0;
    SectionPoint position{0, 0, 0, 0};
    Coord3f velocity{1, 0, 0};
    IAvMissileNotify* notify = nullptr;
};

// The game's side of an item. It keeps no listener because no step sends item notifications.
class CItem final : public IAvItemSource {
public:
    uint32_t GetAgentId() override { return id; }
    void GetPosition(SectionPoint* out) override { *out = position; }
    void GetEulerAngles(float out[3]) override { out[0] = out[1] = 0, out[2] = yaw; }
    const char16_t* GetModelFile() override { return file ? u"item" : nullptr; }
    bool WantsWorldEffect() override { return true; }
    void RegisterNotify(IAvItemNotify*) override {}
    void UnregisterNotify(IAvItemNotify*) override {}
    uint32_t id = 0;
    SectionPoint position{0, 0, 0, 0};
    float yaw = 0;
    bool file = true;
};

// Agent ids index the view manager's array; the fuzz keeps them within a
// few hundred so that a run spends its time in the views, not in walking
// the registry.
constexpr uint32_t kAgentIds = 256;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    // Placements of kind 8 draw a random direction.
    RandomStartup();
    // Static, so the context lasts as long as the process and serves every run.
    static PropContext* s_prop = PropContextCreate(0);
    PropContextSet(s_prop);
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        FuzzBytes walk;
        for (uint8_t type : {2, 3, 8, 12, 15, 19, 7}) {
            walk.insert(walk.end(), {0, type, type, 0});  // a gadget of the type
            walk.insert(walk.end(), {4, type, 0, 0, 0, 0, 9, 1});  // a hit of damage type 9
            walk.insert(walk.end(), {6, type, 0, 0});  // the shape
            walk.insert(walk.end(), {15, 0x40});  // frames
        }
        walk.insert(walk.end(), {11, 3, 0, 0, 0, 0, 0});  // a missile
        walk.insert(walk.end(), {11, 3, 0, 0, 0, 0, 0});  // the same id again
        walk.insert(walk.end(), {12, 3, 0, 0, 0});
        seeds.Add(walk);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CReader in(data, size);
    CEffects effects;
    CMaker maker;
    CGround ground;
    CRender render;
    render.maker = &maker;
    AvSetEffects(&effects);
    AvSetModelMaker(&maker);
    AvSetCollide(&ground);
    AvSetCaptureRender(&render);
    // Views refer to these objects by address, so each is allocated on its own and stays listed
    // until the run ends, even after its view is gone.
    std::vector<std::unique_ptr<CGadget>> gadgets;
    std::vector<std::unique_ptr<CMissile>> missiles;
    std::vector<std::unique_ptr<CItem>> items;
    // Any byte picks an existing gadget: with four of them, 10 gives index 2. Null means there are
    // none yet.
    auto gadgetAt = [&](uint8_t index) -> CGadget* {
        return gadgets.empty() ? nullptr : gadgets[index % gadgets.size()].get();
    };
    for (int steps = 0; in.More() && steps < 400; ++steps) {
        const uint8_t op = in.Byte();
        switch (op % 16) {
            case 0: {
                const uint32_t type = in.Byte() % 24;
                // Ids run from 1 to 256. The remainder by 256 drops the high byte, so 0x0203
                // becomes 3 + 1 = 4, and the added 1 keeps 0 out.
                const uint32_t id = (in.Byte() | in.Byte() << 8) % kAgentIds + 1;
                // Gadgets and items share one id space in the manager, so an id in use ends the
                // step before a second agent can claim it.
                if (AgentViewContextGet()->GetManager().GetById(id))
                    break;
                gadgets.push_back(std::make_unique<CGadget>(id, type));
                CGadget* gadget = gadgets.back().get();
                gadget->state = in.Byte();
                gadget->elapsed = in.Word();
                gadget->flags = in.Byte();
                gadget->prop = gadget->flags & 0x80;
                // Comes after the state, time and flags are filled in, so the view is created from
                // a complete gadget.
                AvGadgetCreate(gadget);
                break;
            }
            case 1:
                if (CGadget* g = gadgetAt(in.Byte()); g && g->notify) {
                    g->state = in.Word();
                    g->notify->OnStateChanged();
                }
                break;
            case 2:
                if (CGadget* g = gadgetAt(in.Byte()); g && g->notify) {
                    // A restart directly after a removal has begun, so the view has to cope with
                    // one following the other.
                    g->notify->OnRemoveStarted();
                    g->notify->OnRestart();
                    g->notify->OnEmblemChanged();
                }
                break;
            case 3:
                if (CGadget* g = gadgetAt(in.Byte()); g && g->notify) {
                    // The count is drawn apart from the notification, so an addition may arrive
                    // while the gadget reports no buffs.
                    g->buffs = in.Byte() % 4;
                    const AvSkillDef* skill = &kSkills[in.Byte() % 3];
                    if (in.Byte() & 1)
                        g->notify->OnBuffAdded(skill, in.Word());
                    else
                        g->notify->OnBuffRemoved(skill);
                }
                break;
            case 4:
                if (CGadget* g = gadgetAt(in.Byte()); g && g->notify) {
                    const float a = in.Float(), b = in.Float();
                    // Gives 0 to 263, while real ids are 1 to 256. So 0 and 257 to 263 name agents
                    // that do not exist.
                    const uint32_t source = in.Word() % (kAgentIds + 8);
                    const uint32_t damageType = in.Word();
                    g->notify->OnHit(a, b, in.Byte() & 1 ? &kSkills[0] : nullptr, source, damageType, in.Byte());
                }
                break;
            case 5:
                if (CGadget* g = gadgetAt(in.Byte())) {
                    CCapture& c = g->capture;
                    c.value = in.Float();
                    c.colors[0] = in.Byte() % 8, c.colors[1] = in.Byte() % 8, c.colors[2] = in.Byte() % 8;
                    c.hidden = in.Byte() & 1, c.neutral = in.Byte() & 1;
                    c.size = in.Word();
                    if (g->notify) {
                        g->notify->OnCapturePointProgress();
                        g->notify->OnCapturePointDecalHidden();
                        // Half the time the colour is moved to 1000 or more, far outside the 0 to
                        // 7 stored above.
                        g->notify->OnCapturePointRadiusUpdate(c.colors[0] + (in.Byte() & 1 ? 0 : 1000));
                        g->notify->OnCapturePointRadiusShow(c.colors[1]);
                    }
                }
                break;
            case 6:
                if (CGadget* g = gadgetAt(in.Byte())) {
                    CCapture& c = g->capture;
                    // Independent of the point count below, so a polygon may come with no points,
                    // or with too few to enclose an area.
                    c.shape.polygon = in.Byte() & 1;
                    c.shape.radius = in.Float();
                    c.shape.heightRange[0] = in.Float();
                    c.shape.heightRange[1] = in.Float();
                    c.polygonCount = in.Byte() % 12;
                    c.points.clear();
                    for (uint32_t i = 0; i < c.polygonCount; ++i)
                        c.points.push_back({in.Float(), in.Float()});
                    c.center = {in.Float(), in.Float()};
                    if (g->notify)
                        g->notify->OnCapturePointShapeSet();
                }
                break;
            case 7:
                // Sends no notification: views must pick up these values when they next read them.
                if (CGadget* g = gadgetAt(in.Byte())) {
                    g->meter = in.Float();
                    g->turret = {in.Word(), in.Float(), static_cast<bool>(in.Byte() & 1)};
                    g->euler[0] = in.Float(), g->euler[1] = in.Float(), g->euler[2] = in.Float();
                    // Braced lists are evaluated from left to right, so the bytes fill the fields
                    // in order with any compiler.
                    g->position = {in.Float(), in.Float(), in.Float(), in.Word()};
                    g->facing[0] = in.Float();
                }
                break;
            case 8:
                if (CGadget* g = gadgetAt(in.Byte()); g && g->notify) {
                    g->notify->OnPropBossReset();
                    g->notify->OnInteractionChanged();
                    g->notify->OnLootAvailabilityChanged(in.Byte() & 1);
                    g->notify->OnLootRemoved();
                    const uint8_t range = in.Byte();
                    // Bit 0 gives a name, bit 1 alone an empty name, and neither gives null. Bit 2
                    // sets visibility on its own, so 5 is named and visible while 4 is visible
                    // with no name.
                    g->notify->OnTurretRangeTexture(range & 1 ? u"range" : (range & 2 ? u"" : nullptr));
                    g->notify->OnTurretRangeVisible(range & 4);
                    g->notify->OnGadgetDestroyed();
                }
                break;
            case 9: {
                // Either end may name no agent at all, so routing has to handle a missing source
                // or target.
                const uint32_t source = in.Word() % (kAgentIds + 8), target = in.Word() % (kAgentIds + 8);
                AvGadgetRouteEffectEvent(source, in.Byte(), target, static_cast<int32_t>(in.Word()), in.Byte() % 10,
                                         in.Word(), in.Word(), in.Byte() & 1);
                break;
            }
            case 10:
                if (CGadget* g = gadgetAt(in.Byte())) {
                    const SectionPoint from{in.Float(), in.Float(), in.Float(), in.Word()};
                    // Looked up by id each time, because step 14 may have deleted the view while
                    // the gadget is still listed.
                    if (CAvGadget* view = AvGadgetFromAgentId(g->id))
                        view->PlaceEffect(1, in.Byte() % 10, in.Word() % (kAgentIds + 8), from, from, true, true);
                }
                break;
            case 11: {
                missiles.push_back(std::make_unique<CMissile>());
                CMissile* m = missiles.back().get();
                // Unlike agents, missiles may repeat an id. Half of them take a single byte, which
                // makes repeats likely.
                m->id = in.Byte() & 1 ? in.Word() : in.Byte();
                m->skill = in.Byte() % 4 ? &kSkills[in.Byte() % 3] : nullptr;
                m->source = in.Word() % (kAgentIds + 8);
                AvMissileCreate(m);
                break;
            }
            case 12:
                if (!missiles.empty()) {
                    CMissile* m = missiles[in.Byte() % missiles.size()].get();
                    m->velocity = {in.Float(), in.Float(), in.Float()};
                    if (m->notify) {
                        m->notify->OnImpact();
                        m->notify->OnPlayEffect(in.Byte(), 0, in.Byte(), in.Word() % (kAgentIds + 8), 0);
                    }
                    // Missiles can share an id, so the view found may belong to another one. It is
                    // destroyed only if it shows this very missile.
                    if (in.Byte() & 1)
                        if (CAvMissile* view = AvMissileManager().Get(m->id); view && view->GetMissile() == m)
                            AvMissileDestroy(view);
                }
                break;
            case 13: {
                const uint32_t id = (in.Byte() | in.Byte() << 8) % kAgentIds + 1;
                if (AgentViewContextGet()->GetManager().GetById(id))
                    break;
                items.push_back(std::make_unique<CItem>());
                CItem* item = items.back().get();
                item->id = id;
                item->position = {in.Float(), in.Float(), in.Float(), in.Word()};
                item->yaw = in.Float();
                item->file = in.Byte() & 1;
                // The ground's answer is set before the item is created, so a ray cast during
                // creation already meets it. It stays in force for later casts too.
                ground.hit = in.Byte() & 1;
                ground.normal = {in.Float(), in.Float(), in.Float()};
                AvItemCreate(item);
                break;
            }
            case 14:
                // After a gadget's view is deleted, an item may take over its id. The AsGadget
                // check keeps this step from deleting that item's view.
                if (CGadget* g = gadgetAt(in.Byte()))
                    if (IAvAgent* view = AgentViewContextGet()->GetManager().GetById(g->id); view && view->AsGadget())
                        MemDelete(view);
                break;
            default: {
                // One to eight frames: a byte of 0x40 leaves remainder 0 and so gives one.
                const uint8_t frames = in.Byte() % 8 + 1;
                for (uint8_t f = 0; f < frames; ++f) {
                    // Model time runs six times faster than the 0.05 s frame, so a two-second
                    // animation is over after seven frames (2.1 s). Models made during a frame
                    // start from 0.
                    for (auto& model : maker.models)
                        model->time += 0.3f;
                    AgentViewContextGet()->Advance(0.05f);
                }
                break;
            }
        }
    }
    AvMissileManager().DestroyAll();
    AgentViewContextGet()->GetManager().DestroyAll();
    // Unregistered only after the views are gone, so their teardown can still reach the renderer,
    // ground, maker and effects. These are locals, so the global pointers must not outlast them.
    AvSetCaptureRender(nullptr);
    AvSetCollide(nullptr);
    AvSetModelMaker(nullptr);
    AvSetEffects(nullptr);
    return 0;
}
