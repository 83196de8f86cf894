/*
 * Drives the world-map model through a fake game and a fake clock and checks which items it holds
 * afterwards. A test usually fills in the game's state first, because starting the model and each
 * later notification read it from there, then lets time pass with Run or Advance. Results are read
 * from the model's tables by item type and from a journal that notes additions as "+ping" and
 * removals as "-ping", in order. The last test needs none of this and checks the map visibility
 * rule on plain values.
 */
#include "Vara/WorldMapModel/WmmContext.h"

#include <cmath>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/WorldMapModel/WmmAgent.h"
#include "Vara/WorldMapModel/WmmHighlight.h"
#include "Vara/WorldMapModel/WmmLabel.h"
#include "Vara/WorldMapModel/WmmNavigation.h"
#include "Vara/WorldMapModel/WmmPing.h"
#include "Vara/WorldMapModel/WmmStroke.h"
#include "tests/Vara/WorldMapModel/WmmFixture.h"

namespace {

using namespace wmmtest;

constexpr uint32_t HERO = 10;

class WmmContextTest : public WmmTest {
protected:
    // Sets both halves of a controlled character: its id in the game and its entry in the
    // character list. Tests call it before Start, which then makes the arrow item. The inner
    // braces hold the owner's id, whether it is a player, and the attitude, where 0 is friendly
    // and 1 hostile.
    void AddHero(Coord3f at = {0, 0, 0}) {
        game.controlled = HERO;
        game.characters[HERO] = {at, {0, true, 0}, true};
    }
};

// Counts its advances.
class Counted final : public WmmModel {
public:
    Counted() : WmmModel(WORLD_MAP_MODEL_TYPE_MARKER, 0) {}
    void Advance(float) override { ++advanced; }
    WmmCoordMode GetCoordMode() const override { return WORLD_MAP_COORD_MAP; }
    Coord2f GetPosition() const override { return {0, 0}; }
    Coord2f GetSize(const IWmmRenderer*) const override { return {0, 0}; }
    unsigned advanced = 0;

protected:
    // The slicing test, the one user of this class, never attaches a renderer, so there is no quad
    // to make.
    CWmmQuad* CreateRendererModel(IWmmRenderer*) override { return nullptr; }
};

// Shutting down before a start leaves no trace, a second start adds no second agent, and a second
// shutdown adds no second "cleared".
TEST_F(WmmContextTest, StartsAndShutsDownOnce) {
    AddHero();
    model->Shutdown();
    EXPECT_TRUE(journal.lines.empty());
    model->Start();
    model->Start();
    EXPECT_TRUE(game.listening);
    EXPECT_EQ(journal.Joined(), "+agent");
    model->AddPing({1, 2}, WORLD_MAP_COORD_MAP, 1);
    model->Shutdown();
    model->Shutdown();
    EXPECT_FALSE(game.listening);
    // Shutdown empties everything under one "cleared" line, not with a "-agent" and a "-ping".
    EXPECT_EQ(journal.Joined(), "+agent +ping cleared");
    EXPECT_EQ(model->GetModelCount(), 0u);
}

// Items are advanced in slices so that a full pass takes 20 frames. For 45 items a slice is 45 /
// 20 rounded up, which is 3, so frames 0 to 14 cover all 45 and frames 15 to 19 find nothing left.
TEST_F(WmmContextTest, SlicedTablesAdvanceEachItemOnceInTwentyFrames) {
    std::vector<Counted*> markers;
    for (int i = 0; i < 45; ++i) {
        // The vector only observes: its pointers stay usable because nothing removes a marker
        // before the last check.
        markers.push_back(MemNew<Counted>(MemCategoryGetWorldMap()));  // the context takes them
        model->AddItem(markers.back());
    }
    for (int frame = 0; frame < 15; ++frame) {
        unsigned before = 0;
        for (Counted* marker : markers)
            before += marker->advanced;
        model->Advance(0.016f);
        unsigned after = 0;
        for (Counted* marker : markers)
            after += marker->advanced;
        // The sum over all markers shows that 3 advances happened in this frame. The check after
        // the loop shows that they fell on different markers each time.
        EXPECT_EQ(after - before, 3u) << frame;
    }
    for (Counted* marker : markers)
        EXPECT_EQ(marker->advanced, 1u);
    for (int frame = 15; frame < 20; ++frame)
        model->Advance(0.016f);
    for (Counted* marker : markers)
        EXPECT_EQ(marker->advanced, 1u);
    model->Advance(0.016f);  // the counter wrapped: the first slice again
    EXPECT_EQ(markers[0]->advanced, 2u);
    // Marker 3 opens the second slice, markers 3 to 5, so it has to wait one more frame for its
    // second advance.
    EXPECT_EQ(markers[3]->advanced, 1u);
}

// The key after PING_KEY_LAST is 1, so 0 is not handed out at the wrap.
TEST_F(WmmContextTest, PingKeysStartAtTwoAndWrapToOne) {
    model->AddPing({0, 0}, WORLD_MAP_COORD_MAP, 1);
    EXPECT_EQ(model->GetLastPingKey(), 2u);
    // Running through the whole key range adds more pings than the table may hold, so the count is
    // at its cap when the loop ends. The cap covers both coordinate modes together.
    while (model->GetLastPingKey() != WmmContext::PING_KEY_LAST)
        model->AddPing({0, 0}, WORLD_MAP_COORD_CONTINENT, 1);
    EXPECT_EQ(Count(WORLD_MAP_MODEL_TYPE_PING), WmmContext::PINGS_MAX);
    model->AddPing({0, 0}, WORLD_MAP_COORD_MAP, 1);
    EXPECT_EQ(model->GetLastPingKey(), 1u);
    EXPECT_EQ(Count(WORLD_MAP_MODEL_TYPE_PING), WmmContext::PINGS_MAX);
}

// With t as the seconds past the second one, the fade is 1 - t * t. At 2480 ms t is 0.48, which
// gives 0.7696; at 2960 ms the ping is still in its table at about 0.08, and at 3000 ms it is
// removed.
TEST_F(WmmContextTest, APingIsOpaqueTwoSecondsFadesInItsThirdAndGoesAtThree) {
    model->AddPing({5, 6}, WORLD_MAP_COORD_CONTINENT, 1);
    // The model owns the ping, so this pointer is read only while the ping is still in the table;
    // after the last step only the count and the journal are looked at.
    const WmmPing* ping = static_cast<const WmmPing*>(model->GetTable(WORLD_MAP_MODEL_TYPE_PING)[0]);
    EXPECT_EQ(ping->GetCoordMode(), WORLD_MAP_COORD_CONTINENT);
    Run(1960);
    EXPECT_EQ(ping->GetFade(), 1.0f);
    Run(520);  // 2480 ms
    EXPECT_NEAR(ping->GetFade(), 1.0f - 0.48f * 0.48f, 1e-5f);
    Run(480);  // 2960 ms
    EXPECT_EQ(Count(WORLD_MAP_MODEL_TYPE_PING), 1u);
    Run(40);
    EXPECT_EQ(Count(WORLD_MAP_MODEL_TYPE_PING), 0u);
    EXPECT_EQ(journal.Joined(), "+ping -ping");
}

TEST_F(WmmContextTest, APingsPulseGrowsAndFadesOnceASecondPerRenderer) {
    model->AddPing({0, 0}, WORLD_MAP_COORD_MAP, 1);
    WmmPing* ping = static_cast<WmmPing*>(model->GetTable(WORLD_MAP_MODEL_TYPE_PING)[0]);
    FakeRenderer renderer;
    // The order is add, show, hide, remove. Adding sets up what the ping keeps for this renderer,
    // and showing puts its quads there.
    ping->AddRenderer(&renderer, 40, 0.0f);
    ping->ShowOnRenderer(&renderer);
    EXPECT_EQ(renderer.items.size(), 2u);  // the ping and its ring just above it
    Run(240);
    model->Advance(0.24f);
    EXPECT_NEAR(ping->GetPulseScale(&renderer), 0.24f, 1e-5f);
    // At 0.24 s the opacity is 1 - 0.0576 of 255, about 240.3, and the cast cuts it to 240.
    EXPECT_EQ(ping->GetPulseModel(&renderer)->GetOpacity(), static_cast<uint8_t>((1.0f - 0.24f * 0.24f) * 255.0f));
    ping->HideOnRenderer(&renderer);
    EXPECT_TRUE(renderer.items.empty());
    ping->RemoveRenderer(&renderer);
    // Hiding only took the quads off the renderer; removing also drops the pulse kept for it, so
    // the lookup now gives null.
    EXPECT_EQ(ping->GetPulseModel(&renderer), nullptr);
}

TEST_F(WmmContextTest, ForeignPingsAndStrokesAreCappedAndBadPointsDropped) {
    // Each ping's x is its index, so the survivors tell which ones were dropped: with ten too
    // many, indices 0 to 9 go and 10 is the smallest left.
    for (unsigned i = 0; i < WmmContext::PINGS_MAX + 10; ++i)
        model->AddPing({static_cast<float>(i), 0}, WORLD_MAP_COORD_MAP, 1);
    EXPECT_EQ(Count(WORLD_MAP_MODEL_TYPE_PING), WmmContext::PINGS_MAX);
    float least = 1e9f;
    // The minimum is taken over the whole table, so the check does not depend on the order in
    // which pings are stored.
    for (const WmmModel* ping : model->GetTable(WORLD_MAP_MODEL_TYPE_PING))
        least = std::min(least, ping->GetPosition().x);
    EXPECT_EQ(least, 10.0f);  // the ten oldest went
    model->AddPing({NAN, 0}, WORLD_MAP_COORD_MAP, 1);
    model->AddPing({0, INFINITY}, WORLD_MAP_COORD_MAP, 1);
    model->AddPing({0, 0}, WORLD_MAP_COORD_COUNT, 1);
    EXPECT_EQ(Count(WORLD_MAP_MODEL_TYPE_PING), WmmContext::PINGS_MAX);

    // The first two arguments identify a stroke, so each round here opens a new one. Three more
    // than the cap push out strokes 0, 1 and 2, and stroke 3 becomes the oldest one left.
    for (unsigned i = 0; i < WmmContext::STROKES_MAX + 3; ++i)
        model->AddStrokePoint(static_cast<uint8_t>(i), 700, {1, 1}, 1, 0);
    EXPECT_EQ(Count(WORLD_MAP_MODEL_TYPE_STROKE), WmmContext::STROKES_MAX);
    EXPECT_EQ(model->FindStroke(0, 700), nullptr);
    EXPECT_NE(model->FindStroke(3, 700), nullptr);
    WmmStroke* stroke = model->FindStroke(3, 700);
    // The same pair of ids adds to the stroke that exists. It already holds one point from the
    // loop above, and past the limit its count stays at WMM_STROKE_POINTS_MAX.
    for (unsigned i = 0; i < WMM_STROKE_POINTS_MAX + 5; ++i)
        model->AddStrokePoint(3, 700, {static_cast<float>(i), 0}, 1, 9);
    model->AddStrokePoint(3, 700, {NAN, NAN}, 1, 9);
    EXPECT_EQ(stroke->GetPointCount(), WMM_STROKE_POINTS_MAX);
}

// The lifetime counts from the newest point, not the first. Points arrive at 0 to 5 s and the loop
// ends at 6 s, with all six still there; 1960 ms more makes 2960 ms since the last point, and the
// final 40 ms reach the three seconds.
TEST_F(WmmContextTest, AStrokeLivesThreeSecondsPastItsLastPoint) {
    for (int second = 0; second < 6; ++second) {
        model->AddStrokePoint(4, 99, {static_cast<float>(second), 0}, 1, 0);
        Run(1000);
    }
    ASSERT_EQ(Count(WORLD_MAP_MODEL_TYPE_STROKE), 1u);
    EXPECT_EQ(model->FindStroke(4, 99)->GetPointCount(), 6u);
    // Both ids must match: the same first id with 98 in place of 99 finds nothing.
    EXPECT_EQ(model->FindStroke(4, 98), nullptr);
    Run(1960);
    EXPECT_EQ(Count(WORLD_MAP_MODEL_TYPE_STROKE), 1u);
    Run(40);
    EXPECT_EQ(Count(WORLD_MAP_MODEL_TYPE_STROKE), 0u);
    EXPECT_EQ(model->GetNextStrokeSerial(), 1u);
}

// Each case is tried in two ways that must agree: the character is there when the model starts, or
// its creation is reported to a running model. A pet counts by its owner, so one of the controlled
// character is shown whatever its attitude, while other characters need to be friendly players on
// a WvW map.
TEST_F(WmmContextTest, WhichCharactersAreShownForGood) {
    struct Case {
        const char* what;
        uint32_t agentId;
        WmmCharacterInfo info;
        bool wvw;
        bool shown;
    } cases[] = {
        {"the controlled character", HERO, {0, true, 0}, false, true},
        {"a pet of it", 11, {HERO, false, 2}, false, true},
        {"a friendly player on a WvW map", 12, {0, true, 0}, true, true},
        {"a friendly player elsewhere", 12, {0, true, 0}, false, false},
        {"a hostile player on a WvW map", 13, {0, true, 1}, true, false},
        {"a friendly non-player on a WvW map", 14, {0, false, 0}, true, false},
        {"another's pet", 15, {77, false, 0}, false, false},
    };
    for (const Case& c : cases) {
        // The list is emptied for each case, so it holds only the character under test. The
        // controlled id is set even when that character is absent, because the pet case compares
        // its owner with it.
        game.characters.clear();
        game.controlled = HERO;
        game.wvw = c.wvw;
        game.characters[c.agentId] = {{0, 0, 0}, c.info, true};
        model->Start();
        EXPECT_EQ(Count(WORLD_MAP_MODEL_TYPE_AGENT), c.shown ? 1u : 0u) << c.what;
        model->Shutdown();
        model->Start();
        // Reported twice on purpose, and after a start that may already have made the item: a
        // repeat must not add a second one.
        model->OnCharacterViewCreated(c.agentId);
        model->OnCharacterViewCreated(c.agentId);
        EXPECT_EQ(Count(WORLD_MAP_MODEL_TYPE_AGENT), c.shown ? 1u : 0u) << c.what;
        // This is also called for characters that were not shown, where there is nothing to
        // remove.
        model->OnCharacterViewDestroyed(c.agentId);
        EXPECT_EQ(Count(WORLD_MAP_MODEL_TYPE_AGENT), 0u) << c.what;
        model->Shutdown();
    }
}

TEST_F(WmmContextTest, AControlledCharacterChangeSwapsTheArrow) {
    AddHero();
    // A player with attitude 3 away from WvW is not shown for good, so an item for 20 can only
    // come from its being the controlled character.
    game.characters[20] = {{0, 0, 0}, {0, true, 3}, true};
    model->Start();
    ASSERT_NE(model->FindAgentItem(HERO), nullptr);
    // The game must name the new character before the call, because the notification carries only
    // the old id and the model asks the game for the current one.
    game.controlled = 20;
    model->OnControlledCharacterChanged(HERO);
    EXPECT_EQ(model->FindAgentItem(HERO), nullptr);
    ASSERT_NE(model->FindAgentItem(20), nullptr);
    EXPECT_TRUE(model->FindAgentItem(20)->IsControlled());
    // Here the id reported as old is still the controlled one; the result must again be a single
    // arrow, neither lost nor doubled.
    model->OnControlledCharacterChanged(20);
    EXPECT_EQ(Count(WORLD_MAP_MODEL_TYPE_AGENT), 1u);
}

// A graph without a way anywhere: routes made over it stay empty.
class CNoWay final : public IWmmNavigationGraph {
public:
    // Failure is reported by the return value alone; the output arguments are left as they were.
    bool FindRoute(const Coord3f&, const Coord3f&, TArray<const Link*>*, const Node**) override { return false; }
    const Link* FindNearestLink(const Coord3f&) override { return nullptr; }
    bool GetCurrentMapRect(float out[4]) override {
        out[0] = -100, out[1] = -100, out[2] = 100, out[3] = 100;
        return true;
    }
};

TEST_F(WmmContextTest, RoutesAreMadeAndDestroyedByTheirCallerFollowTheCharacterAndGoWithTheMap) {
    AddHero();
    game.characters[20] = {{0, 0, 0}, {0, true, 3}, true};
    model->Start();
    // Routes are given the graph's address, so it must outlive them. All three routes made here
    // are gone before this local is destroyed.
    CNoWay graph;
    WmmNavigation* route = model->CreateNavigation({50, 0, 0}, &graph);
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(Count(WORLD_MAP_MODEL_TYPE_NAVIGATION), 1u);
    EXPECT_EQ(route->GetControlledAgentId(), HERO);
    // The character context's news reaches the route.
    game.controlled = 20;
    model->OnControlledCharacterChanged(HERO);
    EXPECT_EQ(route->GetControlledAgentId(), 20u);
    // Losing the character altogether must reach the route as id 0, so that it does not go on
    // following 20.
    game.controlled = 0;
    model->OnControlledCharacterChanged(20);
    EXPECT_EQ(route->GetControlledAgentId(), 0u);

    journal.lines.clear();
    // From here on the pointer serves only as a value to compare; the second call finds no such
    // route, returns false and writes no journal line.
    EXPECT_TRUE(model->DestroyNavigation(route));
    EXPECT_FALSE(model->DestroyNavigation(route)) << "a route destroyed once is not the model's any more";
    EXPECT_EQ(journal.Joined(), "-navigation");
    // A map load takes the routes left.
    model->CreateNavigation({1, 2, 0}, &graph);
    model->CreateNavigation({3, 4, 0}, &graph);
    // This ends every route whoever asked for it, so a caller must not use its pointer after a map
    // load; the two made here are not kept.
    model->ClearNavigationAndCameras();
    EXPECT_EQ(Count(WORLD_MAP_MODEL_TYPE_NAVIGATION), 0u);
}

TEST_F(WmmContextTest, SectorLabelsFollowTheDiscoveredSectorsInTheirPlacesAndARebuildKeepsOneOfEach) {
    AddHero();
    WmmLabelDesc map{WORLD_MAP_LABEL_TYPE_MAP, 1020};
    map.x = 500, map.y = 500;
    WmmLabelDesc quay{WORLD_MAP_LABEL_TYPE_SECTOR, 1103};
    quay.x = 500, quay.y = 300;
    WmmLabelDesc town{WORLD_MAP_LABEL_TYPE_SECTOR, 1105};
    town.x = 500, town.y = 700;
    game.labels = {map, quay};
    model->Start();
    ASSERT_NE(model->FindLabel(WORLD_MAP_LABEL_TYPE_SECTOR, 1103), nullptr);
    EXPECT_TRUE(model->FindLabel(WORLD_MAP_LABEL_TYPE_SECTOR, 1103)->IsPositionSet()) << "placed where the layout says";
    EXPECT_EQ(model->FindLabel(WORLD_MAP_LABEL_TYPE_SECTOR, 1105), nullptr);

    // Discovered: the town comes; the quay no longer: it goes; the map's stays.
    game.labels = {map, quay, town};
    journal.lines.clear();
    model->RefreshSectorLabels();
    // A refresh applies only the difference: one label is added, and those for the map and the
    // quay are neither removed nor made again.
    EXPECT_EQ(journal.Joined(), "+label");
    EXPECT_NE(model->FindLabel(WORLD_MAP_LABEL_TYPE_SECTOR, 1105), nullptr);
    game.labels = {map, town};
    model->RefreshSectorLabels();
    EXPECT_EQ(model->FindLabel(WORLD_MAP_LABEL_TYPE_SECTOR, 1103), nullptr);
    EXPECT_NE(model->FindLabel(WORLD_MAP_LABEL_TYPE_MAP, 1020), nullptr);
    EXPECT_EQ(Count(WORLD_MAP_MODEL_TYPE_LABEL), 2u);

    // A rebuild: every label goes and the content's come once each.
    journal.lines.clear();
    model->RebuildLabels();
    // Unlike a refresh, a rebuild removes all the labels first and then makes them anew, so label
    // pointers from before it must not be used.
    EXPECT_EQ(journal.Joined(), "-label -label +label +label");
    EXPECT_EQ(model->GetLabels().Count(), 2u);
    // The game still offers two labels at this point, so an empty model afterwards is due to its
    // being shut down and not to missing content.
    model->Shutdown();
    model->RebuildLabels();
    model->RefreshSectorLabels();
    EXPECT_EQ(model->GetModelCount(), 0u) << "an inactive model makes no labels";
}

TEST_F(WmmContextTest, PointLabelsFollowThePointsKnownAndLeaveTheOtherLabelsAlone) {
    AddHero();
    WmmLabelDesc map{WORLD_MAP_LABEL_TYPE_MAP, 1020};
    WmmLabelDesc sector{WORLD_MAP_LABEL_TYPE_SECTOR, 1103};
    WmmLabelDesc mill{WORLD_MAP_LABEL_TYPE_POINT_OF_INTEREST, 1109};
    mill.x = 4750, mill.y = 3250;
    WmmLabelDesc bridge{WORLD_MAP_LABEL_TYPE_POINT_OF_INTEREST, 1110};
    bridge.x = 4800, bridge.y = 3300;
    game.labels = {map, sector};
    model->Start();
    ASSERT_EQ(Count(WORLD_MAP_MODEL_TYPE_LABEL), 2u) << "no point is known yet: no point label";

    // What the content names as the known points change, and the labels after.
    struct Step {
        std::vector<WmmLabelDesc> points;
        const char* journal;
        bool millLabel, bridgeLabel;
    };
    // The steps build on each other: each starts with the labels the previous one left, so the
    // journal text is the change from step to step. A refresh with the same points must leave the
    // journal empty.
    const Step steps[] = {
        {{mill}, "+label", true, false},             // one point becomes known
        {{mill}, "", true, false},                   // told again: still one label
        {{mill, bridge}, "+label", true, true},      // a second one
        {{bridge}, "-label", false, true},           // the first is no longer known
        {{}, "-label", false, false},                // none is
    };
    for (const Step& step : steps) {
        // The content is put together afresh for each step, with the map and the sector always in
        // it, so only the points differ.
        game.labels = {map, sector};
        game.labels.insert(game.labels.end(), step.points.begin(), step.points.end());
        journal.lines.clear();
        model->RefreshPointLabels();
        SCOPED_TRACE(step.points.size());
        EXPECT_EQ(journal.Joined(), step.journal);
        WmmLabel* const millLabel = model->FindLabel(WORLD_MAP_LABEL_TYPE_POINT_OF_INTEREST, 1109);
        EXPECT_EQ(millLabel != nullptr, step.millLabel);
        EXPECT_EQ(model->FindLabel(WORLD_MAP_LABEL_TYPE_POINT_OF_INTEREST, 1110) != nullptr, step.bridgeLabel);
        if (millLabel) {
            EXPECT_TRUE(millLabel->IsPositionSet()) << "placed where the layout says";
        }
        EXPECT_NE(model->FindLabel(WORLD_MAP_LABEL_TYPE_MAP, 1020), nullptr);
        EXPECT_NE(model->FindLabel(WORLD_MAP_LABEL_TYPE_SECTOR, 1103), nullptr);
    }
    // The index is the caller's cursor: it starts at 0, moves past each label returned, and stays
    // at the label count, here 2, once null comes back.
    unsigned index = 0;
    EXPECT_EQ(model->EnumLabels(&index), model->FindLabel(WORLD_MAP_LABEL_TYPE_MAP, 1020));
    EXPECT_EQ(model->EnumLabels(&index), model->FindLabel(WORLD_MAP_LABEL_TYPE_SECTOR, 1103));
    EXPECT_EQ(model->EnumLabels(&index), nullptr);
    EXPECT_EQ(index, 2u);
    model->Shutdown();
    game.labels = {map, mill};
    model->RefreshPointLabels();
    EXPECT_EQ(model->GetModelCount(), 0u) << "an inactive model makes no labels";
}

// Showing an agent again restarts its time instead of adding a second timer. The first call would
// end at 5000 ms, but the repeat at 2000 ms moves that to 7000 ms, so the agent is still there at
// 6960 ms and gone 40 ms later.
TEST_F(WmmContextTest, AnAgentShownForATimeKeepsOneTimerAndGoesWhenItRunsOut) {
    AddHero();
    game.characters[30] = {{0, 0, 0}, {0, true, 1}, true};
    model->Start();
    model->ShowAgentTemporarily(30, 5000);
    Run(2000);
    model->ShowAgentTemporarily(30, 5000);
    model->ShowAgentTemporarily(31, 5000);    // no character
    model->ShowAgentTemporarily(HERO, 5000);  // shown for good
    // Two agents are the hero and 30. The unknown 31 made no item, and the hero's call gave it no
    // expiry, since a permanent item must not start to run out.
    EXPECT_EQ(Count(WORLD_MAP_MODEL_TYPE_AGENT), 2u);
    const WmmAgent* shown = model->FindAgentItem(30);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetExpiryRemaining(), 5000u);
    EXPECT_FALSE(model->FindAgentItem(HERO)->HasExpiry());
    Run(4960);
    EXPECT_NE(model->FindAgentItem(30), nullptr);
    Run(40);
    EXPECT_EQ(model->FindAgentItem(30), nullptr);
    // There is one "+agent" for 30 despite the repeated call, and one "+trail" in seven seconds
    // because the hero stands still.
    EXPECT_EQ(journal.Joined(), "+agent +agent +trail -agent");  // the trail took its first dot at 1 s
}

TEST_F(WmmContextTest, OtherCharactersChangeFloorOnlyAfterSixtyUnits) {
    AddHero();
    game.zoneFloors = {{0, 1}, {1, 3}};
    // At x 970 the character is in the floor-1 zone, and both later places are in the floor-3
    // zone, so only the distance from 970 decides: 59 units are too few, 60 are enough.
    game.characters[40] = {{970, 0, 0}, {0, true, 1}, true};
    model->Start();
    model->ShowAgentTemporarily(40, 60000);
    const WmmAgent* item = model->FindAgentItem(40);
    EXPECT_EQ(item->GetFloor(), 1);
    game.characters[40].position = {1029, 0, 0};  // 59 units, into the floor-3 zone
    Run(1000);
    EXPECT_EQ(item->GetFloor(), 1);
    // This is 1 unit from the previous place but 60 from where the floor was last read. Measuring
    // from tick to tick would leave a slow walker on its old floor.
    game.characters[40].position = {1030, 0, 0};  // 60 units from where it was read
    Run(1000);
    EXPECT_EQ(item->GetFloor(), 3);
    EXPECT_TRUE(item->IsOnFloor(3));
    EXPECT_FALSE(item->IsOnFloor(1));
    // The controlled character follows the layout's floor changes.
    game.currentFloor = 2;
    // The hero has not moved; its floor comes from the game's current floor when the change is
    // announced, without the distance rule.
    model->OnFloorChanged();
    EXPECT_EQ(model->FindAgentItem(HERO)->GetFloor(), 2);
}

// Ownership is looked at before attitude, so the hero's pets get the owned icon with attitude 1 as
// well as 3. For the others, attitudes 0 and 1 have their own icons and the remaining values
// tried, even 9, share that of 2.
TEST_F(WmmContextTest, IconsFollowTheOwnerAndTheAttitude) {
    AddHero();
    struct {
        WmmCharacterInfo info;
        uint32_t texture;
    } cases[] = {
        {{0, false, 0}, WMM_TEXTURE_AGENT_ATTITUDE_0}, {{0, false, 1}, WMM_TEXTURE_AGENT_ATTITUDE_1},
        {{0, false, 2}, WMM_TEXTURE_AGENT_ATTITUDE_2}, {{0, false, 3}, WMM_TEXTURE_AGENT_ATTITUDE_2},
        {{0, false, 9}, WMM_TEXTURE_AGENT_ATTITUDE_2}, {{HERO, false, 1}, WMM_TEXTURE_AGENT_OWNED},
        {{HERO, false, 3}, WMM_TEXTURE_AGENT_OWNED},
    };
    FakeRenderer renderer;
    for (const auto& c : cases) {
        game.characters[50] = {{0, 0, 0}, c.info, false};
        // The item is built on the stack and not added to the model, so the test itself must hide
        // and remove it before it is destroyed; the renderer is used again in the next round.
        WmmAgent item(model, &game, 50);
        item.AddRenderer(&renderer, 0, 0.0f);
        item.ShowOnRenderer(&renderer);
        EXPECT_EQ(item.GetRendererModel(&renderer)->GetTextureFileId(), c.texture) << c.info.attitude;
        EXPECT_EQ(item.GetRendererModel(&renderer)->GetWidth(), 16.0f);
        item.HideOnRenderer(&renderer);
        item.RemoveRenderer(&renderer);
    }
    WmmAgent hero(model, &game, HERO);
    EXPECT_EQ(hero.GetTextureFileId(), WMM_TEXTURE_AGENT_CONTROLLED);
    game.facing = {0.0f, 1.0f};
    // Facing along +y is a quarter turn, and the rotation is its negative, -pi / 2.
    EXPECT_NEAR(hero.GetRotation(&renderer), -1.5707964f, 1e-6f);
}

// The first tick drops a dot at once. After that the distance counts from the newest dot: 127
// units add nothing, and 128 do, although that is only 1 unit beyond the place of the tick before.
TEST_F(WmmContextTest, TheTrailTakesADotEvery128UnitsAndKeeps200) {
    AddHero();
    model->Start();
    model->TrailTick();
    EXPECT_EQ(Count(WORLD_MAP_MODEL_TYPE_TRAIL), 1u);
    model->TrailTick();  // standing still
    game.characters[HERO].position = {127, 0, 0};
    model->TrailTick();
    EXPECT_EQ(Count(WORLD_MAP_MODEL_TYPE_TRAIL), 1u);
    game.characters[HERO].position = {128, 0, 0};
    model->TrailTick();
    EXPECT_EQ(Count(WORLD_MAP_MODEL_TYPE_TRAIL), 2u);
    // Two dots exist, and 198 more rounds fill the ring to 200. Steps of 200 units are well over
    // the 128 needed, so every tick adds one.
    for (int i = 2; i < 200; ++i) {
        game.characters[HERO].position.x += 200;
        model->TrailTick();
    }
    EXPECT_EQ(Count(WORLD_MAP_MODEL_TYPE_TRAIL), 200u);
    const WmmModel* first = model->GetTable(WORLD_MAP_MODEL_TYPE_TRAIL)[0];
    EXPECT_EQ(static_cast<const WmmTrail*>(first)->GetAge(), 199u);
    // The oldest dot has age 199 and a fade of 0.1 + 0.0045 = 0.1045, so it is still faintly
    // visible just before it is replaced.
    EXPECT_NEAR(static_cast<const WmmTrail*>(first)->GetFade(), 0.1f + 0.9f / 200.0f, 1e-6f);
    journal.lines.clear();
    game.characters[HERO].position.x += 200;
    model->TrailTick();
    EXPECT_EQ(journal.Joined(), "-trail +trail");
    EXPECT_EQ(Count(WORLD_MAP_MODEL_TYPE_TRAIL), 200u);
    // The 201st dot took slot 0 from the oldest one, and the ring position names the slot to be
    // used next. From now on the order in the table is no longer the order of age, so the newest
    // dot has to be asked for.
    EXPECT_EQ(model->GetTrailRingPosition(), 1u);
    EXPECT_EQ(model->GetNewestTrailPoint(), model->GetTable(WORLD_MAP_MODEL_TYPE_TRAIL)[0]);
    EXPECT_EQ(model->GetNewestTrailPoint()->GetPosition().x, game.characters[HERO].position.x);
    // The timer ticks once a second.
    game.characters[HERO].position.x += 200;
    Run(1000);
    EXPECT_EQ(model->GetTrailRingPosition(), 2u);
}

// Three corners make a band, two do not. A rebuild removes the old band even when no new one can
// be made. There is no hero here, and starting without one adds no agent.
TEST_F(WmmContextTest, TheInstanceBoundaryIsRebuiltWithTheInstance) {
    game.boundary = {{0, 0}, {10, 0}, {10, 10}};
    model->Start();
    EXPECT_EQ(Count(WORLD_MAP_MODEL_TYPE_INSTANCE_BOUNDARY), 1u);
    game.boundary = {{0, 0}, {10, 0}};  // no polygon: no band
    model->RebuildInstanceBoundary();
    EXPECT_EQ(Count(WORLD_MAP_MODEL_TYPE_INSTANCE_BOUNDARY), 0u);
    EXPECT_EQ(journal.Joined(), "+boundary -boundary");
}

TEST_F(WmmContextTest, CamerasComeWithAMatchViewAndGoWithTheMap) {
    game.matchView = true;
    game.cameras = {{nullptr, {1, 2}}, {nullptr, {3, 4}}};
    model->Start();
    EXPECT_EQ(Count(WORLD_MAP_MODEL_TYPE_CAMERA), 2u);
    // The call that ends the routes on a map load takes the cameras too.
    model->ClearNavigationAndCameras();
    EXPECT_EQ(Count(WORLD_MAP_MODEL_TYPE_CAMERA), 0u);
    WmmHighlight* highlight = model->AddHighlight(4242, {5, 5});
    highlight->StartFade(true);
    model->Advance(0.25f);
    // A quarter of a second of fading in brings the highlight to 0.4.
    EXPECT_FLOAT_EQ(highlight->GetFade(), 0.4f);
    model->RemoveHighlight(highlight);
    EXPECT_EQ(journal.Joined(), "+camera +camera -camera -camera +highlight -highlight");
}

}  // namespace

namespace {

// The map rule, by map type, with the instance map's two ways.
TEST(WmmMapRuleTest, WhichMapsOfTheContinentLayoutTheMapShows) {
    struct Case {
        WmmMapFacts map;
        bool shown;
    };
    // The defaults describe an ordinary map that is not the current one, so a row with just a type
    // tests the type alone. Rows that depend on more spell out the mode, the flags and the current
    // map's facts.
    auto of = [](uint32_t type, uint32_t mode = 5, uint32_t flags = 0, bool current = false, bool currentFlag0 = false,
                 bool sameName = false) {
        WmmMapFacts facts;
        facts.mapType = type, facts.gameMode = mode, facts.flags = flags;
        facts.current = current, facts.currentFlag0 = currentFlag0, facts.sameNameAsCurrent = sameName;
        return facts;
    };
    // For type 4 the flags value 1 sets flag 0. Such a map needs both the current map's flag and
    // the same name: one row has both, and the two after it drop one each and are not shown.
    const Case cases[] = {
        {of(2), true},
        {of(2, 0), false},  // an activity
        {of(3), false},
        {of(6), false},
        {of(7), false},
        {of(8), false},
        {of(4), false},                          // an instance without flag 0: only on itself
        {of(4, 5, 0, true), true},
        {of(4, 5, 1, false, true, true), true},  // flag 0: the current map's name and flag
        {of(4, 5, 1, false, true, false), false},
        {of(4, 5, 1, false, false, true), false},
        {of(5), true},
        {of(9), true},
        {of(12), true},
        {of(14), true},
        {of(18), true},
        // Content the layout should not hold is left out, not fatal.
        {of(0), false},
        {of(1), false},
        {of(13), false},
        {of(19), false},
        {of(0xFFFFFFFFu), false},
    };
    // The message prints the type, mode and flags only, so rows that differ just in the current
    // map's facts look alike when they fail.
    for (const Case& c : cases)
        EXPECT_EQ(WmmMapIsShown(c.map), c.shown)
            << "type " << c.map.mapType << " mode " << c.map.gameMode << " flags " << c.map.flags;
}

}  // namespace
