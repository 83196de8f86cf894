// The items of markers, task regions, resource nodes, resource shrines and
// tracked players, as the model makes them from the game and as renderers
// see them.

#include <cmath>

#include "Vara/WorldMapModel/WmmMarker.h"
#include "Vara/WorldMapModel/WmmResource.h"
#include "Vara/WorldMapModel/WmmTracked.h"
#include "tests/Vara/WorldMapModel/WmmFixture.h"

namespace {

using namespace wmmtest;

// The simplest marker that gets an item: it has a definition, coordinate type 1, which is accepted
// as map coordinates, and floor 1, where the fake renderer looks by default. Tests change one
// field at a time from here, and 5001 is the icon they expect back.
WmmMarkerInfo Marker(uint32_t defFlags = 0, Coord3f at = {0, 0, 0}) {
    WmmMarkerInfo info;
    info.hasDef = true;
    info.def.flags = defFlags;
    info.def.iconFileId = 5001;
    info.coordType = 1;
    info.position = at;
    info.floor = 1;
    return info;
}

// Adds a renderer, a pool of handles and two helpers to the model fixture. A handle is just the
// address of an int; the number stored there is never used.
class WmmItemsTest : public WmmTest {
protected:
    void TearDown() override {
        // Renderers detach before their items go.
        for (unsigned i = 0; i < model->GetModelCount();) {
            // EnumModels moves the index it is given past the item it returns, so the walk works
            // on a copy and takes it over once this item is finished.
            unsigned index = i;
            WmmModel* item = model->EnumModels(&index);
            // Takes the first renderer each time because the list shrinks with every removal;
            // counting an index upwards would skip some.
            while (item && item->GetRendererCount())
                item->RemoveRenderer(item->GetRenderer(0));
            i = index;
        }
        // Comes last, because it destroys the model that the loop above walks.
        WmmTest::TearDown();
    }
    // Puts the record into the game first, since the model gets only the handle and asks the game
    // for the rest. Returns null when the model made no item. For a handle that already has an
    // item the record is replaced, but the existing item comes back.
    WmmMarker* AddMarker(const void* handle, const WmmMarkerInfo& info) {
        game.markers[handle] = info;
        model->OnMarkerAdded(handle);
        return model->FindMarker(handle);
    }
    // Adds the renderer and then shows the item on it. The tests that read a quad go through both
    // steps; those after nothing but an alpha or a rotation can call AddRenderer alone.
    void Attach(WmmModel* item, FakeRenderer* renderer, float rotation = 0.0f) {
        item->AddRenderer(renderer, 10, rotation);
        item->ShowOnRenderer(renderer);
    }
    int handles[8] = {};
    FakeRenderer renderer;
};

// ---- Markers ----

// What quest and compass code ask of the model's markers: which markers
// it shows, those of a key, each in turn, and a value handed to the items
// of one marker only.
TEST_F(WmmItemsTest, MarkersAreFoundByMarkerAndKeyEnumeratedAndHandedValues) {
    // Overrides the value notice alone, so the other marker notices fall to the interface's own
    // defaults.
    struct Heard : IWorldMapMarkerNotify {
        std::vector<float> values;
        void OnMarkerValue(WmmMarker*, float value) override { values.push_back(value); }
    };
    model->Start();
    struct {
        uint32_t key;
        bool hasDef;
    } cases[] = {{40, true}, {40, true}, {41, true}, {40, false}};
    Heard heard[4];
    for (unsigned i = 0; i < 4; ++i) {
        WmmMarkerInfo info = Marker();
        info.key = cases[i].key;
        info.hasDef = cases[i].hasDef;
        // The fourth case has no definition and so no item, which leaves heard[3] attached to
        // nothing.
        if (WmmMarker* item = AddMarker(&handles[i], info))
            item->AddListener(&heard[i]);
    }
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(model->HasMarker(&handles[i]), cases[i].hasDef) << i;
    // handles[5] was never given to the game at all, unlike handles[3], which the game knows but
    // the model made no item for.
    EXPECT_FALSE(model->HasMarker(&handles[5]));

    // Key 40 is shared by three of the four markers, but one of them has no definition, so two are
    // expected, in the order they were added.
    TArray<WmmMarker*> of40;
    model->GetMarkersOf(40, &of40);
    ASSERT_EQ(of40.Count(), 2u) << "the marker without an item is not one";
    EXPECT_EQ(of40[0]->GetMarker(), &handles[0]);
    EXPECT_EQ(of40[1]->GetMarker(), &handles[1]);
    model->GetMarkersOf(41, &of40);
    // Two from the call for key 40 plus one for key 41. A caller that wants a single key's markers
    // has to start with an empty array.
    EXPECT_EQ(of40.Count(), 3u) << "appended to what the array held";
    TArray<WmmMarker*> none;
    model->GetMarkersOf(7, &none);
    EXPECT_EQ(none.Count(), 0u);

    unsigned index = 0, seen = 0;
    // EnumMarkers moves the index on itself; the loop only checks that the items come in the order
    // they were added.
    while (WmmMarker* item = model->EnumMarkers(&index))
        EXPECT_EQ(item->GetMarker(), &handles[seen++]);
    EXPECT_EQ(seen, 3u);
    EXPECT_EQ(index, 3u) << "the index stays at the end";
    EXPECT_EQ(model->EnumMarkers(&index), nullptr);

    model->SetMarkerValue(&handles[1], 0.25f);
    model->SetMarkerValue(&handles[1], 0.5f);
    // A value for a marker without an item reaches nobody and is simply dropped.
    model->SetMarkerValue(&handles[5], 1.0f);
    EXPECT_TRUE(heard[0].values.empty());
    EXPECT_EQ(heard[1].values, (std::vector<float>{0.25f, 0.5f}));
    EXPECT_TRUE(heard[2].values.empty());
    // The listeners live on this test's stack while the items last until TearDown, so each is
    // taken off before the function returns.
    for (unsigned i = 0; i < 3; ++i)
        model->FindMarker(&handles[i])->RemoveListener(&heard[i]);
}

// With a radius the marker keeps to the view's edge while the controlled
// character is within it horizontally, whatever the heights; without one
// the definition's bit 18 and the marker's flag bit 4 decide.
TEST_F(WmmItemsTest, AMarkersEdgePinFollowsItsRadiusAndItsFlags) {
    // The radius rule measures from the controlled agent, so the game needs both its id and a
    // character entry with a position.
    game.controlled = 9;
    game.characters[9] = {{0, 0, 0}, {}, false};
    model->Start();
    // 400 units away on the ground and inside the radius of 500. With the height of 5000 counted
    // in, the marker would be far outside it.
    WmmMarkerInfo info = Marker(0, {400, 0, 5000});
    info.def.radius = 500;
    WmmMarker* marker = AddMarker(&handles[0], info);
    ASSERT_NE(marker, nullptr);
    EXPECT_TRUE(marker->IsEdgePinned());
    game.characters[9].position = {0, 600, -5000};  // 721 units away
    // Moving the character sends no notice, so the pin is brought up to date by Advance. The loop
    // makes ADVANCE_SLICES calls so that the marker has had its turn whichever slice it falls in.
    for (unsigned frame = 0; frame < WmmContext::ADVANCE_SLICES; ++frame)
        model->Advance(0.04f);
    EXPECT_FALSE(marker->IsEdgePinned());

    // The two flags cancel out: neither or both set means pinned, exactly one set means not
    // pinned. The last row shows that marker flag 0x40 leaves the pin alone and puts the item on
    // all floors.
    struct {
        uint32_t defFlags, markerFlags;
        bool pinned, allFloors;
    } cases[] = {{0, 0, true, false}, {0x40000, 0, false, false}, {0, 0x10, false, false},
                 {0x40000, 0x10, true, false}, {0, 0x40, true, true}};
    int handle = 0;
    for (const auto& c : cases) {
        WmmMarkerInfo plain = Marker(c.defFlags);
        plain.flags = c.markerFlags;
        WmmMarker* item = AddMarker(&handle, plain);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->IsEdgePinned(), c.pinned) << c.defFlags << " " << c.markerFlags;
        EXPECT_EQ((item->GetFlags() & WMM_FLAG_ALL_FLOORS) != 0, c.allFloors);
        // The same handle serves every row, so the item has to go first; a handle that still has
        // one would get no new item, and the next row would test the old flags.
        model->OnMarkerRemoved(&handle);
    }
    // A resource-shrine marker is never pinned while the character may not
    // use shrines.
    WmmMarkerInfo shrine = Marker();
    // Its flags are those of the first row above, which gave a pinned marker, so the pin is
    // missing here because of the type and the restriction together.
    shrine.markerType = WmmMarker::MARKER_TYPE_RES_SHRINE;
    game.restrictions.insert(WmmMarker::RESTRICTION_RES_SHRINE);
    EXPECT_FALSE(AddMarker(&handles[1], shrine)->IsEdgePinned());
}

// Each flag is tested on a marker of its own, with the values read back as a renderer would ask
// for them.
TEST_F(WmmItemsTest, DefinitionFlagsChooseZoomLevelsArrowsRotationSizeAndMaterial) {
    model->Start();
    // 0x4 and 0x8: zoom levels 0 and 2 only.
    WmmMarker* zoomed = AddMarker(&handles[0], Marker(0x4 | 0x8));
    Attach(zoomed, &renderer);
    // Indexed by zoom level. Marker and renderer are both on floor 1, so no fading by floor mixes
    // into these values and each is either 1 or 0.
    const float expected[] = {1.0f, 0.0f, 1.0f, 0.0f};
    for (int level = 0; level < 4; ++level) {
        renderer.zoom = static_cast<float>(level);
        EXPECT_EQ(zoomed->ComputeAlpha(&renderer), expected[level]) << level;
    }
    EXPECT_NE(zoomed->GetArrow(&renderer), nullptr);
    EXPECT_NEAR(zoomed->GetRotation(&renderer), 0.0f, 1e-6f);

    // 0x20000: no arrow, and the renderer's rotation is not taken.
    WmmMarkerInfo turned = Marker(0x20000);
    // The facing is given in degrees and read back in radians, so 90 becomes 1.5707963.
    turned.facingDegrees = 90.0f;
    turned.def.iconWidth = 20, turned.def.iconHeight = 40;
    WmmMarker* fixed = AddMarker(&handles[1], turned);
    // The renderer is turned by 1.0 from the start and by 2.0 further down; the expected angle
    // stays the marker's own 90 degrees both times.
    fixed->AddRenderer(&renderer, 3, 1.0f);
    fixed->ShowOnRenderer(&renderer);
    EXPECT_EQ(fixed->GetArrow(&renderer), nullptr);
    EXPECT_NEAR(fixed->GetRotation(&renderer), 1.5707963f, 1e-5f);
    fixed->SetRotation(&renderer, 2.0f);
    EXPECT_NEAR(fixed->GetRotation(&renderer), 1.5707963f, 1e-5f);
    // Own size (bit 0x20000 is one of the two size bits).
    const CWmmQuad* quad = fixed->GetRendererModel(&renderer);
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->GetWidth(), 20.0f);
    EXPECT_EQ(quad->GetHeight(), 40.0f);

    // A turning marker takes the negated renderer rotation.
    turned.def.flags = 0;
    // The same facing of 90 degrees with the flag cleared: 1.5708 - 0.5 = 1.0708, so this marker
    // does turn with the renderer.
    WmmMarker* turning = AddMarker(&handles[2], turned);
    turning->AddRenderer(&renderer, 4, 0.5f);
    EXPECT_NEAR(turning->GetRotation(&renderer), 1.5707963f - 0.5f, 1e-5f);

    // Material modes: 0x400000 → 0, 0x200000 → 4, else 2; colour from the marker.
    struct {
        // The first row sets both bits and expects mode 0, which fixes their order: 0x400000 is
        // looked at before 0x200000.
        uint32_t flags, mode;
    } modes[] = {{0x400000 | 0x200000, 0}, {0x200000, 4}, {0, 2}};
    int handle = 0;
    for (const auto& m : modes) {
        WmmMarkerInfo info = Marker(m.flags);
        info.color = 0xFF112233u;
        WmmMarker* item = AddMarker(&handle, info);
        Attach(item, &renderer);
        EXPECT_EQ(item->GetRendererModel(&renderer)->GetMaterialMode(), m.mode) << m.flags;
        EXPECT_EQ(item->GetRendererModel(&renderer)->GetColor(), 0xFF112233u);
        // The renderer lets go of the item before the model drops it, the same order that TearDown
        // keeps.
        item->RemoveRenderer(&renderer);
        model->OnMarkerRemoved(&handle);
    }
}

// Changes one existing item through notices and state bits, where the test above builds a new item
// for each setting.
TEST_F(WmmItemsTest, AMarkerFollowsItsFloorColourAndAlternateIcon) {
    model->Start();
    WmmMarkerInfo info = Marker();
    info.def.altIconFileId = 5002;
    WmmMarker* marker = AddMarker(&handles[0], info);
    Attach(marker, &renderer);
    EXPECT_EQ(marker->ComputeAlpha(&renderer), 1.0f);
    // The record changes before the notice, because the value passed along is not the new floor;
    // the item has to ask the game for the 2.
    game.markers[&handles[0]].floor = 2;
    model->OnMarkerFloorChanged(&handles[0], 1);
    // The marker is now on floor 2 while the renderer still shows floor 1, and an ordinary marker
    // is then dimmed to 0.4, not hidden.
    EXPECT_NEAR(marker->ComputeAlpha(&renderer), 0.4f, 1e-6f);
    // Still one floor: the new one replaces the old one and is not added to it.
    EXPECT_EQ(marker->GetFloors().Count(), 1u);
    EXPECT_EQ(marker->GetArrow(&renderer)->GetFloorDifference(), WmmFloorRankDelta(2, 1));

    // Unlike the floor, the colour travels with the notice, so the game's record is left alone
    // here.
    model->OnMarkerColorChanged(&handles[0], 0xFF00FF00u);
    EXPECT_EQ(marker->GetRendererModel(&renderer)->GetColor(), 0xFF00FF00u);

    struct Listener final : IWorldMapMarkerNotify {
        void OnMarkerStateChanged(WmmMarker*, uint32_t bit) override { bits.push_back(bit); }
        std::vector<uint32_t> bits;
    } listener;
    marker->AddListener(&listener);
    // Setting the bit swaps the icon from 5001 to the definition's alternate 5002. The repeated
    // call must not add a second entry to listener.bits, which is compared as a whole below.
    marker->SetStateBit(WMM_MARKER_STATE_ALT_ICON, true);
    marker->SetStateBit(WMM_MARKER_STATE_ALT_ICON, true);  // no change: no notice
    EXPECT_EQ(marker->GetRendererModel(&renderer)->GetTextureFileId(), 5002u);
    marker->SetStateBit(WMM_MARKER_STATE_EDGE_PINNED, true);
    EXPECT_NE(marker->GetFlags() & WMM_FLAG_EDGE_PINNED, 0u);
    EXPECT_EQ(listener.bits, (std::vector<uint32_t>{WMM_MARKER_STATE_ALT_ICON, WMM_MARKER_STATE_EDGE_PINNED}));
    // The listener is a local of this test and the marker outlives it, so it has to be taken off
    // here.
    marker->RemoveListener(&listener);

    // A floor changer is not drawn off its floor.
    WmmMarkerInfo changer = Marker();
    changer.markerType = WmmMarker::MARKER_TYPE_FLOOR_CHANGER;
    // Floor 3 against the renderer's floor 1. An ordinary marker would still show at 0.4 there,
    // while this type drops to 0.
    changer.floor = 3;
    WmmMarker* floorChanger = AddMarker(&handles[1], changer);
    floorChanger->AddRenderer(&renderer, 1, 0.0f);
    EXPECT_EQ(floorChanger->ComputeAlpha(&renderer), 0.0f);
}

// The item stands where its marker stands now: the server moves a camp
// marker, an agent's marker walks with its agent. A marker already gone
// leaves the item where it last stood.
TEST_F(WmmItemsTest, AMarkersItemGoesWhereTheMarkerMoves) {
    model->Start();
    WmmMarker* marker = AddMarker(&handles[0], Marker(0, {0, 0, 0}));
    Attach(marker, &renderer);
    // Written straight into the game without telling the model. The item still gives the new place
    // at once, so it asks the game when its position is read.
    game.markers[&handles[0]].position = {500, 100, 0};
    EXPECT_EQ(marker->GetPosition().x, 500.0f);
    EXPECT_EQ(marker->GetPosition().y, 100.0f);
    model->Advance(0.04f);
    // Takes away the record but sends no removal notice, so the item still exists while the game
    // can no longer say where its marker is.
    game.markers.erase(&handles[0]);
    EXPECT_EQ(marker->GetPosition().x, 500.0f);
    marker->RemoveRenderer(&renderer);
}

// The first and fourth rows share sub-kind 12 but give 21 and 23, so the type is looked at first.
// For type 2 the sub-kind decides, and 16 and 27 give 0, meaning no restriction.
TEST_F(WmmItemsTest, RestrictionsFollowTheMarkerTypeThenItsSubKind) {
    model->Start();
    struct {
        uint32_t type, subKind, restriction;
    } cases[] = {{5, 12, 21}, {23, 0, 40}, {26, 0, 39}, {2, 12, 23}, {2, 15, 23}, {2, 21, 41},
                 {2, 24, 40}, {2, 25, 40}, {2, 16, 0}, {2, 27, 0}};
    int handle = 0;
    for (const auto& c : cases) {
        WmmMarkerInfo info = Marker();
        info.markerType = c.type, info.subKind = c.subKind;
        EXPECT_EQ(AddMarker(&handle, info)->GetRestriction(), c.restriction) << c.type << "/" << c.subKind;
        model->OnMarkerRemoved(&handle);
    }
}

// A marker without definition, of a coordinate type past 1, or added twice
// makes no (second) item; a reset of the marker context rebuilds them.
TEST_F(WmmItemsTest, MarkersWithoutDefinitionOrOfAnUnknownCoordinateTypeGetNoItem) {
    model->Start();
    WmmMarkerInfo none = Marker();
    none.hasDef = false;
    EXPECT_EQ(AddMarker(&handles[0], none), nullptr);
    WmmMarkerInfo odd = Marker();
    // Type 1 is the highest that is accepted, so 2 is the first value past the limit.
    odd.coordType = 2;
    EXPECT_EQ(AddMarker(&handles[1], odd), nullptr);
    AddMarker(&handles[2], Marker());
    // A second notice for a handle that already has an item; the count of 1 below shows that it
    // changed nothing.
    model->OnMarkerAdded(&handles[2]);
    EXPECT_EQ(Count(WORLD_MAP_MODEL_TYPE_MARKER), 1u);
    EXPECT_EQ(AddMarker(&handles[2], Marker())->GetCoordMode(), WORLD_MAP_COORD_MAP);

    // Stands for a marker context that was rebuilt: the old handle is gone and two new ones are
    // there, with no single notice sent for any of them.
    game.markers.clear();
    game.markers[&handles[3]] = Marker();
    game.markers[&handles[4]] = Marker();
    // The fake hands this flag out once, so the next Advance rebuilds the items and later ones do
    // not.
    game.markerReset = true;
    journal.lines.clear();
    model->Advance(0.04f);
    // The old item goes before the new ones are made, so the journal checks the order as well as
    // the result.
    EXPECT_EQ(journal.Joined(), "-marker +marker +marker");
    EXPECT_EQ(model->FindMarker(&handles[2]), nullptr);
    EXPECT_NE(model->FindMarker(&handles[4]), nullptr);
}

// A world event's markers show while it runs: none before, each once when it
// starts (a second start adds nothing), and they go when it ends; markers of
// other events and plain ones stay.
TEST_F(WmmItemsTest, AWorldEventsMarkersShowOnlyWhileItRuns) {
    model->Start();
    WmmMarkerInfo of7 = Marker(), of8 = Marker();
    // Event 8 is already running and event 7 is not, so the same kind of marker is tried in both
    // states.
    of7.eventKey = 7, of8.eventKey = 8;
    game.activeEvents = {8};
    EXPECT_EQ(AddMarker(&handles[0], of7), nullptr);
    // Put into the game only, with no notice. It can get its item later only if the start of the
    // event makes the model go through the game's markers again.
    game.markers[&handles[1]] = of7;
    AddMarker(&handles[2], of8);
    AddMarker(&handles[3], Marker());
    journal.lines.clear();

    // The game's answer changes before the notice, because OnEventChanged carries just the key and
    // the model asks whether the event is active. Ending the event below keeps the same order.
    game.activeEvents.insert(7);
    model->OnEventChanged(7);
    model->OnEventChanged(7);
    // Two additions in all, although the notice came twice.
    EXPECT_EQ(journal.Joined(), "+marker +marker");
    EXPECT_NE(model->FindMarker(&handles[0]), nullptr);
    EXPECT_NE(model->FindMarker(&handles[1]), nullptr);

    journal.lines.clear();
    game.activeEvents.erase(7);
    model->OnEventChanged(7);
    EXPECT_EQ(journal.Joined(), "-marker -marker");
    EXPECT_EQ(model->FindMarker(&handles[0]), nullptr);
    EXPECT_NE(model->FindMarker(&handles[2]), nullptr);
    EXPECT_NE(model->FindMarker(&handles[3]), nullptr);
}

// A marker with a task id gets the region type of item. While the task is unfinished it shows a
// progress texture behind a mask, and the progress goes to the shader as a single number.
TEST_F(WmmItemsTest, ATaskRegionFillsWithItsProgress) {
    model->Start();
    WmmMarkerInfo info = Marker();
    info.taskId = 44;
    game.taskProgress[44] = 0.5f;
    // The cast is unchecked and holds only because taskId is set. A marker made without one must
    // not be cast this way.
    auto* region = static_cast<WmmMarkerTaskRegion*>(AddMarker(&handles[0], info));
    Attach(region, &renderer);
    const CWmmQuad* quad = region->GetRendererModel(&renderer);
    EXPECT_EQ(quad->GetTextureFileId(), WmmMarkerTaskRegion::TEXTURE_PROGRESS);
    EXPECT_EQ(quad->GetMaskFileId(), WmmMarkerTaskRegion::TEXTURE_PROGRESS_MASK);
    EXPECT_EQ(quad->GetMaterialMode(), WmmMarkerTaskRegion::MATERIAL_MODE_PROGRESS);
    // The shader value is (17 * progress + 6) / 32. For 0.5 that is 8.5 + 6 = 14.5, over 32, about
    // 0.453.
    EXPECT_FLOAT_EQ(quad->GetShaderValue(), 14.5f / 32.0f);

    game.taskProgress[44] = 0.75f;
    model->OnTaskProgressChanged(44);
    // The same quad is updated in place, so the pointer taken earlier shows the new value: 12.75 +
    // 6 = 18.75, over 32, about 0.586.
    EXPECT_EQ(region->GetRendererModel(&renderer), quad);
    EXPECT_FLOAT_EQ(quad->GetShaderValue(), (17.0f * 0.75f + 6.0f) / 32.0f);
    game.taskProgress[44] = 1.0f;
    model->OnTaskProgressChanged(44);
    // At full progress the region changes to the marker's own icon. The quad is fetched again here
    // and the earlier pointer is not used any more.
    EXPECT_EQ(region->GetRendererModel(&renderer)->GetTextureFileId(), 5001u);

    // Without an objective the task counts as done; NaN as nothing done.
    WmmMarkerInfo other = info;
    other.taskId = 45;
    // Task 45 has no entry, so the game's lookup fails and the region falls back to 1.0.
    EXPECT_EQ(static_cast<WmmMarkerTaskRegion*>(AddMarker(&handles[1], other))->GetProgress(), 1.0f);
    // NaN compares false with every number, so a plain range check can let it through; it has to
    // come out as 0 and not reach the shader.
    game.taskProgress[46] = std::nanf("");
    other.taskId = 46;
    EXPECT_EQ(static_cast<WmmMarkerTaskRegion*>(AddMarker(&handles[2], other))->GetProgress(), 0.0f);
}

// ---- Resource nodes ----

TEST_F(WmmItemsTest, AResourceNodeShowsOnlyWhileItCanBeGathered) {
    model->Start();
    // All three flags are off and there is no icon file of its own. x = 2500 falls in band 2, so
    // the entry on the next line puts the node on floor 2.
    WmmResourceNodeInfo idle{{2500, 0, 0}, 1, 0, false, false, false};
    game.zoneFloors[2] = 2;
    game.nodes[&handles[0]] = idle;
    model->OnResourceNodeAdded(&handles[0]);
    WmmResourceNode* node = model->FindResourceNode(&handles[0]);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->IsOnFloor(2));
    EXPECT_FALSE(node->IsOnFloor(1));
    // The view goes to the node's floor, so that whether it shows depends on the gathering state
    // alone.
    renderer.floor = {2, 2, 2, 1.0f};
    Attach(node, &renderer);
    const CWmmQuad* quad = node->GetRendererModel(&renderer);
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->GetTextureFileId(), 198615u);
    // A node that cannot be gathered keeps its quad, merely switched invisible. That is why the
    // same pointer can be checked again after each change below.
    EXPECT_FALSE(quad->IsVisible());
    ASSERT_NE(node->GetArrow(&renderer), nullptr);

    game.nodes[&handles[0]].lootable = true;
    game.nodes[&handles[0]].lootAvailable = true;
    model->OnResourceNodeChanged(&handles[0]);
    EXPECT_TRUE(quad->IsVisible());
    // The character loses the right to gather: hidden at the next change.
    game.restrictions.insert(WmmResourceNode::RESTRICTION_GATHER);
    // Null in place of a handle is not tied to a single node and still reaches this one. It fits a
    // change of the character's rights, which is no change of the node itself.
    model->OnResourceNodeChanged(nullptr);
    EXPECT_FALSE(quad->IsVisible());

    // Its own icon file wins; a gather type past the table without one
    // makes no item.
    game.nodes[&handles[1]] = {{0, 0, 0}, 3, 777, true, false, false};
    model->OnResourceNodeAdded(&handles[1]);
    EXPECT_EQ(model->FindResourceNode(&handles[1])->GetIconFileId(), 777u);
    game.nodes[&handles[2]] = {{0, 0, 0}, 3, 0, true, false, false};
    model->OnResourceNodeAdded(&handles[2]);
    EXPECT_EQ(model->FindResourceNode(&handles[2]), nullptr);
    model->OnResourceNodeRemoved(&handles[1]);
    // Only the first node is left: the second was just removed and the third never got an item.
    EXPECT_EQ(Count(WORLD_MAP_MODEL_TYPE_RESOURCE_NODE), 1u);
}

// ---- Resource shrines ----

WmmShrineInfo Shrine(int32_t floor) {
    // A shrine on the game's default current map, with the same id 77 and type 5 as
    // FakeGame::currentMapInfo. Tests of other maps overwrite map afterwards.
    WmmShrineInfo info;
    info.floor = floor;
    info.map = {true, 77, 5, 0, {}, 0};
    return info;
}

// Checks the blend that a renderer sees between two floors first, then the rule for a single floor
// through ShrineFloorAlpha.
TEST_F(WmmItemsTest, AShrineFadesByItsOwnFloorRuleDuringAFloorChange) {
    model->Start();
    // A change from floor 0 to floor 2, halfway through.
    renderer.floor = {0, 0, 2, 0.5f};
    game.shrines[&handles[0]] = Shrine(0);
    game.shrines[&handles[1]] = Shrine(2);
    model->OnShrineAdded(&handles[0]);
    model->OnShrineAdded(&handles[1]);
    // 0.7 is the middle between 1.0 on the shrine's own floor and 0.4 off it. The shrine on floor
    // 2 is expected at 0.4 and not at the same 0.7, so the rule is not symmetric.
    EXPECT_NEAR(model->FindShrine(&handles[0])->GetFloorAlpha(&renderer), 0.7f, 1e-6f);
    EXPECT_NEAR(model->FindShrine(&handles[1])->GetFloorAlpha(&renderer), 0.4f, 1e-6f);

    // Each row pairs the map the player is on with the shrine's own map and floor, and floor is
    // the one being viewed. In these rows a map of type 4 is a single map, unless flag 0x800000
    // makes it count as wide; the last two values of a map are its floor list and how many entries
    // of it count.
    struct {
        const char* what;
        WmmShrineMapInfo current;
        int32_t shrineFloor;
        WmmShrineMapInfo shrineMap;
        int32_t floor;
        float alpha;
    } cases[] = {
        {"floor not listed by the current map", {true, 77, 5, 0, {0, 1}, 2}, 2, {true, 77, 5}, 2, 0.0f},
        {"a single map that is not the current one", {true, 77, 5}, 1, {true, 78, 4}, 1, 0.0f},
        {"a single current map: floor 1 alone", {true, 77, 4}, 1, {true, 77, 4}, 1, 1.0f},
        {"a single current map: floor 1 elsewhere", {true, 77, 4}, 1, {true, 77, 4}, 0, 0.0f},
        {"a single current map: others not on 1", {true, 77, 4}, 2, {true, 77, 4}, 1, 0.0f},
        {"guild single maps count as wide", {true, 77, 4, 0x800000}, 2, {true, 78, 4, 0x800000}, 1, 0.4f},
        {"floors 4 and up stand alone", {true, 77, 5, 0, {0, 4}, 2}, 4, {true, 77, 5}, 0, 0.0f},
        {"unknown current map", {}, 1, {true, 77, 5}, 1, 0.0f},
    };
    int handle = 0;
    for (const auto& c : cases) {
        game.currentMapInfo = c.current;
        WmmShrineInfo info = Shrine(c.shrineFloor);
        info.map = c.shrineMap;
        game.shrines[&handle] = info;
        model->OnShrineAdded(&handle);
        EXPECT_EQ(model->FindShrine(&handle)->ShrineFloorAlpha(c.floor), c.alpha) << c.what;
        // A shrine that already has an item gets no second one, so it is taken out for the next
        // row to start from its own record.
        model->RemoveItem(model->FindShrine(&handle));
    }
}

// Maps each state to an art value first, then checks what a renderer gets from it. In the rows the
// record's flags are set together with hasRecord, while the guild unlock goes by defFlags and
// unlockOwned.
TEST_F(WmmItemsTest, AShrinesAppearanceFollowsItsStateTheGuildUnlockAndTheHighlight) {
    model->Start();
    struct {
        const char* what;
        WmmShrineInfo info;
        WmmShrineMode mode;
        uint32_t art;
    } cases[] = {
        {"plain", Shrine(1), {}, WmmResShrine::ART_NORMAL},
        {"absent", [] { auto i = Shrine(1); i.hasRecord = true, i.absent = true; return i; }(), {}, WmmResShrine::ART_HIDDEN},
        {"not usable", [] { auto i = Shrine(1); i.hasRecord = true, i.usable = false; return i; }(), {},
         WmmResShrine::ART_UNAVAILABLE},
        {"no state", [] { auto i = Shrine(1); i.hasRecord = true, i.hasState = false; return i; }(), {},
         WmmResShrine::ART_HIDDEN},
        {"guild unlock not owned", [] { auto i = Shrine(1); i.defFlags = 0x800000; return i; }(), {},
         WmmResShrine::ART_UNAVAILABLE},
        {"guild unlock owned", [] { auto i = Shrine(1); i.defFlags = 0x800000, i.unlockOwned = true; return i; }(), {},
         WmmResShrine::ART_NORMAL},
        {"a mode map with the character's mode", Shrine(1), {true, true, true}, WmmResShrine::ART_HIDDEN},
        {"a mode map without it", Shrine(1), {true, false, true}, WmmResShrine::ART_NORMAL},
    };
    int handle = 0;
    for (const auto& c : cases) {
        // Record and mode are both in place before the notice, since the item works out its art
        // from the game's answers when it is made.
        game.shrines[&handle] = c.info;
        game.shrineMode = c.mode;
        model->OnShrineAdded(&handle);
        EXPECT_EQ(model->FindShrine(&handle)->GetArt(), c.art) << c.what;
        model->RemoveItem(model->FindShrine(&handle));
    }

    // The last row left a mode set, which is cleared so that the next shrine starts out plain.
    game.shrineMode = {};
    game.shrines[&handles[0]] = Shrine(1);
    model->OnShrineAdded(&handles[0]);
    WmmResShrine* shrine = model->FindShrine(&handles[0]);
    Attach(shrine, &renderer);
    EXPECT_EQ(shrine->GetRendererModel(&renderer)->GetTextureFileId(), 198636u);
    shrine->SetHighlighted(true);
    // The highlight swaps in another texture, 198637 for 198636, on an item that is already shown,
    // with no notice from the game.
    EXPECT_EQ(shrine->GetRendererModel(&renderer)->GetTextureFileId(), 198637u);
    // Hidden: no model and no size.
    game.shrines[&handles[0]].hasRecord = true;
    game.shrines[&handles[0]].absent = true;
    model->OnShrineChanged(&handles[0]);
    // A hidden shrine gives null and not an invisible quad, as a resource node would, so a caller
    // has to check for it.
    EXPECT_EQ(shrine->GetRendererModel(&renderer), nullptr);
    EXPECT_EQ(shrine->GetSize(&renderer).x, 0.0f);
    // Its icon scales with the zoom below level 1.
    struct {
        // Up to zoom 0 the factor is 0.65, and from there it rises evenly to 1 at zoom 1: at 0.5
        // it is 0.65 + 0.35 * 0.5 = 0.825. The renderer's icon scale of 2 enters only in the rows
        // at zoom 0 and below, giving 1.3.
        float zoom, scale;
    } scales[] = {{-1.0f, 0.65f * 2.0f}, {0.0f, 0.65f * 2.0f}, {0.5f, 0.825f}, {1.0f, 1.0f}, {2.0f, 1.0f}};
    renderer.iconScale = 2.0f;
    for (const auto& s : scales) {
        renderer.zoom = s.zoom;
        EXPECT_FLOAT_EQ(shrine->GetIconScale(&renderer), s.scale) << s.zoom;
    }
}

// The two records differ in the map id alone, 77 against 78, so the coordinate mode can depend on
// nothing else.
TEST_F(WmmItemsTest, AShrineOnAnotherMapStandsInContinentCoordinates) {
    model->Start();
    WmmShrineInfo here = Shrine(1);
    here.hasRecord = true;
    here.position = {10, 20, 0};
    WmmShrineInfo there = here;
    there.map.mapId = 78;
    game.shrines[&handles[0]] = here;
    game.shrines[&handles[1]] = there;
    model->OnShrineAdded(&handles[0]);
    model->OnShrineAdded(&handles[1]);
    EXPECT_EQ(model->FindShrine(&handles[0])->GetCoordMode(), WORLD_MAP_COORD_MAP);
    EXPECT_EQ(model->FindShrine(&handles[0])->GetPosition().x, 10.0f);
    EXPECT_EQ(model->FindShrine(&handles[1])->GetCoordMode(), WORLD_MAP_COORD_CONTINENT);
}

// ---- Tracked players ----

WmmTrackedPlayerInfo Member(Coord3f at) {
    // A squadless party member with an agent on a map of type 3, the case that is shown. The tests
    // switch single fields off or over from here to see what hides the player.
    WmmTrackedPlayerInfo info;
    info.member = true;
    info.mapKnown = true;
    info.mapType = 3;
    info.hasAgent = true;
    info.hasAgentPosition = true;
    info.position = at;
    return info;
}

// Polled once a second: 50 units on keeps everything, 61 takes the zone
// again (the same zone: the same floor), a new zone its floor; the player
// object gone hides it.
TEST_F(WmmItemsTest, ATrackedPlayerLooksItsFloorUpAgainOnlyAfterSixtyUnits) {
    model->Start();
    game.zoneFloors[1] = 3;
    // x = 100 lies in band 0, which has no entry and so gives floor 1. This is also the place from
    // which the first distance is measured.
    game.tracked[&handles[0]] = Member({100, 0, 0});
    model->OnTrackedPlayerAdded(&handles[0]);
    WmmTrackedPlayer* player = model->FindTrackedPlayer(&handles[0]);
    ASSERT_NE(player, nullptr);
    EXPECT_NE(player->GetPlayerFlags() & WmmTrackedPlayer::FLAG_SHOWN, 0u);
    EXPECT_EQ(player->ComputeAlpha(&renderer), 1.0f);
    // Adding the player already looked its floor up, so the steps below count from here and not
    // from zero.
    const unsigned lookups = player->GetFloorLookups();

    // Distance counts from the last lookup, not from the last poll: 150 is 50 units from 100 and
    // keeps the floor, 161 is 61 and looks it up, 210 is only 49 from 161, and 1100 is far enough
    // and lies in band 1, so floor 3. The lookups column is the running total.
    struct {
        float x;
        unsigned lookups;
        int32_t floor;
    } steps[] = {{150, 0, 1}, {161, 1, 1}, {210, 1, 1}, {1100, 2, 3}};
    for (const auto& step : steps) {
        game.tracked[&handles[0]].position = {step.x, 0, 0};
        // The poll hangs on an agent timer, so the world has to be stepped for a full period;
        // writing the new position alone changes nothing in the item.
        Run(WmmTrackedPlayer::POLL_MS);
        EXPECT_EQ(player->GetFloorLookups(), lookups + step.lookups) << step.x;
        EXPECT_EQ(player->GetListedFloor(), step.floor) << step.x;
        EXPECT_TRUE(player->IsOnFloor(step.floor));
    }

    // The game loses the player but no removal notice is sent. The item therefore stays in the
    // model, and the next poll finds nothing behind it and hides it.
    game.tracked.erase(&handles[0]);
    Run(WmmTrackedPlayer::POLL_MS);
    EXPECT_EQ(player->GetPlayerFlags() & WmmTrackedPlayer::FLAG_SHOWN, 0u);
    EXPECT_EQ(player->ComputeAlpha(&renderer), 0.0f);
}

// Each row starts from Member and changes a few fields. A hidden player keeps its icon and
// category, so these are checked in the hidden rows too, and 129914 with category 8 is also what
// someone without any relation gets.
TEST_F(WmmItemsTest, ATrackedPlayersMapTypeRelationAndIconDecideWhatShows) {
    model->Start();
    struct {
        const char* what;
        WmmTrackedPlayerInfo info;
        bool shown;
        uint32_t icon, category;
    } cases[] = {
        {"member on type 3", Member({}), true, 129914, 8},
        {"member on type 3 without agent", [] { auto i = Member({}); i.hasAgent = false; return i; }(), false, 129914, 8},
        {"type 9 in another instance", [] { auto i = Member({}); i.mapType = 9; return i; }(), false, 129914, 8},
        {"type 9 in the same instance", [] { auto i = Member({}); i.mapType = 9, i.sameInstance = true; return i; }(),
         true, 129914, 8},
        {"type 5 on another world", [] { auto i = Member({}); i.mapType = 5, i.otherWorld = true; return i; }(), false,
         129914, 8},
        {"type 1", [] { auto i = Member({}); i.mapType = 1; return i; }(), false, 129914, 8},
        {"unknown map type", [] { auto i = Member({}); i.mapType = 13; return i; }(), false, 129914, 8},
        {"the local player", [] { auto i = Member({}); i.localPlayer = true; return i; }(), false, 129914, 8},
        {"shown by a marker", [] { auto i = Member({}); i.shownByMarker = true; return i; }(), false, 129914, 8},
        {"squad commander", [] { auto i = Member({}); i.member = false, i.squadKnown = i.squadFirst = true; return i; }(),
         true, 694471, 8},
        {"squad member", [] { auto i = Member({}); i.member = false, i.squadKnown = true; return i; }(), true, 694470, 8},
        {"same id only", [] { auto i = Member({}); i.member = false, i.sameIdAsLocal = true; return i; }(), true, 198619,
         7},
        {"no relation", [] { auto i = Member({}); i.member = false; return i; }(), false, 129914, 8},
    };
    int handle = 0;
    for (const auto& c : cases) {
        game.tracked[&handle] = c.info;
        model->OnTrackedPlayerAdded(&handle);
        WmmTrackedPlayer* player = model->FindTrackedPlayer(&handle);
        ASSERT_NE(player, nullptr) << c.what;
        EXPECT_EQ((player->GetPlayerFlags() & WmmTrackedPlayer::FLAG_SHOWN) != 0, c.shown) << c.what;
        EXPECT_EQ(player->GetIconFileId(), c.icon) << c.what;
        EXPECT_EQ(player->GetFilterCategory(), c.category) << c.what;
        // Removed so that the handle gets a new item, worked out from the next row's record.
        model->OnTrackedPlayerRemoved(&handle);
    }
    // A player without agent on the current map fades to 0.4 and stands in
    // map coordinates; on another map in continent coordinates.
    WmmTrackedPlayerInfo away = Member({5, 6, 0});
    // The map position (5, 6) and the continent position (50, 60) differ on purpose, so the x read
    // below tells which of the two was used.
    away.hasAgent = false, away.mapType = 17, away.continentPosition = {50, 60};
    game.tracked[&handles[0]] = away;
    model->OnTrackedPlayerAdded(&handles[0]);
    const WmmTrackedPlayer* player = model->FindTrackedPlayer(&handles[0]);
    EXPECT_EQ(player->GetCoordMode(), WORLD_MAP_COORD_CONTINENT);
    EXPECT_EQ(player->GetPosition().x, 50.0f);
    EXPECT_EQ(player->GetFade(), 1.0f);
    // The game holds a copy of the record, so this change affects only the second player and the
    // first stays on another map.
    away.onCurrentMap = true;
    game.tracked[&handles[1]] = away;
    model->OnTrackedPlayerAdded(&handles[1]);
    EXPECT_EQ(model->FindTrackedPlayer(&handles[1])->GetCoordMode(), WORLD_MAP_COORD_MAP);
    EXPECT_EQ(model->FindTrackedPlayer(&handles[1])->GetFade(), 0.4f);
}

// The model makes the items of what the game holds when it starts.
TEST_F(WmmItemsTest, StartMakesTheItemsOfTheMarkersNodesShrinesAndTrackedPlayers) {
    // Filled before Start and without a single notice, so the items can come only from the model
    // asking the game for its lists.
    game.markers[&handles[0]] = Marker();
    game.nodes[&handles[1]] = {{0, 0, 0}, 0, 0, true, false, false};
    game.shrines[&handles[2]] = Shrine(1);
    game.tracked[&handles[3]] = Member({});
    model->Start();
    // Also fixes the order in which Start goes through the kinds: markers, resource nodes,
    // shrines, then tracked players.
    EXPECT_EQ(journal.Joined(), "+marker +resource +shrine +tracked");
    // The server telling of a known point of interest again adds no second shrine.
    model->OnShrineAdded(&handles[2]);
    EXPECT_EQ(Count(WORLD_MAP_MODEL_TYPE_RES_SHRINE), 1u);
    EXPECT_EQ(journal.Joined(), "+marker +resource +shrine +tracked");
    // Empties the tables while the model object itself lives on; TearDown still takes the listener
    // off it and destroys it afterwards.
    model->Shutdown();
    EXPECT_EQ(Count(WORLD_MAP_MODEL_TYPE_MARKER), 0u);
}

}  // namespace
