// Character motion under arbitrary agents: positions, facings and
// velocities of any value (non-finite, huge jumps), movement states,
// locales, frame times and notifications. Every transform given out must be
// valid.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Vara/Animation/AvCharMotion.h"
#include "fuzz/FuzzReader.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

// Drives one CAvCharMotion through up to 2000 steps read from the input. Each step takes an
// operation and a movement state, performs the operation, then refreshes position, velocity,
// facing, speed and frame time before advancing. The motion object sees these values only through
// the CFuzzAgent callbacks, so changing the agent's fields is how the loop feeds it. Two
// transforms are taken per step, and an invalid one aborts.
class CReader : public CFuzzReader {
public:
    using CFuzzReader::CFuzzReader;
    // Braces evaluate left to right, so x, y and z are read in input order; ordinary call
    // arguments would not promise that.
    AvVec3 Vec() { return {Float(), Float(), Float()}; }
};

// Answers each query from plain fields that the loop overwrites. The getters do no checking, so
// bad values reach the motion code untouched.
class CFuzzAgent : public IAvCharMotionHost {
public:
    bool IsPlayer() const override { return player; }
    uint32_t GetLocale() const override { return locale; }
    uint32_t GetProfileValue() const override { return profile; }
    uint32_t GetCharFlags() const override { return flags; }
    bool HasFacingLock() const override { return lock; }
    bool GetFloatRate(float* rate) const override {
        *rate = floatRate;
        return hasRate;
    }
    AvVec3 GetSpeciesModelOffset() const override { return offset; }
    AvSectionPoint GetAgentPosition() const override { return position; }
    AvVec3 GetAgentVelocity() const override { return velocity; }
    AvVec3 GetAgentFacing() const override { return facing; }
    uint32_t GetAgentMedium() const override { return medium; }
    uint32_t GetAgentMovementState() const override { return state; }
    float GetAgentCurrentSpeed() const override { return speed; }
    // The outputs are filled even when the answer is false, and they repeat the actual velocity
    // and facing instead of separate wishes.
    bool GetDesiredMovement(AvVec3* d, AvVec3* f) const override {
        *d = velocity;
        *f = facing;
        return controlled;
    }
    bool GetAttachment(AvSectionPoint* p, AvVec3* f) const override {
        *p = position;
        *f = facing;
        return attached;
    }
    bool HasStopTimer() const override { return timer; }
    // Only records that a timer is wanted; nothing counts down. Operation 7 plays the part of the
    // timer running out, at whatever moment the input picks.
    void AddStopTimer(uint32_t) override { timer = true; }
    void RemoveStopTimer() override { timer = false; }
    // Only 2, 4 and 6 are accepted as turn indices; any other value aborts.
    void OnTurn(int index) override {
        if (index != 2 && index != 4 && index != 6)
            std::abort();
    }

    bool player = false, lock = false, hasRate = true, controlled = false, attached = false, timer = false;
    uint32_t locale = 0, profile = 0, flags = 0, medium = 0, state = 1;
    float floatRate = 0.0f, speed = 0.0f;
    // Init, Reset and the first step's operation run before any vector is read from the input, so
    // these starting values are what they can see.
    AvVec3 offset, velocity, facing{1, 0, 0};
    AvSectionPoint position;
};

void Check(const Matrix43& m) {
    if (!m.IsValid())
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        FuzzBytes walk;
        for (int frame = 0; frame < 40; ++frame) {
            const float values[] = {static_cast<float>(frame * 5), 0.0f, 0.0f, 300.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                                    300.0f, 0.016f};
            walk.push_back(static_cast<uint8_t>(frame % 7 == 0 ? 0 : 1));  // op: frame
            walk.push_back(0);                                              // state 0
            for (float v : values) {
                uint8_t bytes[4];
                std::memcpy(bytes, &v, 4);
                walk.insert(walk.end(), bytes, bytes + 4);
            }
        }
        seeds.Add(walk);
        FuzzBytes jump = walk;
        const float far = 1e30f;
        // Offset 2 skips the operation and state bytes, so the first float of the first record
        // changes from 0 to 1e30.
        std::memcpy(jump.data() + 2, &far, 4);
        seeds.Add(jump);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CReader in(data, size);
    CFuzzAgent agent;
    // Keeps the agent's address; the agent is declared first and so outlives it.
    CAvCharMotion motion(&agent);
    motion.Init();
    motion.Reset();
    Matrix43 out;
    for (int steps = 0; in.More() && steps < 2000; ++steps) {
        const uint8_t op = in.Byte();
        agent.state = in.Byte() % 11;
        // Values 1, 10 and 11 have no case and give a plain frame. The operation runs before the
        // new vectors are read, so SnapFacing or Reset works with the previous step's position and
        // facing but with this step's movement state.
        switch (op % 12) {
        case 0:
            agent.player = !agent.player;
            agent.locale = in.Byte() % 4;
            agent.profile = in.Byte();
            // Fills only bits 24 to 31, so 0x81 becomes 0x81000000. The cast comes first because
            // shifting a promoted signed int that far could overflow.
            agent.flags = static_cast<uint32_t>(in.Byte()) << 24;
            agent.lock = in.Byte() & 1;
            agent.controlled = in.Byte() & 1;
            // True when the low three bits are zero, one byte value in eight, so attachment stays
            // the rarer case.
            agent.attached = (in.Byte() & 7) == 0;
            agent.medium = in.Byte() % 3;
            break;
        case 2:
            motion.SetGliding(in.Byte() & 1);
            break;
        case 3:
            // Set before StartFloating so that a rate query during that call gets the new values.
            agent.floatRate = in.Float();
            agent.hasRate = in.Byte() & 1;
            motion.StartFloating();
            break;
        case 4:
            motion.StopFloating();
            break;
        case 5:
            motion.StartCatchUp();
            break;
        case 6:
            motion.SnapFacing();
            break;
        case 7:
            motion.OnStopTimer();
            // Cleared after the call, so HasStopTimer still gives its earlier answer when
            // OnStopTimer begins.
            agent.timer = false;
            break;
        case 8:
            motion.Reset();
            break;
        case 9:
            agent.offset = in.Vec();
            break;
        default:
            break;
        }
        agent.position.position = in.Vec();
        agent.velocity = in.Vec();
        agent.facing = in.Vec();
        agent.speed = in.Float();
        // Not clamped: negative, huge and non-finite frame times are all passed on.
        const float dt = in.Float();
        motion.Advance(dt);
        motion.GetTransform(&out, {1.0f, 1.0f, 1.0f});
        Check(out);
        // Same motion state, now with an arbitrary scale. If the unit-scale check passed and this
        // one aborts, look at how the scale is handled.
        motion.GetTransform(&out, in.Vec());
        Check(out);
    }
    return 0;
}
