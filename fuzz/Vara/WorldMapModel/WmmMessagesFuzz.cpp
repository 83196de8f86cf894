// What the server and other players make the world-map model do, from
// arbitrary bytes: agents shown for any time (known, unknown and shown for
// good), pings and stroke points of any position (non-finite, huge), mode,
// floor, stroke id and player, controlled-character changes, character views
// coming and going, instance boundaries of any points, trail ticks, frames
// and agent-world time passing, markers, resource nodes, shrines and tracked
// players of any fields coming, changing and going, with a panel showing
// every item.
// Nothing may reach an assertion; live pings and strokes stay within their
// caps, strokes within their point limit and every mesh's indices within
// its vertices.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "Core/Common/Prop.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Agent/AgTypes.h"
#include "Engine/Agent/AgWorld.h"
#include "Vara/WorldMapModel/WmmContext.h"
#include "Vara/WorldMapModel/WmmGame.h"
#include "Vara/WorldMapModel/WmmStroke.h"
#include "fuzz/FuzzReader.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

// Reads the input as a small program: one byte picks an operation and the bytes after it are its
// arguments. Most operations first write the state that CFuzzGame reports and then notify the
// model, which can read that state back through the IWmmGame interface. CFuzzRenderer listens to
// the model and puts itself on each model it is told of, so meshes get built as well. Check runs
// after every operation. Each input has its own property context, agent world run and model, taken
// down in the reverse order.
constexpr unsigned AGENTS = 8;

// Agents 1 to 8; the controlled one, positions, owners and attitudes come
// from the input.
class CFuzzGame final : public IWmmGame {
public:
    uint32_t GetControlledAgentId() override { return controlled; }
    // Ids 1 to 8 map to slots 0 to 7. Zero and anything above 8 are unknown, and operations that
    // draw ids from 0 to 9 reach that answer on purpose through 0 and 9.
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
    // Names all eight agents whatever views the input has created or destroyed, so this list and
    // the notifications can disagree.
    void GetCharacterViewAgents(TArray<uint32_t>* out) override {
        for (uint32_t id = 1; id <= AGENTS; ++id)
            out->Add(id);
    }
    bool GetControlledFacing(Coord2f* out) override { return *out = facing, true; }
    bool IsWvwMap() override { return wvw; }
    int32_t GetCurrentFloor() override { return floor; }
    // The key is the top byte of x's bit pattern, so it is defined for NaN and infinity too, where
    // converting the float to an integer would not be. For x = 1.0 the bits are 0x3F800000 and the
    // key is 0x3F, or 63.
    uint64_t GetZoneKey(const Coord3f& position) override {
        uint32_t bits;
        std::memcpy(&bits, &position.x, sizeof bits);
        return bits >> 24;
    }
    // The key is unsigned, so the remainder is 0 to 4 and the floor -2 to 2; key 63 gives 3 - 2 =
    // 1.
    int32_t GetZoneFloor(uint64_t key, const Coord3f&) override { return static_cast<int32_t>(key % 5) - 2; }
    void GetInstanceBoundary(TArray<Coord2f>* out) override {
        for (unsigned i = 0; i < boundaryCount; ++i)
            out->Add(boundary[i]);
    }
    void Listen(WmmContext*, bool) override {}
    // Four of each kind, named by the address of their slot; a slot not
    // present is gone.
    static unsigned Slot(const void* handle, const void* first) {
        // A handle is the address of a one-byte presence flag, so the byte distance from the first
        // flag is the slot number. A handle from another kind's array lands outside 0 to 3, a
        // negative distance wrapping to a huge number, and the callers' i < 4 test refuses it.
        return static_cast<unsigned>(static_cast<const uint8_t*>(handle) - static_cast<const uint8_t*>(first));
    }
    // The bound is tested before the flag is read, and out is written only when the answer is
    // true; the other three lookups follow the same pattern.
    bool GetMarker(const void* handle, WmmMarkerInfo* out) override {
        const unsigned i = Slot(handle, markerPresent);
        return i < 4 && markerPresent[i] ? (*out = markers[i], true) : false;
    }
    bool GetResourceNode(const void* handle, WmmResourceNodeInfo* out) override {
        const unsigned i = Slot(handle, nodePresent);
        return i < 4 && nodePresent[i] ? (*out = nodes[i], true) : false;
    }
    bool GetShrine(const void* handle, WmmShrineInfo* out) override {
        const unsigned i = Slot(handle, shrinePresent);
        return i < 4 && shrinePresent[i] ? (*out = shrines[i], true) : false;
    }
    bool GetTrackedPlayer(const void* handle, WmmTrackedPlayerInfo* out) override {
        const unsigned i = Slot(handle, trackedPresent);
        return i < 4 && trackedPresent[i] ? (*out = tracked[i], true) : false;
    }
    // The 32 bits are shared by all restriction numbers: 1 and 33 read the same bit.
    bool IsRestricted(uint32_t restriction) override { return (restrictions >> (restriction % 32)) & 1; }
    // Only odd task ids have progress, and they share one value. Markers draw ids 0 to 3, so 1 and
    // 3 have an answer while 0 and 2 do not.
    bool GetTaskProgress(uint32_t taskId, float* out) override { return taskId & 1 ? (*out = progress, true) : false; }
    WmmShrineMapInfo GetCurrentMapInfo() override { return currentMap; }
    // A reset is reported once: reading the flag also clears it.
    bool TakeMarkerReset() override { return std::exchange(markerReset, false); }

    // These flags do double duty: they say whether a slot exists, and their addresses are the
    // handles given to the model. The elements must stay one byte wide, or Slot would no longer
    // return the index.
    bool markerPresent[4] = {}, nodePresent[4] = {}, shrinePresent[4] = {}, trackedPresent[4] = {};
    WmmMarkerInfo markers[4];
    WmmResourceNodeInfo nodes[4];
    WmmShrineInfo shrines[4];
    WmmTrackedPlayerInfo tracked[4];
    WmmShrineMapInfo currentMap;
    uint32_t restrictions = 0;
    float progress = 0.5f;
    bool markerReset = false;
    Coord2f boundary[8] = {};
    unsigned boundaryCount = 0;
    uint32_t controlled = 1;
    Coord3f positions[AGENTS] = {};
    WmmCharacterInfo infos[AGENTS] = {};
    Coord2f facing{1, 0};
    bool wvw = false;
    int32_t floor = 1;
};

using CReader = CFuzzReader;

// A map panel that shows every item as it comes and lets it go as it goes.
class CFuzzRenderer final : public IWmmRenderer, public IWorldMapModelContextNotify {
public:
    float GetZoom() const override { return zoom; }
    float GetIconScale() const override { return 1.0f; }
    WmmFloorState GetFloorState() const override { return {1, 1, 2, 0.5f}; }
    // The result is dropped; the call is there to make the item produce its model as soon as it is
    // shown.
    void AddItem(IWmmRenderable* item, uint32_t) override { (void)item->GetRendererModel(this); }
    void RemoveItem(IWmmRenderable*) override {}
    void ResortItem(IWmmRenderable*, uint32_t) override {}
    void OnModelAdded(WmmModel* model) override {
        // The panel is added before the model is shown on it, and OnModelRemoved undoes the two in
        // reverse.
        model->AddRenderer(this, 0, 0.0f);
        model->ShowOnRenderer(this);
    }
    void OnModelRemoved(WmmModel* model) override {
        model->HideOnRenderer(this);
        model->RemoveRenderer(this);
    }
    float zoom = 0.0f;
};

// Check needs a renderer to ask items for their meshes; each run sets this to its own panel before
// the first Check.
const IWmmRenderer* s_renderer = nullptr;

void Check(const WmmContext& model) {
    if (model.GetTable(WORLD_MAP_MODEL_TYPE_PING).Count() > WmmContext::PINGS_MAX ||
        model.GetTable(WORLD_MAP_MODEL_TYPE_STROKE).Count() > WmmContext::STROKES_MAX)
        std::abort();
    // The cast relies on the stroke table holding nothing but WmmStroke objects.
    for (const WmmModel* stroke : model.GetTable(WORLD_MAP_MODEL_TYPE_STROKE))
        if (static_cast<const WmmStroke*>(stroke)->GetPointCount() > WMM_STROKE_POINTS_MAX)
            std::abort();
    // Every mesh's indices name its own vertices.
    unsigned index = 0;
    // EnumModels moves the index on by itself and ends with null. Items without a model, or whose
    // model is not a mesh, have no indices to check.
    while (WmmModel* item = model.EnumModels(&index))
        if (CWmmQuad* mesh = item->GetRendererModel(s_renderer); mesh && mesh->IsMesh())
            for (uint16_t vertex : mesh->GetIndices())
                if (vertex >= mesh->GetVertices().Count())
                    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    // Done once for the process, while the agent world is started and stopped again for each
    // input.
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
    // Bounds the length of a run; a single two-byte operation can already advance the agent world
    // 255 times.
    if (size > 0x10000)
        return 0;
    PropContext* prop = PropContextCreate(PROP_CONTEXT_CLIENT);
    PropContextSet(prop);
    CAgentWorld* world = AgentWorldGet();
    world->Start(AgentContextGet(), nullptr);
    CFuzzGame game;
    CFuzzRenderer renderer;
    s_renderer = &renderer;
    // Lives outside the operation loop so that tick numbers keep rising over the whole run.
    uint32_t tick = 0;
    {
        // The inner block ends the model's life while the agent world still runs and the property
        // context is still current.
        WmmContext model(&game);
        // Registered before Start, so that models created there are announced to the panel too.
        model.AddListener(&renderer);
        model.Start();
        CReader in(data, size);
        while (in.More()) {
            // The remainder is 0 to 14; 10 is the one value without a case of its own and goes to
            // default.
            switch (in.Byte() % 15) {
            case 0:
                model.ShowAgentTemporarily(in.Byte() % (AGENTS + 2), in.Word());
                break;
            case 1: {
                // Braces fix the order of the reads: x is taken from the input before y.
                const Coord2f at{in.Float(), in.Float()};
                model.AddPing(at, in.Byte() % 3, static_cast<int8_t>(in.Byte()));
                break;
            }
            case 2: {
                const uint8_t strokeId = in.Byte();
                // Only four players, so that points often meet strokes with the same player and
                // stroke id.
                const uint32_t player = in.Byte() % 4;
                const Coord2f at{in.Float(), in.Float()};
                model.AddStrokePoint(strokeId, player, at, 1, static_cast<float>(in.Byte()));
                break;
            }
            case 3: {
                const uint32_t previous = game.controlled;
                // The game already answers with the new agent when the model is told, so the old
                // id has to be passed along. The draw is 0 to 8, and 0 is an agent the game does
                // not know.
                game.controlled = in.Byte() % (AGENTS + 1);
                model.OnControlledCharacterChanged(previous);
                break;
            }
            case 4: {
                // This is a slot, 0 to 7, and so stands for agent id + 1. The model gets no notice
                // of the change and sees it when it next asks.
                const uint32_t id = in.Byte() % AGENTS;
                game.positions[id] = {in.Float(), in.Float(), in.Float()};
                game.infos[id] = {in.Byte() % (AGENTS + 1), (in.Byte() & 1) != 0, in.Byte()};
                break;
            }
            case 5:
                // Up to ten seconds of agent-world time.
                for (unsigned steps = in.Byte(); steps; --steps) {
                    // Raised before use, so the first tick is 1, and both calls of a step get the
                    // same number.
                    ++tick;
                    world->Advance(AGENT_TICK_MS, tick);
                    world->PostAdvance(AGENT_TICK_MS, tick);
                }
                break;
            case 6:
                // Time moves in 64ths: 16 gives 0.25, 255 gives about 3.98, and 0 is a frame in
                // which no time passes.
                model.Advance(static_cast<float>(in.Byte()) / 64.0f);
                break;
            case 7:
                model.OnCharacterViewCreated(in.Byte() % (AGENTS + 2));
                break;
            case 8:
                // The id is drawn without regard to earlier steps, so a view may go that never
                // came, or go twice.
                model.OnCharacterViewDestroyed(in.Byte() % (AGENTS + 2));
                break;
            case 9: {
                // The remainder is 0 to 8, which just fits the eight points of the boundary array;
                // 0 leaves the instance without a boundary.
                game.boundaryCount = in.Byte() % 9;
                for (unsigned i = 0; i < game.boundaryCount; ++i)
                    game.boundary[i] = {in.Float(), in.Float()};
                renderer.zoom = static_cast<float>(in.Byte()) / 32.0f;
                // Called last, when the new points and the zoom are both in place.
                model.RebuildInstanceBoundary();
                break;
            }
            case 11: {
                // A marker of any fields; then added, changed, moved a floor, recoloured or gone.
                const unsigned i = in.Byte() % 4;
                WmmMarkerInfo& m = game.markers[i];
                // False only when the two low bits are both zero, one byte value in four, so most
                // markers have a definition.
                m.hasDef = (in.Byte() & 3) != 0;
                m.def.flags = in.Word();
                m.def.iconWidth = in.Float(), m.def.iconHeight = in.Float();
                m.def.radius = in.Float();
                m.def.filterType = in.Byte();
                m.markerType = in.Byte() % 32, m.subKind = in.Byte() % 32, m.coordType = in.Byte() % 4;
                m.position = {in.Float(), in.Float(), in.Float()};
                m.floor = static_cast<int8_t>(in.Byte());
                m.flags = in.Byte();
                m.facingDegrees = in.Float();
                m.taskId = in.Byte() % 4;
                game.progress = in.Float();
                game.restrictions = in.Word();
                // Set before the notification so that the model's lookup by handle succeeds. The
                // slot's earlier use is not considered: a change may name a marker that was never
                // added, and an add may repeat.
                game.markerPresent[i] = true;
                const void* handle = &game.markerPresent[i];
                switch (in.Byte() % 6) {
                case 0: model.OnMarkerAdded(handle); break;
                case 1: model.OnMarkerFlagsChanged(handle); break;
                case 2: model.OnMarkerFloorChanged(handle, static_cast<int8_t>(in.Byte())); break;
                case 3: model.OnMarkerColorChanged(handle, in.Word()); break;
                // Names the task and not the marker; the progress read above is already in place.
                case 4: model.OnTaskProgressChanged(m.taskId); break;
                default:
                    model.OnMarkerRemoved(handle);
                    // Cleared only after the call, so the marker can still be looked up during its
                    // removal. The slot stays gone until a later marker operation fills it again.
                    game.markerPresent[i] = false;
                    // One byte value in eight asks for a reset, which stays pending until the
                    // model takes it.
                    game.markerReset = (in.Byte() & 7) == 0;
                    break;
                }
                break;
            }
            case 12: {
                const unsigned i = in.Byte() % 4;
                // The word is read only when the byte before it is odd, so the number of input
                // bytes a node uses varies.
                game.nodes[i] = {{in.Float(), in.Float(), in.Float()}, in.Byte() % 5u, in.Byte() & 1 ? in.Word() : 0u,
                                 (in.Byte() & 1) != 0, (in.Byte() & 1) != 0, (in.Byte() & 1) != 0};
                game.nodePresent[i] = true;
                const void* handle = &game.nodePresent[i];
                switch (in.Byte() % 4) {
                case 0: model.OnResourceNodeAdded(handle); break;
                case 1: model.OnResourceNodeChanged(handle); break;
                // The null handle makes this a change that names no particular node.
                case 2: model.OnResourceNodeChanged(nullptr); break;
                default:
                    model.OnResourceNodeRemoved(handle);
                    game.nodePresent[i] = false;
                    break;
                }
                break;
            }
            case 13: {
                const unsigned i = in.Byte() % 4;
                WmmShrineInfo& sh = game.shrines[i];
                sh.floor = static_cast<int8_t>(in.Byte());
                sh.defFlags = in.Word();
                // One byte feeds both maps: bits 0 to 4 describe the shrine, bit 5 goes to its map
                // and bit 6 to the current map.
                const uint8_t bits = in.Byte();
                sh.unlockOwned = bits & 1, sh.hasRecord = bits & 2, sh.hasState = bits & 4, sh.absent = bits & 8;
                sh.usable = bits & 16;
                sh.position = {in.Float(), in.Float(), in.Float()};
                sh.map = {(bits & 32) != 0, in.Byte() % 4u, in.Byte() % 20u, in.Word(), {}, in.Byte() % 10u};
                for (int32_t& f : sh.map.floors)
                    f = static_cast<int8_t>(in.Byte());
                // Drawn from the same small ranges as the shrine's map, so that the two often
                // agree in some fields.
                game.currentMap = {(bits & 64) != 0, in.Byte() % 4u, in.Byte() % 20u, in.Word(), {}, in.Byte() % 10u};
                for (int32_t& f : game.currentMap.floors)
                    f = static_cast<int8_t>(in.Byte());
                // Never cleared again: there is no removal for shrines here, so a slot once filled
                // stays present for the rest of the run.
                game.shrinePresent[i] = true;
                const void* handle = &game.shrinePresent[i];
                if (in.Byte() & 1)
                    model.OnShrineAdded(handle);
                else
                    model.OnShrineChanged(in.Byte() & 1 ? handle : nullptr);
                break;
            }
            case 14: {
                const unsigned i = in.Byte() % 4;
                WmmTrackedPlayerInfo& t = game.tracked[i];
                // One word carries fourteen flags in bits 0 to 13, and bit 14 decides below
                // whether the player is there at all.
                const uint32_t bits = in.Word();
                t.localPlayer = bits & 1, t.sameIdAsLocal = bits & 2, t.member = bits & 4, t.squadKnown = bits & 8;
                t.squadFirst = bits & 16, t.mapKnown = bits & 32, t.sameRegion = bits & 64, t.shownByMarker = bits & 128;
                t.otherWorld = bits & 256, t.sameInstance = bits & 512, t.onCurrentMap = bits & 1024;
                t.hasAgent = bits & 2048, t.hasAgentPosition = bits & 4096, t.insideCurrentType4 = bits & 8192;
                t.mapType = in.Byte() % 24;
                t.position = {in.Float(), in.Float(), in.Float()};
                t.continentPosition = {in.Float(), in.Float()};
                t.defaultFloor = static_cast<int8_t>(in.Byte());
                // Unlike the other kinds, a slot can be absent when it is announced, so the model
                // may be told of a player whose lookup then fails. Removal leaves the flag alone,
                // so a removed player can still be found.
                game.trackedPresent[i] = (bits & 0x4000) == 0;
                const void* handle = &game.trackedPresent[i];
                switch (in.Byte() % 3) {
                case 0: model.OnTrackedPlayerAdded(handle); break;
                case 1: model.PollTrackedPlayers(); break;
                default: model.OnTrackedPlayerRemoved(handle); break;
                }
                break;
            }
            default:
                game.wvw = (in.Byte() & 1) != 0;
                game.floor = static_cast<int8_t>(in.Byte());
                model.OnFloorChanged();
                model.TrailTick();
                break;
            }
            // Checked after each operation and not once at the end, so a broken limit shows at the
            // step that caused it.
            Check(model);
        }
        // The panel lets go of what is left before the model destroys it.
        unsigned index = 0;
        while (WmmModel* item = model.EnumModels(&index))
            renderer.OnModelRemoved(item);
        model.Shutdown();
        // Comes after Shutdown, so anything announced there still reaches the panel.
        model.RemoveListener(&renderer);
    }
    world->Stop();
    // The current context is cleared before it is destroyed, so the pointer never names a dead
    // one.
    PropContextSet(nullptr);
    PropContextDestroy(prop);
    return 0;
}
