/*
 * Drives a MapAudioManager on a bare map, one Advance call per simulated frame, and checks what it
 * leaves behind. Each frame moves the listener, refreshes the regions in range when the listener's
 * cells change, shares out the ambience, and delivers queued cues and prop scripts. A fake
 * environment supplies the ambient token, fake props record what they receive, and a fake sink
 * behind SinkScope records script activity. GetVolume gives a region's share at once, while what
 * the sink hears follows over many frames, so tests of audible results loop before they check.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Audio/MapAudioManager.h"
#include "Engine/Map/Map.h"
#include "tests/Engine/Map/Audio/AudioFakeSink.h"
#include "tests/Engine/Map/MapTestFiles.h"
#include "tests/Engine/Map/MapTestModules.h"
#include "tests/Support/LogCapture.h"

namespace mapaudiotest {
namespace {

constexpr Coord3f DIR = {1, 0, 0};
// Up is negative z in these tests, so z = -10 is above the water surface at 0 and z = 0.01 is
// already below it.
constexpr Coord3f UP = {0, 0, -1};

// An environment whose ambient audio the test sets, and props that record
// the scripts they are given (prop 9 is unknown).
class CFakeEnvironment final : public IMapEnvironment {
public:
    float GetViewDistance(float) override { return 3000; }
    float GetEnvironmentValue() override { return 0; }
    void SetTime(float) override {}
    void GetAmbientAudio(uint64_t* token, float* weight) const override {
        *token = this->token;
        *weight = this->weight;
    }
    uint64_t token = 0;
    float weight = 1;
};

class CFakeProps final : public IMapModule, public IMapPropAudio {
public:
    // Prop 9 is turned away before anything is recorded, so the list holds just the accepted
    // calls, in call order.
    bool SetPropAudioScript(uint64_t propId, const char16_t* script) override {
        if (propId == 9)
            return false;
        applied.emplace_back(propId, Narrow(script));
        return true;
    }
    // Grows over the whole test and is not emptied between frames, so size checks count every
    // earlier application too.
    std::vector<std::pair<uint64_t, std::string>> applied;
};

class MapAudioManagerTest : public testing::Test {
protected:
    // Both fakes are on the map before the manager is built. No area module is set here, so the
    // interior test loads a map of its own.
    MapAudioManagerTest() {
        map = MapCreate(u"audio", maptest::Identity(), 1, 0);
        map->SetModuleCount(MAP_MODULE_AREA);
        map->SetModule(MAP_MODULE_ENVIRONMENT, &environment);
        map->SetModule(MAP_MODULE_PROP, &props);
        manager = MemNew<MapAudioManager>(MemCategoryGetMap(), map);
    }
    ~MapAudioManagerTest() override {
        // The manager goes first, while its map still exists. The fakes are members of this
        // fixture, so they are taken off the map before it is destroyed.
        MemDelete(manager);
        map->SetModule(MAP_MODULE_ENVIRONMENT, nullptr);
        map->SetModule(MAP_MODULE_PROP, nullptr);
        MapDestroy(map);
    }
    // A non-positional sphere of the given weight mode and priority at (x, 0, -10).
    void AddSphere(uint32_t id, float x, const char16_t* ambient, int32_t priority = 0, uint32_t overrideMode = 1,
                   const char16_t* interior = nullptr, float exterior = 0) {
        MapAudioRegionDesc desc;
        desc.type = MAP_AUDIO_SPHERE_AMBIENT;
        desc.overrideMode = overrideMode;
        desc.ambientScript = ambient;
        desc.interiorScript = interior;
        desc.exteriorVolume = exterior;
        desc.priority = priority;
        desc.position = {x, 0, -10};
        // With a band as wide as the radius, the weight is 1 up to 100 units from the centre and
        // falls in a straight line to 0 at 200.
        desc.radius = 100;
        desc.fadeBand = 100;
        desc.verticalFadeScale = 1;
        manager->AddRegion(desc, id);
    }
    void Frame(const Coord3f& at, float range = 100, float dt = 0.1f) {
        // The same point serves as camera (second argument) and focus (last argument), so these
        // frames do not depend on which of the two listens.
        manager->Advance(dt, at, DIR, UP, range, at);
    }
    // The region is used without a null check, so the id must already have been added.
    float Ambient(uint32_t id) { return manager->FindRegion(id)->GetVolume(MAP_AUDIO_VOLUME_AMBIENT); }
    float Interior(uint32_t id) { return manager->FindRegion(id)->GetVolume(MAP_AUDIO_VOLUME_INTERIOR); }

    // Declared first, so the fake sink is in place before the constructor body creates the manager
    // and outlives its deletion in the destructor.
    SinkScope scope;
    CFakeEnvironment environment;
    CFakeProps props;
    CMap* map = nullptr;
    MapAudioManager* manager = nullptr;
};

TEST_F(MapAudioManagerTest, CreationParksTheListener) {
    // No frame has run yet; these coordinates come from creating the manager alone and keep the
    // listener far from the world.
    EXPECT_EQ(scope.sink.listener[0], -1000000);
    EXPECT_EQ(scope.sink.listenerTarget[2], 1000000);
    Frame({5, 6, -7});
    EXPECT_EQ(scope.sink.listenerTarget[0], 5);
    // The camera listens instead of the focus when asked.
    manager->SetUseCameraListener(true);
    manager->Advance(0.1f, {1, 2, -3}, DIR, UP, 100, {5, 6, -7});
    EXPECT_EQ(scope.sink.listenerTarget[0], 1);
}

TEST_F(MapAudioManagerTest, RegionsActivateByCellRangeAndFadeWhenLeft) {
    // The two spheres are 3000 apart and each reaches 200, so a view range of 100 finds one of
    // them at a time.
    AddSphere(1, 0, u"a.scr", 0, 0);
    AddSphere(2, 3000, u"b.scr", 0, 0);
    Frame({0, 0, -10});
    EXPECT_EQ(manager->BoxQueries(), 1u);
    ASSERT_EQ(manager->ActiveRegions().Count(), 1u);
    EXPECT_EQ(manager->ActiveRegions()[0]->Id(), 1u);
    // Two seconds of frames also let region 1 become audible, which the fading check further down
    // needs.
    for (int i = 0; i < 20; ++i)
        Frame({float(i), 0, -10});  // within the same cells: no new query
    EXPECT_EQ(manager->BoxQueries(), 1u);
    EXPECT_TRUE(manager->FindRegion(1)->IsAudible());

    // Across the cell border, region 1 leaves while audible: it fades.
    Frame({3000, 0, -10});
    EXPECT_EQ(manager->BoxQueries(), 2u);
    ASSERT_EQ(manager->ActiveRegions().Count(), 1u);
    EXPECT_EQ(manager->ActiveRegions()[0]->Id(), 2u);
    ASSERT_EQ(manager->FadingRegions().Count(), 1u);
    // The count drops to 0 as soon as the region is out of range, even though the fading list
    // still keeps it running until it is silent.
    EXPECT_EQ(manager->FindRegion(1)->m_activity, 0u);
    // Eight seconds are ample for the volume to settle at silence, after which the region leaves
    // the fading list and its script is released.
    for (int i = 0; i < 80; ++i)
        Frame({3000, 0, -10});
    EXPECT_EQ(manager->FadingRegions().Count(), 0u);
    EXPECT_FALSE(scope.Plays("a.scr"));

    // Region 2 leaves silent (disabled long enough): never fading.
    manager->EnableRegion(2, false);
    for (int i = 0; i < 80; ++i)
        Frame({3000, 0, -10});
    Frame({-6000, 0, -10});
    EXPECT_EQ(manager->FadingRegions().Count(), 0u);
    EXPECT_EQ(manager->ActiveRegions().Count(), 0u);
}

TEST_F(MapAudioManagerTest, ARegionInBothRangesKeepsItsCount) {
    AddSphere(1, 0, u"a.scr", 0, 0);
    Frame({0, 0, -10}, 5000);
    Frame({1600, 0, -10}, 5000);  // other cells, still covering the region
    EXPECT_EQ(manager->BoxQueries(), 2u);
    // The second query finds the region again while the first range gives it up, so the count must
    // end at 1. Adding without the matching release would give 2, and releasing last without care
    // would give 0 or a needless fade.
    EXPECT_EQ(manager->FindRegion(1)->m_activity, 1u);
    EXPECT_EQ(manager->FadingRegions().Count(), 0u);
}

TEST_F(MapAudioManagerTest, UnplacedFarOrUnboundedListenersStayInTheWorld) {
    AddSphere(1, 0, u"a.scr", 0, 0);
    Frame({0, 0, -10});
    ASSERT_EQ(manager->ActiveRegions().Count(), 1u);
    // A NaN compares false with everything, so a listener without a usable position cannot be
    // placed in any cell.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Frame({nan, 0, -10});  // keeps what it had
    EXPECT_EQ(manager->ActiveRegions().Count(), 1u);
    EXPECT_EQ(manager->BoxQueries(), 1u);
    // 1e30 is beyond every integer type, and C++ leaves the conversion of such a float undefined,
    // so the position has to be bounded before it becomes a cell index.
    Frame({1e30f, -1e30f, -10});
    EXPECT_EQ(manager->ActiveRegions().Count(), 0u);
    // A map without a view limit: every region is in range.
    Frame({50000, 0, -10}, std::numeric_limits<float>::max());
    EXPECT_EQ(manager->ActiveRegions().Count(), 1u);
    // Infinity must give the same result as the largest finite range: region 1 at x = 0 is still
    // found from 50000 away.
    Frame({50000, 0, -10}, std::numeric_limits<float>::infinity());
    EXPECT_EQ(manager->ActiveRegions().Count(), 1u);
}

TEST_F(MapAudioManagerTest, TheMixSharesTheAmbienceByPriority) {
    // Regions claim in order of priority, each taking its weight times what is left, and the
    // global ambience gets the remainder. For 0.5 over 0.5, region 1 takes 0.5, region 2 takes 0.5
    // * 0.5 = 0.25, and 0.25 remains.
    struct Case {
        const char* name;
        float x1;  // region 1 at priority 5, region 2 at priority 3; weights by distance
        float x2;
        float share1, share2, global;
    };
    // A sphere of radius 100 and band 100: 1 inside, 0.5 at 150.
    const Case cases[] = {
        {"1.0 over 0.5", 0, 150, 1.0f, 0.0f, 0.0f},
        {"0.5 over 0.5", 150, -150, 0.5f, 0.25f, 0.25f},
        {"0.5 over 1.0", 150, 0, 0.5f, 0.5f, 0.0f},
    };
    for (const Case& c : cases) {
        // Both ids are reused by every case, so the regions of the case before are dropped first.
        manager->Reset();
        AddSphere(1, c.x1, u"a.scr", 5);
        AddSphere(2, c.x2, u"b.scr", 3);
        // One frame is enough because the shares are set directly rather than eased. The range of
        // 500 brings in spheres centred 150 away.
        Frame({0, 0, -10}, 500);
        EXPECT_NEAR(Ambient(1), c.share1, 1e-5f) << c.name;
        EXPECT_NEAR(Ambient(2), c.share2, 1e-5f) << c.name;
        EXPECT_NEAR(manager->SurfacePlayer().TargetVolume(), c.global, 1e-5f) << c.name;
        // The listener is above the water, so the whole remainder goes to the surface player and
        // none to this one.
        EXPECT_EQ(manager->UnderwaterPlayer().TargetVolume(), 0.0f) << c.name;
    }
}

TEST_F(MapAudioManagerTest, OfEqualPrioritiesTheRegionUpdatedLastTakesItsShareFirst) {
    AddSphere(1, 150, u"a.scr", 2);
    AddSphere(2, -150, u"b.scr", 2);
    Frame({0, 0, -10}, 500);
    // The regions are picked by their place in the active list, not by id, since that list gives
    // the update order. The later one claims 0.5 of the whole, and the earlier one then gets 0.5
    // of the remaining 0.5.
    const MapAudioRegion* last = manager->ActiveRegions()[1];
    const MapAudioRegion* first = manager->ActiveRegions()[0];
    EXPECT_NEAR(last->GetVolume(MAP_AUDIO_VOLUME_AMBIENT), 0.5f, 1e-5f);
    EXPECT_NEAR(first->GetVolume(MAP_AUDIO_VOLUME_AMBIENT), 0.25f, 1e-5f);
}

TEST_F(MapAudioManagerTest, RemovingRegionsLeavesNoStaleEntries) {
    AddSphere(1, 0, u"a.scr", 0, 0);
    AddSphere(2, 50, u"b.scr", 0, 0);
    for (int i = 0; i < 10; ++i)
        Frame({0, 0, -10});
    const MapAudioManager::CellRange cells = manager->LastCellRange();
    // Removing an id that does not exist must leave the cell range alone, or it would force a
    // needless query.
    manager->RemoveRegion(77);
    EXPECT_EQ(manager->LastCellRange(), cells);
    manager->RemoveRegion(1);
    EXPECT_EQ(manager->RegionCount(), 1u);
    EXPECT_EQ(manager->ActiveRegions().Count(), 1u);
    // A real removal resets the range to zeros, so the next frame queries again although the
    // listener has not moved.
    EXPECT_EQ(manager->LastCellRange(), (MapAudioManager::CellRange{0, 0, 0, 0}));
    Frame({0, 0, -10});
    EXPECT_EQ(manager->BoxQueries(), 2u);
    EXPECT_FALSE(scope.Plays("a.scr"));
    // The survivor of a rectangle removal is counted afresh by the next query.
    AddSphere(3, 2000, u"c.scr", 0, 0);
    Frame({0, 0, -10}, 3000);
    EXPECT_EQ(manager->FindRegion(2)->m_activity, 1u);
    // The entry belongs to region 2, which survives, yet the table is expected to be empty after
    // the rectangle removal.
    manager->EnableStates().Add(2, 1);
    // Only region 3 at x = 2000 lies in this rectangle; region 2 at x = 50 reaches no farther than
    // x = 250.
    manager->RemoveRegionsInRect({1500, -100, 2500, 100});
    EXPECT_EQ(manager->RegionCount(), 1u);
    EXPECT_EQ(manager->FindRegion(2)->m_activity, 0u);
    EXPECT_EQ(manager->EnableStates().Count(), 0u);
    Frame({0, 0, -10}, 3000);
    // The count starts again from 0, so one query brings it to 1; a count kept from before the
    // removal would now be 2.
    EXPECT_EQ(manager->FindRegion(2)->m_activity, 1u);
}

TEST_F(MapAudioManagerTest, InteriorsScaleTheOutsideByTheFirstInteriorRegion) {
    // A map with the test areas: (50, 50) lies in an interior area.
    maptest::RegisterTestModules();
    CMap* withAreas = maptest::LoadTestMap(maptest::WriteTestMap());
    ASSERT_NE(withAreas, nullptr);
    // This manager belongs to the loaded map; the fixture's own manager and bare map take no part
    // in this test.
    auto* audio = dynamic_cast<MapAudioManager*>(withAreas->GetModule(MAP_MODULE_AUDIO));
    ASSERT_NE(audio, nullptr);
    MapAudioRegionDesc desc;
    desc.type = MAP_AUDIO_SPHERE_AMBIENT;
    desc.overrideMode = 1;
    desc.ambientScript = u"a.scr";
    desc.interiorScript = u"in.scr";
    desc.exteriorVolume = 0.2f;
    desc.priority = 5;
    desc.position = {50, 200, -10};  // weight 0.5 at (50, 50)
    desc.radius = 100;
    desc.fadeBand = 100;
    desc.verticalFadeScale = 1;
    audio->AddRegion(desc, 1);
    // The description is reused, so region 2 keeps the exterior volume of 0.2 but has no interior
    // script, and it takes its turn after region 1.
    desc.interiorScript = nullptr;
    desc.priority = 1;
    desc.position = {50, 50, -10};
    audio->AddRegion(desc, 2);
    audio->Advance(0.1f, {50, 50, -10}, DIR, UP, 500, {50, 50, -10});
    // Region 1 claims 0.5 and region 2, at weight 1, claims the other 0.5. Indoors both ambient
    // shares are scaled by 0.2 to 0.1, and nothing is left for the global ambience.
    EXPECT_NEAR(audio->FindRegion(1)->GetVolume(MAP_AUDIO_VOLUME_AMBIENT), 0.5f * 0.2f, 1e-5f);
    EXPECT_NEAR(audio->FindRegion(1)->GetVolume(MAP_AUDIO_VOLUME_INTERIOR), 0.5f, 1e-5f);  // not scaled
    EXPECT_NEAR(audio->FindRegion(2)->GetVolume(MAP_AUDIO_VOLUME_AMBIENT), 0.5f * 0.2f, 1e-5f);
    EXPECT_NEAR(audio->SurfacePlayer().TargetVolume(), 0.0f, 1e-5f);
    // Outside every area the exterior volume plays no part.
    audio->Advance(0.1f, {-1000, -1000, -10}, DIR, UP, 5000, {50, 200, -110});
    // The focus is 100 above the centre of region 1, right on its radius, so the weight is still 1
    // and the share is no longer multiplied by 0.2.
    EXPECT_NEAR(audio->FindRegion(1)->GetVolume(MAP_AUDIO_VOLUME_AMBIENT), 1.0f, 1e-3f);
    MapDestroy(withAreas);
    MapRegistryReset();
}

TEST_F(MapAudioManagerTest, CuesAreDeliveredOnceAndLoggedWhenAsked) {
    MapAudioRegionDesc desc;
    desc.type = MAP_AUDIO_POINT;
    desc.sourceScript = u"pt.scr";
    manager->AddRegion(desc, 3);
    // Two frames run before logging is turned on, so that the point's script is already playing
    // when the cue arrives.
    Frame({0, 0, -1}, 100);
    Frame({0, 0, -1}, 100);
    manager->SetCueLogging(true);
    CLogCapture log;
    manager->CueRegion(3, Token64("bell"), 0.5f);
    manager->CueRegion(4, Token64("bell"), 0);
    // Enabling acts and logs at once instead of joining the queue. Its line therefore comes first
    // although it is called last, and the queue holds just the two cues.
    manager->EnableRegion(3, true);
    EXPECT_EQ(manager->QueueCount(), 2u);
    Frame({0, 0, -1}, 100);
    EXPECT_EQ(manager->QueueCount(), 0u);
    const auto lines = CLogCapture::Take();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("Cue Audio Region: Map Audio Region:  (3): region is ENABLED"), std::string::npos);
    EXPECT_NE(lines[1].find("Cue Audio Region: Map Audio Region:  (3): cueId = bell, delay = 0.5"), std::string::npos);
    EXPECT_NE(lines[2].find("Cue Audio Region: Region 4 not found"), std::string::npos);
    // A reverse search limited to position 0 is a test for how the line begins, so the cue's
    // arguments are left out of the comparison.
    EXPECT_EQ(scope.sink.lines.back().rfind("cue pt.scr", 0), 0u);
    // Removed before the frame: dropped with its line.
    manager->CueRegion(3, Token64("bell"), 0);
    // A queued cue keeps the region's id and looks it up at delivery, so removing the region in
    // between ends in a logged miss.
    manager->RemoveRegion(3);
    Frame({0, 0, -1}, 100);
    const auto after = CLogCapture::Take();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_NE(after[0].find("Region 3 not found"), std::string::npos);
}

TEST_F(MapAudioManagerTest, TheEnvironmentAmbienceFollowsTheEnvironment) {
    manager->AddEnvironmentAmbient(11, u"cave.scr");
    environment.token = 11;
    // One second of frames gives the ambience time to fade in and start.
    for (int i = 0; i < 10; ++i)
        Frame({0, 0, -1});
    EXPECT_TRUE(scope.Plays("cave.scr"));
    environment.token = 12;  // no entry: the ambience stops
    // A single frame suffices, so the ambience is cut when its token has no entry, not faded out.
    Frame({0, 0, -1});
    EXPECT_FALSE(scope.Plays("cave.scr"));
    // The manager remembers the token even when no script belongs to it.
    EXPECT_EQ(manager->CurrentEnvironment(), 12u);

    // Clear forgets the environment: the refill plays again though the token is unchanged.
    environment.token = 11;
    Frame({0, 0, -1});
    // Clear drops the entries as well as the remembered token, so the script has to be added again
    // before it can play.
    manager->Clear();
    EXPECT_FALSE(scope.Plays("cave.scr"));
    EXPECT_EQ(manager->CurrentEnvironment(), 0u);
    manager->AddEnvironmentAmbient(11, u"cave.scr");
    Frame({0, 0, -1});
    EXPECT_TRUE(scope.Plays("cave.scr"));
}

TEST_F(MapAudioManagerTest, PropScriptsAreAppliedInOrderOnEachDirtying) {
    manager->SetPropAudioScript(5, u"one.scr");
    manager->SetPropAudioScript(9, u"lost.scr");
    // Prop 5 is set twice and both entries are kept, so replaying them in order leaves the later
    // script in effect.
    manager->SetPropAudioScript(5, u"two.scr");
    Frame({0, 0, -1});
    using Applied = std::vector<std::pair<uint64_t, std::string>>;
    EXPECT_EQ(props.applied, (Applied{{5, "one.scr"}, {5, "two.scr"}}));
    Frame({0, 0, -1});
    EXPECT_EQ(props.applied.size(), 2u);  // not dirty: nothing again
    manager->SetPropAudioScript(6, u"six.scr");
    Frame({0, 0, -1});
    // One new entry makes the whole list run again: the 2 earlier applications plus 5, 5 and 6
    // make 5. Prop 9 is refused again and not recorded.
    EXPECT_EQ(props.applied.size(), 5u);
    manager->ClearPropAudioScripts();
    EXPECT_EQ(manager->PropScriptCount(), 0u);
}

TEST_F(MapAudioManagerTest, TheGlobalAmbienceSwitchesAtTheWaterSurface) {
    EXPECT_TRUE(manager->SetSurfaceAudio(u"surf.scr"));
    EXPECT_TRUE(manager->SetUnderwaterAudio(u"deep.scr"));
    EXPECT_TRUE(scope.sink.lines.empty());  // both silent: nothing starts yet
    for (int i = 0; i < 5; ++i)
        Frame({0, 0, 0});
    EXPECT_TRUE(scope.Plays("surf.scr"));
    EXPECT_FALSE(scope.Plays("deep.scr"));
    const size_t creates = scope.sink.lines.size();
    EXPECT_TRUE(manager->SetSurfaceAudio(u"surf.scr"));  // same name while playing: no restart
    EXPECT_EQ(scope.sink.lines.size(), creates);
    // A hundredth of a unit below the surface is enough to swap the targets, and eight seconds let
    // one player fade out while the other fades in.
    for (int i = 0; i < 80; ++i)
        Frame({0, 0, 0.01f});
    EXPECT_FALSE(scope.Plays("surf.scr"));
    EXPECT_TRUE(scope.Plays("deep.scr"));
    // The surface script has been released by now, but its name stays so that it can start again
    // on surfacing.
    EXPECT_EQ(Narrow(manager->GetSurfaceAmbient()), "surf.scr");
    // Null clears the name and returns false, because no script is set afterwards.
    EXPECT_FALSE(manager->SetSurfaceAudio(nullptr));
    EXPECT_EQ(manager->GetSurfaceAmbient(), nullptr);
    // Unload releases the playing scripts at once and forgets their names, unlike a fade to
    // silence.
    manager->Unload();
    EXPECT_TRUE(scope.sink.scripts.empty());
    EXPECT_EQ(manager->GetUnderwaterAmbient(), nullptr);
}

TEST_F(MapAudioManagerTest, StatesNamesAndIds) {
    AddSphere(4, 0, u"a.scr");
    AddSphere(8, 0, u"b.scr");
    TArray<uint32_t> ids;
    manager->GetRegionIds(&ids);
    // The ids come in no promised order, so they are sorted before the comparison.
    ids.Sort();
    ASSERT_EQ(ids.Count(), 2u);
    EXPECT_EQ(ids[0], 4u);
    EXPECT_EQ(ids[1], 8u);

    manager->ReapplyRegionStates();  // empty table: nothing changes
    EXPECT_FALSE(manager->FindRegion(4)->IsDisabled());
    manager->EnableStates().Add(4, 0);
    // No region has id 99; such an entry is passed over.
    manager->EnableStates().Add(99, 1);
    manager->ReapplyRegionStates();
    EXPECT_TRUE(manager->FindRegion(4)->IsDisabled());
    // Region 8 has no entry in the table, so it keeps the state it had.
    EXPECT_FALSE(manager->FindRegion(8)->IsDisabled());

    std::u16string name(300, u'x');
    manager->SetName(name.c_str());
    // The 300 characters are cut to 259, and the label still ends properly. The name and the label
    // are the same text.
    EXPECT_EQ(std::u16string(manager->Label()).size(), 259u);
    manager->SetLabel(nullptr);
    // A null label becomes an empty string, so callers can read the first character without a null
    // check.
    EXPECT_EQ(manager->Label()[0], 0);

    // A second region under an id replaces the first.
    AddSphere(4, 500, u"c.scr");
    // The count stays at 2, and the new position of 500 shows that the old region was replaced and
    // not kept alongside.
    EXPECT_EQ(manager->RegionCount(), 2u);
    MapAudioRegionDesc desc;
    manager->GetRegionDesc(4, &desc);
    EXPECT_EQ(desc.position.x, 500);
}

}  // namespace
}  // namespace mapaudiotest
