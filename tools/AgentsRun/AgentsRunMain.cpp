// vl2-agents MAP [--seconds N] [--characters N] [--fight]: 200 characters on the map
// (vl2-mapgen writes one), each a character agent of the agent world whose
// view the agent-view context makes, moved by the run's script on the null
// device: every character walks, runs or stands by turns on headings of its
// own, following the terrain's height. Models are files written by the
// model writer beside the map; a model counts as loaded a few frames after
// it is asked for, as a streamed file would. Every second the run prints
// the level-of-detail counts, the characters that own a blob shadow and
// every character's state, detail and animation tokens: each view's
// animation state machine runs on an animation pack the run writes with the
// pack writer, whose one machine (every model's) idles, walks and runs. With --fight, gadgets of
// every kind, items and missiles join them (tools/AgentsRun/AgentsFight.h):
// the run prints what their effects do and what their views show each
// second, and runs the "/.av" lines it reads from standard input first.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Core/Common/Prop.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Collections/Array.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Agent/AgChar.h"
#include "Engine/Agent/AgCharCommand.h"
#include "Engine/Agent/AgWorld.h"
#include "Engine/Map/Collide/CoKit.h"
#include "Engine/Map/Collide/CoRegister.h"
#include "Engine/Map/Collide/CoScene.h"
#include "Engine/Map/Map.h"
#include "Engine/ModelFileFormat/ModelFormatUpgrade.h"
#include "Vara/AgentView/AvCharAnimator.h"
#include "Vara/AgentView/AvCharFactory.h"
#include "Vara/AgentView/AvConst.h"
#include "Vara/AgentView/AvCharacter.h"
#include "Vara/AgentView/AvContext.h"
#include "Vara/AgentView/AvHooks.h"
#include "Vara/AgentView/AvModelPort.h"
#include "Vara/Animation/AnimManager.h"
#include "Vara/Animation/AnimPackWriter.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tools/AgentsRun/AgentsController.h"
#include "tools/AgentsRun/AgentsFight.h"
#include "tools/AgentsRun/AgentsFightChars.h"
#include "tools/MapRun/MapRunLoad.h"

using namespace AgentView;

namespace {

constexpr float FRAME_SECONDS = 0.04f;
constexpr unsigned FRAMES_PER_SECOND = 25;
// A model file loads this many frames after it is asked for.
constexpr unsigned LOAD_FRAMES = 3;

// A model of the run: the bytes of its file, loaded after a few frames.
class CRunModel final : public IAvModel {
public:
    explicit CRunModel(unsigned readyFrame) : m_readyFrame(readyFrame) {}
    void AddRef() override { ++m_refs; }
    void Release() override {
        if (--m_refs == 0)
            delete this;
    }
    bool IsLoaded() override { return s_frame >= m_readyFrame; }
    void SetHidden(bool) override {}
    void SetFade(float) override {}
    void SetTransform(const Matrix43&, uint32_t) override {}
    void SetDetailLevel(uint32_t) override {}
    void SetShaderConstant(uint32_t, const float[4]) override {}
    void UpdateForCamera(const float[3], float) override {}
    void AddRenderFlags(uint32_t) override {}
    void RemoveRenderFlags(uint32_t) override {}
    void GetFadeDistances(float out[2]) override {
        out[0] = 3000.0f;
        out[1] = 6000.0f;
    }
    // Every animation lasts a second from the frame it starts on and plays
    // until the next one on its layer replaces it.
    uint32_t PlayAnimation(uint32_t layer, const AvAnimPlay&) override {
        if (layer >= LAYERS)
            return 0;
        m_playing[layer] = ++m_lastId;
        m_startFrame[layer] = s_frame;
        return m_lastId;
    }
    bool GetAnimationTimes(uint32_t animation, float* current, float* remaining) override {
        for (unsigned layer = 0; layer < LAYERS; ++layer) {
            if (m_playing[layer] != animation)
                continue;
            *current = FRAME_SECONDS * static_cast<float>(s_frame - m_startFrame[layer]);
            *remaining = std::fmax(1.0f - *current, 0.0f);
            return true;
        }
        return false;
    }
    static inline unsigned s_frame = 0;

private:
    static constexpr unsigned LAYERS = 3;
    unsigned m_readyFrame;
    int m_refs = 1;
    uint32_t m_lastId = 0;
    uint32_t m_playing[LAYERS] = {};
    unsigned m_startFrame[LAYERS] = {};
};

std::string Narrow(const char16_t* text) {
    std::string out;
    for (; text && *text; ++text)
        out += static_cast<char>(*text);
    return out;
}

// The run's animation pack: one machine, every model's, with the ground
// states the walkers reach: idle, and walking and running in each of the
// eight directions (looping, action flag 0x20).
bool LoadRunPack(CAnimManager* manager) {
    AnimPackDesc pack;
    AnimPackMachine& m = pack.AddMachine();
    for (uint32_t state = 0; state < CHAR_STATE_COUNT; ++state) {
        const std::string name = Narrow(CharStateGetName(state));
        const char* animation = name == "Ground Idle"                 ? "idle"
                                : name.rfind("Ground Walk Back", 0) == 0 ? "walkback"
                                : name.rfind("Ground Walk", 0) == 0      ? "walk"
                                : name.rfind("Ground Run Back", 0) == 0  ? "runback"
                                : name.rfind("Ground Run", 0) == 0       ? "run"
                                                                         : nullptr;
        if (animation)
            m.AddState(CharStateGetName(state)).actions.Play(animation, 0.2f, 0.2f, 0x20);
    }
    return AnimPackLoad(pack, manager);
}

class CRunModelMaker final : public IAvModelMaker {
public:
    explicit CRunModelMaker(std::string folder) : m_folder(std::move(folder)) {}
    IAvModel* CreateFromFile(const char16_t* fileName, uint32_t) override {
        std::string name;
        for (const char16_t* c = fileName; *c; ++c)
            name += static_cast<char>(*c);
        std::ifstream in(m_folder + "/" + name, std::ios::binary | std::ios::ate);
        if (!in || in.tellg() <= 0)
            return nullptr;
        ++files;
        return new CRunModel(CRunModel::s_frame + LOAD_FRAMES);
    }
    IAvModel* CreateQuad(uint32_t, uint32_t) override { return new CRunModel(0); }
    unsigned files = 0;

private:
    std::string m_folder;
};

AvBaseModelDef s_baseModel = {u"agents_base.mdl", {~0u, ~0u, ~0u}};

class CRunHooks final : public IAvHooks {
public:
    bool GetCameraPosition(float out[3]) override {
        std::memcpy(out, camera, sizeof camera);
        return true;
    }
    uint32_t GetViewId() override { return 16; }
    uint32_t GetSelectedAgentId() override { return selected; }
    uint32_t GetMapPref(uint32_t index) override { return index == 4 ? 1 : 2; }
    float GetMapShadowRange() override { return 2000.0f; }
    unsigned GetBaseModelCount() override { return 1; }
    const AvBaseModelDef* GetBaseModel(unsigned) override { return &s_baseModel; }
    float camera[3] = {0, 0, 0};
    uint32_t selected = 0;
};

bool WriteModel(const std::string& path) {
    TArray<uint8_t> bytes;
    ModelSampleWriteVersion6(PACK_BITNESS_32, &bytes);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.Data()), bytes.Count());
    return out.good() && bytes.Count() > 0;
}


struct Walker {
    uint32_t id;
    CAgentsController* controller;
    float heading;
    float speed;
};

// The script: every two seconds each character takes the next step of its
// pattern: stand, walk (150 units/s) or run (400 units/s), turning by its
// own angle.
void ScriptStep(Walker* walker, unsigned turn) {
    const unsigned step = (walker->id + turn) % 4;
    walker->speed = step == 0 ? 0.0f : (step == 3 ? 400.0f : 150.0f);
    walker->heading += 0.7f + 0.013f * static_cast<float>(walker->id);
    const float dx = std::cos(walker->heading), dy = std::sin(walker->heading);
    CAgentsController* c = walker->controller;
    c->velocity[0] = dx * walker->speed;
    c->velocity[1] = dy * walker->speed;
    c->velocity[2] = 0.0f;
    c->facing[0] = dx;
    c->facing[1] = dy;
    c->facing[2] = 0.0f;
}

// Keeps the character within the bounds and on the ground.
void Follow(CMap* map, CAgentsController* c, const float bounds[6]) {
    for (int axis = 0; axis < 2; ++axis) {
        if (c->position[axis] < bounds[axis] || c->position[axis] > bounds[axis + 3]) {
            c->position[axis] = std::fmin(std::fmax(c->position[axis], bounds[axis]), bounds[axis + 3]);
            c->velocity[axis] = -c->velocity[axis];
            c->facing[axis] = -c->facing[axis];
        }
    }
    float height = 0;
    if (map->GetTerrainHeight({c->position[0], c->position[1], -10000.0f}, &height))
        c->position[2] = height;
}

void Report(unsigned second, CContext* context, const std::vector<Walker>& walkers) {
    uint32_t counts[4];
    context->GetLodManager().CountStates(counts);
    uint32_t excluded = 0;
    for (const Walker& walker : walkers)
        if (CAvCharacter* view = AvCharacterFromAgent(AgentGetOuter(walker.id)))
            excluded += view->GetModelComponent().GetEffectiveState() == AVLOD_EXCLUDED;
    std::printf("second %u: lod full %u proxy %u none %u excluded %u; loads %u of %u\n", second, counts[0],
                counts[1], counts[2], excluded, context->GetCharLoadsFinished(), context->GetCharLoadsStarted());
    std::string owners;
    unsigned blobs = 0;
    const CAvShadowManager& shadows = context->GetShadowManager();
    for (unsigned i = 0; i < shadows.GetCasterCount(); ++i) {
        const AvShadowCasterRecord& record = shadows.GetCaster(i);
        if (record.poolEntry == AV_SHADOW_NO_ENTRY)
            continue;
        ++blobs;
        owners += " " + std::to_string(record.caster->GetOwner()->GetAgentId());
    }
    std::printf("second %u: blobs %u:%s\n", second, blobs, owners.c_str());
    for (const Walker& walker : walkers) {
        CAvCharacter* view = AvCharacterFromAgent(AgentGetOuter(walker.id));
        if (!view) {
            std::printf("char %u: no view\n", walker.id);
            continue;
        }
        uint64_t tokens[8];
        const unsigned count = view->GetAnimator()->GetAnimationTokens(tokens, 8);
        std::string text;
        for (unsigned t = 0; t < count && t < 8; ++t) {
            char name[24];
            Token64::ToString(name, sizeof name, Token64(tokens[t]));
            text += " ";
            text += name;
        }
        const char16_t* state = view->GetAnimator()->GetStateName();
        std::printf("char %u: %s, %s, tokens%s\n", walker.id, state ? Narrow(state).c_str() : "no state",
                    Narrow(view->GetLodName()).c_str(), count ? text.c_str() : " -");
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* path = nullptr;
    unsigned seconds = 10;
    unsigned characters = 200;
    bool fight = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--fight"))
            fight = true;
        else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc)
            seconds = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else if (!std::strcmp(argv[i], "--characters") && i + 1 < argc)
            characters = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else
            path = argv[i];
    }
    if (!path || characters < 1 || characters > 4000) {
        std::fprintf(stderr, "usage: vl2-agents MAP [--seconds N] [--characters 1-4000] [--fight]\n");
        return 2;
    }
    TestPlatformStartup();
    CollideSystemInit();
    WaterRegisterModules();
    CMap* map = MapRunLoad("vl2-agents", path, false);
    if (!map) {
        std::fprintf(stderr, "vl2-agents: %s does not load\n", path);
        return 1;
    }
    float bounds[6] = {-2000, -2000, 0, 2000, 2000, 0};
    if (const auto* scene = static_cast<const CCollideScene*>(map->GetModule(MAP_MODULE_COLLIDE)))
        scene->GetMapBounds(bounds);
    std::string folder = path;
    folder = folder.find('/') == std::string::npos ? "." : folder.substr(0, folder.rfind('/'));
    if (!WriteModel(folder + "/agents_base.mdl") || !WriteModel(folder + "/agents_wolf.mdl") ||
        (fight && (!WriteModel(folder + "/agents_gadget.mdl") || !WriteModel(folder + "/agents_item.mdl")))) {
        std::fprintf(stderr, "vl2-agents: cannot write the model files beside the map\n");
        MapDestroy(map);
        return 1;
    }

    AgentStartup();
    PropContext* prop = PropContextCreate(PROP_CONTEXT_CLIENT);
    PropContextSet(prop);
    CAgentWorld* world = AgentWorldGet();
    CAgentsNullScene scene;
    world->Start(AgentContextGet(), &scene);
    CAgentsControllerMaker controllers;
    AgentCharSetControllerMaker(&controllers);
    CAvCharFactory factory;
    factory.Register();
    CRunHooks hooks;
    AvSetHooks(&hooks);
    CRunModelMaker models(folder);
    AvSetModelMaker(&models);
    CAnimManager animations;
    if (!LoadRunPack(&animations)) {
        std::fprintf(stderr, "vl2-agents: the animation pack does not load\n");
        return 1;
    }
    AvUseCharAnimator(&animations);
    CContext* context = AgentViewContextGet();
    context->Connect();
    context->OnCharacterLodSwitched(0);

    std::vector<Walker> walkers;
    const unsigned side = static_cast<unsigned>(std::ceil(std::sqrt(static_cast<float>(characters))));
    const float spanX = bounds[3] - bounds[0], spanY = bounds[4] - bounds[1];
    world->SetControlledAgent(1);
    for (unsigned i = 0; i < characters; ++i) {
        AvCharFacts facts;
        facts.isPlayer = facts.isPlayerLike = i % 3 != 2;
        facts.race = i % 5;
        facts.sex = i % 2;
        facts.profession = 1 + i % 9;
        facts.attitude = i % 4;
        facts.speciesModelFile = facts.isPlayer ? nullptr : u"agents_wolf.mdl";
        AgentCharCreate create;
        create.agentId = i + 1;
        create.radius = 13.2f;
        create.height = 132.0f;
        create.size = 1.0f;
        create.walkSpeed = 150.0f;
        create.turnSpeed = 3.0f;
        create.position.position[0] = bounds[0] + spanX * (0.5f + static_cast<float>(i % side)) / side;
        create.position.position[1] = bounds[1] + spanY * (0.5f + static_cast<float>(i / side)) / side;
        create.position.absent = false;
        create.createData = &facts;
        CAgentChar* agent = CAgentChar::Create(world, create);
        if (!agent) {
            std::fprintf(stderr, "vl2-agents: character %u was refused\n", i + 1);
            continue;
        }
        // The server's entry: in the world where the character stands.
        const AgentCharPoint unchanged;
        world->ScheduleCommand(create.agentId, world->GetTick(),
                               MemNew<CAgentCommandEnterWorld>(AgentMemCategory(), world, agent, i == 0 ? 0xCu : 0u,
                                                               0u, unchanged, create.facing, 0u));
        walkers.push_back({i + 1, controllers.Last(), 0.37f * static_cast<float>(i), 0.0f});
        Follow(map, walkers.back().controller, bounds);
    }
    std::printf("vl2-agents: %zu characters on %s, map bounds %.0f %.0f to %.0f %.0f, %u model files\n",
                walkers.size(), path, bounds[0], bounds[1], bounds[3], bounds[4], models.files);
    if (fight) {
        AgentsFight::Start((bounds[0] + bounds[3]) / 2, (bounds[1] + bounds[4]) / 2, 0.0f);
        AgentsFight::RunTestCommands();
    }

    std::unique_ptr<agentsfight::CFightChars> fighters;
    if (fight)
        fighters = std::make_unique<agentsfight::CFightChars>();
    uint32_t tick = 0;
    for (unsigned second = 1; second <= seconds; ++second) {
        for (unsigned f = 0; f < FRAMES_PER_SECOND; ++f) {
            const unsigned frame = (second - 1) * FRAMES_PER_SECOND + f;
            if (frame % (2 * FRAMES_PER_SECOND) == 0)
                for (Walker& walker : walkers)
                    ScriptStep(&walker, frame / (2 * FRAMES_PER_SECOND));
            // The player targets a character of its own choosing each second.
            hooks.selected = 2 + (second * 37) % static_cast<unsigned>(walkers.size());
            for (Walker& walker : walkers) {
                walker.controller->Step(FRAME_SECONDS);
                Follow(map, walker.controller, bounds);
            }
            ++tick;
            world->Advance(AGENT_TICK_MS, tick);
            world->PostAdvance(AGENT_TICK_MS, tick);
            // The camera hangs behind and above the controlled character.
            std::memcpy(hooks.camera, walkers.front().controller->position, sizeof hooks.camera);
            hooks.camera[0] -= 300.0f;
            hooks.camera[2] -= 200.0f;
            CRunModel::s_frame = frame + 1;
            if (fight)
                AgentsFight::Frame(FRAME_SECONDS, frame);
            context->Advance(FRAME_SECONDS);
            context->AdvanceRender(FRAME_SECONDS);
            if (fighters) {
                if (frame == 0)
                    fighters->Arm(1);
                fighters->Frame(frame, FRAMES_PER_SECOND, FRAME_SECONDS, hooks.camera);
            }
        }
        Report(second, context, walkers);
        if (fight)
            AgentsFight::Report(second);
        if (fighters)
            fighters->Report(second);
    }

    // The fighters use the effect layer the world objects' run installed.
    fighters.reset();
    AgentsFight::Stop();
    context->Disconnect();
    world->Stop();
    factory.Unregister();
    AgentCharSetControllerMaker(nullptr);
    AvSetModelMaker(nullptr);
    AvSetCharAnimatorMaker(nullptr);
    AvSetHooks(nullptr);
    PropContextSet(nullptr);
    PropContextDestroy(prop);
    MapDestroy(map);
    CollideSystemQuit();
    std::printf("vl2-agents: done\n");
    return 0;
}
