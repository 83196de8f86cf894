// The effect-light and effect-wind pools: 30 records, scene objects by
// quality level, priorities, changed-only sends, the wind fades and
// concurrent acquires.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "Engine/Model/ModelEffectPool.h"
#include "tests/Engine/Model/ModelEffectLog.h"
#include "tests/Engine/Model/ModelQuietScenePort.h"
#include "tests/Support/TestPlatform.h"

namespace {

// Acquires records from the light and wind pools, fills them in, runs the update and compares what
// reached a logging port with the exact lines expected. An update is what gives records to slots
// and sends their values, so tests acquire first, update next and read the log last. The view runs
// along +x from an eye at the origin, so a record at (x, 0, 0) with positive x lies straight ahead
// at distance x, and that one number decides how it ranks.
const Coord3f POOL_TEST_VIEW{1, 0, 0};
const Coord3f POOL_TEST_EYE{0, 0, 0};

// Installs the logging ports before the managers are created and clears them after the managers
// are destroyed, so both managers live wholly within the time the ports are set. The ports are
// members of the fixture, and the pointers are reset to null so that nothing refers to them after
// the test.
class ModelEffectPoolTest : public TestPlatformFixture {
protected:
    void SetUp() override {
        TestPlatformFixture::SetUp();
        ModelSetEffectPort(&m_port);
        ModelSetScenePort(&m_scene);
        EffectLightManagerCreate();
        EffectWindManagerCreate();
    }
    void TearDown() override {
        EffectLightManagerDestroy();
        EffectWindManagerDestroy();
        ModelSetEffectPort(nullptr);
        ModelSetScenePort(nullptr);
        TestPlatformFixture::TearDown();
    }
    // A light in front of the eye at distance x.
    static EffectLightData* Light(float x, uint32_t color = 0xFFFFFFFFu, float intensity = 1.0f) {
        // The pool returns null once its 30 records are taken and the result is written through at
        // once, so callers must stay below that number. The two distances stand apart in the
        // record: 200 is the far one and 100 the near one, which the port logs as "range 100 200".
        EffectLightData* light = EffectLightAcquire();
        *light = {color, 200.0f, intensity, 100.0f, {x, 0, 0}, nullptr};
        return light;
    }
    static EffectWindData* Wind(float x, float strength = 1.0f) {
        // Same order as the light without the colour: far distance 200, strength, near distance
        // 100, position.
        EffectWindData* wind = EffectWindAcquire();
        *wind = {200.0f, strength, 100.0f, {x, 0, 0}, nullptr};
        return wind;
    }
    // Works out how many scene objects are on from the log alone: a create or an enable adds one,
    // a disable or a release takes one away. An object that is disabled and later released would
    // be taken away twice, so the count holds for logs without that sequence, such as those read
    // right after a first update.
    static uint32_t Enabled(const CEffectLog& port, const char* kind) {
        uint32_t count = 0;
        for (const std::string& line : port.Lines(kind))
            count += line.find(" create") != std::string::npos || line.find(" enable") != std::string::npos;
        for (const std::string& line : port.Lines(kind))
            count -= line.find(" disable") != std::string::npos || line.find(" release") != std::string::npos;
        return count;
    }
    CEffectLog m_port;
    CModelQuietScenePort m_scene;
};

TEST_F(ModelEffectPoolTest, TheThirtyFirstAcquireFailsUntilARecordIsReleased) {
    std::vector<EffectLightData*> lights;
    std::vector<EffectWindData*> winds;
    for (uint32_t i = 0; i < MAX_EFFECT_LIGHT_RECORDS; ++i) {
        lights.push_back(EffectLightAcquire());
        winds.push_back(EffectWindAcquire());
    }
    // The set drops duplicates, so a size of 30 proves that no record was handed out twice.
    EXPECT_EQ(std::set<EffectLightData*>(lights.begin(), lights.end()).size(), 30u);
    EXPECT_EQ(std::count(lights.begin(), lights.end(), nullptr), 0);
    EXPECT_EQ(EffectLightAcquire(), nullptr);
    EXPECT_EQ(EffectWindAcquire(), nullptr);
    EffectLightRelease(lights[17]);
    EffectWindRelease(winds[4]);
    EffectLightRelease(nullptr);  // nothing
    // With the other 29 records still in use, the one just released is the only one the pool can
    // give, so the exact pointer is known.
    EXPECT_EQ(EffectLightAcquire(), lights[17]);
    EXPECT_EQ(EffectWindAcquire(), winds[4]);
    EXPECT_EQ(EffectLightInUseCount(), 30u);
}

TEST_F(ModelEffectPoolTest, ThirtyOneConcurrentAcquiresHandOutEachRecordOnce) {
    constexpr int THREADS = 8;
    std::atomic<int> ready{0};
    // Sized before the threads start, and each thread appends to its own element, so the lists
    // need no lock. They are read after the joins.
    std::vector<std::vector<EffectLightData*>> got(THREADS);
    std::vector<std::vector<EffectWindData*>> gotWinds(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([&, t] {
            // The threads spin until the last has arrived, so that their acquires overlap instead
            // of running one thread after another.
            ready.fetch_add(1);
            while (ready.load() < THREADS) {
            }
            // 31 acquires in all: threads 0-6 take 4, thread 7 takes 3.
            for (int i = 0; i < (t < 7 ? 4 : 3); ++i) {
                got[t].push_back(EffectLightAcquire());
                gotWinds[t].push_back(EffectWindAcquire());
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    std::set<EffectLightData*> lights;
    std::set<EffectWindData*> winds;
    int nulls = 0;
    for (int t = 0; t < THREADS; ++t) {
        // The casts to void give both branches of the conditional the same type.
        for (EffectLightData* light : got[t])
            light ? (void)lights.insert(light) : (void)++nulls;
        for (EffectWindData* wind : gotWinds[t])
            wind ? (void)winds.insert(wind) : (void)++nulls;
    }
    EXPECT_EQ(lights.size(), 30u);
    EXPECT_EQ(winds.size(), 30u);
    // Seven threads with 4 acquires and one with 3 make 31 for each pool of 30, so one acquire
    // fails in the light pool and one in the wind pool.
    EXPECT_EQ(nulls, 2);
    // The vector still holds the eight joined threads. Left there, they would be joined a second
    // time below, which throws.
    threads.clear();
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([&, t] {
            // One light entry and one wind entry in these lists are null, so the releases must
            // accept null here as well.
            for (EffectLightData* light : got[t])
                EffectLightRelease(light);
            for (EffectWindData* wind : gotWinds[t])
                EffectWindRelease(wind);
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(EffectLightInUseCount(), 0u);
    EXPECT_EQ(EffectWindInUseCount(), 0u);
}

TEST_F(ModelEffectPoolTest, SlotCountsFollowTheQualityLevel) {
    struct Case {
        uint32_t quality, lights, winds;
    };
    // Levels 0 and 1 share the smallest set, without wind slots. Level 7 gets the counts of level
    // 3, which shows that higher levels are held to the top one.
    for (const Case c : {Case{0, 3, 0}, Case{1, 3, 0}, Case{2, 6, 2}, Case{3, 9, 4}, Case{7, 9, 4}}) {
        SCOPED_TRACE(c.quality);
        CEffectLog port;
        m_scene.quality = c.quality;
        ModelSetEffectPort(&port);
        EffectLightManagerCreate();
        EffectWindManagerCreate();
        // Twelve records exceed the largest slot count of nine, so the slots set the limit and not
        // the supply. Five cases of twelve would need 60 records, so each case depends on starting
        // with an empty pool.
        for (int i = 0; i < 12; ++i) {
            Light(1000.0f + i);
            Wind(1000.0f + i);
        }
        EffectLightUpdate(POOL_TEST_VIEW, POOL_TEST_EYE, 0.1f);
        EffectWindUpdate(POOL_TEST_VIEW, POOL_TEST_EYE, 0.1f);
        EXPECT_EQ(port.Lines("light").size() ? Enabled(port, "light") : 0u, c.lights);
        EXPECT_EQ(Enabled(port, "wind"), c.winds);
        // Destroyed inside the loop because the port they log to is local to this pass.
        EffectLightManagerDestroy();
        EffectWindManagerDestroy();
    }
}

TEST_F(ModelEffectPoolTest, ALowerQualityDropsTheLastSlotsAndTheirRecordsCompeteAgain) {
    std::vector<EffectLightData*> lights;
    for (int i = 0; i < 12; ++i)
        lights.push_back(Light(1000.0f * (i + 1)));  // nearer scores higher
    EffectLightUpdate(POOL_TEST_VIEW, POOL_TEST_EYE, 0.1f);
    ASSERT_EQ(Enabled(m_port, "light"), 9u);
    ASSERT_EQ(EffectLightSlotCount(), 9u);
    // A value that no record index can have, so the 0 read below must have been written by the
    // call.
    uint32_t index = 99;
    EXPECT_EQ(EffectLightSlotRecord(0, &index), lights[0]);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(EffectLightSlotRecord(9, &index), nullptr) << "past the last slot";
    m_port.log.clear();
    // Drops from nine slots to six. Slots 6 to 8 held lights[6] to lights[8], which now wait along
    // with lights[9] to lights[11].
    m_scene.quality = 2;
    EffectLightUpdate(POOL_TEST_VIEW, POOL_TEST_EYE, 0.1f);
    EXPECT_EQ(EffectLightSlotCount(), 6u);
    EXPECT_EQ(EffectLightSlotRecord(6, nullptr), nullptr);
    // Slots 7 to 9 (created 7th to 9th) go; their records wait unassigned.
    EXPECT_EQ(m_port.Lines("light 9 release").size() + m_port.Lines("light 8 release").size() +
                  m_port.Lines("light 7 release").size(),
              3u);
    EXPECT_EQ(m_port.Lines("light 1 release").size(), 0u);
    // Releasing a shown record frees its slot; the best waiting record takes it.
    m_port.log.clear();
    EffectLightRelease(lights[0]);
    EXPECT_EQ(EffectLightSlotRecord(0, nullptr), nullptr) << "the released record leaves its slot at once";
    EffectLightUpdate(POOL_TEST_VIEW, POOL_TEST_EYE, 0.1f);  // slot 1 goes dark, then takes the next record
    EXPECT_EQ(m_port.Lines("light 1"), (std::vector<std::string>{"light 1 disable", "light 1 enable"}));
    // Of the waiting records lights[6] is the nearest, at 7000. The index is the record's place in
    // the pool, not its slot: it was the seventh acquired, hence 6.
    EXPECT_EQ(EffectLightSlotRecord(0, &index), lights[6]);
    EXPECT_EQ(index, 6u);
    // Taking a slot and sending values happen in separate updates, so the new position appears one
    // update after the enable.
    EffectLightUpdate(POOL_TEST_VIEW, POOL_TEST_EYE, 0.1f);
    EXPECT_EQ(m_port.Lines("light 1 position"), (std::vector<std::string>{"light 1 position 7000 0 0"}));
}

TEST_F(ModelEffectPoolTest, PrioritiesWeighFacingNearnessBrightnessAndReach) {
    struct Case {
        const char* what;
        Coord3f position;
        float nearDistance, farDistance, weight, expected;
    };
    // The score adds up to 5 for facing, negative when behind, up to 8 for nearness, 3 times the
    // weight, and a reach term. For distances 100 and 200 the reach is half their difference, 50 ×
    // 0.000125 × 3 = 0.01875. For 0 and 20000 the factor would be 1.25 but counts as 1, which
    // gives 3.
    const Case cases[] = {
        // At the eye: no facing term; nearness 8; reach (50 × 0.000125) × 3.
        {"at the eye", {0, 0, 0}, 100, 200, 0.5f, 8 + 1.5f + 0.01875f},
        {"ahead, within half its reach", {50, 0, 0}, 100, 200, 1.0f, 5 + 8 + 3 + 0.01875f},
        {"behind, within half its reach", {-50, 0, 0}, 100, 200, 1.0f, -5 + 8 + 3 + 0.01875f},
        {"ahead, far", {12050, 0, 0}, 100, 200, 2.0f, 5 + 0 + 3 + 0.01875f},
        {"huge reach", {0, 100, 0}, 0, 20000, 0.0f, 0 + 8 + 0 + 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(EffectPoolPriority(c.position, c.nearDistance, c.farDistance, c.weight, POOL_TEST_VIEW, POOL_TEST_EYE), c.expected,
                    1e-4f);
    }
}

TEST_F(ModelEffectPoolTest, OnlyChangedValuesReachTheSceneLight) {
    m_scene.quality = 0;
    // The colour bytes are scaled to 0..1 and multiplied by the intensity: 0x33 is 0.2, 0x66 is
    // 0.4 and 0x99 is 0.6, which times 2 gives the 0.4, 0.8 and 1.2 below.
    EffectLightData* light = Light(500.0f, 0xFF336699u, 2.0f);
    EffectLightUpdate(POOL_TEST_VIEW, POOL_TEST_EYE, 0.1f);  // assigned: the slot starts
    EffectLightUpdate(POOL_TEST_VIEW, POOL_TEST_EYE, 0.1f);  // active: everything is sent
    EXPECT_EQ(m_port.log, (std::vector<std::string>{"light 1 create flags 8", "light 1 color 0.4 0.8 1.2",
                                                    "light 1 range 100 200", "light 1 position 500 0 0",
                                                    "light 1 scene"}));
    m_port.log.clear();
    EffectLightUpdate(POOL_TEST_VIEW, POOL_TEST_EYE, 0.1f);
    EXPECT_TRUE(m_port.log.empty());
    // The holder writes straight into the record and tells nobody. The update finds the change by
    // comparison and sends the position and range without repeating the colour.
    light->position.y = 5.0f;
    light->nearDistance = 50.0f;
    EffectLightUpdate(POOL_TEST_VIEW, POOL_TEST_EYE, 0.1f);
    EXPECT_EQ(m_port.log, (std::vector<std::string>{"light 1 range 50 200", "light 1 position 500 5 0"}));
    // A released light goes dark at the next update.
    m_port.log.clear();
    EffectLightRelease(light);
    EffectLightUpdate(POOL_TEST_VIEW, POOL_TEST_EYE, 0.1f);
    EXPECT_EQ(m_port.log, (std::vector<std::string>{"light 1 disable"}));
}

TEST_F(ModelEffectPoolTest, WindsFadeInOverATenthAndOutOverAFifthOfASecond) {
    EffectWindData* wind = Wind(500.0f, 4.0f);
    // Clears the log before the update, so the strength lines returned, and the whole log read
    // after the last step, belong to that step alone.
    auto step = [&](float dt) {
        m_port.log.clear();
        EffectWindUpdate(POOL_TEST_VIEW, POOL_TEST_EYE, dt);
        return m_port.Lines("wind 1 strength");
    };
    using Lines = std::vector<std::string>;
    EXPECT_EQ(step(0.05f), Lines{});  // assigned: the slot starts
    // The step that assigned the slot does not count towards the fade. From here 0.05 of 0.1 s
    // gives half of 4, and the next step reaches the full strength.
    EXPECT_EQ(step(0.05f), Lines{"wind 1 strength 2"});
    EXPECT_EQ(step(0.05f), Lines{"wind 1 strength 4"});
    EXPECT_EQ(step(0.05f), Lines{});
    // Released, it keeps blowing with falling strength for 0.2 s.
    EffectWindRelease(wind);
    // 0.1 of 0.2 s leaves half of 4. The next step brings the total to 0.25 s, past the end, so
    // the wind is disabled without a further strength line.
    EXPECT_EQ(step(0.1f), Lines{"wind 1 strength 2"});
    EXPECT_EQ(step(0.15f), Lines{});
    EXPECT_EQ(m_port.log, Lines{"wind 1 disable"});
}

TEST_F(ModelEffectPoolTest, WithoutWindSlotsAcquiredWindsWaitAndNoSceneWindIsMade) {
    m_scene.quality = 1;
    EffectWindData* wind = Wind(10.0f);
    ASSERT_NE(wind, nullptr);
    EffectWindUpdate(POOL_TEST_VIEW, POOL_TEST_EYE, 0.1f);
    EXPECT_TRUE(m_port.log.empty());
    // The record holds no slot, so there is nothing to fade out and it is free at once, without an
    // update.
    EffectWindRelease(wind);
    EXPECT_EQ(EffectWindInUseCount(), 0u);
}

}  // namespace
