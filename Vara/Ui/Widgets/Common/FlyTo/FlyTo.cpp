// The fly-to manager and its sparks.

#include "Vara/Ui/Widgets/Common/FlyTo/FlyTo.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Common/Random.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Widgets/Common/AttentionAnimation/AttentionAnimation.h"
#include "Vara/Ui/Widgets/Common/FinisherSwirl/FinisherSwirl.h"

namespace Ui {

namespace {

// Flies sparks along curves from one screen point to another and tells their owners when they
// land. Launch adds a flight to its owner's group and creates a SwirlTrail frame for it; Advance
// cuts elapsed time into slices, and Step moves each flight and lands those at the end of their
// curve. Landings are queued and reported after the walk, since an owner may launch or remove
// itself when told. The spark itself emits sparkles from its head's velocity and, once closed,
// stays until they have faded.
constexpr float FLY_TO_PI = 3.14159265358979323846f;
constexpr float FLY_TO_STEP = 0.01f;
constexpr unsigned FLY_TO_MAX_STEPS = 100;

float FlyToLength(Coord2f v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// Keeps the length and turns towards positive y for positive degrees: (1, 0) turned by 90 gives
// (0, 1).
Coord2f FlyToTurn(Coord2f v, float degrees) {
    const float a = degrees * FLY_TO_PI / 180, c = std::cos(a), s = std::sin(a);
    return Coord2f{v.x * c - v.y * s, v.x * s + v.y * c};
}

// Centres the frame on a screen point at its native size.
void FlyToPlace(uint32_t ownerFrame, uint32_t frame, Coord2f screen) {
    // Flights are kept in screen coordinates, while a child is placed in its owner's own.
    const Coord2f local = FrameScreenToLocal(ownerFrame, screen);
    const Coord2f size = FrameGetNativeSize(frame);
    FrameSetPosSize(frame, Coord2f{local.x - size.x / 2, local.y - size.y / 2}, size);
}

}  // namespace

// Evaluates the cubic by nested multiplication. At 0 it gives p0, the start; at 1 it gives the sum
// of the four coefficients, which Launch builds to equal the end point.
Coord2f FlyToFlight::Point(float at) const {
    return Coord2f{((p3.x * at + p2.x) * at + p1.x) * at + p0.x, ((p3.y * at + p2.y) * at + p1.y) * at + p0.y};
}

// All owners share this one manager, built on the first call.
FlyToManager* FlyToManagerGet() {
    static FlyToManager manager;
    return &manager;
}

int FlyToManager::FindGroup(IFlyToOwner* owner) const {
    for (unsigned i = 0; i < m_groups.Count(); ++i)
        if (m_groups[i].owner == owner)
            return static_cast<int>(i);
    return -1;
}

unsigned FlyToManager::GetFlightCount(IFlyToOwner* owner) const {
    const int g = FindGroup(owner);
    return g < 0 ? 0 : m_groups[static_cast<unsigned>(g)].flights.Count();
}

// The pointer refers to the stored flight, which Land may overwrite with another one, so it must
// not be kept across calls that change the flights.
const FlyToFlight* FlyToManager::FindFlight(IFlyToOwner* owner, uint32_t childCode) const {
    const int g = FindGroup(owner);
    if (g < 0)
        return nullptr;
    for (const FlyToFlight& f : m_groups[static_cast<unsigned>(g)].flights)
        if (f.childCode == childCode)
            return &f;
    return nullptr;
}

void FlyToManager::RemoveOwner(IFlyToOwner* owner) {
    // Walking backwards keeps a removal from shifting entries not yet visited. Waiting arrivals go
    // as well, so NotifyArrivals cannot call an owner that has left. The spark frames are not
    // closed here.
    for (unsigned i = m_groups.Count(); i-- > 0;)
        if (m_groups[i].owner == owner)
            m_groups.RemoveAt(i);
    for (unsigned i = m_arrivals.Count(); i-- > 0;)
        if (m_arrivals[i].owner == owner)
            m_arrivals.RemoveAt(i);
}

// The next code of the window above the base that no frame of the owner
// holds (a spark that landed keeps its frame while it fades); when all are
// held, the frame at the next code goes.
uint32_t FlyToManager::TakeChildCode(Group& group) {
    const uint32_t base = group.owner->GetBaseChildCode(), frame = group.owner->GetFrame();
    // The stored code may lie one past the window after its last code was used; the modulo brings
    // it back to the base.
    uint32_t offset = (group.nextChildCode - base) % FLY_TO_CODE_WINDOW;
    for (uint32_t tries = 0; tries < FLY_TO_CODE_WINDOW; ++tries) {
        const uint32_t code = base + (offset + tries) % FLY_TO_CODE_WINDOW;
        if (!FrameGetChild(frame, code)) {
            group.nextChildCode = code + 1;
            return code;
        }
    }
    const uint32_t code = base + offset;
    // Destroyed rather than closed, because a closed spark keeps its frame, and with it the code,
    // while it fades.
    if (const uint32_t held = FrameGetChild(frame, code))
        FrameDestroy(held);
    group.nextChildCode = code + 1;
    return code;
}

// Lands a flight at once: the owner hears it once the walk over the flights
// is done.
void FlyToManager::Land(Group& group, unsigned flight) {
    // The code is copied first because the last flight then takes over this slot. That leaves the
    // array out of launch order, which is why age is told by serial. Step walks from the end, so
    // the flight moved in here has already had its turn.
    const uint32_t code = group.flights[flight].childCode;
    group.flights[flight] = group.flights[group.flights.Count() - 1];
    group.flights.RemoveAt(group.flights.Count() - 1);
    m_arrivals.Add(Arrival{group.owner, code});
    if (const uint32_t frame = FrameGetChild(group.owner->GetFrame(), code))
        FrameClose(frame);
}

void FlyToManager::NotifyArrivals() {
    // An owner told may launch or go; RemoveOwner drops what it had waiting.
    while (m_arrivals.Count()) {
        // The arrival is copied and taken off the queue before the call, since the owner may
        // change the queue while it runs.
        const Arrival a = m_arrivals[0];
        m_arrivals.RemoveAt(0);
        a.owner->OnArrived(a.childCode);
    }
}

// Returns the child code of the new spark, or 0 if the owner removed itself while being told of a
// landing. Both points are screen positions.
uint32_t FlyToManager::Launch(IFlyToOwner* owner, Coord2f s, Coord2f e) {
    int g = FindGroup(owner);
    if (g < 0) {
        Group group{owner, owner->GetBaseChildCode(), TArray<FlyToFlight>(5)};
        g = static_cast<int>(m_groups.Add(std::move(group)));
    }
    Group* group = &m_groups[static_cast<unsigned>(g)];
    // A full group lands its oldest flight early to make room, and the owner hears of it as a
    // normal arrival.
    if (group->flights.Count() >= FLY_TO_MAX_FLIGHTS) {
        unsigned oldest = 0;
        for (unsigned i = 1; i < group->flights.Count(); ++i)
            if (group->flights[i].serial < group->flights[oldest].serial)
                oldest = i;
        Land(*group, oldest);
        NotifyArrivals();
        // The owner's callback may have added or removed groups, so the old index and pointer can
        // no longer be used.
        g = FindGroup(owner);
        if (g < 0) {  // the owner went when told
            return 0;
        }
        group = &m_groups[static_cast<unsigned>(g)];
    }
    const uint32_t base = owner->GetBaseChildCode();
    const uint32_t code = TakeChildCode(*group);
    // The low three bits of the code's offset pick one of eight speeds, so sparks launched in a
    // row differ; offset 8 has the same speed as offset 0.
    const float v = FLY_TO_BASE_SPEED + FLY_TO_SPEED_STEP * static_cast<float>((code - base) & 7);

    Coord2f dir{e.x - s.x, e.y - s.y};
    const float distance = FlyToLength(dir);
    // With start and end at the same point there is no direction, and dividing by the distance
    // would give NaN.
    if (distance < 1e-6f)
        dir = Coord2f{0, 0};
    else
        dir = Coord2f{dir.x / distance, dir.y / distance};
    // Sets off 15 to 56 degrees to either side of the straight line, so flights between the same
    // points spread out.
    const float turn = 15 + 41 * RandomFloat01();
    dir = FlyToTurn(dir, RandomFloat01() < 0.5f ? turn : -turn);
    // Short flights start slower: up to 100 units the factor is 0.1, at 306 it is 0.55, and from
    // 512 on it is 1.
    const float m = std::clamp((distance - 100) / 412, 0.0f, 1.0f) * 0.9f + 0.1f;
    const Coord2f w{dir.x * v * m, dir.y * v * m};

    const uint32_t ownerFrame = owner->GetFrame();
    const uint32_t frame = FrameCreate(ownerFrame, 0, code, SwirlTrailProc, nullptr);
    FrameSetDepth(frame, owner->GetDepth());
    FlyToPlace(ownerFrame, frame, s);

    // A point behind the start, opposite to the launch direction. It bends the curve: the tangent
    // at the start becomes (e - s) / 2 + 2 * w.
    const Coord2f p0{s.x - 4 * w.x, s.y - 4 * w.y};
    FlyToFlight flight{};
    flight.childCode = code;
    flight.speed = FlyToLength(w);
    // These are the Catmull-Rom coefficients through p0, s, e and e again. The curve runs from s
    // at 0 to e at 1; the doubled end point stands in for a point beyond the target.
    flight.p3 = Coord2f{(-p0.x + 3 * s.x - 2 * e.x) / 2, (-p0.y + 3 * s.y - 2 * e.y) / 2};
    flight.p2 = Coord2f{(2 * p0.x - 5 * s.x + 3 * e.x) / 2, (2 * p0.y - 5 * s.y + 3 * e.y) / 2};
    flight.p1 = Coord2f{(e.x - p0.x) / 2, (e.y - p0.y) / 2};
    flight.p0 = s;
    flight.t = 0;
    flight.serial = m_serial++;
    group->flights.Add(flight);
    return code;
}

void FlyToManager::Step(float slice) {
    // Both walks go backwards because landed flights and emptied groups are removed on the way.
    for (unsigned g = m_groups.Count(); g-- > 0;) {
        Group& group = m_groups[g];
        const uint32_t ownerFrame = group.owner->GetFrame();
        for (unsigned i = group.flights.Count(); i-- > 0;) {
            FlyToFlight& f = group.flights[i];
            f.speed += FLY_TO_ACCELERATION * slice;
            float left = f.speed * slice;
            float t = f.t;
            Coord2f p = f.Point(t);
            // Turns the distance for this slice into curve positions by walking short chords, as
            // equal steps of t do not cover equal distances. The step limit bounds the work for
            // one flight.
            for (unsigned step = 0; step < FLY_TO_MAX_STEPS && t < 1; ++step) {
                const float next = std::min(t + FLY_TO_STEP, 1.0f);
                const Coord2f q = f.Point(next);
                const float length = FlyToLength(Coord2f{q.x - p.x, q.y - p.y});
                // The distance runs out within this chord, so t is interpolated: from 0.5 to 0.51
                // with a chord of 8 and 2 left, t becomes 0.5025. The length test avoids dividing
                // by zero and lets a flight of no length still reach its end.
                if (left <= length && length > 0) {
                    t = next - (1 - left / length) * (next - t);
                    break;
                }
                left -= length;
                t = next;
                p = q;
            }
            f.t = t >= 1 ? 1 : t;
            // A flight goes on and lands even if its frame is already gone.
            if (const uint32_t frame = FrameGetChild(ownerFrame, f.childCode))
                FlyToPlace(ownerFrame, frame, f.Point(f.t));
            if (f.t >= 1)
                Land(group, i);
        }
        // Must stay last in the pass, as the group reference is of no use after the removal.
        if (!group.flights.Count())
            m_groups.RemoveAt(g);
    }
}

void FlyToManager::Advance(float elapsed) {
    m_slices = 0;
    while (elapsed > 0) {
        // Two and a half slices of time run as two full steps and a half one, so speed and
        // position depend less on the frame rate.
        const float slice = std::min(elapsed, FLY_TO_SLICE);
        Step(slice);
        ++m_slices;
        elapsed -= slice;
        if (elapsed < 1e-6f)  // what the slices leave of a float sum
            break;
    }
    // Reached even when no time has passed, and after all slices, so no OnArrived call comes in
    // the middle of a step.
    NotifyArrivals();
}

// ---- the spark ----

void SwirlTrailProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<SwirlTrail>::Proc(hdr, in, out);
}

void SwirlTrail::OnCreate(void*) {
    FrameSetMouseInput(m_frameId, 0);
    m_sparkles.SetAlloc(SWIRL_TRAIL_CAPACITY);
    FinisherSwirl* head = CtlInstanceCreateChild<FinisherSwirl>(m_frameId, 0x130, SWIRL_TRAIL_CHILD_HEAD, nullptr);
    ASSERTMSG(head, "ptr");
}

void SwirlTrail::OnDestroy() { CtlArtForget(m_frameId); }

void SwirlTrail::SetColors(uint32_t first, uint32_t second) {
    m_colors[0] = first;
    m_colors[1] = second;
}

// Does nothing once the spark is closing, because its head is destroyed then.
void SwirlTrail::SetHeadColors(const uint32_t* trail, const uint32_t* glow) {
    if (FinisherSwirl* head = FinisherSwirlGet(FrameGetChild(m_frameId, SWIRL_TRAIL_CHILD_HEAD)))
        head->SetColors(trail, glow);
}

void SwirlTrail::SetHeadScale(float sizeScale, float glowScale) {
    if (FinisherSwirl* head = FinisherSwirlGet(FrameGetChild(m_frameId, SWIRL_TRAIL_CHILD_HEAD)))
        head->SetScale(sizeScale, glowScale);
}

// The angles are degrees away from the direction of travel; Emit picks one between them and a
// random side.
void SwirlTrail::SetAngleRange(float first, float second) {
    m_angles[0] = first;
    m_angles[1] = second;
}

// These are factors on the speed handed to Emit, not speeds in themselves.
void SwirlTrail::SetSpeedRange(float first, float second) {
    m_speeds[0] = first;
    m_speeds[1] = second;
}

// Without the head, as after closing, the size falls back to 1 by 1.
void SwirlTrail::OnMeasure(FrameMeasureRecord* record) {
    const uint32_t head = FrameGetChild(m_frameId, SWIRL_TRAIL_CHILD_HEAD);
    *record->nativeSize = head ? FrameGetNativeSize(head) : Coord2f{1, 1};
}

void SwirlTrail::OnArrange(FrameArrangeRecord* record) {
    if (const uint32_t head = FrameGetChild(m_frameId, SWIRL_TRAIL_CHILD_HEAD))
        FrameSetPosSize(head, Coord2f{0, 0}, Coord2f{record->width, record->height});
    if (FrameGetChild(m_frameId, SWIRL_TRAIL_CHILD_FLASH))
        AttentionAnimationSetPos(m_frameId, SWIRL_TRAIL_CHILD_FLASH, Coord2f{record->width / 2, record->height / 2});
}

void SwirlTrail::Emit(Coord2f at, Coord2f base) {
    Coord2f dir = base;
    const float length = FlyToLength(base);
    // A spark at rest emits sparkles that stay where they are, as the direction and the speed both
    // come out as zero.
    dir = length * length < 1e-12f ? Coord2f{0, 0} : Coord2f{base.x / length, base.y / length};
    const float speed = (m_speeds[0] + (m_speeds[1] - m_speeds[0]) * RandomFloat01()) * length;
    const float angle = m_angles[0] + (m_angles[1] - m_angles[0]) * RandomFloat01();
    dir = FlyToTurn(dir, RandomFloat01() < 0.5f ? angle : -angle);
    const Sparkle sparkle{RandomFloat01(), at, Coord2f{dir.x * speed, dir.y * speed}};
    // The array is a ring. Until it is full the write index equals the count, so appending and
    // writing at the index are the same; after that each new sparkle replaces the oldest.
    if (m_sparkles.Count() < SWIRL_TRAIL_CAPACITY)
        m_sparkles.Add(sparkle);
    else
        m_sparkles[m_write] = sparkle;
    m_write = (m_write + 1) % SWIRL_TRAIL_CAPACITY;
}

void SwirlTrail::Step(float dt) {
    // Existing sparkles move before new ones are emitted, so a new one is not moved on by the step
    // that creates it.
    for (Sparkle& s : m_sparkles)
        s.pos = Coord2f{s.pos.x + s.velocity.x * dt, s.pos.y + s.velocity.y * dt};
    m_timer += dt;
    const Coord2f size = FrameGetSize(m_frameId);
    m_centre = FrameLocalToScreen(m_frameId, Coord2f{size.x / 2, size.y / 2});
    FrameInvalidate(m_frameId);
    // The first step just records the centre and counts the time; emitting starts with the next
    // one.
    if (!(m_flags & FLAG_STARTED)) {
        m_flags |= FLAG_STARTED;
        return;
    }
    // Has to come before the head is looked up, since closing destroys the head. No more sparkles
    // are emitted, and the frame destroys itself after one sparkle lifetime.
    if (m_flags & FLAG_CLOSING) {
        m_closing += dt;
        if (m_closing >= SWIRL_TRAIL_LIFE_SECONDS)
            FrameDestroy(m_frameId);
        return;
    }
    const FinisherSwirl* head = FinisherSwirlGet(FrameGetChild(m_frameId, SWIRL_TRAIL_CHILD_HEAD));
    ASSERTMSG(head, "ptr");
    const Coord2f velocity = head ? head->GetVelocity() : Coord2f{0, 0};
    // A long step makes up for every sparkle that fell due, each placed where the spark was at
    // that time. With 2.5 intervals on the timer, two come out, 1.5 and 0.5 intervals back along
    // the velocity, and 0.5 stays on the timer.
    while (m_timer >= SWIRL_TRAIL_EMIT_SECONDS) {
        const float back = m_timer - SWIRL_TRAIL_EMIT_SECONDS;
        Emit(Coord2f{m_centre.x - velocity.x * back, m_centre.y - velocity.y * back},
             Coord2f{velocity.x / 4, velocity.y / 4});
        m_timer -= SWIRL_TRAIL_EMIT_SECONDS;
    }
}

void SwirlTrail::Draw() {
    CtlArtBeginContent(m_frameId);
    const unsigned count = m_sparkles.Count();
    const uint32_t file = SWIRL_TRAIL_SPARKLE_ART;
    // Adding the capacity before subtracting keeps the unsigned index from wrapping. With three
    // sparkles and the write index at 3, the walk visits 2, 1 and 0.
    for (unsigned back = 0; back < count; ++back) {
        // Newest first: the one before the write index.
        const Sparkle& s = m_sparkles[(m_write + SWIRL_TRAIL_CAPACITY - 1 - back) % SWIRL_TRAIL_CAPACITY];
        // Sparkles store no age; it follows from their place in the ring. While the spark is open
        // the newest is as old as the timer, and each one before it is one emit interval older.
        const float a = m_timer + m_closing + SWIRL_TRAIL_EMIT_SECONDS * static_cast<float>(back);
        if (a >= SWIRL_TRAIL_LIFE_SECONDS)
            continue;
        // Shrinks slowly at first and faster towards the end: at half its life a sparkle still has
        // 0.75 of its size.
        const float life = a / SWIRL_TRAIL_LIFE_SECONDS, sizeFactor = 1 - life * life;
        const float spin = a * FLY_TO_PI;
        // Pulses between 1.5 and 1 once a second. The second quad uses 2 - p, so it is smallest
        // when the first is largest.
        const float p = 1 + std::fabs(2 * (a - std::floor(a)) - 1) / 2;
        const float phase = a / 4 + s.phase;
        // Runs from 1 down to 0 and back every four seconds; the random phase keeps neighbouring
        // sparkles from changing colour together.
        const float mix = std::fabs(2 * (phase - std::floor(phase)) - 1);
        uint32_t color = 0;
        // Blends each of the four 8-bit channels by itself. The mix lies between 0 and 1, so a
        // result stays within its byte and cannot spill into the next.
        for (int shift = 0; shift < 32; shift += 8) {
            const float c0 = static_cast<float>(m_colors[0] >> shift & 0xFF);
            const float c1 = static_cast<float>(m_colors[1] >> shift & 0xFF);
            color |= static_cast<uint32_t>(std::lround(c0 + (c1 - c0) * mix)) << shift;
        }
        const float half = m_sparkleSize * 256 * sizeFactor / 2;
        // Sparkles are kept in screen coordinates, so they stay behind on the path while the frame
        // flies on.
        const Coord2f c = FrameScreenToLocal(m_frameId, s.pos);
        for (const auto& [scale, angle] : {std::pair{p, spin}, std::pair{2 - p, -spin}}) {
            const float h = half * scale;
            if (!(h > 0))
                continue;
            FrameContentParams quad;
            quad.SetLayer(0);
            quad.SetModelRect(Rect2f{c.x - h, c.y - h, c.x + h, c.y + h});
            quad.materialDims = Coord2f{256, 256};
            quad.SetColor(color);
            quad.SetRotation(angle);
            CtlArtAddQuad(m_frameId, &quad, 0, &file, 1);
        }
    }
}

void SwirlTrail::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    switch (msgId) {
    case FRAME_MSG_CLOSE:
        if (m_flags & FLAG_CLOSING)
            return;  // not handled: the frame goes
        // Reports the first close as handled, which keeps the frame alive while its sparkles fade;
        // the second close is let through.
        if (out)
            *static_cast<uint32_t*>(out) = 1;
        AttentionAnimationCreate(m_frameId, SWIRL_TRAIL_CHILD_FLASH, 0, 0x7FFFFFFF);
        m_flags |= FLAG_CLOSING;
        if (const uint32_t head = FrameGetChild(m_frameId, SWIRL_TRAIL_CHILD_HEAD))
            FrameDestroy(head);
        // Has OnArrange run again, which puts the new flash at the centre.
        FrameInvalidateArrange(m_frameId);
        return;
    case FRAME_MSG_CONTENT: Draw(); return;
    case FRAME_MSG_UPDATE:
        if (in)
            Step(static_cast<const FrameUpdateRecord*>(in)->elapsed);
        return;
    default: return;
    }
}

}  // namespace Ui
