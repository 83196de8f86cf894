// Occlusion scanning against a game side that casts its rays at an analytic
// scene (boxes with an area id each), with a reference evaluator of the
// occlusion figure: the wall's figure reached in 0.2 s, the distance gates,
// the direction walk, the round robin of seven and the refused coordinates.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Engine/Audio/AuEmitter.h"
#include "tests/Engine/Audio/AuFrameClock.h"
#include "tests/Support/LogCapture.h"

namespace {

using namespace Audio;

struct Box {
    AuVec3 min;
    AuVec3 max;
    uint64_t areaId;
};

// The game side: each ray against every box (slab test), the nearest hit.
class Scene {
public:
    std::vector<Box> boxes;
    std::vector<EmitterScanRequest> seen;

    void Answer() {
        EmitterScanRequest r;
        while (EmitterScanPopRequest(&r)) {
            seen.push_back(r);
            EmitterScanResult result{};
            result.serial = r.serial;
            float best = 2.0f;
            for (const Box& b : boxes) {
                const float t = Hit(r, b);
                if (t < best) {
                    best = t;
                    result.hit = 1;
                    result.areaId = b.areaId;
                    for (int k = 0; k < 3; ++k)
                        result.point[k] = r.start[k] + (r.end[k] - r.start[k]) * t;
                }
            }
            EmitterScanPushResult(result);
        }
    }

private:
    static float Hit(const EmitterScanRequest& r, const Box& b) {
        const float lo[3] = {b.min.x, b.min.y, b.min.z};
        const float hi[3] = {b.max.x, b.max.y, b.max.z};
        float enter = 0.0f;
        float leave = 1.0f;
        for (int k = 0; k < 3; ++k) {
            const float d = r.end[k] - r.start[k];
            if (std::fabs(d) < 1e-9f) {
                if (r.start[k] < lo[k] || r.start[k] > hi[k])
                    return 2.0f;
                continue;
            }
            float t0 = (lo[k] - r.start[k]) / d;
            float t1 = (hi[k] - r.start[k]) / d;
            if (t0 > t1)
                std::swap(t0, t1);
            enter = std::max(enter, t0);
            leave = std::min(leave, t1);
        }
        return enter <= leave ? enter : 2.0f;
    }
};

// The occlusion figure for a focus at the origin, every result a counting
// hit, as the scanner should compute it.
float ReferenceOcclusion(const AuVec3& target, float distance, bool sameArea) {
    const float b = target.z - 2.5f;
    const float n = std::clamp((distance - 3.0f) / 247.0f, 0.0f, 1.0f);
    const float o = sameArea ? n * 0.5f + 0.3f : n * 0.2f + 0.75f;
    const float slope = std::fabs(-1.0f - b) / std::max(std::hypot(target.x, target.y), 0.001f);
    return std::min(1.0f, o + 0.5f * slope);
}

class AuEmitterScanTest : public testing::Test {
protected:
    void SetUp() override {
        m_clock.Start();
        AudioSetUnitScale(1.0f);  // the scene is in the engine's own units
        EmitterScanSetListenerAreaId(1);
    }
    void TearDown() override {
        for (CEmitter* e : m_emitters)
            e->Release();
        AuEmittersShutdown();
        m_clock.Stop();
    }
    CEmitter* Emitter(const AuVec3& at, bool inUse) {
        CEmitter* e = AudioCreateEmitter(nullptr, true);
        e->SetPosition(at);
        if (inUse)
            e->AcquireSubEmitter(Token64("s"), TOKEN64_INVALID);
        m_emitters.push_back(e);
        return e;
    }
    void Frame(uint32_t ms = 20) {
        m_clock.Frame(ms);
        AuEmittersUpdate();
        m_scene.Answer();
    }
    const CEmitterScanner& Scanner(CEmitter* e) { return e->GetSubEmitter(0)->GetScanner(); }

    AuTest::FrameClock m_clock;
    Scene m_scene;
    std::vector<CEmitter*> m_emitters;
};

TEST_F(AuEmitterScanTest, AWallRampsTheOcclusionToItsFigureInAFifthOfASecond) {
    m_scene.boxes.push_back(Box{{9.0f, -50.0f, -50.0f}, {10.0f, 50.0f, 50.0f}, 7});
    const AuVec3 at{20.0f, 0.0f, 3.5f};
    CEmitter* e = Emitter(at, true);
    Frame();
    Frame();  // the first answer arrives
    Frame();
    ASSERT_GE(Scanner(e).GetResultCount(), 1u);
    EXPECT_EQ(Scanner(e).GetHitCount(), Scanner(e).GetResultCount());
    const float figure = ReferenceOcclusion(e->GetSubEmitter(0)->GetScanTarget(), e->GetSubEmitter(0)->GetFocusDistance(), false);
    EXPECT_NEAR(Scanner(e).ComputeOcclusion(), figure, 1e-5f);
    const float early = e->GetSubEmitterOcclusion(Token64("s"), TOKEN64_INVALID);
    EXPECT_GT(early, 0.0f);
    EXPECT_LT(early, figure);
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_NEAR(e->GetSubEmitterOcclusion(Token64("s"), TOKEN64_INVALID), figure, 1e-5f);
}

// A hit close to the emitter counts only in another area than the listener's.
TEST_F(AuEmitterScanTest, AHitNearTheEmitterCountsOnlyInAnotherArea) {
    for (uint64_t area : {uint64_t{1}, uint64_t{7}}) {
        m_scene.boxes = {Box{{99.0f, -50.0f, -50.0f}, {99.9f, 50.0f, 50.0f}, area}};
        CEmitter* e = Emitter(AuVec3{100.0f, 0.0f, 2.5f}, true);
        for (int i = 0; i < 6; ++i)
            Frame();
        EXPECT_GE(Scanner(e).GetResultCount(), 2u);
        EXPECT_EQ(Scanner(e).GetHitCount() > 0, area != 1) << area;
        e->ReleaseSubEmitter(Token64("s"), TOKEN64_INVALID);
    }
}

TEST_F(AuEmitterScanTest, OnlyDistancesBetweenTheGatesAreScanned) {
    struct Case {
        float distance;
        bool scanned;
    } cases[] = {{2.9f, false}, {3.0f, true}, {250.0f, true}, {250.1f, false}};
    for (const Case& c : cases) {
        m_scene.seen.clear();
        CEmitter* e = Emitter(AuVec3{c.distance, 0.0f, 0.0f}, true);
        Frame();
        Frame();
        bool mine = false;
        for (const EmitterScanRequest& r : m_scene.seen)
            mine = mine || r.serial == Scanner(e).GetSerial();
        EXPECT_EQ(mine, c.scanned) << c.distance;
        e->ReleaseSubEmitter(Token64("s"), TOKEN64_INVALID);
    }
}

// Unused sub-emitters wait 1 + 29 n seconds between results.
TEST_F(AuEmitterScanTest, UnusedSubEmittersWaitLongerFarAway) {
    struct Case {
        float distance;
        float wait;
    } cases[] = {{3.0f, 1.0f}, {250.0f, 30.0f}};
    for (const Case& c : cases) {
        CEmitter* e = Emitter(AuVec3{c.distance, 0.0f, 0.0f}, false);
        Frame();
        const uint32_t serial = Scanner(e).GetSerial();
        std::vector<float> times;
        for (int i = 0; i < static_cast<int>(c.wait * 5.0f * 2.2f); ++i) {
            m_scene.seen.clear();
            Frame(200);
            for (const EmitterScanRequest& r : m_scene.seen)
                if (r.serial == serial)
                    times.push_back(AuTimeGetTotal());
        }
        ASSERT_GE(times.size(), 2u) << c.distance;
        for (size_t i = 1; i < times.size(); ++i)
            EXPECT_GE(times[i] - times[i - 1], c.wait - 0.01f) << c.distance;
        e->Release();
        m_emitters.pop_back();
        Frame();
    }
}

TEST_F(AuEmitterScanTest, HitsWalkTheDirectionsAndAMissStartsOver) {
    m_scene.boxes.push_back(Box{{9.0f, -50.0f, -50.0f}, {10.0f, 50.0f, 50.0f}, 7});
    CEmitter* e = Emitter(AuVec3{20.0f, 0.0f, 0.0f}, true);
    for (int i = 0; i < 14; ++i)
        Frame();
    EXPECT_EQ(Scanner(e).GetHitCount(), 4u);
    const unsigned results = static_cast<unsigned>(m_scene.seen.size());
    ASSERT_GE(results, 12u);
    m_scene.boxes.clear();
    Frame();  // takes the last hit, asks again: a miss
    const unsigned before = Scanner(e).GetDirection();
    Frame();
    EXPECT_EQ(Scanner(e).GetHitCount(), 0u);
    EXPECT_EQ(Scanner(e).GetDirection(), before);  // a miss stays
    EXPECT_EQ(Scanner(e).ComputeOcclusion(), 0.0f);  // no hits: the height term, 0 on one side
}

// The answers come back in the order the round robin asked, which is not
// the order the emitters take their turns in: each scanner takes its own
// answer wherever it waits, so that none of three emitters behind a wall
// starves while the others are answered.
TEST_F(AuEmitterScanTest, EveryScannerTakesItsOwnAnswerWhateverWaitsBeforeIt) {
    m_scene.boxes.push_back(Box{{9.0f, -50.0f, -50.0f}, {10.0f, 50.0f, 50.0f}, 7});
    CEmitter* emitters[3];
    for (int i = 0; i < 3; ++i)
        emitters[i] = Emitter(AuVec3{20.0f, 4.0f * static_cast<float>(i), 3.5f}, true);
    for (int i = 0; i < 30; ++i)
        Frame();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Scanner(emitters[i]).GetResultCount(), 4u) << i;
        EXPECT_EQ(Scanner(emitters[i]).GetHitCount(), 4u) << i;
        EXPECT_GT(emitters[i]->GetSubEmitterOcclusion(Token64("s"), TOKEN64_INVALID), 0.75f) << i;
    }
}

TEST_F(AuEmitterScanTest, AFrameQueuesAtMostSevenRequestsInTurn) {
    for (int i = 0; i < 20; ++i)
        Emitter(AuVec3{10.0f + static_cast<float>(i), 5.0f, 0.0f}, true);
    std::vector<uint32_t> serials;
    for (int frame = 0; frame < 3; ++frame) {
        m_scene.seen.clear();
        Frame();
        EXPECT_LE(m_scene.seen.size(), 7u);
        for (const EmitterScanRequest& r : m_scene.seen)
            serials.push_back(r.serial);
    }
    std::sort(serials.begin(), serials.end());
    serials.erase(std::unique(serials.begin(), serials.end()), serials.end());
    EXPECT_EQ(serials.size(), 20u);  // three frames of seven reach all twenty
}

TEST_F(AuEmitterScanTest, CoordinatesThatAreNotNumbersQueueNothing) {
    CLogCapture log;
    CEmitter* e = Emitter(AuVec3{10.0f, 0.0f, 0.0f}, true);
    e->SetBounds(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f, 1.0f);
    Frame();
    Frame();
    EXPECT_TRUE(m_scene.seen.empty());
    bool logged = false;
    for (const std::string& line : CLogCapture::Take())
        logged = logged || line.find("End coordinate of emitter scan request is NaN or Inf.") != std::string::npos;
    EXPECT_TRUE(logged);
    // A scan target of exactly zero is never scanned.
    CEmitter* zero = Emitter(AuVec3{0.0f, 0.0f, 0.0f}, true);
    Frame();
    Frame();
    for (const EmitterScanRequest& r : m_scene.seen)
        EXPECT_NE(r.serial, Scanner(zero).GetSerial());
}

}  // namespace

// A new scanner starts from the state of the nearest one with four results
// within 10 units (its results and hits), wherever the two sit in space and
// after the lender moved; farther away it starts gathering its own.
TEST_F(AuEmitterScanTest, ANewScannerStartsFromAFullScannerWithinTenUnitsWhereverItMoved) {
    m_scene.boxes.push_back(Box{{9.0f, -50.0f, -50.0f}, {10.0f, 50.0f, 50.0f}, 7});
    CEmitter* lender = Emitter(AuVec3{19.0f, 0.0f, 3.5f}, true);
    Emitter(AuVec3{300.0f, 0.0f, 3.5f}, false);  // never scanned: gathers for ever
    for (int i = 0; i < 30; ++i)
        Frame();
    ASSERT_EQ(Scanner(lender).GetResultCount(), 4u);
    ASSERT_EQ(Scanner(lender).GetHitCount(), 4u);
    struct Case {
        AuVec3 lenderAt, at;
        bool borrows;
    };
    const Case cases[] = {
        {{19.0f, 0.0f, 3.5f}, {21.0f, 0.0f, 3.5f}, true},
        {{19.0f, 0.0f, 3.5f}, {28.9f, 0.0f, 3.5f}, true},
        {{19.0f, 0.0f, 3.5f}, {19.0f, -9.5f, 1.0f}, true},
        {{19.0f, 0.0f, 3.5f}, {29.1f, 0.0f, 3.5f}, false},
        {{19.0f, 0.0f, 3.5f}, {19.0f, 12.0f, 3.5f}, false},
        {{45.0f, 0.0f, 3.5f}, {50.0f, 0.0f, 3.5f}, true},
        {{45.0f, 0.0f, 3.5f}, {25.0f, 0.0f, 3.5f}, false},
    };
    for (const Case& c : cases) {
        lender->SetPosition(c.lenderAt);
        Frame();
        CEmitter* e = AudioCreateEmitter(nullptr, true);
        e->SetPosition(c.at);
        m_clock.Frame(20);
        AuEmittersUpdate();  // placed and attached, not answered yet
        EXPECT_EQ(Scanner(e).GetResultCount(), c.borrows ? 4u : 0u) << c.at.x << " " << c.at.y;
        EXPECT_EQ(Scanner(e).GetHitCount(), c.borrows ? 4u : 0u) << c.at.x << " " << c.at.y;
        e->Release();
        Frame();
    }
}
