// Multi-point sources: where each mode places the emitter for a listener,
// the first placement's jump and the later glides, and the life of a source
// whose points come and go.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Engine/Audio/AuCache.h"
#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuEmitter.h"
#include "Engine/Audio/AuModules.h"
#include "Engine/Audio/AuMultiPoint.h"
#include "Engine/Audio/AuScript.h"
#include "tests/Engine/Audio/AuFrameClock.h"
#include "tests/Engine/Audio/AuScriptBuilder.h"

namespace {

using namespace Audio;

class AuMultiPointTest : public testing::Test {
protected:
    void SetUp() override {
        m_clock.Start();
        ContextGet().m_running.store(true, std::memory_order_release);
        AudioCacheStartup();
        AuTest::ScriptBuilder b;
        m_assets.Put(u"Script\\river.amx", b.Write());
    }
    void TearDown() override {
        AudioSetUnitScale(1.0f);  // the modules' scale, when a test installed them
        MultiPointSourcesClear();
        AuScriptsShutdown();
        AuEmittersShutdown();
        AudioCacheFlush();
        ContextGet().m_running.store(false, std::memory_order_release);
        m_clock.Stop();
    }
    CMultiPointSource* Source(int32_t mode, float limit, const std::vector<AuVec3>& points) {
        CMultiPointSource* s = MultiPointSourceCreate(u"Script\\river.amx", ++m_nextId, mode, limit);
        EXPECT_NE(s, nullptr);
        for (size_t i = 0; i < points.size(); ++i)
            MultiPointSourceSetPoint(s, static_cast<uint32_t>(i), points[i]);
        return s;
    }
    AuTest::FrameClock m_clock;
    AuTest::MemoryAssets m_assets;
    uint32_t m_nextId = 0;
};

void ExpectAt(const AuVec3& got, const AuVec3& want) {
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
}

TEST_F(AuMultiPointTest, EachModePlacesTheEmitter) {
    const AuVec3 none = MultiPointNoPoint();
    struct Case {
        int32_t mode;
        float limit;
        std::vector<AuVec3> points;
        AuVec3 listener;
        AuVec3 expected;
    } cases[] = {
        {INTERP_NEAREST, 20.0f, {{10, 0, 0}, {5, 0, 0}, {50, 0, 0}}, {0, 0, 0}, {5, 0, 0}},
        {INTERP_NEAREST, 5.0f, {{5, 0, 0}}, {0, 0, 0}, none},  // exactly at the limit: ignored
        {INTERP_AVERAGE, 30.0f, {{10, 0, 0}, {20, 0, 0}, {90, 0, 0}}, {0, 0, 0}, {15, 0, 0}},
        {INTERP_SEGMENT, 30.0f, {{10, -5, 0}, {10, 5, 0}}, {0, 0, 0}, {10, 0, 0}},
        {INTERP_SEGMENT, 30.0f, {{10, -5, 0}, {10, 5, 0}}, {0, 20, 0}, {10, 5, 0}},  // clamped to an end
        {INTERP_SEGMENT, 30.0f, {{10, 0, 0}, {10, 50, 0}}, {0, 0, 0}, {10, 0, 0}},   // one inside
        {INTERP_SEGMENT, 30.0f, {{20, 0, 0}, {12, 0, 0}, {10, 0, 0}}, {0, 0, 0}, {10, 0, 0}},  // the two nearest
    };
    for (const Case& c : cases) {
        CMultiPointSource* s = Source(c.mode, c.limit, c.points);
        MultiPointSourcesUpdate(c.listener, 0.01f);
        ExpectAt(s->GetPosition(), c.expected);  // the first placement jumps
    }
}

// Without a nearby point the average keeps its previous targets; the
// nearest mode heads for the no-point marker.
TEST_F(AuMultiPointTest, NoPointInRange) {
    CMultiPointSource* average = Source(INTERP_AVERAGE, 30.0f, {{10, 0, 0}});
    CMultiPointSource* nearest = Source(INTERP_NEAREST, 30.0f, {{10, 0, 0}});
    MultiPointSourcesUpdate(AuVec3{0, 0, 0}, 0.01f);
    MultiPointSourcesUpdate(AuVec3{500, 0, 0}, 2.0f);
    ExpectAt(average->GetTarget(), AuVec3{10, 0, 0});
    ExpectAt(average->GetPosition(), AuVec3{10, 0, 0});
    EXPECT_TRUE(std::isfinite(average->GetPosition().x));
    ExpectAt(nearest->GetTarget(), MultiPointNoPoint());
}

TEST_F(AuMultiPointTest, LaterPlacementsGlideByMode) {
    struct Case {
        int32_t mode;
        float seconds;  // the mode's glide
    } cases[] = {{INTERP_NEAREST, 0.01f}, {INTERP_AVERAGE, 1.0f}, {INTERP_SEGMENT, 0.5f}};
    for (const Case& c : cases) {
        CMultiPointSource* s = Source(c.mode, 100.0f, {{10, 0, 0}});
        MultiPointSourcesUpdate(AuVec3{0, 0, 0}, 0.001f);
        MultiPointSourceSetPoint(s, 0, AuVec3{20, 0, 0});
        MultiPointSourcesUpdate(AuVec3{0, 0, 0}, c.seconds / 2.0f);
        EXPECT_NEAR(s->GetPosition().x, 15.0f, 0.01f) << c.mode;
        MultiPointSourcesUpdate(AuVec3{0, 0, 0}, c.seconds / 2.0f);
        EXPECT_NEAR(s->GetPosition().x, 20.0f, 0.01f) << c.mode;
        ExpectAt(s->GetEmitter()->GetEmitterPosition(), AuVec3{0, 0, 0});  // the audio side syncs next frame
    }
}

TEST_F(AuMultiPointTest, ASourceEmptiedInAFrameGoesAtTheNextUpdate) {
    CMultiPointSource* s = Source(INTERP_NEAREST, 100.0f, {{10, 0, 0}});
    const uint32_t id = m_nextId;
    MultiPointSourceRemovePoint(s, 7);  // not there: nothing
    MultiPointSourceRemovePoint(s, 0);
    MultiPointSourceSetPoint(s, 1, AuVec3{3, 0, 0});
    MultiPointSourcesUpdate(AuVec3{0, 0, 0}, 0.01f);
    EXPECT_FALSE(MultiPointSourceExists(id));
    EXPECT_EQ(MultiPointSourceCreate(u"Script\\river.amx", id, 9, 10.0f), nullptr);  // no such mode
    EXPECT_EQ(MultiPointSourceCreate(u"Script\\river.amx", id, INTERP_NEAREST, 0.0f), nullptr);
    EXPECT_NE(MultiPointSourceCreate(u"Script\\river.amx", id, INTERP_NEAREST, 10.0f), nullptr);
    EXPECT_EQ(MultiPointSourcesCount(), 1u);
}

// The engine's game-side point calls: the first point of an id makes the
// source, later ones and removals change it, an event runs a handler.
TEST_F(AuMultiPointTest, TheGamesPointCallsMakeAndMoveASource) {
    AuTest::ScriptBuilder b;
    b.Handler(Token64("ring"), AuTest::Code().Count(Token64("rings")).Bytes());
    m_assets.Put(u"Script\\bells.amx", b.Write());
    AuModulesInstall();
    CContextVaraThread& game = AudioContext();
    const float limit = 50.0f;
    uint32_t limitBits;
    std::memcpy(&limitBits, &limit, 4);
    const float near[3] = {3, 0, 0};
    const float far[3] = {9, 0, 0};
    EXPECT_TRUE(game.PlayMultiPointSource(u"Script\\bells.amx", 5, 1, far, INTERP_NEAREST, limitBits));
    EXPECT_TRUE(game.PlayMultiPointSource(u"Script\\bells.amx", 5, 2, near, INTERP_AVERAGE, 1));
    game.SetSourcePoint(5, 3, far);
    game.SetSourcePoint(6, 1, far);  // no such source
    ASSERT_EQ(MultiPointSourcesCount(), 1u);
    CMultiPointSource* s = MultiPointSourceFind(5);
    EXPECT_EQ(s->GetPointCount(), 3u);
    AuHooks().EmittersGameUpdate();
    ExpectAt(s->GetPosition(), AuVec3{3, 0, 0});  // the nearest: the mode of the first call holds
    const uint32_t ring[3] = {Token64("ring").Low(), Token64("ring").High(), 0};
    game.SendSourceEvent(5, ring[0], ring[1], ring[2]);
    AuScriptsUpdate();
    AuScriptsUpdate();
    EXPECT_EQ(s->GetScript()->GetPropertyNumber(Token64("rings")), 1.0f);
    for (uint32_t key = 1; key <= 3; ++key)
        game.RemoveSourcePoint(5, key);
    AuHooks().EmittersGameUpdate();
    EXPECT_FALSE(MultiPointSourceExists(5));
    AuSetEngineHooks(nullptr);
}

}  // namespace
