// One frame of the movement update with W held and the steering camera
// turning a little every frame (the input built, the camera forward taken,
// the facing and move computed, the rate limits and thresholds checked, a
// move sent every 120 ms), against a plain vector-math loop that does the
// same normalisations and dot products and nothing else: the floor.

#include <benchmark/benchmark.h>

#include <cmath>

#include "Vara/World/Move/MvCliContext.h"
#include "bench/Support/BenchPlatform.h"

namespace {

using namespace MovementClient;

uint32_t s_nowMs = 1000;
uint32_t BenchClock() { return s_nowMs; }

class CBenchCharacter final : public IMoveCharacter {
public:
    bool IsAlive() const override { return true; }
    bool IsDowned() const override { return false; }
    uint32_t GetMovementMode() const override { return 0; }
    uint32_t GetStateFlags() const override { return 0; }
    bool HasEffect(uint32_t) const override { return false; }
    bool IsHeldByControlEffect() const override { return false; }
    bool IsJumpReady() const override { return true; }
    uint32_t GetAgentId() const override { return 40; }
    uint32_t GetAgentMovementState() const override { return 0; }
    void GetPosition(float out[3]) const override { out[0] = out[1] = 0, out[2] = -200; }
    void GetVelocity(float out[3]) const override { out[0] = out[1] = out[2] = 0; }
    void GetFacing(float out[3]) const override { out[0] = 1, out[1] = out[2] = 0; }
    void GetMoving(float out[3]) const override { out[0] = out[1] = out[2] = 0; }
    float GetSpeed() const override { return 300; }
    bool IsMoveOrderActive() const override { return true; }
    void OrderMove(const float d[3], const float f[3]) override { sum += d[0] + f[1], ++orders; }
    void OrderFace(const float f[3]) override { sum += f[0], ++orders; }
    void OrderTurnRate(float t) override { sum += t, ++orders; }
    void OrderStop() override { ++orders; }
    void OrderUp() override { ++orders; }
    void OrderJump(bool) override { ++orders; }
    void OrderEvade(uint32_t, uint32_t, bool) override { ++orders; }
    void OrderApproachPoint(uint32_t, const float*) override { ++orders; }
    void OrderMoveToPoint(const float*) override { ++orders; }
    void OrderSendCode(uint32_t) override { ++orders; }
    float sum = 0;
    unsigned orders = 0;
};

class CBenchWorld final : public IMoveWorld {
public:
    float camera[3] = {1, 0, -0.2f};
    bool GetCameraForward(float out[3]) override {
        out[0] = camera[0], out[1] = camera[1], out[2] = camera[2];
        return true;
    }
};

bool Normalize(float v[3]) {
    const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(l > 1e-6f))
        return false;
    v[0] /= l, v[1] /= l, v[2] /= l;
    return true;
}

// The camera's yaw for a frame: a slow sweep, two tenths of a degree a frame.
void Sweep(float camera[3], unsigned frame) {
    const float a = static_cast<float>(frame % 3600) * 0.0034906585f;
    camera[0] = std::cos(a), camera[1] = std::sin(a);
}

void FrameOwn(benchmark::State& state) {
    BenchPlatformStartup();
    InputBinding::InputBindingContext()->ReloadActions();
    CBenchCharacter character;
    CBenchWorld world;
    CContext context;
    context.SetWorld(&world);
    context.SetClock(&BenchClock);
    context.Connect(&character);
    context.SetSteerForced(true);
    context.OnActionActivate(ACTION_MOVE_FORWARD);
    unsigned frame = 0;
    for (auto _ : state) {
        Sweep(world.camera, ++frame);
        s_nowMs += 16;
        context.Advance(0.016f);
    }
    benchmark::DoNotOptimize(character.sum);
    state.counters["orders"] = static_cast<double>(character.orders);
    context.Disconnect();
}

// What the frame must compute at the least: the camera forward flattened
// and normalised, the facing checked as a unit vector, the right-hand
// perpendicular normalised, the move composed and normalised, its two dot
// products against the last move sent, and the send every 120 ms.
class CFloorFrame {
public:
    // True when the move goes out (then in move and facing).
    bool Frame(const float camera[3], float move[3], float facing[3]) {
        now += 16;
        float* forward = this->forward;
        forward[0] = camera[0], forward[1] = camera[1], forward[2] = 0;
        if (!Normalize(forward))
            forward[0] = 1, forward[1] = forward[2] = 0;
        const float length = forward[0] * forward[0] + forward[1] * forward[1] + forward[2] * forward[2];
        facing[0] = forward[0], facing[1] = forward[1], facing[2] = forward[2];
        if (!(length >= 0.9801f && length <= 1.0201f))
            facing[0] = 1, facing[1] = facing[2] = 0;
        float along[3] = {facing[0], facing[1], 0};
        Normalize(along);
        float right[3] = {-facing[1], facing[0], 0};
        Normalize(right);
        move[0] = along[0] + right[0] * 0.0f, move[1] = along[1] + right[1] * 0.0f, move[2] = 0;
        Normalize(move);
        const float d1 = move[0] * m_direction[0] + move[1] * m_direction[1] + move[2] * m_direction[2];
        const float d2 = facing[0] * m_facing[0] + facing[1] * m_facing[1] + facing[2] * m_facing[2];
        if (!(now - m_sentMs > 119 && (d1 < 0.9998477f || d2 < 0.9998477f)))
            return false;
        m_sentMs = now;
        for (unsigned k = 0; k < 3; ++k)
            m_direction[k] = move[k], m_facing[k] = facing[k];
        return true;
    }
    uint32_t now = 1000;
    float forward[3] = {1, 0, 0};

private:
    float m_direction[3] = {1, 0, 0}, m_facing[3] = {1, 0, 0};
    uint32_t m_sentMs = 0;
};

void FramePlain(benchmark::State& state) {
    float camera[3] = {1, 0, -0.2f};
    CFloorFrame floor;
    float sum = 0;
    unsigned orders = 0, frame = 0;
    for (auto _ : state) {
        Sweep(camera, ++frame);
        benchmark::DoNotOptimize(camera);
        float move[3], facing[3];
        if (floor.Frame(camera, move, facing)) {
            sum += move[0] + facing[1];
            ++orders;
        }
    }
    benchmark::DoNotOptimize(sum);
    state.counters["orders"] = static_cast<double>(orders);
}

// The same math with what the frame must ask and check besides, through
// the same interfaces: the clock read once, the follow agent, the
// character's state, mode and stick input, the camera's state, the motion
// inputs and hook, the five tests of whether it may move and the alive
// check before moving, whether its motion component drives the motion, the
// development flag, the position, the duel opponent, auto-targeting and the
// targeted order, the movement class for facing smoothing, the three unit
// checks (camera forward, facing, move), and on a send the camera-tracked
// facing and the two conversions into the agent's frame.
void FrameQueries(benchmark::State& state) {
    CBenchCharacter character;
    CBenchWorld world;
    IMoveCharacter* c = &character;
    IMoveWorld* w = &world;
    uint32_t (*clock)() = &BenchClock;
    // Through the interfaces, as the context calls them: not devirtualised.
    benchmark::DoNotOptimize(c);
    benchmark::DoNotOptimize(w);
    benchmark::DoNotOptimize(clock);
    CFloorFrame floor;
    const uint32_t inputs[MOVEMENT_INPUT_TYPES] = {0, 1};
    unsigned frame = 0;
    auto unit = [](const float v[3]) {
        const float l = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
        return l >= 0.9801f && l <= 1.0201f;
    };
    for (auto _ : state) {
        Sweep(world.camera, ++frame);
        s_nowMs += 16;
        floor.now = clock() - 16;
        uint32_t gate = w->GetFollowAgent();
        gate += c->GetStateFlags() + c->GetMovementMode();
        float stick[2];
        w->GetStick(0, stick);
        gate += w->IsCameraFollowing() + w->IsCameraFree() + w->IsAutoTargeting();
        c->SetMotionInputs(inputs);
        c->RunMovementHook();
        gate += c->IsAlive() + c->IsDowned() + c->HasAgentView() + c->AcceptsControl() + c->IsHeldByControlEffect();
        gate += c->IsAlive();
        float driven[3], moving[3];
        gate += c->DrivesMotion(driven, moving);
        gate += w->GetDevFlag(10);
        float position[3], opponent[3], radius;
        c->GetPosition(position);
        gate += w->GetDuelOpponent(opponent, &radius);
        gate += c->IsTargetedOrderActive(1) + c->GetAgentMovementState();
        float camera[3], move[3], facing[3];
        w->GetCameraForward(camera);
        const bool sent = floor.Frame(camera, move, facing);
        gate += unit(facing) + unit(move) + unit(floor.forward);
        if (sent && gate != 12345) {
            gate += w->IsCameraFollowing();
            c->ToAgentFrame(move);
            c->ToAgentFrame(facing);
            c->OrderMove(move, facing);
        }
    }
    benchmark::DoNotOptimize(character.sum);
    state.counters["orders"] = static_cast<double>(character.orders);
}

}  // namespace

BENCHMARK(FrameOwn)->Name("MovementFrame/VsQueriesFloor/Vl");
BENCHMARK(FrameQueries)->Name("MovementFrame/VsQueriesFloor/Peer");
BENCHMARK(FrameOwn)->Name("MovementFrame/VsVectorMathFloor/Vl");
BENCHMARK(FramePlain)->Name("MovementFrame/VsVectorMathFloor/Peer");
