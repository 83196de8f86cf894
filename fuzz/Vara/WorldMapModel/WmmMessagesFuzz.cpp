// What the server and other players make the world-map model do, from
// arbitrary bytes: agents shown for any time (known, unknown and shown for
// good), pings and stroke points of any position (non-finite, huge), mode,
// floor, stroke id and player, controlled-character changes, character views
// coming and going, instance boundaries of any points, trail ticks, frames
// and agent-world time passing, with a panel showing every item.
// Nothing may reach an assertion; live pings and strokes stay within their
// caps, strokes within their point limit and every mesh's indices within
// its vertices.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Core/Common/Prop.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Agent/AgTypes.h"
#include "Engine/Agent/AgWorld.h"
#include "Vara/WorldMapModel/WmmContext.h"
#include "Vara/WorldMapModel/WmmGame.h"
#include "Vara/WorldMapModel/WmmStroke.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

constexpr unsigned AGENTS = 8;

// Agents 1 to 8; the controlled one, positions, owners and attitudes come
// from the input.
class CFuzzGame final : public IWmmGame {
public:
    uint32_t GetControlledAgentId() override { return controlled; }
    bool GetAgentPosition(uint32_t agentId, Coord3f* out) override {
        if (!agentId || agentId > AGENTS)
            return false;
        *out = positions[agentId - 1];
        return true;
    }
    bool FindCharacter(uint32_t agentId, WmmCharacterInfo* out) override {
        if (!agentId || agentId > AGENTS)
            return false;
        *out = infos[agentId - 1];
        return true;
    }
    void GetCharacterViewAgents(TArray<uint32_t>* out) override {
        for (uint32_t id = 1; id <= AGENTS; ++id)
            out->Add(id);
    }
    bool GetControlledFacing(Coord2f* out) override { return *out = facing, true; }
    bool IsWvwMap() override { return wvw; }
    int32_t GetCurrentFloor() override { return floor; }
    uint64_t GetZoneKey(const Coord3f& position) override {
        uint32_t bits;
        std::memcpy(&bits, &position.x, sizeof bits);
        return bits >> 24;
    }
    int32_t GetZoneFloor(uint64_t key, const Coord3f&) override { return static_cast<int32_t>(key % 5) - 2; }
    void GetInstanceBoundary(TArray<Coord2f>* out) override {
        for (unsigned i = 0; i < boundaryCount; ++i)
            out->Add(boundary[i]);
    }
    void Listen(WmmContext*, bool) override {}

    Coord2f boundary[8] = {};
    unsigned boundaryCount = 0;
    uint32_t controlled = 1;
    Coord3f positions[AGENTS] = {};
    WmmCharacterInfo infos[AGENTS] = {};
    Coord2f facing{1, 0};
    bool wvw = false;
    int32_t floor = 1;
};

class CReader {
public:
    CReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool More() const { return m_at < m_size; }
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    uint32_t Dword() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= uint32_t{Byte()} << (8 * i);
        return value;
    }
    float Float() {
        const uint32_t bits = Dword();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// A map panel that shows every item as it comes and lets it go as it goes.
class CFuzzRenderer final : public IWmmRenderer, public IWorldMapModelContextNotify {
public:
    float GetZoom() const override { return zoom; }
    float GetIconScale() const override { return 1.0f; }
    WmmFloorState GetFloorState() const override { return {1, 1, 2, 0.5f}; }
    void AddItem(IWmmRenderable* item, uint32_t) override { (void)item->GetRendererModel(this); }
    void RemoveItem(IWmmRenderable*) override {}
    void ResortItem(IWmmRenderable*, uint32_t) override {}
    void OnModelAdded(WmmModel* model) override {
        model->AddRenderer(this, 0, 0.0f);
        model->ShowOnRenderer(this);
    }
    void OnModelRemoved(WmmModel* model) override {
        model->HideOnRenderer(this);
        model->RemoveRenderer(this);
    }
    float zoom = 0.0f;
};

const IWmmRenderer* s_renderer = nullptr;

void Check(const WmmContext& model) {
    if (model.GetTable(WORLD_MAP_MODEL_TYPE_PING).Count() > WmmContext::PINGS_MAX ||
        model.GetTable(WORLD_MAP_MODEL_TYPE_STROKE).Count() > WmmContext::STROKES_MAX)
        std::abort();
    for (const WmmModel* stroke : model.GetTable(WORLD_MAP_MODEL_TYPE_STROKE))
        if (static_cast<const WmmStroke*>(stroke)->GetPointCount() > WMM_STROKE_POINTS_MAX)
            std::abort();
    // Every mesh's indices name its own vertices.
    unsigned index = 0;
    while (WmmModel* item = model.EnumModels(&index))
        if (CWmmQuad* mesh = item->GetRendererModel(s_renderer); mesh && mesh->IsMesh())
            for (uint16_t vertex : mesh->GetIndices())
                if (vertex >= mesh->GetVertices().Count())
                    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    AgentStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // Show agent 3 for 5 s, ping, two stroke points, time, a frame.
        seeds.Add({0, 3, 0x88, 0x13, 0, 0, 1, 0, 0, 0x80, 0x3f, 0, 0, 0, 0x40, 0, 1,
                   2, 4, 7, 0, 0, 0, 0, 0, 0x20, 0x41, 0, 0, 0x20, 0x41, 1, 5, 200, 6, 16});
        // A NaN ping, the controlled character moving to agent 2, a view going.
        seeds.Add({1, 0, 0, 0xc0, 0x7f, 0, 0, 0, 0, 3, 9, 2, 4, 2, 5, 250, 5, 250});
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000)
        return 0;
    PropContext* prop = PropContextCreate(PROP_CONTEXT_CLIENT);
    PropContextSet(prop);
    CAgentWorld* world = AgentWorldGet();
    world->Start(AgentContextGet(), nullptr);
    CFuzzGame game;
    CFuzzRenderer renderer;
    s_renderer = &renderer;
    uint32_t tick = 0;
    {
        WmmContext model(&game);
        model.AddListener(&renderer);
        model.Start();
        CReader in(data, size);
        while (in.More()) {
            switch (in.Byte() % 11) {
            case 0:
                model.ShowAgentTemporarily(in.Byte() % (AGENTS + 2), in.Dword());
                break;
            case 1: {
                const Coord2f at{in.Float(), in.Float()};
                model.AddPing(at, in.Byte() % 3, static_cast<int8_t>(in.Byte()));
                break;
            }
            case 2: {
                const uint8_t strokeId = in.Byte();
                const uint32_t player = in.Byte() % 4;
                const Coord2f at{in.Float(), in.Float()};
                model.AddStrokePoint(strokeId, player, at, 1, in.Byte());
                break;
            }
            case 3: {
                const uint32_t previous = game.controlled;
                game.controlled = in.Byte() % (AGENTS + 1);
                model.OnControlledCharacterChanged(previous);
                break;
            }
            case 4: {
                const uint32_t id = in.Byte() % AGENTS;
                game.positions[id] = {in.Float(), in.Float(), in.Float()};
                game.infos[id] = {in.Byte() % (AGENTS + 1), (in.Byte() & 1) != 0, in.Byte()};
                break;
            }
            case 5:
                // Up to ten seconds of agent-world time.
                for (unsigned steps = in.Byte(); steps; --steps) {
                    ++tick;
                    world->Advance(AGENT_TICK_MS, tick);
                    world->PostAdvance(AGENT_TICK_MS, tick);
                }
                break;
            case 6:
                model.Advance(static_cast<float>(in.Byte()) / 64.0f);
                break;
            case 7:
                model.OnCharacterViewCreated(in.Byte() % (AGENTS + 2));
                break;
            case 8:
                model.OnCharacterViewDestroyed(in.Byte() % (AGENTS + 2));
                break;
            case 9: {
                game.boundaryCount = in.Byte() % 9;
                for (unsigned i = 0; i < game.boundaryCount; ++i)
                    game.boundary[i] = {in.Float(), in.Float()};
                renderer.zoom = static_cast<float>(in.Byte()) / 32.0f;
                model.RebuildInstanceBoundary();
                break;
            }
            default:
                game.wvw = (in.Byte() & 1) != 0;
                game.floor = static_cast<int8_t>(in.Byte());
                model.OnFloorChanged();
                model.TrailTick();
                break;
            }
            Check(model);
        }
        // The panel lets go of what is left before the model destroys it.
        unsigned index = 0;
        while (WmmModel* item = model.EnumModels(&index))
            renderer.OnModelRemoved(item);
        model.Shutdown();
        model.RemoveListener(&renderer);
    }
    world->Stop();
    PropContextSet(nullptr);
    PropContextDestroy(prop);
    return 0;
}
