// Emitters and their sub-emitters: the game's block copied by the audio
// thread, the default sub-emitter rule, where each sub-emitter is placed and
// scanned, removal, and the game thread moving emitters while frames run.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuEmitter.h"
#include "tests/Engine/Audio/AuFrameClock.h"

namespace {

using namespace Audio;

class SubEmitterListener final : public ISubEmitterNotify {
public:
    void OnSubEmitterUpdate(uint32_t, const SubEmitterKey&, const AuVec3& position, float, bool inUse) override {
        ++updates;
        last = position;
        lastInUse = inUse;
    }
    void OnSubEmitterRemoved(uint32_t, const SubEmitterKey&) override { ++removed; }
    int updates = 0;
    int removed = 0;
    AuVec3 last;
    bool lastInUse = false;
};

class AuEmitterTest : public testing::Test {
protected:
    void SetUp() override { m_clock.Start(); }
    void TearDown() override {
        AuEmittersShutdown();
        AudioSetUnitScale(1.0f);
        m_clock.Stop();
    }
    void Frame() {
        m_clock.Frame(10);
        AuEmittersUpdate();
    }
    AuTest::FrameClock m_clock;
};

TEST_F(AuEmitterTest, OneDefaultSubEmitterOnlyWhileNothingElseExists) {
    CEmitter* e = AudioCreateEmitter(nullptr, true);
    Frame();
    ASSERT_EQ(e->GetSubEmitterCount(), 1u);
    EXPECT_FALSE(e->GetSubEmitter(0)->GetKey().soundId.IsValid());
    e->AcquireSubEmitter(Token64("step"), TOKEN64_INVALID);
    EXPECT_EQ(e->GetSubEmitterCount(), 2u);
    Frame();
    ASSERT_EQ(e->GetSubEmitterCount(), 1u);  // the default has gone
    EXPECT_EQ(e->GetSubEmitter(0)->GetKey().soundId, Token64("step"));
    e->ReleaseSubEmitter(Token64("step"), TOKEN64_INVALID);
    Frame();
    EXPECT_EQ(e->GetSubEmitterCount(), 1u);  // the last one stays
    // Asking for a key creates its sub-emitter.
    e->GetSubEmitterOcclusion(Token64("bell"), TOKEN64_INVALID);
    EXPECT_EQ(e->GetSubEmitterCount(), 2u);
    e->ReleaseSubEmitters();
    Frame();
    EXPECT_EQ(e->GetSubEmitterCount(), 1u);
    e->Release();
}

// Where a sub-emitter sits and what its scan aims at, by bounds and bone.
TEST_F(AuEmitterTest, SubEmittersArePlacedByBoundsAndBones) {
    AudioSetUnitScale(2.0f);
    struct Case {
        AuVec3 bounds;
        float size;
        AuVec3 bone;  // the reported position of bone "hand"; zero: none
        AuVec3 position;
        AuVec3 target;
        float targetSize;
    } cases[] = {
        {{0, 0, 0}, 1.0f, {0, 0, 0}, {2, 4, 6}, {0, 0, 0}, 2.0f},     // an unknown bone keeps a zero centre
        {{1, 1, 1}, 1.0f, {0, 0, 0}, {2, 4, 6}, {2, 2, 2}, 2.0f},     // the bounds, scaled
        {{1, 1, 1}, 1.0f, {9, 8, 7}, {9, 8, 7}, {9, 8, 7}, 0.0f},     // a known bone
    };
    for (const Case& c : cases) {
        CEmitter* e = AudioCreateEmitter(nullptr, true);
        e->SetPosition(AuVec3{1, 2, 3});
        e->SetBounds(c.bounds.x, c.bounds.y, c.bounds.z, c.size);
        const Token64 bone = Token64("hand");
        // Registered at the emitter's first position (still zero here); the
        // game's report comes as a bone position command does.
        e->AcquireSubEmitter(Token64("s"), bone);
        if (c.bone.x != 0.0f) {
            const float at[3] = {c.bone.x, c.bone.y, c.bone.z};
            AuBonePositionSet(bone.Low(), bone.High(), e->GetUniqueId(), at);
        }
        Frame();
        CSubEmitter* sub = e->FindSubEmitter(Token64("s"), bone);
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->GetPosition().x, c.position.x);
        EXPECT_EQ(sub->GetPosition().z, c.position.z);
        EXPECT_EQ(sub->GetScanTarget().x, c.target.x);
        EXPECT_EQ(sub->GetScanTarget().y, c.target.y);
        EXPECT_EQ(sub->GetScanSize(), c.targetSize);
        e->ReleaseSubEmitter(Token64("s"), bone);
        e->Release();
    }
    // Without a bone the zero bounds centre is the position as well.
    CEmitter* e = AudioCreateEmitter(nullptr, true);
    e->SetPosition(AuVec3{1, 2, 3});
    Frame();
    EXPECT_EQ(e->GetSubEmitter(0)->GetScanTarget().y, 4.0f);
    e->Release();
}

TEST_F(AuEmitterTest, TheAudioSideFollowsTheGameAndTellsListeners) {
    SubEmitterListener listener;
    {
        CCriticalSectionScope scope(ContextGet().m_listenerLock);
        ContextGet().m_subEmitterListeners.Add(&listener);
    }
    CEmitter* e = AudioCreateEmitter(nullptr, true);
    e->SetPosition(AuVec3{3, 0, 4});
    Frame();
    EXPECT_TRUE(e->IsActive());
    EXPECT_EQ(e->GetAudioPosition().x, 3.0f);
    EXPECT_FLOAT_EQ(e->GetListenerDistance(), 5.0f);
    EXPECT_EQ(listener.last.z, 4.0f);
    e->SetActive(false);
    Frame();
    EXPECT_FALSE(e->IsActive());
    EXPECT_EQ(e->GetActiveFade(), 0.0f);
    e->AcquireSubEmitter(Token64("a"), TOKEN64_INVALID);
    Frame();
    EXPECT_TRUE(listener.lastInUse);
    EXPECT_EQ(listener.removed, 1);  // the default went
    {
        CCriticalSectionScope scope(ContextGet().m_listenerLock);
        ContextGet().m_subEmitterListeners.Clear();
    }
    e->ReleaseSubEmitter(Token64("a"), TOKEN64_INVALID);
    e->Release();
}

// The list keeps an emitter while the game holds it or a sound uses it.
TEST_F(AuEmitterTest, AnEmitterGoesWhenOnlyTheListHoldsIt) {
    const unsigned before = CEmitter::GetLiveCount();
    CEmitter* e = AudioCreateEmitter(nullptr, true);
    Frame();
    e->AcquireSubEmitter(Token64("a"), TOKEN64_INVALID);
    e->Release();
    Frame();
    EXPECT_EQ(AuEmittersCount(), 1u);
    e->ReleaseSubEmitter(Token64("a"), TOKEN64_INVALID);
    Frame();
    EXPECT_EQ(AuEmittersCount(), 0u);
    EXPECT_EQ(CEmitter::GetLiveCount(), before);
}

// Run under the thread sanitizer by tools/sanitize.sh.
TEST_F(AuEmitterTest, TheGameThreadMovesTwoThousandEmittersWhileFramesRun) {
    std::vector<CEmitter*> emitters;
    for (int i = 0; i < 2000; ++i)
        emitters.push_back(AudioCreateEmitter(nullptr, true));
    std::atomic<bool> done{false};
    std::thread game([&] {
        for (int round = 1; round <= 20; ++round)
            for (size_t i = 0; i < emitters.size(); ++i) {
                emitters[i]->SetPosition(AuVec3{static_cast<float>(round), static_cast<float>(i), 0.0f});
                emitters[i]->SetBounds(1.0f, 1.0f, 1.0f, static_cast<float>(round));
                emitters[i]->SetActive(round % 2 == 0);
            }
        done.store(true, std::memory_order_release);
    });
    while (!done.load(std::memory_order_acquire))
        Frame();
    game.join();
    Frame();
    for (size_t i = 0; i < emitters.size(); ++i) {
        EXPECT_EQ(emitters[i]->GetAudioPosition().x, 20.0f);
        EXPECT_EQ(emitters[i]->GetAudioPosition().y, static_cast<float>(i));
        EXPECT_TRUE(emitters[i]->IsActive());
        emitters[i]->Release();
    }
    Frame();
    EXPECT_EQ(AuEmittersCount(), 0u);
}

}  // namespace
