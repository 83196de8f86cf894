// The agent views' hot paths. LOD ranking: 500 entries with their scores,
// priorities and attitudes ranked as the LOD manager does every frame
// (near-class marks, then the kept models in order) against std::partial_sort of the same
// entries to the 100 models the default settings keep, the least any
// ranking must do (floor). View advance: 300 character views with loaded
// models advanced by the view registry against the same frame walk over
// 300 objects whose component steps are empty (floor): what the frame's
// order of component calls costs by itself; and against a plain loop doing
// only the work the view must do each frame (the agent's state read through
// the agent interface, transform, fade, detail level, distances; floor).
// Components: the same views advanced by the registry against a plain loop
// calling each view's components in the view's order (animator steps,
// sound, model, the slots' second step, equipment and effects, shadow;
// floor): the components' work is what every character must do each frame,
// so the pair shows what the view's own frame adds to it.
// Armed views: the same 300 views, each view's own gear (effects,
// equipment and sound) holding a drawn sword, a back item, a lasting buff
// and an audio script, against the same views whose gear holds nothing
// (floor): what the three components add to a frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "Core/Common/Prop.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Agent/AgChar.h"
#include "Engine/Agent/AgWorld.h"
#include "Vara/AgentView/AvCharFactory.h"
#include "Vara/AgentView/AvCharGear.h"
#include "Vara/AgentView/AvAnimSeam.h"
#include "Vara/AgentView/AvCharacter.h"
#include "Vara/AgentView/AvCharLod.h"
#include "Vara/AgentView/AvCharModel.h"
#include "Vara/AgentView/AvContext.h"
#include "Vara/AgentView/AvModelPort.h"
#include "Vara/AgentView/AvUtil.h"
#include "bench/Support/BenchPlatform.h"
#include "tools/AgentsRun/AgentsController.h"

using namespace AgentView;

namespace {

constexpr unsigned RANKED = 500;
constexpr unsigned KEPT = 100;  // full and proxy models at the default settings
constexpr unsigned VIEWS = 300;

std::vector<AvLodEntry> RankInput() {
    std::mt19937 random(500);
    std::uniform_real_distribution<float> score(200.0f, 6000.0f);
    std::vector<AvLodEntry> entries(RANKED);
    for (unsigned i = 0; i < RANKED; ++i) {
        entries[i].score = score(random);
        entries[i].priority = random() % 3 == 0 ? uint32_t{AVLOD_PRIORITY_CREATURE} : uint32_t{0};
        entries[i].state = AVLOD_NONE;
        entries[i].model = nullptr;
        entries[i].attitude = random() % 4;
    }
    return entries;
}

void LodRankOwn(benchmark::State& state) {
    const std::vector<AvLodEntry> input = RankInput();
    std::vector<AvLodEntry> entries;
    for (auto _ : state) {
        entries = input;
        CAvCharLodManager::Rank(entries.data(), RANKED, 30, KEPT);
        benchmark::DoNotOptimize(entries.data());
    }
}

void LodRankPeer(benchmark::State& state) {
    const std::vector<AvLodEntry> input = RankInput();
    std::vector<AvLodEntry> entries;
    for (auto _ : state) {
        entries = input;
        std::partial_sort(entries.begin(), entries.begin() + KEPT, entries.end(), AvLodRanksBefore);
        benchmark::DoNotOptimize(entries.data());
    }
}

// A model that has loaded and takes every call.
class CBenchModel final : public IAvModel {
public:
    void AddRef() override { ++m_refs; }
    void Release() override {
        if (--m_refs == 0)
            delete this;
    }
    bool IsLoaded() override { return true; }
    void SetHidden(bool) override {}
    void SetFade(float opacity) override { m_fade = opacity; }
    void SetTransform(const Matrix43& m, uint32_t) override { m_x = m.m[0][3]; }
    void SetDetailLevel(uint32_t level) override { m_level = level; }
    void SetShaderConstant(uint32_t, const float[4]) override {}
    void UpdateForCamera(const float[3], float) override {}
    void AddRenderFlags(uint32_t) override {}
    void RemoveRenderFlags(uint32_t) override {}
    void GetFadeDistances(float out[2]) override { out[0] = out[1] = 3000.0f; }

private:
    int m_refs = 1;
    float m_fade = 1, m_x = 0;
    uint32_t m_level = 0;
};

class CBenchMaker final : public IAvModelMaker {
public:
    IAvModel* CreateFromFile(const char16_t*, uint32_t) override { return new CBenchModel; }
    IAvModel* CreateQuad(uint32_t, uint32_t) override { return new CBenchModel; }
};

// 300 creatures on a grid, each with its view and loaded model.
class CViewWorld {
public:
    CViewWorld() {
        BenchPlatformStartup();
        AgentStartup();
        m_prop = PropContextCreate(PROP_CONTEXT_CLIENT);
        PropContextSet(m_prop);
        AgentWorldGet()->Start(AgentContextGet(), &m_scene);
        AgentCharSetControllerMaker(&m_controllers);
        m_factory.Register();
        AvSetModelMaker(&m_maker);
        AgentViewContextGet()->Connect();
        AvCharFacts facts;
        facts.speciesModelFile = u"bench.mdl";
        for (unsigned i = 0; i < VIEWS; ++i) {
            AgentCharCreate create;
            create.agentId = i + 1;
            create.radius = 13.2f;
            create.height = 132.0f;
            create.size = 1.0f;
            create.position.position[0] = static_cast<float>(i % 20) * 150.0f;
            create.position.position[1] = static_cast<float>(i / 20) * 150.0f;
            create.position.absent = false;
            create.createData = &facts;
            CAgentChar::Create(AgentWorldGet(), create);
        }
        // The models have loaded and faded in.
        for (int frame = 0; frame < 100; ++frame)
            AgentViewContextGet()->GetManager().Advance(0.04f);
    }
    ~CViewWorld() {
        AgentViewContextGet()->Disconnect();
        AgentWorldGet()->Stop();
        m_factory.Unregister();
        AgentCharSetControllerMaker(nullptr);
        AvSetModelMaker(nullptr);
        PropContextSet(nullptr);
        PropContextDestroy(m_prop);
    }

private:
    CAgentsNullScene m_scene;
    CAgentsControllerMaker m_controllers;
    CAvCharFactory m_factory;
    CBenchMaker m_maker;
    PropContext* m_prop = nullptr;
};

void AdvanceViewsOwn(benchmark::State& state) {
    CViewWorld world;
    CAvManager& manager = AgentViewContextGet()->GetManager();
    for (auto _ : state)
        manager.Advance(0.04f);
}

void AdvanceViewsComponentsPeer(benchmark::State& state) {
    CViewWorld world;
    std::vector<CAvCharacter*> views;
    for (unsigned i = 0; i < VIEWS; ++i)
        if (CAvCharacter* view = AvCharacterFromAgent(AgentGetOuter(i + 1)))
            views.push_back(view);
    const float camera[3] = {0, 0, 0};
    const float dt = 0.04f;
    for (auto _ : state) {
        for (CAvCharacter* view : views) {
            IAvCharAnimator* animator = view->GetAnimator();
            CAvCharModel& model = view->GetModelComponent();
            CAvCharGear& gear = view->GetGear();
            model.AdvanceSwap(dt);
            animator->UpdateMotion(dt, camera);
            animator->UpdateSlots(dt);
            animator->AdvanceMachine(dt);
            gear.AdvanceSound(dt);
            model.Advance(dt, camera, 0.0f);
            animator->AdvanceSlotsLate(dt);
            gear.AdvanceEquipmentAndEffects(dt, camera, 0.0f);
            animator->EndFrame();
            view->GetShadowCaster().Update(dt);
        }
    }
}

// The frame walk of a character view with empty component steps: the
// loading and reset checks, the distance to the controlled character and
// the ten component calls in their order.
class CFloorView {
public:
    virtual ~CFloorView() = default;
    virtual void Advance(float dt, const float camera[3]) {
        if (m_flags & 0x4)
            return;
        if (m_flags & 0x80)
            m_flags &= ~0x80u;
        const float dx = m_position[0] - camera[0], dy = m_position[1] - camera[1];
        const float distanceSq = dx * dx + dy * dy;
        Step(dt, distanceSq);
        Step(dt, distanceSq);
        Step(dt, distanceSq);
        Step(dt, distanceSq);
        Step(dt, distanceSq);
        Step(dt, distanceSq);
        Step(dt, distanceSq);
        Step(dt, distanceSq);
        Step(dt, distanceSq);
        Step(dt, distanceSq);
    }
    [[gnu::noinline]] void Step(float dt, float distanceSq) { benchmark::DoNotOptimize(dt + distanceSq); }
    uint32_t m_flags = 0;
    float m_position[3] = {0, 0, 0};
};

void AdvanceViewsPeer(benchmark::State& state) {
    std::vector<CFloorView*> views;
    for (unsigned i = 0; i < VIEWS; ++i) {
        views.push_back(new CFloorView);
        views.back()->m_position[0] = static_cast<float>(i);
    }
    const float camera[3] = {0, 0, 0};
    for (auto _ : state)
        for (CFloorView* view : views)
            view->Advance(0.04f, camera);
    for (CFloorView* view : views)
        delete view;
}

// What each view must do every frame, written plainly: its agent's place,
// facing, velocity, medium and movement state read through the agent
// interface (the views follow the agent world only through it), the
// distance to the controlled character, the model's transform rebuilt
// from the facing when the place or facing changed and handed over, the
// fade step and the detail level by camera distance.
struct CForcedView {
    const IAgent* agent;
    SectionPoint position;
    Coord3f facing;
    float velocity[3];
    uint32_t medium;
    bool standing;
    Matrix43 transform;
    IAvModel* model;
    AvFade fade;
};

void AdvanceViewsForcedPeer(benchmark::State& state) {
    CViewWorld world;
    std::vector<CForcedView> views(VIEWS);
    for (unsigned i = 0; i < VIEWS; ++i) {
        views[i] = {};
        views[i].agent = AgentGetOuter(i + 1);
        views[i].facing = {1, 0, 0};
        views[i].model = new CBenchModel;
        views[i].fade = {0.1f, 0.5f, 1.0f, 0.0f};
    }
    const float camera[3] = {0, 0, 0};
    const float controlled[3] = {10, 10, 0};
    for (auto _ : state) {
        for (CForcedView& view : views) {
            SectionPoint at;
            view.agent->GetSectionPoint(&at);
            float facing[3];
            view.agent->GetFacing(facing);
            view.agent->GetVelocity(view.velocity);
            view.medium = view.agent->GetMedium();
            const CAgentChar* character = view.agent->GetCore()->AsChar();
            view.standing = character && IsStandingState(character->GetMovementState());
            benchmark::DoNotOptimize(view.standing);
            if (at.x != view.position.x || at.y != view.position.y || at.z != view.position.z ||
                facing[0] != view.facing.x || facing[1] != view.facing.y || facing[2] != view.facing.z) {
                view.position = at;
                view.facing = {facing[0], facing[1], facing[2]};
                AvUtilMatrixFromForward(&view.transform, {at.x, at.y, at.z}, view.facing);
            }
            const float dx = at.x - controlled[0], dy = at.y - controlled[1];
            benchmark::DoNotOptimize(dx * dx + dy * dy);
            view.model->SetTransform(view.transform, at.section);
            if (view.fade.value != 1.0f) {
                AvFadeStep(&view.fade, 0.04f);
                if (view.fade.value >= 0.995f)
                    view.fade = {0.1f, 0.5f, 1.0f, 0.0f};
                view.model->SetFade(view.fade.value);
            }
            const float cx = at.x - camera[0], cy = at.y - camera[1];
            view.model->SetDetailLevel(AvCharModelDetailLevel(cx * cx + cy * cy, 2));
            view.model->UpdateForCamera(camera, 1.0f);
        }
    }
    for (CForcedView& view : views)
        view.model->Release();
}

}  // namespace

// An effect layer that makes effects and keeps them alive, the least a
// real one does.
class CBenchEffects final : public IAvEffects {
public:
    AvEffectDef FindDef(const Guid& guid) override { return 1 + (guid.data1 & 0xFF); }
    AvEffect Create(AvEffectDef, int32_t, uint32_t, uint32_t, uint32_t, float, uint32_t) override { return ++m_next; }
    bool IsAlive(AvEffect effect) override { return effect != 0; }
    bool IsFinished(AvEffect) override { return false; }

private:
    AvEffect m_next = 0;
};

// The 300 views of CViewWorld with a gear each, armed or empty; forced:
// empty gear plus the script variables that the sound pushes every frame
// whatever else happens (movement, state, outfit, weapons), written into
// the same stand-in script.
void AdvanceGear(benchmark::State& state, bool armed, bool forced = false) {
    CViewWorld world;
    CBenchEffects effects;
    AvSetEffects(&effects);
    AvItemDef swordDef;
    swordDef.itemType = AV_ITEM_TYPE_WEAPON;
    swordDef.weaponType = 5;
    swordDef.modelFile = u"sword.mdl";
    AvItemDef backDef;
    backDef.itemType = AV_ITEM_TYPE_BACK;
    backDef.modelFile = u"back.mdl";
    backDef.skinKind = AV_SKIN_KIND_IDLE_FIDGETS;
    const AvAttachEntry buffEntries[1] = {{7, 1, Token64{"chest"}, 0, 0}};
    AvCharSkillDef buff;
    buff.id = 40;
    buff.hasBuff = true;
    buff.entries = buffEntries;
    buff.entryCount = 1;
    const AvModelAudioEntry audio[1] = {{0, 0, u"char.scr", {}}};
    std::vector<AvItem> items(2 * VIEWS);
    std::vector<CAvCharGear*> gear;
    for (unsigned i = 0; i < VIEWS; ++i) {
        CAvCharacter* view = AvCharacterFromAgent(AgentGetOuter(i + 1));
        if (!view)
            continue;
        gear.push_back(&view->GetGear());
        if (!armed)
            continue;
        // What the character's client reports of an armed character.
        AvGearFacts& facts = gear.back()->Facts();
        facts.skills = {&buff};
        facts.audioEntries = audio;
        facts.audioEntryCount = 1;
        gear.back()->Sound().Reload();
        items[2 * i].def = &swordDef;
        items[2 * i + 1].def = &backDef;
        view->OnEquipmentChanged(27, &items[2 * i]);
        view->OnEquipmentChanged(1, &items[2 * i + 1]);
        view->OnWeaponSlotsChanged(27, AV_EQUIP_SLOTS);
        view->OnWeaponsDrawnChanged(true);
        view->OnBuffAdded({40, i + 1});
    }
    CAvManager& manager = AgentViewContextGet()->GetManager();
    std::vector<CAvCharGear::CScriptRecord> scripts;
    if (forced)
        scripts.assign(gear.size(), CAvCharGear::CScriptRecord(u"char.scr"));
    for (auto _ : state) {
        manager.Advance(0.04f);
        if (!forced)
            continue;
        for (size_t i = 0; i < gear.size(); ++i) {
            CAvCharGear::CScriptRecord& script = scripts[i];
            script.SetFloat(AvSoundVar::RAW_SPEED, 0.0f);
            script.SetFloat(AvSoundVar::SPEED, 0.0f);
            script.SetFloat(AvSoundVar::MOVING_TIME, 0.0f);
            script.SetFloat(AvSoundVar::HEALTH, 100.0f);
            script.SetFloat(AvSoundVar::MAX_HEALTH, 100.0f);
            script.SetFloat(AvSoundVar::UNDER_WATER, 0.0f);
            script.SetFloat(AvSoundVar::LEVEL, 80.0f);
            script.SetFloat(AvSoundVar::STATE, 6.0f);
            script.SetToken(AvSoundVar::BLING, Token64{"blingdef"});
            script.SetToken(AvSoundVar::FOOT, TOKEN64_INVALID);
            script.SetToken(AvSoundVar::MAIN_HAND, Token64{"weapon"});
            script.SetToken(AvSoundVar::OFF_HAND, TOKEN64_INVALID);
            benchmark::DoNotOptimize(script);
        }
    }
    AvSetEffects(nullptr);
}

void AdvanceArmedOwn(benchmark::State& state) { AdvanceGear(state, true); }
void AdvanceArmedFloor(benchmark::State& state) { AdvanceGear(state, false); }
void AdvanceArmedForced(benchmark::State& state) { AdvanceGear(state, false, true); }

BENCHMARK(LodRankOwn)->Name("AgentView/LodRank500Floor/Vl");
BENCHMARK(LodRankPeer)->Name("AgentView/LodRank500Floor/Peer");
BENCHMARK(AdvanceViewsOwn)->Name("AgentView/AdvanceViews300Floor/Vl");
BENCHMARK(AdvanceViewsPeer)->Name("AgentView/AdvanceViews300Floor/Peer");
BENCHMARK(AdvanceViewsOwn)->Name("AgentView/AdvanceViews300Forced/Vl");
BENCHMARK(AdvanceViewsForcedPeer)->Name("AgentView/AdvanceViews300Forced/Peer");
BENCHMARK(AdvanceViewsOwn)->Name("AgentView/AdvanceViews300Components/Vl");
BENCHMARK(AdvanceViewsComponentsPeer)->Name("AgentView/AdvanceViews300Components/Peer");
BENCHMARK(AdvanceArmedOwn)->Name("AgentView/AdvanceArmed300Floor/Vl");
BENCHMARK(AdvanceArmedFloor)->Name("AgentView/AdvanceArmed300Floor/Peer");
BENCHMARK(AdvanceArmedOwn)->Name("AgentView/AdvanceArmed300Forced/Vl");
BENCHMARK(AdvanceArmedForced)->Name("AgentView/AdvanceArmed300Forced/Peer");
