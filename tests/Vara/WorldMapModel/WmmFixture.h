/*
 * Stands in for the surroundings of a WmmContext so that a test can drive the model alone. A test
 * fills the public members of FakeGame, then starts the model or hands it a notice; the model asks
 * the fake back through IWmmGame, and what it makes shows in its tables, in Journal and in a
 * FakeRenderer. WmmTest owns these parts and fixes their lifetimes: property context first, then
 * the agent world, then the model, with TearDown undoing them in reverse. For the agent world,
 * time passes only when a test calls Run.
 */
#pragma once
// The world-map model's tests: a client property context with a started
// agent world (the model's timers run on its clock, stepped by hand in 40 ms
// steps with the millisecond clock alongside), a game of the test's own and
// a renderer that records what it is given.

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "Core/Common/Prop.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Agent/AgTypes.h"
#include "Engine/Agent/AgWorld.h"
#include "Vara/WorldMapModel/WmmContext.h"
#include "Vara/WorldMapModel/WmmGame.h"
#include "tests/Support/FakeClock.h"

#include <gtest/gtest.h>

namespace wmmtest {

// One entry of FakeGame::characters, keyed by agent id. The position stands apart from info
// because the game interface hands the two out through separate calls, so moving a character means
// changing position here.
struct FakeCharacter {
    Coord3f position;
    WmmCharacterInfo info;
    bool view;  // has a character view
};

// Zones are 1000-unit bands along x; a zone's floor is in the table (1 else).
class FakeGame final : public IWmmGame {
public:
    uint32_t GetControlledAgentId() override { return controlled; }
    // An unknown agent gives false and leaves *out untouched. The lookups below that fill an out
    // parameter from a map do the same when their key is missing.
    bool GetAgentPosition(uint32_t agentId, Coord3f* out) override {
        auto it = characters.find(agentId);
        if (it == characters.end())
            return false;
        *out = it->second.position;
        return true;
    }
    bool FindCharacter(uint32_t agentId, WmmCharacterInfo* out) override {
        auto it = characters.find(agentId);
        if (it == characters.end())
            return false;
        *out = it->second.info;
        return true;
    }
    // Appends without clearing the array first, in ascending agent id, because the map is sorted
    // by its key.
    void GetCharacterViewAgents(TArray<uint32_t>* out) override {
        for (const auto& [id, character] : characters)
            if (character.view)
                out->Add(id);
    }
    // The comma operator runs the assignment first and then yields true, so this lookup cannot
    // fail. The objective position below uses the same form.
    bool GetControlledFacing(Coord2f* out) override { return *out = facing, true; }
    bool IsWvwMap() override { return wvw; }
    int32_t GetCurrentFloor() override { return currentFloor; }
    // The cast cuts off the fraction: x = 2500 gives key 2, and everything from 0 up to just below
    // 1000 gives key 0. Keep x non-negative, since a negative band has no unsigned value.
    uint64_t GetZoneKey(const Coord3f& position) override { return static_cast<uint64_t>(position.x / 1000.0f); }
    // Goes by the key alone and ignores the position, so a test sets the floor of a whole band
    // with one entry, such as zoneFloors[2] = 2 for x from 2000 to 2999.
    int32_t GetZoneFloor(uint64_t key, const Coord3f&) override {
        auto it = zoneFloors.find(key);
        return it == zoneFloors.end() ? 1 : it->second;
    }
    bool IsMatchView() override { return matchView; }
    bool IsMatchDisplayed() override { return matchDisplayed; }
    void GetCameraPoints(TArray<WmmCameraPoint>* out) override {
        for (const WmmCameraPoint& point : cameras)
            out->Add(point);
    }
    void GetInstanceBoundary(TArray<Coord2f>* out) override {
        for (const Coord2f& point : boundary)
            out->Add(point);
    }
    // Only records whether the model is listening. The fake sends no notices of its own, so after
    // changing game data a test calls the model's matching On... method itself.
    void Listen(WmmContext*, bool on) override { listening = on; }
    // Labels: the content's names; decodes wait in `decodes` until the test
    // finishes them (Finish), cancelled ones are dropped.
    void GetLabels(TArray<WmmLabelDesc>* out) override {
        for (const WmmLabelDesc& desc : labels)
            out->Add(desc);
    }
    // A waiting request together with the callback and param to answer it with. The pair of done
    // and param is also what identifies it when it is cancelled.
    struct Decode {
        WmmLabelTextRequest request;
        WmmLabelTextDone done;
        void* param;
    };
    // Never calls done from in here: the answer comes later, through Finish, so a test can look at
    // the model while the text is still outstanding. decodeCount keeps growing and is not lowered
    // by Finish or a cancel.
    void DecodeLabelText(const WmmLabelTextRequest& request, WmmLabelTextDone done, void* param) override {
        decodes.push_back({request, done, param});
        ++decodeCount;
    }
    // Drops each waiting decode with this callback and param, not just the first. cancelCount
    // counts the calls, including those that match nothing.
    void CancelLabelText(WmmLabelTextDone done, void* param) override {
        ++cancelCount;
        // After an erase the next element slides into slot i, so i steps back to be looked at
        // again. At i = 0 the unsigned value wraps round and the loop's ++i brings it back to 0.
        for (size_t i = 0; i < decodes.size(); ++i)
            if (decodes[i].done == done && decodes[i].param == param)
                decodes.erase(decodes.begin() + static_cast<std::ptrdiff_t>(i--));
    }
    // Finishes the oldest decode with that text; false when none waits.
    bool Finish(const char16_t* text) {
        if (decodes.empty())
            return false;
        // Copied out and erased before the callback runs, because the callback may queue or cancel
        // decodes and so change the vector; a reference into it would not survive that.
        const Decode decode = decodes.front();
        decodes.erase(decodes.begin());
        decode.done(decode.param, text);
        return true;
    }
    bool IsCurrentMap(uint32_t mapId) override { return mapId == currentMap; }
    // WvW: one claimable per objective definition (none: not in the map).
    void GetWvwObjectives(TArray<WmmWvwObjectiveRef>* out) override {
        for (const WmmWvwObjectiveRef& objective : objectives)
            out->Add(objective);
    }
    bool GetWvwObjectivePosition(const WmmWvwObjectiveRef&, Coord2f* out) override {
        return *out = objectivePosition, true;
    }
    // Without a value in ownerColor the call fails and *rgb stays as it was, which is how a test
    // says that there is no owner colour.
    bool GetWvwOwnerColor(const WmmWvwObjectiveRef&, uint32_t* rgb) override {
        return ownerColor ? (*rgb = *ownerColor, true) : false;
    }
    uint32_t GetWvwTypeIcon(const WmmWvwObjectiveRef&) override { return typeIcon; }
    bool GetWvwClaimable(const WmmWvwObjectiveRef& objective, WmmWvwClaimable* out) override {
        auto it = claimables.find(objective.objectiveDef);
        if (it == claimables.end())
            return false;
        *out = it->second;
        return true;
    }
    uint32_t GetLevelLineColor(uint32_t, uint32_t) override { return levelColor; }
    // Markers, nodes, shrines and tracked players: keyed by the handle the
    // test makes (the address of a map entry's key).
    void GetMarkers(TArray<const void*>* out) override {
        // Handles come out in address order, so those taken from one array arrive in index order.
        for (const auto& [handle, info] : markers)
            out->Add(handle);
    }
    // Reads and clears in one step: a reset set by the test is reported to the model once, not on
    // each later call.
    bool TakeMarkerReset() override { return std::exchange(markerReset, false); }
    bool GetMarker(const void* handle, WmmMarkerInfo* out) override {
        auto it = markers.find(handle);
        return it != markers.end() ? (*out = it->second, true) : false;
    }
    // Reads the same record as GetMarker, so a test moves a marker by writing its position in the
    // map, with no notice needed for this call to see it.
    bool GetMarkerPosition(const void* handle, Coord3f* out) override {
        auto it = markers.find(handle);
        return it != markers.end() ? (*out = it->second.position, true) : false;
    }
    bool IsEventActive(uint32_t eventKey) override { return activeEvents.count(eventKey) != 0; }
    bool IsRestricted(uint32_t restriction) override { return restrictions.count(restriction) != 0; }
    bool GetTaskProgress(uint32_t taskId, float* out) override {
        auto it = taskProgress.find(taskId);
        return it != taskProgress.end() ? (*out = it->second, true) : false;
    }
    void GetResourceNodes(TArray<const void*>* out) override {
        for (const auto& [handle, info] : nodes)
            out->Add(handle);
    }
    bool GetResourceNode(const void* handle, WmmResourceNodeInfo* out) override {
        auto it = nodes.find(handle);
        return it != nodes.end() ? (*out = it->second, true) : false;
    }
    void GetShrines(TArray<const void*>* out) override {
        for (const auto& [handle, info] : shrines)
            out->Add(handle);
    }
    bool GetShrine(const void* handle, WmmShrineInfo* out) override {
        auto it = shrines.find(handle);
        return it != shrines.end() ? (*out = it->second, true) : false;
    }
    WmmShrineMapInfo GetCurrentMapInfo() override { return currentMapInfo; }
    WmmShrineMode GetShrineMode() override { return shrineMode; }
    void GetTrackedPlayers(TArray<const void*>* out) override {
        for (const auto& [handle, info] : tracked)
            out->Add(handle);
    }
    bool GetTrackedPlayer(const void* handle, WmmTrackedPlayerInfo* out) override {
        auto it = tracked.find(handle);
        return it != tracked.end() ? (*out = it->second, true) : false;
    }
    std::map<const void*, WmmMarkerInfo> markers;
    bool markerReset = false;
    std::set<uint32_t> restrictions;
    std::set<uint32_t> activeEvents;
    std::map<uint32_t, float> taskProgress;
    std::map<const void*, WmmResourceNodeInfo> nodes;
    std::map<const void*, WmmShrineInfo> shrines;
    // Same values as the map that the Shrine helper of the item tests gives its shrines, so by
    // default those stand on the current map. Change both together.
    WmmShrineMapInfo currentMapInfo{true, 77, 5, 0, {}, 0};
    WmmShrineMode shrineMode;
    std::map<const void*, WmmTrackedPlayerInfo> tracked;
    const char16_t* GetTrackedPlayerName(const void* handle) override {
        auto it = trackedNames.find(handle);
        return it != trackedNames.end() ? it->second : nullptr;
    }
    std::map<const void*, const char16_t*> trackedNames;
    uint32_t GetHeightRelation(const Coord3f&) override { return heightRelation; }

    uint32_t controlled = 0;
    std::map<uint32_t, FakeCharacter> characters;
    std::map<uint64_t, int32_t> zoneFloors;
    Coord2f facing{1.0f, 0.0f};
    bool wvw = false;
    int32_t currentFloor = 1;
    bool matchView = false;
    bool matchDisplayed = false;
    std::vector<WmmCameraPoint> cameras;
    std::vector<Coord2f> boundary;
    bool listening = false;
    std::vector<WmmLabelDesc> labels;
    std::vector<WmmWvwObjectiveRef> objectives;
    Coord2f objectivePosition{0.0f, 0.0f};
    std::optional<uint32_t> ownerColor;
    uint32_t typeIcon = 102030;
    std::map<const void*, WmmWvwClaimable> claimables;
    std::vector<Decode> decodes;
    unsigned decodeCount = 0;
    unsigned cancelCount = 0;
    uint32_t currentMap = 0;
    uint32_t levelColor = 0xFF00FF00u;
    uint32_t heightRelation = 1;
};

// Keeps the attached items with their sort keys and draws nothing. Its zoom, icon scale and floor
// are plain members that a test changes between two queries.
class FakeRenderer final : public IWmmRenderer {
public:
    float GetZoom() const override { return zoom; }
    float GetIconScale() const override { return iconScale; }
    WmmFloorState GetFloorState() const override { return floor; }
    // Keyed by item, so adding one twice leaves a single entry with the later key; resorting
    // writes the same entry.
    void AddItem(IWmmRenderable* item, uint32_t sortKey) override { items[item] = sortKey; }
    void RemoveItem(IWmmRenderable* item) override { items.erase(item); }
    void ResortItem(IWmmRenderable* item, uint32_t sortKey) override { items[item] = sortKey; }

    float zoom = 0.0f;
    float iconScale = 1.0f;
    // Floor 1 is also what GetZoneFloor gives for a band without an entry, so by default items and
    // view agree.
    WmmFloorState floor{1, 1, 1, 1.0f};
    std::map<IWmmRenderable*, uint32_t> items;
};

// Writes "+kind" and "-kind" for every item added and removed.
class Journal final : public IWorldMapModelContextNotify {
public:
    void OnModelsCleared() override { lines.push_back("cleared"); }
    void OnModelAdded(WmmModel* model) override { lines.push_back(std::string("+") + WmmModelTypeName(model->GetModelType())); }
    void OnModelRemoved(WmmModel* model) override {
        lines.push_back(std::string("-") + WmmModelTypeName(model->GetModelType()));
    }
    // Joins the lines with single spaces in the order they came, for example "-marker +marker", so
    // one comparison checks both what happened and its order.
    std::string Joined() const {
        std::string all;
        for (const std::string& line : lines)
            all += (all.empty() ? "" : " ") + line;
        return all;
    }
    std::vector<std::string> lines;
};

class WmmTest : public testing::Test {
protected:
    // googletest calls this once per suite, but the function-local static makes AgentStartup run
    // only once in the process, however many suites derive from this fixture.
    static void SetUpTestSuite() {
        static const bool s_started = (AgentStartup(), true);
        (void)s_started;
    }
    // The new context is made current before the agent world is fetched, since neither
    // AgentWorldGet nor AgentContextGet is told which context to use.
    void SetUp() override {
        m_prop = PropContextCreate(PROP_CONTEXT_CLIENT);
        PropContextSet(m_prop);
        world = AgentWorldGet();
        world->Start(AgentContextGet(), nullptr);
        // Points into the optional's own storage, so model is valid only until TearDown resets
        // m_model.
        model = &m_model.emplace(&game);
        model->AddListener(&journal);
    }
    // The reverse of SetUp. The listener goes while the model still exists, and the model goes
    // before the world whose clock its timers run on is stopped.
    void TearDown() override {
        model->RemoveListener(&journal);
        m_model.reset();
        world->Stop();
        PropContextSet(nullptr);
        PropContextDestroy(m_prop);
    }
    // Steps the agent world and the clock by ms (whole 40 ms steps).
    void Run(uint32_t ms) {
        // Rounds up to whole ticks: 1000 ms are 25 steps of 40 ms, while 50 ms would be two steps,
        // 80 ms in all. The tick number carries on from one call to the next.
        for (uint32_t done = 0; done < ms; done += AGENT_TICK_MS) {
            ++m_tick;
            // The clock moves before the world, so code run by this step already reads the new
            // time.
            CFakeClock::AdvanceMs(AGENT_TICK_MS);
            world->Advance(AGENT_TICK_MS, m_tick);
            world->PostAdvance(AGENT_TICK_MS, m_tick);
        }
    }
    unsigned Count(int32_t type) const { return model->GetTable(type).Count(); }

    CFakeClock clock{1000};
    FakeGame game;
    Journal journal;
    CAgentWorld* world = nullptr;
    WmmContext* model = nullptr;

private:
    PropContext* m_prop = nullptr;
    // Declared after game and journal, so it is destroyed before the objects it points to even if
    // TearDown did not empty it.
    std::optional<WmmContext> m_model;
    uint32_t m_tick = 0;
};

}  // namespace wmmtest
