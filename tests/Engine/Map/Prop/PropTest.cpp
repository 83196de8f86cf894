/*
 * Drives a prop context through map loading, visibility queries, fades, pooling, instance
 * unpacking and chunk stripping, and checks what reaches a fake model system. The fixture installs
 * hooks that write to a Recorder through a global pointer; tests then build a map in memory with a
 * writer, import it, step the context with a focus point and read back both the context's counters
 * and the recorded models. Hooks must be set before the context makes models, and the recorder
 * must outlive the context, because freeing the context can call the release hook. A few tests
 * bypass the fixture's map and load a whole map, a second context or a lone prop.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Format/MapWriter.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/MapModule.h"
#include "Engine/Map/MapPrefs.h"
#include "Engine/Map/Prop/PropContext.h"
#include "Services/Packfile/Packfile.h"
#include "tests/Engine/Map/MapPackedValue.h"
#include "tests/Engine/Map/MapTestFiles.h"
#include "tests/Engine/Map/MapTestModules.h"
#include "tests/Engine/Map/Prop/PropTestChunk.h"
#include "tests/Support/LogCapture.h"

namespace propmoduletest {
namespace {

using namespace proptestchunk;

// A model of the fake model system: what the props made it with and last
// told it.
struct FakeModel {
    std::u16string file;
    // Load flags, texture count and id count are taken from the creation request and do not change
    // afterwards.
    uint32_t loadFlags = 0;
    unsigned textures = 0;
    unsigned ids = 0;
    bool alive = true;
    bool visible = true;
    // Negative until the fade hook is called, so a model that was never faded differs from one
    // faded to 0.
    float fade = -1;
    unsigned applied = 0;
    unsigned transforms = 0;
    // The first placement as twelve floats, row by row. Index 11 is row 2, column 3, the height,
    // which the water test reads.
    float firstTransform[12] = {};
    bool bucketTint = false;
    float bucketColour[4] = {};
    unsigned lodUpdates = 0;
    uint64_t played = 0;
};
// Released models stay in the list with alive cleared, because handles are positions in it and
// removing one would shift the others.
struct Recorder {
    std::vector<FakeModel> models;
    float farDistance = -1;
    unsigned released = 0;
};
// The hooks are lambdas without captures, so they cannot hold the fixture; they reach its recorder
// through this pointer. SetUp sets it and TearDown clears it.
Recorder* s_rec = nullptr;

// A handle is the model's index plus one, so the first model has handle 1 and no handle is null.
// The reference dies when another model is created, since the vector may move its elements.
FakeModel& ModelOf(void* handle) { return s_rec->models[reinterpret_cast<uintptr_t>(handle) - 1]; }

MapHooks MakeHooks() {
    // Zeroing leaves the hooks not assigned below null. Tests that need more of them fill them in
    // on m_hooks and call MapHooksSet again.
    MapHooks hooks = {};
    hooks.propModelCreate = [](const MapPropModelDesc& desc) -> void* {
        FakeModel model;
        model.file = desc.fileName ? desc.fileName : u"";
        model.loadFlags = desc.loadFlags;
        model.textures = desc.textureCount;
        model.ids = desc.idCount;
        s_rec->models.push_back(model);
        // Taken after the push, the size is the new model's one-based handle: the first model
        // gives 1, which ModelOf turns back into index 0.
        return reinterpret_cast<void*>(s_rec->models.size());
    };
    hooks.propModelApply = [](void* model, const MapPropModelSettings& settings) {
        FakeModel& m = ModelOf(model);
        ++m.applied;
        m.transforms = settings.transformCount;
        // With no transforms the pointer is not read, and firstTransform keeps what the last
        // non-empty call gave it.
        if (settings.transformCount)
            std::memcpy(m.firstTransform, settings.transforms, sizeof(m.firstTransform));
        m.bucketTint = settings.bucketTint;
        std::memcpy(m.bucketColour, settings.bucketColour, sizeof(m.bucketColour));
    };
    hooks.propModelSetVisible = [](void* model, bool visible) { ModelOf(model).visible = visible; };
    hooks.propModelSetFade = [](void* model, float alpha) { ModelOf(model).fade = alpha; };
    hooks.propModelUpdateLod = [](void* model, const float*, float) { ++ModelOf(model).lodUpdates; };
    hooks.propModelFarDistance = [](void*) { return s_rec->farDistance; };
    hooks.propModelPlay = [](void* model, const MapPropAnimRequest& request) { ModelOf(model).played = request.token; };
    hooks.propModelRelease = [](void* model) {
        // Fails when a model is released twice; the entry is still in the list, so the check can
        // read it.
        EXPECT_TRUE(ModelOf(model).alive);
        ModelOf(model).alive = false;
        ++s_rec->released;
    };
    return hooks;
}

constexpr MapRect WORLD = {-8192, -8192, 8192, 8192};

// Gives each test a fresh recorder, hooks, map and context. The map is unturned and unmoved, so
// positions in a chunk are also positions in the world.
class PropTest : public ::testing::Test {
protected:
    void SetUp() override {
        s_rec = &m_rec;
        m_hooks = MakeHooks();
        MapHooksSet(&m_hooks);
        MapPrefReset();
        m_map = new CMap(u"props", maptest::Identity(), 1, 0);
        m_context = MemNew<MapPropContext>(MemCategoryGetProps(), m_map);
    }
    void TearDown() override {
        // A test may free the context itself and null the pointer. The context goes before the map
        // it was built on.
        if (m_context)
            MemDelete(m_context);
        delete m_map;
        MapHooksSet(nullptr);
        // Cleared last: freeing the context releases models, and that hook still needs the
        // recorder.
        s_rec = nullptr;
    }
    // The context with the props of a writer-made map.
    bool Import(const std::vector<uint8_t>& bytes) {
        // False means the bytes did not open as a pack or the context refused them. The pack
        // reference taken here is released in both outcomes of the import.
        IPackFile* pack = maptest::OpenTestPack(bytes);
        if (!pack)
            return false;
        const bool ok = m_context->Import(pack);
        pack->Release();
        return ok;
    }
    // A context holding one static prop at (x, y) per entry.
    void ImportProps(const std::vector<PackMapPropObjV21>& props) {
        CMapWriter writer(1, 0);
        WriteParams(&writer);
        PackMapPropV21 chunk = {};
        chunk.propCount = static_cast<uint32_t>(props.size());
        // The chunk's array pointer is not const, so the cast is needed to pass the caller's
        // read-only vector.
        chunk.propArray = const_cast<PackMapPropObjV21*>(props.data());
        writer.WriteProps(chunk);
        // A failed ASSERT returns from this helper alone; the test that called it carries on with
        // whatever the context holds.
        ASSERT_TRUE(Import(Bytes(&writer)));
    }
    // With the default radius of 4000 a prop at x = 3000 is inside a query from the origin and one
    // at 7000 is outside.
    void Step(const Coord3f& focus, float dt = 0.1f, float radius = 4000) {
        m_context->Update(dt, focus, WORLD, radius, 0);
    }
    // Counts models created and not yet released, including hidden ones waiting in the pool.
    unsigned Alive() const {
        unsigned n = 0;
        for (const FakeModel& m : m_rec.models)
            n += m.alive;
        return n;
    }

    Recorder m_rec;
    MapHooks m_hooks;
    CMap* m_map = nullptr;
    MapPropContext* m_context = nullptr;
};

TEST(PropFlagsTest, DataFlagsTranslateBitByBit) {
    struct Case {
        uint32_t data, runtime;
    };
    // Bits 0x100000 and 0x200000 trade places, the three above them move up by two, and 0x20,
    // 0x3E000000 and 0x80000000 vanish. The last row checks that the rules combine: 0x1F + 0xFFFC0
    // + 0x300000 + 0x7000000 + 0x40000000 = 0x473FFFDF.
    const Case cases[] = {
        {0x1F, 0x1F},           {0x20, 0},
        {0xFFFC0, 0xFFFC0},     {0x100000, 0x200000},
        {0x200000, 0x100000},   {0x400000, 0x1000000},
        {0x800000, 0x2000000},  {0x1000000, 0x4000000},
        {0x3E000000, 0},        {0x40000000, 0x40000000},
        {0x80000000, 0},        {0xFFFFFFFF, 0x473FFFDF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PropTranslateFlags(c.data), c.runtime) << std::hex << c.data;
}

TEST_F(PropTest, TheFocusMustMoveMoreThan121UnitsOrTheRadiusChangeToQueryAgain) {
    ImportProps({Prop(1, 0, 0, 1)});
    Step({0, 0, 0});
    EXPECT_EQ(m_context->GetQueryCount(), 1u);  // the first update queries
    // Exactly 121 units from the last query's focus is not enough; the comparison is strict.
    Step({121, 0, 0});
    EXPECT_EQ(m_context->GetQueryCount(), 1u);
    Step({121.01f, 0, 0});
    EXPECT_EQ(m_context->GetQueryCount(), 2u);
    // The radius has the same slack: 4000 to 4121 is a change of 121 and keeps the old result,
    // while 4122 is a change of 122 and queries.
    Step({121.01f, 0, 0}, 0.1f, 4121);
    EXPECT_EQ(m_context->GetQueryCount(), 2u);
    Step({121.01f, 0, 0}, 0.1f, 4122);
    EXPECT_EQ(m_context->GetQueryCount(), 3u);
    // Radii past the limit count as the limit.
    m_context->SetViewDistanceSteps(5);
    EXPECT_EQ(m_context->GetMaxRadius(), 15360.0f);
    // The first huge radius is cut to 15360, which differs from 4122 by far more than 121 and
    // queries. The second is cut to the same value, so nothing has changed and the count stays at
    // 4.
    Step({121.01f, 0, 0}, 0.1f, 1e9f);
    Step({121.01f, 0, 0}, 0.1f, 2e9f);
    EXPECT_EQ(m_context->GetQueryCount(), 4u);
    EXPECT_EQ(m_context->GetQueryRect().x1, 121.01f + 15360.0f);
}

TEST_F(PropTest, AFocusFarOutsideTheMapSkipsTheWholeUpdate) {
    ImportProps({Prop(1, 0, 0, 1)});
    Step({-8192 - 15360, 0, 0});  // exactly at the margin below the minimum: inside
    EXPECT_EQ(m_context->GetQueryCount(), 1u);
    // This focus is far from the last one, so an update that ran would have raised the query
    // count. An unchanged count proves that the update was skipped.
    Step({8192 + 15360, 0, 0});  // at the margin past the maximum: outside
    Step({0, -8192 - 15361, 0});
    EXPECT_EQ(m_context->GetQueryCount(), 1u);
}

TEST_F(PropTest, PropsInsideTheQueryGetModelsAndLeavingOnesPoolThem) {
    // A query at 0 with radius 4000 covers x from -4000 to 4000 and finds props 1 and 2. From 6000
    // it covers 2000 to 10000 and finds 2 and 3, so prop 1 is the one that leaves.
    ImportProps({Prop(1, 0, 0, 1), Prop(2, 3000, 0, 2), Prop(3, 7000, 0, 3)});
    Step({0, 0, 0}, 0.1f, 4000);
    EXPECT_EQ(m_context->GetVisibleProps().Count(), 2u);
    EXPECT_EQ(m_context->GetActiveCount(), 2u);
    ASSERT_EQ(m_rec.models.size(), 2u);
    EXPECT_EQ(m_rec.models[0].file, u"props/rock.mdl");
    EXPECT_EQ(m_rec.models[0].loadFlags & 0x100000u, 0x100000u);
    Step({6000, 0, 0}, 0.1f, 4000);
    EXPECT_EQ(m_context->GetActiveCount(), 2u);  // 2 and 3
    EXPECT_EQ(m_context->GetPooledCount(), 1u);
    EXPECT_FALSE(m_rec.models[0].visible);       // pooled models are hidden
    EXPECT_TRUE(m_rec.models[0].alive);
    // Without pooling the pool empties at once and later models go straight back.
    m_context->SetModelPooling(false);
    EXPECT_FALSE(m_rec.models[0].alive);
    Step({0, 0, 0}, 0.1f, 4000);
    EXPECT_EQ(m_context->GetPooledCount(), 0u);
    // Props 1 and 2 are shown again and prop 3's model was released instead of pooled, so two
    // models are left alive.
    EXPECT_EQ(Alive(), 2u);
}

TEST_F(PropTest, DecalsBorrowTheModelAPropShowsNow) {
    ImportProps({Prop(1, 0, 0, 1), Prop(3, 7000, 0, 3)});
    IMapPropModels* models = m_context;
    // Acquiring does not create a model; it hands out one that a prop already has, or null.
    EXPECT_EQ(models->AcquirePropModel(1), nullptr);  // no model before the first step
    Step({0, 0, 0}, 0.1f, 4000);
    void* model = models->AcquirePropModel(1);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model, m_context->FindProp(1)->GetModel());
    // Gives back the successful acquire above. The null results further down have nothing to give
    // back.
    models->ReleasePropModel(model);
    EXPECT_EQ(models->AcquirePropModel(3), nullptr);  // outside the query
    EXPECT_EQ(models->AcquirePropModel(99), nullptr);
}

TEST_F(PropTest, PooledModelsWait300UpdatesAndAtMostTenSlotsGoPerUpdate) {
    struct Case {
        bool sameKey;
        std::vector<unsigned> freedPerUpdate;
    };
    // Distinct keys give a slot each: 10, 10, 5. One key is one slot,
    // finished once started.
    const Case cases[] = {{false, {10, 10, 5}}, {true, {25}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sameKey);
        // Rebuilds the context and map for each case. The recorder is not reset, so models of the
        // earlier case stay in its list as released ones, which Alive does not count.
        TearDown();
        SetUp();
        std::vector<PackMapPropObjV21> props;
        for (unsigned i = 0; i < 25; ++i) {
            props.push_back(Prop(i + 1, 10.0f * static_cast<float>(i), 0, static_cast<uint16_t>(i + 1)));
            if (!c.sameKey)
                props.back().color[0] = static_cast<uint8_t>(i);
        }
        ImportProps(props);
        Step({0, 0, 0});
        ASSERT_EQ(m_context->GetActiveCount(), 25u);
        // The props span x from 0 to 240, and a query around 7000 with radius 4000 starts at 3000,
        // so none is left inside.
        Step({7000, 7000, 0});  // all leave: their models enter the pool
        ASSERT_EQ(m_context->GetPooledCount(), 25u);
        // The step that pooled the models counts as the first of the 300 updates. The limit of 400
        // ends the loop if nothing is ever freed.
        unsigned updates = 1;
        while (m_context->GetModelsFreed() == 0 && updates < 400) {
            Step({7000, 7000, 0});
            ++updates;
        }
        EXPECT_EQ(updates, 300u);
        // The first entry is what the 300th update itself freed. The loop adds the difference for
        // each further update until the pool is empty, which gives 10, 10, 5 or a single 25.
        std::vector<unsigned> freed = {m_context->GetModelsFreed()};
        while (m_context->GetPooledCount()) {
            const unsigned before = m_context->GetModelsFreed();
            Step({7000, 7000, 0});
            freed.push_back(m_context->GetModelsFreed() - before);
        }
        EXPECT_EQ(freed, c.freedPerUpdate);
        EXPECT_EQ(Alive(), 0u);
    }
}

// The visible props keep the map's order, wherever the heap put them: a
// context made and freed first leaves its blocks to be handed out again
// in another order. Each frame's fade budget (half the visible props and
// one) goes to the first of them in that order, so which prop's fade and
// level of detail move on a frame depends on the map alone.
TEST_F(PropTest, TheFadeBudgetGoesToTheVisiblePropsInTheMapsOrder) {
    std::vector<PackMapPropObjV21> props;
    for (unsigned i = 0; i < 8; ++i)
        props.push_back(Prop(i + 1, 100.0f * static_cast<float>(i), 0, static_cast<uint16_t>(i + 1)));
    {
        // Builds and frees a context with the same props, so the allocations of the next import
        // can land in a different order in memory.
        CMapWriter writer(1, 0);
        WriteParams(&writer);
        PackMapPropV21 chunk = {};
        chunk.propCount = static_cast<uint32_t>(props.size());
        chunk.propArray = props.data();
        writer.WriteProps(chunk);
        MapPropContext* first = MemNew<MapPropContext>(MemCategoryGetProps(), m_map);
        IPackFile* pack = maptest::OpenTestPack(Bytes(&writer));
        ASSERT_NE(pack, nullptr);
        EXPECT_TRUE(first->Import(pack));
        pack->Release();
        MemDelete(first);
        m_rec.models.clear();
    }
    ImportProps(props);
    Step({0, 0, 0});
    const TArray<PrProp*>& visible = m_context->GetVisibleProps();
    ASSERT_EQ(visible.Count(), 8u);
    // Guids were given in import order, so the list must read 1 to 8 whatever the addresses are.
    for (unsigned i = 0; i < visible.Count(); ++i)
        EXPECT_EQ(visible[i]->GetGuid(), i + 1) << "visible prop " << i;
    // A fade lasts one time unit and each step is two, but a frame's budget of 8 / 2 + 1 = 5 does
    // not cover eight props, so one step would not be enough.
    for (int i = 0; i < 3; ++i)
        Step({0, 0, 0}, 2.0f);  // their fades in end
    // Reads the counters by guid, not by model handle, so the result does not depend on the order
    // in which the models were created.
    const auto lodUpdates = [&] {
        std::vector<unsigned> counts;
        for (uint64_t guid = 1; guid <= 8; ++guid)
            counts.push_back(ModelOf(m_context->FindProp(guid)->GetModel()).lodUpdates);
        return counts;
    };
    // The frames above have already raised the counters, so the next frame is judged by the
    // difference.
    const std::vector<unsigned> before = lodUpdates();
    Step({200, 0, 0});  // far enough to query again: every prop waits for its check
    std::vector<unsigned> checked = lodUpdates();
    for (unsigned i = 0; i < checked.size(); ++i)
        checked[i] -= before[i];
    EXPECT_EQ(checked, (std::vector<unsigned>{1, 1, 1, 1, 1, 0, 0, 0})) << "a budget of five, first in map order";
}

// Covers both sides of the fade thresholds: first through the context with props from a map, then
// with lone props put into a chosen state and moved to a chosen distance.
TEST_F(PropTest, FadesStartAtTheirThresholdsAndTakeOneTimeUnit) {
    const float edge = std::sqrt(PROP_FADE_IN_DIST2);
    ImportProps({Prop(1, 0, 0, 1), Prop(2, 2000, 0, 2)});
    auto* atEdge = m_context->FindProp(1);
    auto* near = m_context->FindProp(2);
    // The first activation at (edge, 0): the prop at the origin lies at
    // squared distance 207618048 exactly and fades in, as does the one
    // 2000 units nearer.
    const Coord3f focus = {edge, 0, 0};
    // A square root rounded to float need not square back to the same number. If it did not, the
    // prop would lie beside the threshold and the edge would go untested.
    ASSERT_EQ(focus.x * focus.x, PROP_FADE_IN_DIST2);
    // The radius of 15360 is larger than the edge, about 14408.96, so the prop at the origin is
    // inside the query.
    m_context->Update(0.25f, focus, WORLD, 15360, 0);
    ASSERT_TRUE(atEdge->IsActive());
    EXPECT_TRUE(atEdge->GetState() & PROP_STATE_FADING_IN);
    // The activating update already advances the fade by its own 0.25. Three more quarters bring
    // it to 1.
    EXPECT_EQ(atEdge->GetAlpha(), 0.25f);
    for (int i = 0; i < 3; ++i)
        m_context->Update(0.25f, focus, WORLD, 15360, 0);
    EXPECT_EQ(atEdge->GetAlpha(), 1.0f);
    EXPECT_FALSE(atEdge->GetState() & (PROP_STATE_FADING_IN | PROP_STATE_FADING_OUT));
    EXPECT_EQ(near->GetAlpha(), 1.0f);
    // 14409 units out does not fade in; 15000 keeps either state.
    struct Case {
        float distance;
        bool shownBefore;
        bool fadingIn, fadingOut;
    };
    // Starting a fade in and starting a fade out have different distances. 14409 squared is
    // 207619281, just over the fade-in limit, and 15000 lies in the gap where a shown prop stays
    // shown and a hidden one stays hidden. This keeps a prop from flickering when the focus moves
    // back and forth near one edge.
    const Case cases[] = {{14409.0f, false, false, false},
                          {15000.0f, false, false, false},
                          {15000.0f, true, false, false},
                          {15051.0f, true, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        // The prop is made directly on the context and not imported, so its fade can be driven
        // without queries.
        PrPropModel prop(m_context, 77);
        prop.Activate(nullptr, {0, 0, 0}, 0, false);
        if (c.shownBefore) {
            prop.UpdateFade({0, 0, 0});
            int budget = 0;
            // Ten quarter steps are more than the four a full fade takes, so the prop is certain
            // to start the case fully shown.
            for (int i = 0; i < 10; ++i)
                prop.Animate(0.25f, {0, 0, 0}, &budget);
            ASSERT_EQ(prop.GetAlpha(), 1.0f);
        } else {
            prop.UpdateFade({1e5f, 0, 0});  // far: the fade in stops
            int budget = 0;
            prop.Animate(0.5f, {0, 0, 0}, &budget);
        }
        // UpdateFade picks a direction and leaves the alpha alone; Animate is what moves it.
        // Comparing the alpha before and after checks that split.
        const float before = prop.GetAlpha();
        prop.UpdateFade({c.distance, 0, 0});
        EXPECT_EQ((prop.GetState() & PROP_STATE_FADING_IN) != 0, c.fadingIn);
        EXPECT_EQ((prop.GetState() & PROP_STATE_FADING_OUT) != 0, c.fadingOut);
        EXPECT_EQ(prop.GetAlpha(), before);
        // Pairs with Activate and must come before the prop leaves scope at the end of the pass.
        prop.Deactivate(true);
    }
}

TEST_F(PropTest, NoFadePropsAreShownAtOnceAndThreeDimensionalFadesUseTheirOwnDistance) {
    // The first prop has the flag for no fade; the second combines the flags for a fade at its own
    // distance and for measuring in three dimensions.
    ImportProps({Prop(1, 0, 0, 1, 0x2000), Prop(2, 0, 0, 2, 0x10 | 0x10000)});
    PrProp* shown = m_context->FindProp(1);
    PrProp* own = m_context->FindProp(2);
    Step({100, 0, 0});
    EXPECT_EQ(shown->GetFlags(), 0x2000u);
    // A single step of 0.1 would bring an ordinary fade to 0.1, so 1 shows that no fade ran.
    EXPECT_EQ(shown->GetAlpha(), 1.0f);
    EXPECT_EQ(ModelOf(shown->GetModel()).fade, 1.0f);
    // lod2 2000: a focus 1900 units away (in 3D) fades in, 2100 does not.
    EXPECT_TRUE(own->GetState() & PROP_STATE_FADING_IN);
    PrPropModel probe(m_context, 78);
    probe.AddFlags(0x10 | 0x10000);
    probe.Activate(nullptr, {0, 0, 0}, 0, false);
    // The focus differs only in height. A flat distance would be 0 and would start the fade in;
    // the distance in space is 2100, past the limit.
    probe.UpdateFade({0, 0, 2100});
    EXPECT_FALSE(probe.GetState() & PROP_STATE_FADING_IN);
    probe.Deactivate(true);
}

TEST_F(PropTest, APropThatExistsOnlyWithPreferenceNineGetsNoModelWithoutIt) {
    ImportProps({Prop(1, 0, 0, 1, 0x80000)});
    MapPrefSet(MAP_PREF_PROPS, 0);
    Step({0, 0, 0});
    // The prop still takes part in the query and counts as active; what the preference withholds
    // is the model.
    EXPECT_TRUE(m_context->FindProp(1)->IsActive());
    EXPECT_EQ(m_rec.models.size(), 0u);
    MapPrefSet(MAP_PREF_PROPS, 1);
    // Changing the preference does not itself bring the model back here; the reload makes models
    // again for the active props, with no new step or query.
    m_context->ReloadAll();
    EXPECT_EQ(m_rec.models.size(), 1u);
}

TEST_F(PropTest, TheChunkMakesItsPropsAndLeavesOutDamagedRecordsWithALogLine) {
    CLogCapture log;
    ASSERT_TRUE(Import(WritePropMap()));
    // Rock, tree, far, mill, fence: the second rock, the prop on a taken
    // id and the two damaged instances are left out.
    EXPECT_EQ(m_context->GetPropCount(), 5u);
    const std::vector<std::string> lines = log.Take();
    unsigned refused = 0;
    // The comparison adds 1 for a matching line and 0 otherwise, so this counts the refusals.
    for (const std::string& line : lines)
        refused += line.find("left out") != std::string::npos;
    EXPECT_EQ(refused, 4u);
    // The id table follows the records, not the file's next id.
    EXPECT_EQ(m_context->GetNextBroadId(), 10u);
    PrProp* rock = m_context->FindProp(GUID_ROCK);
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(rock->GetPosition().x, 100.0f);  // the first record's
    EXPECT_NE(rock->GetBlitTexture(6), nullptr);
    EXPECT_EQ(rock->GetConstants().Count(), 1u);
    EXPECT_EQ(m_context->FindProp(GUID_TREE)->GetFlags(), 0x200000u);
    EXPECT_EQ(m_context->FindProp(400), nullptr);
    EXPECT_EQ(m_context->FindProp(600), nullptr);
    EXPECT_EQ(m_context->FindProp(700), nullptr);
    // Returns a pointer to the stored token, so null means that the prop has no animation.
    ASSERT_NE(m_context->FindAnimation(GUID_MILL), nullptr);
    EXPECT_EQ(*m_context->FindAnimation(GUID_MILL), ANIM_TURN);
    EXPECT_EQ(m_context->FindProp(GUID_MILL)->GetAnimation(), ANIM_TURN);
    // Iteration visits every prop once in import order.
    std::vector<uint64_t> order;
    // Null starts the walk at the first prop, and a null result ends it.
    for (PrProp* p = m_context->GetNextProp(nullptr); p; p = m_context->GetNextProp(p))
        order.push_back(p->GetGuid());
    EXPECT_EQ(order, (std::vector<uint64_t>{GUID_ROCK, GUID_TREE, GUID_FAR, GUID_MILL, GUID_FENCE}));
    // Rock's nine textures: seven slots go to the model.
    Step({100, 100, 0});
    ASSERT_NE(rock->GetModel(), nullptr);
    EXPECT_EQ(ModelOf(rock->GetModel()).textures, 7u);
    // The animation read from the chunk is passed on to the model once the prop has one.
    EXPECT_EQ(ModelOf(m_context->FindProp(GUID_MILL)->GetModel()).played, ANIM_TURN);
    // A rect outside the map finds nothing; one around the rock finds it.
    TArray<PrProp*> found;
    m_context->QueryRect({20000, 20000, 30000, 30000}, &found);
    EXPECT_EQ(found.Count(), 0u);
    m_context->QueryRect({90, 90, 110, 110}, &found);
    ASSERT_EQ(found.Count(), 1u);
    EXPECT_EQ(found[0], rock);
}

TEST_F(PropTest, AnInstancePropHoldsItsCopiesAndUnpacksOneAsAModelProp) {
    ASSERT_TRUE(Import(WritePropMap()));
    auto* fence = dynamic_cast<PrPropInstance*>(m_context->FindProp(GUID_FENCE));
    ASSERT_NE(fence, nullptr);
    // The four copies include the instance's own placement, which comes last and carries the
    // instance's own guid.
    ASSERT_EQ(fence->GetCopyCount(), 4u);
    EXPECT_EQ(fence->GetCopyGuid(3), GUID_FENCE);
    EXPECT_EQ(fence->GetCentre().x, (1000.0f + 1100 + 1200 + 1300) / 4);
    // Maps a packed copy's guid to the instance that holds it. The instance's own guid is not a
    // packed copy and gives 0.
    EXPECT_EQ(m_context->GetInstanceGuid(GUID_POST1), GUID_FENCE);
    EXPECT_EQ(m_context->GetInstanceGuid(GUID_FENCE), 0u);
    Step({1000, 1000, 0});
    ASSERT_NE(fence->GetModel(), nullptr);
    EXPECT_EQ(ModelOf(fence->GetModel()).transforms, 4u);
    EXPECT_EQ(ModelOf(fence->GetModel()).ids, 4u);
    // The debug overlay sees each copy.
    TArray<MapPlacedModel> placed;
    const float around[4] = {900, 900, 1400, 1100};
    m_context->ListPlacedModels(around, &placed);
    ASSERT_EQ(placed.Count(), 4u);
    EXPECT_EQ(placed[1].transform.m[0][3], 1100.0f);

    // More than a lookup: asking for a guid that is packed in an instance takes that copy out and
    // makes it a model prop of its own. Later calls find that same prop.
    PrProp* post = m_context->FindProp(GUID_POST1);
    ASSERT_NE(post, nullptr);
    EXPECT_TRUE(post->IsModelProp());
    EXPECT_EQ(post->GetPosition().x, 1100.0f);
    // Rotation and scale are recovered from the copy's matrix, which rounds, so they are compared
    // with a tolerance.
    EXPECT_NEAR(post->GetRotation().z, 1.5f, 1e-5f);
    EXPECT_NEAR(post->GetScale(), 2.0f, 1e-5f);
    EXPECT_EQ(post->GetBucketId(), MAP_PROP_NO_BUCKET);
    EXPECT_TRUE(post->IsActive());  // inside the query: at once
    // Three matrices stay, the own placement in the copy's place.
    ASSERT_EQ(fence->GetCopyCount(), 3u);
    EXPECT_EQ(fence->GetCopyGuid(1), GUID_FENCE);
    EXPECT_EQ(fence->GetCopyTransform(1).m[0][3], 1300.0f);
    EXPECT_EQ(ModelOf(fence->GetModel()).transforms, 3u);
    EXPECT_EQ(m_context->FindProp(GUID_POST1), post);  // found directly now
    EXPECT_EQ(m_context->GetUnpackedProps().Count(), 1u);
    // The unpacked copy leaves and comes back with the query.
    Step({7000, -7000, 0});
    EXPECT_FALSE(post->IsActive());
    Step({1000, 1000, 0});
    EXPECT_TRUE(post->IsActive());
    // A static prop cannot be unpacked.
    EXPECT_EQ(m_context->FindProp(GUID_ROCK)->Unpack(GUID_ROCK, m_context), nullptr);
}

TEST_F(PropTest, BucketColouringFollowsTheBucketId) {
    float colour[4];
    PrPropInstance::BucketColour(1234, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.4f);
    EXPECT_FLOAT_EQ(colour[1], 0.34f);
    EXPECT_FLOAT_EQ(colour[2], 0.936f);
    EXPECT_FLOAT_EQ(colour[3], 1.0f);
    ASSERT_TRUE(Import(WritePropMap()));
    Step({1000, 1000, 0});
    // No step follows, so the tint flag must reach the models that already exist from this call
    // itself.
    m_context->ToggleMode200();
    const FakeModel& fence = ModelOf(m_context->FindProp(GUID_FENCE)->GetModel());
    EXPECT_TRUE(fence.bucketTint);
}

TEST_F(PropTest, APlacedMapMovesItsPropsAndAnIdentityLeavesThemBitExact) {
    PackMapPropObjV21 odd = Prop(1, 100.1f, 33.3f, 1);
    const float rotation[3] = {0.1f, 0.2f, 0.3f};
    std::memcpy(odd.rotation, rotation, sizeof(rotation));
    odd.scale = 1.7f;
    ImportProps({odd});
    const PrProp* kept = m_context->FindProp(1);
    // Compared exactly on purpose: taking 0.1, 0.2, 0.3 and 1.7 through a matrix and back would
    // change their last bits.
    EXPECT_EQ(kept->GetPosition().x, 100.1f);
    EXPECT_EQ(kept->GetRotation().y, 0.2f);
    EXPECT_EQ(kept->GetScale(), 1.7f);
    // A map turned a quarter round and moved.
    Matrix43 turned = maptest::Identity();
    // The matrix gives x' = 500 - y and y' = x, so the prop at (100.1, 33.3) ends near (466.7,
    // 100.1).
    turned.m[0][0] = turned.m[1][1] = 0;
    turned.m[0][1] = -1;
    turned.m[1][0] = 1;
    turned.m[0][3] = 500;
    CMap placed(u"placed", turned, 1, 0);
    // Declared after its map, so it is destroyed before it.
    MapPropContext context(&placed);
    CMapWriter writer(1, 0);
    PackMapPropV21 chunk = {};
    chunk.propCount = 1;
    chunk.propArray = &odd;
    writer.WriteProps(chunk);
    IPackFile* pack = maptest::OpenTestPack(Bytes(&writer));
    ASSERT_TRUE(context.Import(pack));
    pack->Release();
    const Coord3f expected = MathTransformPoint(turned, {100.1f, 33.3f, -20});
    const PrProp* moved = context.FindProp(1);
    EXPECT_NEAR(moved->GetPosition().x, expected.x, 1e-3f);
    EXPECT_NEAR(moved->GetPosition().y, expected.y, 1e-3f);
    EXPECT_NEAR(moved->GetScale(), 1.7f, 1e-4f);
}

TEST_F(PropTest, AnOldChunkIsUpgradedWithItsColourIdsAndFlags) {
    ASSERT_TRUE(Import(WriteOldPropMap()));
    EXPECT_EQ(m_context->GetPropCount(), 3u);
    const PrProp* prop = m_context->FindProp(11);
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(prop->GetPosition().x, 100.0f);
    // The four tint bytes are copied into one integer so that their order is checked together with
    // their values.
    uint32_t tint;
    std::memcpy(&tint, prop->GetTint(), sizeof(tint));
    EXPECT_EQ(tint, 0x11223344u);
    EXPECT_EQ(prop->GetFlags(), 0x100000u);
    EXPECT_EQ(prop->GetLod2(), 500.0f);
    EXPECT_EQ(prop->GetBroadId(), 2u);
    EXPECT_TRUE(m_context->FindAnimation(12));
    // Two still older layouts go through the same import, each into a context of its own so that
    // no props carry over.
    for (const unsigned version : {5u, 11u}) {
        SCOPED_TRACE(version);
        MapPropContext context(m_map);
        IPackFile* pack = maptest::OpenTestPack(WriteOldestPropMap(version));
        ASSERT_TRUE(context.Import(pack));
        pack->Release();
        EXPECT_EQ(context.GetPropCount(), 3u);
        EXPECT_EQ(context.FindProp(21)->GetPosition().x, 300.0f);
    }
}

// The mode is a set of bits that the context computes and passes to its props. Here 1 means
// hidden, 2 and 3 are the two fade modes and 0x20 comes from ToggleMode200.
TEST_F(PropTest, SwitchesReachTheVisiblePropsModes) {
    ImportProps({Prop(1, 0, 0, 1)});
    Step({0, 0, 0});
    PrProp* prop = m_context->FindProp(1);
    EXPECT_EQ(prop->GetMode(), 0u);
    m_context->SetShown(false);
    EXPECT_EQ(prop->GetMode(), 1u);
    EXPECT_FALSE(m_context->IsShown());
    // The mode reaches the prop inside SetShown, but the model's visibility is looked at after the
    // next update.
    m_context->Update(0.1f, {0, 0, 0}, WORLD, 4000, 0);
    EXPECT_FALSE(m_rec.models[0].visible);
    m_context->SetShown(true);
    m_context->CycleFadeMode();
    EXPECT_EQ(prop->GetMode(), 0x02u);
    // The cycle has three stops: 0, then 2, then 3, and back to 0.
    m_context->CycleFadeMode();
    EXPECT_EQ(prop->GetMode(), 0x03u);
    m_context->CycleFadeMode();
    EXPECT_EQ(prop->GetMode(), 0u);
    m_context->SetFadeMode(true);
    EXPECT_EQ(m_context->ComputePropMode(), 0x02u);
    m_context->SetFadeMode(false);
    m_context->ToggleMode200();
    EXPECT_EQ(m_context->ComputePropMode(), 0x20u);
}

// Goes through the real map load, so the context is created by its registered module and fed by
// the map's own update, not by the fixture.
TEST_F(PropTest, TheMapLoadsItsPropsAndAdvancesThemEveryFrame) {
    maptest::RegisterTestModules();
    CMapWriter writer(1, 0);
    envtest::WriteTestEnvironment(&writer);
    WriteParams(&writer);
    maptest::TerrainFixture terrain;
    writer.WriteTerrain(terrain.Chunk());
    PackMapPropObjV21 props[2] = {Prop(1, 100, 100, 1), Prop(2, 7000, 7000, 2)};
    PackMapPropV21 chunk = {};
    chunk.propCount = 2;
    chunk.propArray = props;
    writer.WriteProps(chunk);
    CMap* map = maptest::LoadTestMap(Bytes(&writer));
    ASSERT_NE(map, nullptr);
    auto* context = dynamic_cast<MapPropContext*>(map->GetModule(MAP_MODULE_PROP));
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->GetPropCount(), 2u);
    map->Update(0.1f, {100, 100, -100}, {110, 100, -100}, {0, 0, -1});
    EXPECT_EQ(context->GetQueryCount(), 1u);
    EXPECT_TRUE(context->FindProp(1)->IsActive());
    // The query is centred on x = 100 and reaches as far as the map's view distance, cut at 15360.
    EXPECT_EQ(context->GetQueryRect().x1, 100 + std::min(15360.0f, map->GetViewDistance({100, 100, -100})));
    // Must run while the fixture's recorder is still set, because destroying the map releases the
    // prop models.
    MapDestroy(map);
    EXPECT_EQ(Alive(), 0u);
}

// The strip on a writer-made map: a bucket of three props becomes one
// instance, an unbucketed prop a tool entry of glomType 2 names is dropped,
// one of glomType 1 stays; the result imports with the merged ids unpacking.
TEST_F(PropTest, TheStripMergesBucketsAndDropsGroupedProps) {
    PackMapPropObjV21 props[6] = {Prop(1, 0, 0, 1),   Prop(2, 100, 0, 2),  Prop(3, 200, 50, 3),
                                  Prop(4, 500, 0, 4), Prop(5, 600, 0, 5), Prop(6, 700, 0, 6)};
    // Props 1 to 3 share bucket 7, and prop 6 is alone in bucket 8. Props 4 and 5 are given no
    // bucket here.
    for (unsigned i = 0; i < 3; ++i)
        props[i].bucketId = 7;
    props[5].bucketId = 8;
    // The first number is the prop's guid and the third its glomType. Prop 6 has both a bucket and
    // type 2: merging keeps it as an instance of one, and without merging it is dropped like prop
    // 4.
    PackMapPropObjToolV21 tools[3] = {{4, 0, 2, 0, nullptr}, {5, 0, 1, 0, nullptr}, {6, 0, 2, 0, nullptr}};
    CMapWriter writer(1, 0);
    WriteParams(&writer);
    PackMapPropV21 chunk = {};
    chunk.propCount = 6;
    chunk.propArray = props;
    chunk.propToolCount = 3;
    chunk.propToolArray = tools;
    chunk.nextBroadId = 7;
    writer.WriteProps(chunk);
    IPackFile* source = maptest::OpenTestPack(Bytes(&writer));
    ASSERT_NE(source, nullptr);

    struct Case {
        uint32_t mapType, flags, paramFlags;
        bool result;
        unsigned props, instances;
    };
    // Merging leaves prop 5 and two instances. Without it props 1, 2, 3 and 5 remain, whether the
    // caller did not ask for merging or the map's own flag forbids it. Map type 2 is refused.
    const Case cases[] = {
        {1, MAP_STRIP_MERGE_BUCKETS, 0, true, 1, 2},  // 5 stays; buckets 7 and 8 merge
        {0, MAP_STRIP_MERGE_BUCKETS, 0x1, true, 4, 0},  // the map asks not to merge
        {1, 0, 0, true, 4, 0},                          // 4 and 6 dropped
        {2, MAP_STRIP_MERGE_BUCKETS, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mapType * 10 + c.flags + c.paramFlags * 100);
        IPackFile* target = PackFileCreateEmpty(MapFileType(1, 0));
        // The flag that forbids merging is put into the target's parameters, so they must be
        // written before the strip runs.
        MapParam params = {{-8192, -8192, 8192, 8192}, c.paramFlags, {}};
        target->WriteChunk(MAP_CHUNK_PARM, 0, MAP_PARAM_V0, &params);
        TDictionary<uint64_t, uint64_t> remap;
        MapStripState state = {c.mapType, nullptr, &remap, c.flags};
        EXPECT_EQ(PropStripChunkState(state, source, target), c.result);
        // Gives null when the target has no props chunk, which is what a refused strip must leave
        // behind.
        const auto* out = static_cast<const PackMapPropV21*>(
            MapLockChunk(target, MAP_CHUNK_PRP2, MAP_PRP2_VERSION, sizeof(PackMapPropV21)));
        if (!c.result) {
            EXPECT_EQ(out, nullptr);
            target->Release();
            continue;
        }
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(Val(out->propCount), c.props);
        EXPECT_EQ(Val(out->propInstanceCount), c.instances);
        EXPECT_EQ(Val(out->propToolCount), 0u);
        EXPECT_EQ(Val(out->nextBroadId), 7u);
        // Ends the lock taken above once the counts are read, and before the same pack is
        // imported.
        target->UnlockChunk(MAP_CHUNK_PRP2);
        if (c.instances) {
            // Merged props answer to the first prop of their bucket, so 2 and 3 become 1. An id
            // that was not merged into another, such as 1 or 6, comes back unchanged.
            EXPECT_EQ(MapStripRemapGuid(state, 2), 1u);
            EXPECT_EQ(MapStripRemapGuid(state, 3), 1u);
            EXPECT_EQ(MapStripRemapGuid(state, 1), 1u);
            EXPECT_EQ(MapStripRemapGuid(state, 6), 6u);
            MapPropContext context(m_map);
            ASSERT_TRUE(context.Import(target));
            auto* bucket = dynamic_cast<PrPropInstance*>(context.FindProp(1));
            ASSERT_NE(bucket, nullptr);
            ASSERT_EQ(bucket->GetCopyCount(), 3u);
            // The merged props come first and the instance's own placement last, as in an instance
            // read from a map.
            EXPECT_EQ(bucket->GetCopyGuid(0), 2u);
            EXPECT_EQ(bucket->GetCopyGuid(1), 3u);
            // The bucket's box spans the copies widened by half the bounds.
            TArray<PrProp*> found;
            // The nearest copy is prop 3 at (200, 50), and the rect starts 40 units beyond it on
            // both axes. It is found only because the box is wider than the copies' positions.
            context.QueryRect({240, 90, 260, 110}, &found);
            EXPECT_EQ(found.Count(), 1u);
            PrProp* copy = context.FindProp(3);
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->GetPosition().y, 50.0f);
        }
        target->Release();
    }
    source->Release();
}


TEST_F(PropTest, BoundsKeepAtLeastFiftyUnitsAndUnlimitedPropsCoverTheMap) {
    // A tiny sphere of radius 2 makes the lower limit show: the prop at (100, 200) gets a box from
    // 50 to 150 and from 150 to 250 instead of one 4 units wide.
    m_hooks.propModelFileSphere = [](const char16_t*, float centre[3], float* radius) {
        centre[0] = centre[1] = centre[2] = 0;
        *radius = 2;
        return true;
    };
    MapHooksSet(&m_hooks);
    ImportProps({Prop(1, 100, 200, 1), Prop(2, 100, 200, 2, 0x2000 | 0x8000), Prop(3, 100, 200, 3, 0x2000)});
    const BpRect world = {-8192, -8192, 8192, 8192};
    const BpRect tiny = m_context->FindProp(1)->ComputeBounds(world);
    EXPECT_EQ(tiny.x0, 50.0f);
    EXPECT_EQ(tiny.y1, 250.0f);
    const BpRect all = m_context->FindProp(2)->ComputeBounds(world);
    EXPECT_EQ(all.x0, world.x0);
    EXPECT_EQ(all.y1, world.y1);
    // The limit of 50 and an extra 9216 give 100 + 50 + 9216 = 9366. That lies beyond the usual
    // map edge of 8192, so a larger world is passed in.
    EXPECT_EQ(m_context->FindProp(3)->ComputeBounds({-20000, -20000, 20000, 20000}).x1, 100 + 50 + 9216.0f);
}

TEST_F(PropTest, PickGivesTheLastHitInQueryOrderAndDebugColoursFollowTheLevelOfDetail) {
    m_hooks.propModelRayTest = [](void* model, const float*, const float*, float* distance) {
        // Every model is hit; the distance is narrowed only by the first.
        if (model == reinterpret_cast<void*>(1))
            *distance = 10;
        return true;
    };
    // Static so that the lambda without captures can reach it, and cleared because it would
    // otherwise keep entries from a repeated run.
    static std::vector<std::vector<float>> tints;
    tints.clear();
    // The handle doubles as the level, so the first model reports level 1 and the second level 2.
    m_hooks.propModelLodLevel = [](void* model) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(model)); };
    m_hooks.propModelSetDebugTint = [](void*, const float colour[4]) { tints.emplace_back(colour, colour + 4); };
    MapHooksSet(&m_hooks);
    ImportProps({Prop(1, 0, 0, 1), Prop(2, 100, 0, 2)});
    Step({0, 0, 0});
    float distance = 1000;
    PrProp* hit = m_context->Pick({0, 0, -100}, {0, 0, 100}, &distance, 1);
    // The second model reports a hit without changing the distance, and it still wins over the
    // first. The distance of 10 comes from the first model, so the two results belong to different
    // props.
    EXPECT_EQ(hit, m_context->GetVisibleProps()[1]);
    EXPECT_EQ(distance, 10.0f);
    EXPECT_TRUE(hit->GetState() & PROP_STATE_DIRTY);
    m_context->SetDebugColours(true);
    ASSERT_EQ(tints.size(), 2u);
    // Sorted so that the check does not depend on the order in which the props are tinted.
    std::vector<std::vector<float>> sorted = tints;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted[0], (std::vector<float>{0, 0, 1, 1}));  // level 2: blue
    EXPECT_EQ(sorted[1], (std::vector<float>{0, 1, 0, 1}));  // level 1: green
    EXPECT_EQ(m_context->ComputePropMode() & 0x80u, 0x80u);
    m_context->SetDebugColours(false);
    // Switching the colours off sends black, which replaces the last tint on the model.
    EXPECT_EQ(tints.back(), (std::vector<float>{0, 0, 0, 1}));
}

TEST_F(PropTest, WaterPropsFollowTheSurfaceWhileTheyAnimate) {
    // The map gets room for the module ids first, so that the water can be put in its slot.
    m_map->SetModuleCount(MapModulesGetMaxId());
    auto* water = static_cast<CWater*>(WaterCreate(m_map, {}, nullptr));
    ASSERT_NE(water, nullptr);
    m_map->SetModule(MAP_MODULE_WATER, water);
    ImportProps({Prop(1, 0, 0, 1, 0x4), Prop(2, 100, 0, 2)});
    Step({0, 0, 0});
    PrProp* floating = m_context->FindProp(1);
    EXPECT_TRUE(floating->GetState() & PROP_STATE_ON_WATER);
    EXPECT_FALSE(m_context->FindProp(2)->GetState() & PROP_STATE_ON_WATER);
    Coord3f at, normal;
    water->GetSurface({0, 0, 0}, &at, &normal);
    water->FinishFrame();
    const FakeModel& model = ModelOf(floating->GetModel());
    // Index 11 of the transform is the height. The prop was written at -20, so a model still at
    // that height would mean that the surface was ignored.
    EXPECT_EQ(model.firstTransform[11], at.z);
    EXPECT_NE(at.z, -20.0f);
    // The context goes first and leaves the sea.
    MemDelete(m_context);
    m_context = nullptr;
    water->FinishFrame();
    // The slot is emptied before the water is released, so the map is not left with a pointer to
    // it when TearDown deletes the map.
    m_map->SetModule(MAP_MODULE_WATER, nullptr);
    water->Release();
}


TEST_F(PropTest, TheSequenceDumpNamesEachVisiblePropsAnimationAndItsModelsSequences) {
    m_hooks.propModelSequences = [](void*, uint64_t* tokens, unsigned capacity) {
        EXPECT_GE(capacity, 2u);
        tokens[0] = Token64("WALK").Bits();
        tokens[1] = Token64("IDLE").Bits();
        return 2u;
    };
    MapHooksSet(&m_hooks);
    PackMapPropObjV21 prop = Prop(7, 0, 0, 1);
    ImportProps({prop});
    // Set before the first step, so the prop already has its animation when its model is made.
    m_context->FindProp(7)->SetAnimation(Token64("TURN").Bits());
    Step({0, 0, 0});
    const std::string path = ::testing::TempDir() + "PropModelSeq.txt";
    // Widens character by character, which is correct as long as the temporary path is plain
    // ASCII.
    std::u16string wide(path.begin(), path.end());
    m_context->DumpModelSequences(wide.c_str());
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    char text[512] = {};
    // Reads one byte less than the buffer, which was zeroed, so the text is terminated for the
    // searches below.
    const size_t bytes = std::fread(text, 1, sizeof(text) - 1, file);
    std::fclose(file);
    std::remove(path.c_str());
    char want[128];
    std::snprintf(want, sizeof(want), "Prop State 7 - Prop Seq. (");
    // Searching backwards from position 0 can match only at the start, so this tests a prefix. The
    // numbers after the bracket are left unchecked.
    EXPECT_EQ(std::string(text, bytes).rfind(want, 0), 0u) << text;
    EXPECT_NE(std::string(text).find("  Model Seq. ("), std::string::npos);
    EXPECT_EQ(std::count(text, text + bytes, '\n'), 3);
}

// The props' tags come back as written, key by key in the chunk's order; a
// key whose list is past the limit is dropped, the others kept; a map
// without the chunk has none.
TEST_F(PropTest, ThePropTagsChunkReadsBackAndDropsAKeyPastTheLimit) {
    PackMapPropTagGuidV0 gate = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
    PackMapPropTagGuidV0 wheel = {{0xA0}};
    uint64_t gateIds[] = {0x7459, 0x745A, 0x745B}, wheelIds[] = {0x7100};
    // One entry more than the limit, the smallest list that must be refused.
    std::vector<PackMapPropTagGuidV0> tooMany(MAP_PTAG_LIST_MAX + 1, wheel);
    // The oversized key stands between two good ones, so the import has to step over it and still
    // read the key after it.
    PackMapPropTagKeyV0 keys[] = {
        {1, 1, &gate, 3, gateIds},
        {7, static_cast<uint32_t>(tooMany.size()), tooMany.data(), 1, wheelIds},
        {2, 1, &wheel, 1, wheelIds},
    };
    CMapWriter writer(1, 0);
    WriteParams(&writer);
    writer.WritePropTags({3, keys});
    IPackFile* pack = maptest::OpenTestPack(Bytes(&writer));
    ASSERT_NE(pack, nullptr);
    // Dropping a key does not make the import fail.
    EXPECT_TRUE(m_context->ImportTags(pack));
    pack->Release();
    ASSERT_EQ(m_context->GetTagKeyCount(), 2u);
    // A key holds a start and a count into guid and id lists shared by the keys, so its entry i is
    // at firstId + i.
    const MapPropContext::TagKey& first = m_context->GetTagKey(0);
    EXPECT_EQ(first.key, 1u);
    ASSERT_EQ(first.guidCount, 1u);
    EXPECT_EQ(std::memcmp(&m_context->GetTagGuid(first.firstGuid), gate.guid, 16), 0);
    ASSERT_EQ(first.idCount, 3u);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(m_context->GetTaggedPropId(first.firstId + i), gateIds[i]);
    const MapPropContext::TagKey& second = m_context->GetTagKey(1);
    EXPECT_EQ(second.key, 2u);
    ASSERT_EQ(second.idCount, 1u);
    EXPECT_EQ(m_context->GetTaggedPropId(second.firstId), 0x7100u);
    // The first four guid bytes are A0 00 00 00, which read as a little-endian number give 0xA0.
    EXPECT_EQ(m_context->GetTagGuid(second.firstGuid).data1, 0xA0u);

    CMapWriter plain(1, 0);
    WriteParams(&plain);
    pack = maptest::OpenTestPack(Bytes(&plain));
    // Beyond returning false, an import without the chunk clears the two keys left from the first
    // one, so tags of an earlier map do not linger.
    EXPECT_FALSE(m_context->ImportTags(pack));
    pack->Release();
    EXPECT_EQ(m_context->GetTagKeyCount(), 0u);
}

}  // namespace
}  // namespace propmoduletest
