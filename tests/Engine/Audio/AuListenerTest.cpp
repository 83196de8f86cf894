// Bones and rays between the game thread (the test) and the running audio
// thread: the engine runs with fake modules that hand it scan requests and
// keep the answers, a fake scanner casts the rays and a fake bone notify
// reports bone positions.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuEmitter.h"
#include "Engine/Audio/AuListener.h"
#include "tests/Engine/Audio/AuFakes.h"

namespace {

using AuTest::EngineFixture;

AuScanRequest Ray(uint32_t kind, uint32_t id, float x) { return AuScanRequest{kind, id, {x, 0, 0}, {x, 8, 0}}; }

class ListenerHooks final : public AuTest::FakeHooks {
public:
    // The fixture counts frames on its own hooks.
    void MixerUpdate() override { counter->frames.fetch_add(1); }
    void HandScanRequests() override { AuScanHandOff(); }
    void ScanRequestsGameUpdate() override { AuScanRequestsGameUpdate(); }
    void BonePosition(uint32_t a, uint32_t b, uint32_t owner, const float* position) override {
        AuBonePositionSet(a, b, owner, position);
    }
    void BonePositionsGameUpdate() override { AuBonePositionsGameUpdate(); }
    float GetDistanceScale() override { return 2.0f; }
    bool ReverbTakeScanRequest(AuScanRequest* out) override { return Take(&reverbRays, out); }
    bool EmittersTakeScanRequest(AuScanRequest* out) override {
        if (!emitterScans)
            return Take(&emitterRays, out);
        Audio::EmitterScanRequest r;
        if (!Audio::EmitterScanPopRequest(&r))
            return false;
        *out = AuScanRequest{0, r.serial, {r.start[0], r.start[1], r.start[2]}, {r.end[0], r.end[1], r.end[2]}};
        return true;
    }
    void ReverbPutScanResult(const AuScanResult& result) override { Keep(&reverbAnswers, result); }
    void EmittersPutScanResult(const AuScanResult& result) override {
        if (!emitterScans) {
            Keep(&emitterAnswers, result);
            return;
        }
        Audio::EmitterScanResult back{};
        back.hit = result.hit;
        back.serial = result.requestId;
        std::memcpy(back.point, result.point, sizeof back.point);
        back.areaId = (uint64_t{result.answer2[1]} << 32) | result.answer2[0];
        Audio::EmitterScanPushResult(back);
    }
    // The emitters' frame; a sub-emitter on a bone is acquired there first.
    void ListenerAndEmittersUpdate() override {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (acquire)
                acquire->AcquireSubEmitter(Token64("step"), bone);
            for (Audio::CEmitter* e : acquireAll)
                e->AcquireSubEmitter(Token64("step"), bone);
            acquireAll.clear();
            if (release)
                release->ReleaseSubEmitter(Token64("step"), bone);
            acquire = release = nullptr;
        }
        Audio::AuEmittersUpdate();
    }
    std::vector<AuScanResult> Answers(std::vector<AuScanResult>* from) {
        std::lock_guard<std::mutex> lock(mutex);
        return *from;
    }

    std::mutex mutex;
    std::deque<AuScanRequest> reverbRays;
    std::deque<AuScanRequest> emitterRays;
    std::vector<AuScanResult> reverbAnswers;
    std::vector<AuScanResult> emitterAnswers;
    Audio::CEmitter* acquire = nullptr;
    std::vector<Audio::CEmitter*> acquireAll;
    Audio::CEmitter* release = nullptr;
    Token64 bone = Token64("hand");
    AuTest::FakeHooks* counter = nullptr;
    // The emitters' own scanners ask and are answered, as in the engine.
    bool emitterScans = false;

private:
    bool Take(std::deque<AuScanRequest>* from, AuScanRequest* out) {
        std::lock_guard<std::mutex> lock(mutex);
        if (from->empty())
            return false;
        *out = from->front();
        from->pop_front();
        return true;
    }
    void Keep(std::vector<AuScanResult>* to, const AuScanResult& result) {
        std::lock_guard<std::mutex> lock(mutex);
        to->push_back(result);
    }
};

// Hits one unit further along x than the ray starts, on material "wood".
class FakeScanner final : public Audio::IAuScanner {
public:
    void CastRay(const AuScanRequest& request, uint32_t answer[10]) override {
        rays.push_back(request);
        answer[0] = 1;
        answer[2] = Token64("wood").Low();
        answer[3] = Token64("wood").High();
        const float at[3] = {request.start[0] + 1.0f, request.start[1], request.start[2]};
        std::memcpy(answer + 4, at, sizeof at);
        answer[8] = 42;
    }
    uint64_t QueryListener(const float position[3]) override {
        listener[0] = position[0];
        return 77;
    }
    std::vector<AuScanRequest> rays;
    float listener[1] = {};
};

class FakeBones final : public IAuBoneNotify {
public:
    bool GetBonePosition(uint32_t a, uint32_t b, float out[3]) override {
        ++asked;
        EXPECT_EQ((uint64_t{b} << 32) | a, Token64("hand").Bits());
        out[0] = 1.0f;
        out[1] = 2.0f;
        out[2] = 3.0f;
        return true;
    }
    int asked = 0;
};

class Positions final : public Audio::ISubEmitterNotify {
public:
    void OnSubEmitterUpdate(uint32_t, const Audio::SubEmitterKey& key, const AuVec3& position, float, bool) override {
        std::lock_guard<std::mutex> lock(mutex);
        if (key.boneId == Token64("hand"))
            last = position;
    }
    void OnSubEmitterRemoved(uint32_t, const Audio::SubEmitterKey&) override {}
    AuVec3 Last() {
        std::lock_guard<std::mutex> lock(mutex);
        return last;
    }
    std::mutex mutex;
    AuVec3 last;
};

// Once the wall stands east of the listener, a ray that ends beyond it hits
// it, in another area than the listener's.
class WallScanner final : public Audio::IAuScanner {
public:
    void CastRay(const AuScanRequest& request, uint32_t answer[10]) override {
        if (!wall || request.end[0] <= 10.0f)
            return;
        answer[0] = 1;
        const float at[3] = {10.0f, request.end[1] / 2, request.end[2] / 2};
        std::memcpy(answer + 4, at, sizeof at);
        answer[8] = 42;
    }
    uint64_t QueryListener(const float*) override { return 77; }
    bool wall = false;
};

// The occlusion each sub-emitter last reported, by its emitter.
class Occlusions final : public Audio::ISubEmitterNotify {
public:
    void OnSubEmitterUpdate(uint32_t id, const Audio::SubEmitterKey&, const AuVec3&, float occlusion, bool) override {
        std::lock_guard<std::mutex> lock(mutex);
        last[id] = occlusion;
    }
    void OnSubEmitterRemoved(uint32_t, const Audio::SubEmitterKey&) override {}
    float Of(uint32_t id) {
        std::lock_guard<std::mutex> lock(mutex);
        return last.count(id) ? last[id] : -1.0f;
    }
    std::mutex mutex;
    std::map<uint32_t, float> last;
};

class AuListenerTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        m_listenerHooks.counter = &m_hooks;
        AuSetEngineHooks(&m_listenerHooks);
    }
    void TearDown() override {
        EngineFixture::TearDown();
        AuListenerGameClear();
        // The emitters' own rays were never taken here.
        Audio::EmitterScanClearRings();
    }
    ListenerHooks m_listenerHooks;
};

TEST_F(AuListenerTest, RaysTakeTurnsCrossToTheGameByBudgetAndAnswersReturnToTheirRequester) {
    ListenerHooks& hooks = m_listenerHooks;
    hooks.reverbRays = {Ray(1, 10, 2), Ray(1, 11, 4), Ray(1, 12, 6)};
    hooks.emitterRays = {Ray(0, 20, NAN), Ray(0, 21, 8), Ray(0, 22, 10), Ray(0, 23, 12), Ray(0, 24, 14),
                         Ray(0, 25, 16)};
    Start();
    FakeScanner scanner;
    Audio::CContextVaraThread& game = AudioContext();
    game.SetScanner(&scanner);
    // Seven handed over, as many as the game's ring holds: reverb and
    // emitters in turn, the emitters when the reverb has none.
    RunFrame();
    game.Update();
    // Seven wait (the others stay with their requesters until the game has
    // room); at the normal quality two a frame, the one that is not a number
    // counting against them.
    EXPECT_EQ(AuScanBudget(2), 2u);
    ASSERT_EQ(scanner.rays.size(), 1u);
    EXPECT_EQ(scanner.rays[0].id, 10u);
    EXPECT_EQ(scanner.rays[0].start[0], 1.0f);  // game units: halved
    EXPECT_EQ(AuScanWaitingCount(), 5u);
    game.Update();
    ASSERT_EQ(scanner.rays.size(), 3u);
    EXPECT_EQ(scanner.rays[1].id, 11u);
    EXPECT_EQ(scanner.rays[2].id, 21u);
    EXPECT_EQ(Audio::ContextGet().m_scanResult.load(), 77u);
    RunFrame();
    const std::vector<AuScanResult> reverb = hooks.Answers(&hooks.reverbAnswers);
    const std::vector<AuScanResult> emitters = hooks.Answers(&hooks.emitterAnswers);
    ASSERT_EQ(reverb.size(), 2u);
    ASSERT_EQ(emitters.size(), 1u);
    EXPECT_EQ(reverb[0].requestId, 10u);
    EXPECT_EQ(reverb[0].requestKind, 1u);
    EXPECT_EQ(reverb[0].point[0], 4.0f);  // (1 + 1) in game units, doubled back
    EXPECT_EQ(reverb[0].start[0], 2.0f);
    EXPECT_EQ(Token64((uint64_t{reverb[0].answer[1]} << 32) | reverb[0].answer[0]), Token64("wood"));
    EXPECT_EQ(emitters[0].requestId, 21u);
    EXPECT_EQ(emitters[0].answer2[0], 42u);
    game.SetScanner(nullptr);
}

TEST_F(AuListenerTest, ARaysBudgetFollowsTheQuality) {
    const unsigned budgets[] = {1, 1, 2, 3, 4, 4};
    for (int quality = 0; quality < 6; ++quality)
        EXPECT_EQ(AuScanBudget(quality), budgets[quality]) << quality;
}

TEST_F(AuListenerTest, ASubEmitterFollowsItsBoneUntilTheGameStopsAsking) {
    ListenerHooks& hooks = m_listenerHooks;
    Start();
    Audio::CContextVaraThread& game = AudioContext();
    Positions positions;
    game.AddSubEmitterNotify(&positions);
    FakeBones bones;
    Audio::CEmitter* e = Audio::AudioCreateEmitter(&bones, true);
    EXPECT_TRUE(AuBoneOwnerIsAsked(e->GetUniqueId()));
    e->SetPosition(AuVec3{5, 0, 0});
    {
        std::lock_guard<std::mutex> lock(hooks.mutex);
        hooks.acquire = e;
    }
    RunFrame();  // the bone registers; until the game answers the emitter stands for it
    EXPECT_EQ(positions.Last().x, 5.0f);
    game.Update();  // the registration arrives and the bone is asked at once
    EXPECT_EQ(bones.asked, 1);
    RunFrame();
    EXPECT_EQ(positions.Last().x, 2.0f);  // doubled to audio units
    EXPECT_EQ(positions.Last().z, 6.0f);
    e->Detach();
    EXPECT_FALSE(AuBoneOwnerIsAsked(e->GetUniqueId()));
    game.Update();
    EXPECT_EQ(bones.asked, 1);
    RunFrame();
    EXPECT_EQ(positions.Last().x, 2.0f);  // the last position stays
    {
        std::lock_guard<std::mutex> lock(hooks.mutex);
        hooks.release = e;
    }
    e->Release();
    RunFrame();
    EXPECT_EQ(Audio::AuEmittersCount(), 0u);
    game.RemoveSubEmitterNotify(&positions);
}

// An emitter heard in the open and then behind a wall, scanned after five
// others in each round, is heard occluded however seldom the game casts the
// rays: six game frames to each audio frame (as at the normal rates), one to
// each, one to every second and every fourth audio frame (a slow machine's).
TEST_F(AuListenerTest, AnEmitterBehindAWallIsOccludedHoweverSlowTheGamesFrames) {
    ListenerHooks& hooks = m_listenerHooks;
    hooks.emitterScans = true;
    hooks.bone = TOKEN64_INVALID;
    Start();
    Audio::CContextVaraThread& game = AudioContext();
    WallScanner scanner;
    game.SetScanner(&scanner);
    Occlusions occlusions;
    game.AddSubEmitterNotify(&occlusions);
    // RunFrame runs two audio frames of 25 ms.
    struct Case {
        unsigned gameFrames;
        unsigned runFrames;
    } cases[] = {{12, 1}, {2, 1}, {1, 1}, {1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gameFrames << " game frames to " << 2 * c.runFrames << " audio frames");
        // All sound from the same frame on; the first made is scanned last
        // in each round.
        std::vector<Audio::CEmitter*> emitters;
        for (int i = 0; i < 6; ++i) {
            emitters.push_back(Audio::AudioCreateEmitter(nullptr, true));
            emitters.back()->SetPosition(i == 0 ? AuVec3{40, 0, 3.5f} : AuVec3{-20.0f - 4.0f * i, 2.0f * i, 3.5f});
        }
        {
            std::lock_guard<std::mutex> lock(hooks.mutex);
            hooks.acquireAll = emitters;
        }
        const uint32_t hidden = emitters[0]->GetUniqueId();
        scanner.wall = false;
        for (unsigned ran = 0; ran < 10; ran += c.runFrames) {
            for (unsigned k = 0; k < c.runFrames; ++k)
                RunFrame();
            for (unsigned k = 0; k < c.gameFrames; ++k)
                game.Update();
        }
        EXPECT_EQ(occlusions.Of(hidden), 0.0f);
        scanner.wall = true;
        // At most three seconds: 60 RunFrames.
        unsigned ran = 0;
        for (; ran < 60 && occlusions.Of(hidden) < 0.75f; ran += c.runFrames) {
            for (unsigned k = 0; k < c.runFrames; ++k)
                RunFrame();
            for (unsigned k = 0; k < c.gameFrames; ++k)
                game.Update();
        }
        std::printf("  %u game frames to %u audio frames: %s %u audio frames after the wall stood\n", c.gameFrames,
                    2 * c.runFrames, occlusions.Of(hidden) >= 0.75f ? "occluded" : "still open", 2 * ran);
        EXPECT_GE(occlusions.Of(hidden), 0.75f);
        for (size_t i = 1; i < emitters.size(); ++i)
            EXPECT_EQ(occlusions.Of(emitters[i]->GetUniqueId()), 0.0f) << i;
        // Moved out from behind the wall, it is heard in the open as soon:
        // the rays still waiting for the game are asked from where it is.
        const unsigned occludedAfter = ran;
        emitters[0]->SetPosition(AuVec3{-40, 0, 3.5f});
        for (ran = 0; ran < 60 && occlusions.Of(hidden) > 0.25f; ran += c.runFrames) {
            for (unsigned k = 0; k < c.runFrames; ++k)
                RunFrame();
            for (unsigned k = 0; k < c.gameFrames; ++k)
                game.Update();
        }
        std::printf("  %u game frames to %u audio frames: %s %u audio frames after it left the wall\n", c.gameFrames,
                    2 * c.runFrames, occlusions.Of(hidden) <= 0.25f ? "open" : "still occluded", 2 * ran);
        EXPECT_LE(occlusions.Of(hidden), 0.25f);
        EXPECT_LE(ran, occludedAfter + 4);
        for (Audio::CEmitter* e : emitters) {
            {
                std::lock_guard<std::mutex> lock(hooks.mutex);
                hooks.release = e;
            }
            RunFrame();
            e->Release();
        }
        // The rays still asked for them are cast for nobody.
        for (int k = 0; k < 8; ++k) {
            RunFrame();
            game.Update();
        }
        EXPECT_EQ(Audio::AuEmittersCount(), 0u);
    }
    game.RemoveSubEmitterNotify(&occlusions);
    game.SetScanner(nullptr);
}

}  // namespace
