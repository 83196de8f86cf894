/*
 * Stages a small fight for the agent views and prints what they ask of the effects and the capture
 * band. Start fills one scene with gadgets and items, hooks up the printing services and creates a
 * view for each source. Frame then changes the sources and sends the notifications a running game
 * would send, while Report prints the state of the views. The views work on plain pointers into
 * the scene, so Stop removes them before it frees the scene. RunTestCommands needs no scene and
 * feeds chat commands from standard input to the view tests.
 */
#include "tools/AgentsRun/AgentsFight.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/AgentView/AvCapturePoint.h"
#include "Vara/AgentView/AvContext.h"
#include "Vara/AgentView/AvEffectHost.h"
#include "Vara/AgentView/AvGadget.h"
#include "Vara/AgentView/AvGadgetKinds.h"
#include "Vara/AgentView/AvItem.h"
#include "Vara/AgentView/AvMissile.h"
#include "Vara/AgentView/AvTest.h"

using namespace AgentView;

namespace AgentsFight {

namespace {

// Effect definitions of the scene, by number.
constexpr AvEffectDef DEF_APPEAR = 1, DEF_SPARKLE = 2, DEF_BUFF = 3, DEF_HIT = 4, DEF_PROJECTILE = 5,
                      DEF_IMPACT = 6, DEF_ITEM = 7, DEF_TIMED = 8;

// An effect's handle is its place in alive plus one, so 0 can stand for no effect. Places are not
// used again: a stopped effect keeps its number, and the printed numbers stay unique through the
// run.
class CPrintingEffects final : public IAvEffects {
public:
    // Definitions are matched by comparing all bytes of the Guid. One that the scene doesn't know
    // gives 0, and Create makes no effect of that.
    AvEffectDef FindDef(const Guid& guid) override {
        if (!std::memcmp(&guid, &AVGADGET_APPEAR_EFFECT, sizeof guid))
            return DEF_APPEAR;
        if (!std::memcmp(&guid, &AVITEM_WORLD_EFFECT, sizeof guid))
            return DEF_ITEM;
        return 0;
    }
    // 800 is the number that the timed effect of the prop boss carries in kTimed.
    AvEffectDef FindDefById(uint32_t id) override { return id == 800 ? DEF_TIMED : 0; }
    AvEffectDef FindConfiguredDef(uint32_t entry) override { return entry == AVGADGET_CONFIG_SPARKLE ? DEF_SPARKLE : 0; }
    AvEffect Create(AvEffectDef def, int32_t ms, uint32_t flags, uint32_t source, uint32_t target, float,
                    uint32_t) override {
        if (!def)
            return 0;
        // The entry is added first, so the new size is the handle: the first effect is number 1
        // and is kept at index 0.
        alive.push_back(true);
        std::printf("effect %zu: start def %u for %d ms flags %u source %u target %u\n", alive.size(), def, ms, flags,
                    source, target);
        return static_cast<AvEffect>(alive.size());
    }
    void Play(AvEffect e, IAvEffectHost* host, IAvModel*, IAvModel* target, uint64_t point, uint32_t flags) override {
        std::printf("effect %u: play on host %u%s point %llx flags %u\n", e, host ? host->GetHostAgentId() : 0,
                    target ? " toward a model" : "", static_cast<unsigned long long>(point), flags);
    }
    // Stopping handle 0, an unknown one or one already stopped prints nothing, so each effect has
    // at most one stop line.
    void Stop(AvEffect e, uint32_t flag) override {
        if (!IsAlive(e))
            return;
        alive[e - 1] = false;
        std::printf("effect %u: stop%s\n", e, flag ? " by its owner" : "");
    }
    bool Launch(AvEffect e, uint32_t agent, uint64_t, uint64_t, uint32_t ms, uint32_t) override {
        std::printf("effect %u: launch to agent %u over %u ms\n", e, agent, ms);
        return true;
    }
    void SetTransform(AvEffect e, const Matrix43& m, uint32_t, float scale) override {
        std::printf("effect %u: place at %.1f %.1f %.1f scale %.2f\n", e, m.m[0][3], m.m[1][3], m.m[2][3], scale);
    }
    void Connect(AvEffect e, IAvModel*, IAvModel*, uint64_t) override { std::printf("effect %u: connect\n", e); }
    // The checks run from left to right: 0 and handles past the end are turned away before alive
    // is indexed with e - 1.
    bool IsAlive(AvEffect e) override { return e && e <= alive.size() && alive[e - 1]; }
    AvEffectDef GetDef(AvEffect) override { return 0; }
    std::vector<bool> alive;
};

// One capture point with a fixed shape and fixed colours. Only the centre, set by Start, and the
// value, set by Frame, change.
class CCapture final : public IAvCapturePoint {
public:
    bool GetShape(AvCaptureShape* out) override {
        *out = {false, 200.0f, nullptr, 0, {-500.0f, 500.0f}};
        return true;
    }
    float GetCaptureValue() override { return value; }
    uint32_t GetDecalTexture() override { return 0; }
    uint32_t GetDecalSize() override { return 0; }
    bool IsDecalHidden() override { return false; }
    bool IsNeutralAllowed() override { return false; }
    uint32_t GetRadiusColor() override { return 1; }
    uint32_t GetCaptureColor() override { return 2; }
    uint32_t GetOwnedColor() override { return 1; }
    Coord2f GetCenter() override { return center; }
    bool GetCollisionFlag() override { return false; }
    float value = 0;
    Coord2f center{0, 0};
};

// Only the geometry is printed, as it shows when the view builds its band. Release does nothing
// because the band is a member of CRender and not a separate allocation.
class CBand final : public IAvCaptureBand {
public:
    void Release() override {}
    void SetVisible(bool) override {}
    void SetPosition(const Coord3f&) override {}
    void SetTextureScroll(float) override {}
    void SetColor(uint64_t, const float[4]) override {}
    void SetShaderConstant(uint32_t, const float[4]) override {}
    void SetGeometry(const AvBandVertex*, uint32_t vertices, const uint16_t*, uint32_t indices, const Coord3f&,
                     const Coord3f&) override {
        std::printf("capture band: %u vertices, %u indices\n", vertices, indices);
    }
};

class CRender final : public IAvCaptureRender {
public:
    // Hands out the same band on every call, so the render object has to outlive the view that
    // uses it.
    IAvCaptureBand* CreateBand() override { return &band; }
    CBand band;
};

// The skill definitions below point at these arrays and give their lengths by hand, so entryCount
// has to change along with the entries. All of them last for the whole program, which lets sources
// hand out pointers to them freely.
const AvSkillEffectEntry kBuffEntries[] = {{DEF_BUFF, 1, 0, 0, 1}, {DEF_HIT, 0, 0, 4, 8}};
const AvSkillDef kBuff{.id = 40, .kind = 1, .name = u"Burning", .entries = kBuffEntries, .entryCount = 2};
const AvSkillEffectEntry kArrowEntries[] = {{DEF_PROJECTILE, 0, 0, 0, AVMISSILE_EFFECT_KIND_PROJECTILE},
                                            {DEF_IMPACT, 0, 0, 0, AVMISSILE_EFFECT_KIND_IMPACT}};
const AvSkillDef kArrow{.id = 41, .name = u"Arrow", .entries = kArrowEntries, .entryCount = 2};
const AvTimedEffect kTimed[] = {{500, 800, 4, 0}};

// What a gadget view can ask of its gadget. The fields are public because Frame plays the game's
// part and writes them directly; the view learns of a change by asking again or through notify.
class CGadget final : public IAvGadgetSource {
public:
    CGadget(uint32_t id, uint32_t type, float x, float y, float z) : id(id), type(type), position{x, y, z, 0} {}
    uint32_t GetAgentId() override { return id; }
    uint32_t GetType() override { return type; }
    void GetPosition(SectionPoint* out) override { *out = position; }
    void GetEulerAngles(float out[3]) override { out[0] = out[1] = 0, out[2] = yaw; }
    const char16_t* GetModelFile() override { return u"agents_gadget.mdl"; }
    uint64_t GetState() override { return state; }
    bool IsInteractable() override { return true; }
    bool IsGatherable() override { return true; }
    bool IsCombatant() override { return true; }
    void GetHealth(float* current, float* maximum) override { *current = health, *maximum = 100; }
    uint32_t GetBuffCount() override { return buffs; }
    // The index is ignored: each buff is the same skill, cast by agent 1. With buffs at 2 the view
    // therefore sees two copies of one buff.
    const AvSkillDef* GetBuff(uint32_t, uint32_t* source) override {
        *source = 1;
        return &kBuff;
    }
    bool HasBuff(const AvSkillDef*) override { return buffs > 0; }
    IAvCapturePoint* GetCapturePoint() override { return &capture; }
    const AvPropBossData* GetPropBoss() override { return &boss; }
    float GetMeterValue() override { return meter; }
    AvTurretData GetTurret() override { return {2000, 1.0f, false}; }
    bool GetLoot(bool* available) override {
        *available = loot;
        return true;
    }
    void RegisterNotify(IAvGadgetNotify* n) override { notify = n; }
    void UnregisterNotify(IAvGadgetNotify* n) override {
        // Clears the pointer only for the listener that is registered now, so one that was
        // replaced can't remove its successor when it unregisters.
        if (notify == n)
            notify = nullptr;
    }
    uint32_t id, type;
    SectionPoint position;
    float yaw = 0, health = 100, meter = 0;
    uint64_t state = 0x10;
    uint32_t buffs = 0;
    bool loot = true;
    CCapture capture;
    AvPropBossData boss{0x10, 0, 0, kTimed, 1};
    IAvGadgetNotify* notify = nullptr;
};

class CItem final : public IAvItemSource {
public:
    CItem(uint32_t id, float x, float y, float z) : id(id), position{x, y, z, 0} {}
    uint32_t GetAgentId() override { return id; }
    const char16_t* GetName() override { return u"Loot"; }
    void GetPosition(SectionPoint* out) override { *out = position; }
    // Covers items with and without a model. Seven gadgets take the ids 5000 to 5006, so the items
    // are 5007, which is odd and has a model, and 5008, which gets null.
    const char16_t* GetModelFile() override { return id % 2 ? u"agents_item.mdl" : nullptr; }
    bool WantsWorldEffect() override { return true; }
    void RegisterNotify(IAvItemNotify*) override {}
    void UnregisterNotify(IAvItemNotify*) override {}
    uint32_t id;
    SectionPoint position;
};

// A missile that flies along x at 400 units a second. Frame moves the real position, while
// GetPositionAhead only predicts it: half a second ahead is 200 further in x.
class CMissile final : public IAvMissileSource {
public:
    CMissile(uint32_t id, uint32_t source, const SectionPoint& from) : id(id), source(source), position(from) {}
    uint32_t GetMissileId() override { return id; }
    const AvSkillDef* GetSkill() override { return &kArrow; }
    uint32_t GetSourceAgentId() override { return source; }
    void GetPosition(SectionPoint* out) override { *out = position; }
    void GetPositionAhead(float dt, SectionPoint* out) override {
        *out = {position.x + velocity.x * dt, position.y + velocity.y * dt, position.z, position.section};
    }
    Coord3f GetVelocity() override { return velocity; }
    Coord3f GetDirection() override { return {1, 0, 0}; }
    Coord3f GetStep() override { return {0, 0, 40}; }
    void SetStartPosition(const SectionPoint& p) override { position = p; }
    void RegisterNotify(IAvMissileNotify* n) override { notify = n; }
    void UnregisterNotify(IAvMissileNotify* n) override {
        if (notify == n)
            notify = nullptr;
    }
    uint32_t id, source;
    SectionPoint position;
    Coord3f velocity{400, 0, 0};
    IAvMissileNotify* notify = nullptr;
};

// Chat lines of the test commands.
class CPrintingTestHost final : public IAvTestHost {
public:
    void ShowLine(const char16_t* text) override {
        std::string narrow;
        // Characters outside ASCII are printed as a question mark, one for each 16-bit unit, so
        // the output doesn't depend on the console's encoding.
        for (const char16_t* c = text; *c; ++c)
            narrow += *c < 0x80 ? static_cast<char>(*c) : '?';
        std::printf("chat: %s\n", narrow.c_str());
    }
    // The search text is ignored and the same two files are found each time, so the output is the
    // same on any machine. Paths are copied with a limit of 260 characters.
    void FindFiles(const char16_t*, TArray<AvFoundFile>* out) override {
        for (const char16_t* path : {u"R:/Effect/Test/spark.tmdl2", u"R:/Effect/Test/smoke.tmdl2"}) {
            AvFoundFile& file = out->New();
            file = {};
            StrCopy(file.path, path, 260);
        }
    }
    // Questions about characters and models go to the default host, so commands act on the real
    // views; settings are only printed.
    CAvCharacter* GetFocusCharacterView() override { return AvDefaultTestHost()->GetFocusCharacterView(); }
    CAvCharacter* GetSelectedCharacterView() override { return AvDefaultTestHost()->GetSelectedCharacterView(); }
    void SetBobbleHead(bool on) override { std::printf("bobble head %s\n", on ? "on" : "off"); }
    void SetEffectsEnabled(CAvCharacter*, bool on) override { std::printf("effects %s\n", on ? "on" : "off"); }
    uint32_t FindSpecies(const char16_t*) override { return 0; }
    void SetSpeciesOverride(CAvCharacter*, uint32_t) override {}
    void ClearSpeciesOverride(CAvCharacter*) override { std::printf("species cleared\n"); }
    IAvModel* CreateModel(const char16_t* path) override { return AvDefaultTestHost()->CreateModel(path); }
    void ShowEffectModel(IAvModel*) override { std::printf("effect model shown\n"); }
    void ApplyModel(CAvCharacter* view, IAvModel* model) override { AvDefaultTestHost()->ApplyModel(view, model); }
};

// Owns all that the views point to. The sources are held by unique_ptr so that their addresses
// stay the same when a vector grows or an entry is erased. Members are destroyed in reverse order,
// so the effects and the renderer go after the sources.
struct Scene {
    CPrintingEffects effects;
    CRender render;
    std::vector<std::unique_ptr<CGadget>> gadgets;
    std::vector<std::unique_ptr<CItem>> items;
    std::vector<std::unique_ptr<CMissile>> missiles;
    uint32_t nextMissile = 1;
};

// Null while no fight is running; Frame, Report and Stop then do nothing.
std::unique_ptr<Scene> s_scene;

constexpr uint32_t FIRST_ID = 5000;
// One gadget is made for each entry, in this order. Frame takes the turret by its index 5, so an
// entry added before it means a change there too. The last type, 7, has no name of its own in
// KindName.
constexpr uint32_t GADGET_TYPES[] = {AV_GADGET_TYPE_CAPTURE_POINT, AV_GADGET_TYPE_CONTAINER, AV_GADGET_TYPE_METER,
                                     AV_GADGET_TYPE_PROP_BOSS,     AV_GADGET_TYPE_RESOURCE_NODE, AV_GADGET_TYPE_TURRET,
                                     7};

const char* KindName(CAvGadget* view) {
    switch (view->GetKind()) {
        case AV_GADGET_TYPE_CAPTURE_POINT: return "capture point";
        case AV_GADGET_TYPE_CONTAINER: return "container";
        case AV_GADGET_TYPE_METER: return "meter";
        case AV_GADGET_TYPE_PROP_BOSS: return "prop boss";
        case AV_GADGET_TYPE_RESOURCE_NODE: return "resource node";
        case AV_GADGET_TYPE_TURRET: return "turret";
        default: return "gadget";
    }
}

}  // namespace

void Start(float x, float y, float z) {
    s_scene = std::make_unique<Scene>();
    // The services are set before the first view is created, so effects started during creation
    // are already printed.
    AvSetEffects(&s_scene->effects);
    AvSetCaptureRender(&s_scene->render);
    uint32_t id = FIRST_ID;
    for (uint32_t type : GADGET_TYPES) {
        // The gadgets stand in a row along x, 150 apart: the first at x, the seventh at x + 900.
        // The offset is worked out before id is counted up in the next line.
        const float at = static_cast<float>(id - FIRST_ID) * 150.0f;
        s_scene->gadgets.push_back(std::make_unique<CGadget>(id++, type, x + at, y, z));
        CGadget* gadget = s_scene->gadgets.back().get();
        // The centre follows the gadget's own position and is filled in before the view is
        // created, so the view can't read the default of 0, 0.
        gadget->capture.center = {gadget->position.x, gadget->position.y};
        AvGadgetCreate(gadget);
        // notify is set when the view registers itself, so it is still null if no view took the
        // gadget.
        if (type == AV_GADGET_TYPE_CAPTURE_POINT && gadget->notify)
            gadget->notify->OnCapturePointShapeSet();
    }
    for (uint32_t i = 0; i < 2; ++i) {
        // The items continue the ids after the gadgets and lie 200 to the side of the row, 100
        // apart.
        s_scene->items.push_back(std::make_unique<CItem>(id++, x + 100.0f * i, y + 200.0f, z));
        AvItemCreate(s_scene->items.back().get());
    }
    std::printf("fight: %zu gadgets, %zu items\n", s_scene->gadgets.size(), s_scene->items.size());
}

// Plays one step of the game. Everything except the flight of the missiles depends on the frame
// number alone, so a run with the same frames sends the same events.
void Frame(float dt, unsigned frame) {
    if (!s_scene)
        return;
    for (auto& gadget : s_scene->gadgets) {
        // Swings between -3 and 3, with one full turn of the sine every 314 frames or so.
        gadget->yaw = std::sin(static_cast<float>(frame) * 0.02f) * 3.0f;
        gadget->meter = frame % 100 < 50 ? 1.0f : 0.0f;
        // Climbs from 0 to 0.98 in steps of 0.02 and drops back to 0 every 50 frames.
        gadget->capture.value = static_cast<float>(frame % 50) / 50.0f;
        if (!gadget->notify)
            continue;
        // Hits land on frames 5, 30, 55, 80 and so on. Every second one, on frames 5, 55 and 105,
        // is critical.
        if (frame % 25 == 5)
            gadget->notify->OnHit(10, 5, &kBuff, 1, frame % 12, frame % 50 == 5 ? uint32_t{AV_HIT_FLAG_CRITICAL} : 0u);
        if (frame == 10) {
            // The count is changed before the notifications go out, so a view that asks for its
            // buffs while handling one already gets the new number. The same order is kept for the
            // removal and the loot below.
            gadget->buffs = 2;
            gadget->notify->OnBuffAdded(&kBuff, 1);
            gadget->notify->OnBuffAdded(&kBuff, 1);
        }
        if (frame == 60) {
            gadget->buffs = 0;
            // Both copies are already gone from the count, and one notification for the skill
            // covers them.
            gadget->notify->OnBuffRemoved(&kBuff);
            gadget->loot = false;
            gadget->notify->OnLootAvailabilityChanged(false);
        }
        // The capture value is 20 / 50 = 0.4 at this moment.
        if (frame == 20)
            gadget->notify->OnCapturePointProgress();
    }
    for (auto& missile : s_scene->missiles) {
        missile->position.x += missile->velocity.x * dt;
        // Impacts come on frames 24, 49, 74 and so on, the frame before the next shot, and go to
        // each missile still in the list.
        if (missile->notify && frame % 25 == 24)
            missile->notify->OnImpact();
    }
    // A turret fires every second; each missile flies for two.
    if (frame % 25 == 0) {
        CGadget* turret = s_scene->gadgets[5].get();
        s_scene->missiles.push_back(std::make_unique<CMissile>(s_scene->nextMissile++, turret->id, turret->position));
        AvMissileCreate(s_scene->missiles.back().get());
        // At most two missiles are kept. The one fired on frame 0 goes when the third is fired on
        // frame 50, after two seconds of 25 frames each.
        if (s_scene->missiles.size() > 2) {
            CMissile* old = s_scene->missiles.front().get();
            // The view is destroyed before its missile is erased, since it points at it. The view
            // may already be gone, so it is looked up by id, and comparing the source makes sure
            // that it belongs to this missile.
            if (CAvMissile* view = AvMissileManager().Get(old->id); view && view->GetMissile() == old)
                AvMissileDestroy(view);
            s_scene->missiles.erase(s_scene->missiles.begin());
        }
    }
}

void Report(unsigned second) {
    if (!s_scene)
        return;
    for (auto& gadget : s_scene->gadgets) {
        CAvGadget* view = AvGadgetFromAgentId(gadget->id);
        if (!view)
            continue;
        std::printf("second %u: gadget %u %s, buff effects %u, fade %.2f", second, gadget->id, KindName(view),
                    view->GetBuffEffectCount(), view->GetFadeValue());
        // The casts pick out the kinds that have a value of their own to show; other kinds print
        // only the common part.
        if (auto* turret = dynamic_cast<CAvGadgetTurret*>(view))
            std::printf(", aim %.2f", turret->GetAimYaw());
        if (auto* meter = dynamic_cast<CAvGadgetMeter*>(view))
            std::printf(", meter %.2f", meter->GetShownValue());
        if (auto* capture = dynamic_cast<CAvGadgetCapturePoint*>(view))
            std::printf(", band builds %u", capture->GetBuildCount());
        std::printf("\n");
    }
    std::printf("second %u: missiles %u\n", second, AvMissileManager().GetCount());
}

void RunTestCommands() {
    CPrintingTestHost host;
    CAvTest test(&host);
    // Reads until the input ends. Lines that don't begin with the command prefix are skipped
    // without a message.
    for (std::string line; std::getline(std::cin, line);) {
        if (line.rfind("/.av", 0) != 0)
            continue;
        std::u16string text;
        // The text starts after the four characters of the prefix, so "/.av list" passes on "
        // list" with its space. The cast to unsigned char keeps bytes from 0x80 up from being
        // sign-extended: 0xE9 becomes 0x00E9, not 0xFFE9.
        for (size_t i = 4; i < line.size(); ++i)
            text.push_back(static_cast<unsigned char>(line[i]));
        std::printf("command: %s\n", line.c_str());
        test.ProcessCommand(text.c_str());
    }
}

void Stop() {
    if (!s_scene)
        return;
    // The views go first, while their sources and the services still exist, because a view being
    // destroyed can still unregister from its source or stop an effect. The services are cleared
    // next, and the scene that holds them is freed last.
    AvMissileManager().DestroyAll();
    // Views are looked up by agent id again instead of being remembered, so one that has already
    // gone is skipped and not deleted twice.
    for (auto& gadget : s_scene->gadgets)
        if (CAvGadget* view = AvGadgetFromAgentId(gadget->id))
            MemDelete(view);
    for (auto& item : s_scene->items)
        if (IAvAgent* view = AgentViewContextGet()->GetManager().GetById(item->id))
            MemDelete(view);
    AvSetCaptureRender(nullptr);
    AvSetEffects(nullptr);
    s_scene.reset();
}

}  // namespace AgentsFight
