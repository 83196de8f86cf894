// Gamepad input: presses go to the best registered frame, directly or
// through a button map that translates a button while a modifier button is
// held; releases go to the frames that got the press. The sticks are
// broadcast with a dead zone unless frames registered for their directions.

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Mem.h"
#include "Engine/Event/Evt.h"
#include "Engine/Frame/FrameInt.h"

// Sends each button press to a single frame and broadcasts the stick movement. A press picks the
// enabled registrant highest in the frame order, compares it with the registrants of mapped codes
// and records the winner as a delivery; the release is sent from that record, not from a new
// lookup. Registrations and deliveries hold plain frame pointers and are counted together in the
// frame's padRecords, so FramePadOnDestroyed has to clear them before a frame's memory goes.
// Registering, unregistering and destruction end in RecomputeCapture, which decides whether a
// stick is still published.
void FrameMsgBroadcast(uint32_t msgId, void* in, void* out);  // FrameMsg.cpp

namespace {

constexpr float DEAD_ZONE = 0.3f;
constexpr unsigned STICKS = 2;
constexpr uint32_t STICK_AXES[STICKS][2] = {{21, 22}, {28, 29}};
// While a frame is registered for one of a stick's four codes, the axis events of that stick are
// dropped.
constexpr uint32_t STICK_BUTTONS[STICKS][4] = {{23, 24, 25, 26}, {30, 31, 32, 33}};

struct PadReg {
    uint32_t code;
    Frame* frame;
};
// A press that was sent: the release finds it by the pressed code, and the frame gets the
// delivered code, which may be a mapped one, both times.
struct Delivery {
    uint32_t code;  // the pressed code
    Frame* frame;
    uint32_t delivered;
};
// When a modifier was last pressed, as a running number: the higher stamp is the newer press. Only
// codes that a button map has named as modifiers have one.
struct Stamp {
    uint32_t code;
    uint32_t stamp;  // 0 while not held
};
struct Stick {
    float rawX, rawY, x, y;
    bool captured;
};

TArray<PadReg> s_regs;  // in registration order
TArray<uint32_t> s_held;
TArray<Delivery> s_deliveries;
TArray<Stamp> s_stamps;
uint32_t s_stampCounter;
TArray<FramePadMapEntry> s_map;  // sorted by source code
Stick s_sticks[STICKS];

struct PadEvent {
    uint32_t device;
    uint32_t code;
    float value;
};

// Button events ask for 8 bytes, the device and the code, which leaves the value at 0; axis events
// need the whole struct. A null or short payload returns false with the event zeroed.
bool ReadPad(const EvtArgs& args, const void* data, PadEvent* e, uint32_t bytes) {
    *e = PadEvent{0, 0, 0};
    if (!data || args.bytes < bytes)
        return false;
    MemCopy(e, data, bytes);
    return true;
}

Stamp* FindStamp(uint32_t code) {
    for (Stamp& s : s_stamps)
        if (s.code == code)
            return &s;
    return nullptr;
}

bool IsHeld(uint32_t code) {
    for (uint32_t c : s_held)
        if (c == code)
            return true;
    return false;
}

// Only a strictly higher order number replaces the best, so among equals the earliest registration
// wins. Null when no enabled frame has the code.
Frame* BestRegistrant(uint32_t code) {
    Frame* best = nullptr;
    for (const PadReg& reg : s_regs) {
        if (reg.code != code || !FrameEnabledUp(reg.frame))
            continue;
        if (!best || FrameOrderNumber(reg.frame) > FrameOrderNumber(best))
            best = reg.frame;
    }
    return best;
}

// The k-th mapped candidate of a source code; false when there is none.
bool MappedCandidate(uint32_t source, unsigned k, uint32_t* target) {
    // The search relies on s_map being sorted by source; the entries of one source keep the
    // caller's order. Candidate k looks at entry k and those after it. With the entries "modifier
    // 7 to 50" and "no modifier to 51", k = 0 gives 50 while 7 is held and 51 otherwise, k = 1
    // gives 51, and k = 2 is past the end.
    const FramePadMapEntry* first = std::lower_bound(
        s_map.begin(), s_map.end(), source, [](const FramePadMapEntry& e, uint32_t s) { return e.source < s; });
    const FramePadMapEntry* end = first;
    while (end != s_map.end() && end->source == source)
        ++end;
    if (static_cast<unsigned>(end - first) < k + 1)
        return false;
    const FramePadMapEntry* chosen = nullptr;
    uint32_t newest = 0;
    for (const FramePadMapEntry* e = first + k; e != end; ++e) {
        const Stamp* stamp = e->modifier != FRAME_PAD_NO_MODIFIER ? FindStamp(e->modifier) : nullptr;
        // Of several held modifiers the one pressed last wins; a stamp of 0 is a released one and
        // does not count.
        if (stamp && stamp->stamp && (!chosen || stamp->stamp > newest)) {
            chosen = e;
            newest = stamp->stamp;
        }
    }
    if (!chosen)
        for (const FramePadMapEntry* e = first + k; e != end && !chosen; ++e)
            if (e->modifier == FRAME_PAD_NO_MODIFIER)
                chosen = e;
    // A button mapped to itself adds nothing, as its own registrants are looked up directly, and
    // the false ends the caller's loop.
    if (!chosen || chosen->target == source)
        return false;
    *target = chosen->target;
    return true;
}

void RecomputeCapture() {
    for (unsigned stick = 0; stick < STICKS; ++stick) {
        bool captured = false;
        for (const PadReg& reg : s_regs)
            for (uint32_t code : STICK_BUTTONS[stick])
                captured |= reg.code == code;
        // When a stick becomes captured its published position goes back to 0; otherwise
        // FrameGetPadStick would keep reporting the last deflection while the axis events are
        // dropped.
        if (captured && !s_sticks[stick].captured) {
            s_sticks[stick].x = 0;
            s_sticks[stick].y = 0;
        }
        s_sticks[stick].captured = captured;
    }
}

float Shape(float raw) {
    if (!std::isfinite(raw))
        return 0;  // a broken device reading publishes nothing
    const float v = std::clamp(raw, -1.0f, 1.0f);
    if (std::fabs(v) <= DEAD_ZONE)
        return 0;
    // The range beyond the dead zone is stretched to start at 0, so the value does not jump at its
    // edge: 0.65 gives (0.65 - 0.3) / 0.7 = 0.5, and -1 stays -1.
    return (std::fabs(v) - DEAD_ZONE) / (1 - DEAD_ZONE) * (v < 0 ? -1.0f : 1.0f);
}

void RemoveRegs(Frame* frame, bool all, uint32_t code) {
    // Backward, so that a removal does not shift entries still to be visited.
    for (unsigned i = s_regs.Count(); i-- > 0;)
        if (s_regs[i].frame == frame && (all || s_regs[i].code == code)) {
            s_regs.RemoveAt(i);
            --frame->padRecords;
        }
}

}  // namespace

void FramePadOnDown(EvtArgs& args, const void* data) {
    PadEvent e;
    if (!ReadPad(args, data, &e, 8))
        return;
    const uint32_t code = e.code;
    // Goes out before the lookup, so registrations changed by its handlers already count for this
    // press.
    FrameMsgBroadcast(FRAME_MSG_PAD_PRESSED, nullptr, nullptr);
    if (Stamp* stamp = FindStamp(code)) {
        // The counter skips 0 when it wraps, since a stamp of 0 means not held.
        if (++s_stampCounter == 0)
            ++s_stampCounter;
        stamp->stamp = s_stampCounter;
    }
    // A repeated down event renews the modifier's stamp but is not delivered again.
    if (IsHeld(code))
        return;
    s_held.Add(code);
    Frame* target = BestRegistrant(code);
    uint32_t delivered = code;
    uint32_t mapped;
    for (unsigned k = 0; MappedCandidate(code, k, &mapped); ++k) {
        Frame* other = BestRegistrant(mapped);
        // On a tie the direct registrant, or the earlier candidate, keeps the press.
        if (other && (!target || FrameOrderNumber(other) > FrameOrderNumber(target))) {
            target = other;
            delivered = mapped;
        }
    }
    if (!target)
        return;
    // Recorded before the message is sent, so the delivery can already be found if the handler
    // destroys the frame.
    s_deliveries.Add(Delivery{code, target, delivered});
    ++target->padRecords;
    FramePadRecord record{delivered, 0};
    FrameMsgSend(target, FRAME_MSG_PAD_BUTTON_DOWN, &record, nullptr);
}

void FramePadOnUp(EvtArgs& args, const void* data) {
    PadEvent e;
    if (!ReadPad(args, data, &e, 8))
        return;
    if (Stamp* stamp = FindStamp(e.code))
        stamp->stamp = 0;
    for (unsigned i = 0; i < s_held.Count(); ++i)
        if (s_held[i] == e.code) {
            s_held.RemoveAt(i);
            break;
        }
    // The matching deliveries are taken out first, because the handlers called below may change
    // s_deliveries.
    TArray<Delivery> taken;
    for (unsigned i = 0; i < s_deliveries.Count();) {
        if (s_deliveries[i].code == e.code) {
            taken.Add(s_deliveries[i]);
            --s_deliveries[i].frame->padRecords;
            s_deliveries.RemoveAt(i);
        } else {
            ++i;
        }
    }
    for (const Delivery& d : taken) {
        if (!FrameMsgAlive(d.frame) || !FrameEnabledUp(d.frame))
            continue;
        // The code is the one sent on the press, even if the modifier has been let go since.
        FramePadRecord record{d.delivered, 0};
        FrameMsgSend(d.frame, FRAME_MSG_PAD_BUTTON_UP, &record, nullptr);
    }
}

void FramePadOnAxis(EvtArgs& args, const void* data) {
    PadEvent e;
    if (!ReadPad(args, data, &e, sizeof(PadEvent)))
        return;
    for (unsigned stick = 0; stick < STICKS; ++stick)
        for (unsigned axis = 0; axis < 2; ++axis) {
            if (STICK_AXES[stick][axis] != e.code)
                continue;
            Stick& s = s_sticks[stick];
            float& raw = axis ? s.rawY : s.rawX;
            float& shaped = axis ? s.y : s.x;
            if (s.captured || raw == e.value)
                return;
            raw = e.value;
            const float value = Shape(e.value);
            // Movement inside the dead zone, from 0.1 to 0.2 say, changes the raw value only and
            // is not broadcast.
            if (value == shaped)
                return;
            shaped = value;
            // The return to the centre is broadcast as a stick position but not as a press.
            if (s.x != 0 || s.y != 0)
                FrameMsgBroadcast(FRAME_MSG_PAD_PRESSED, nullptr, nullptr);
            FramePadStickRecord record{stick, s.x, s.y};
            FrameMsgBroadcast(FRAME_MSG_PAD_STICK, &record, nullptr);
            return;
        }
}

void FramePadOnDestroyed(Frame* frame) {
    if (!frame->padRecords)
        return;
    RemoveRegs(frame, true, 0);
    for (unsigned i = s_deliveries.Count(); i-- > 0;)
        if (s_deliveries[i].frame == frame) {
            s_deliveries.RemoveAt(i);
            --frame->padRecords;
        }
    RecomputeCapture();
}

void FramePadReset() {
    s_regs.Free();
    s_held.Free();
    s_deliveries.Free();
    s_stamps.Free();
    s_map.Free();
    s_stampCounter = 0;
    for (Stick& s : s_sticks)
        s = Stick{};
}

void FrameRegisterPadButton(uint32_t frameId, uint32_t code) {
    Frame* frame = FrameFromId(frameId);
    // A repeated pair is ignored, so padRecords counts it once and one unregister call removes it.
    for (const PadReg& reg : s_regs)
        if (reg.frame == frame && reg.code == code)
            return;
    s_regs.Add(PadReg{code, frame});
    ++frame->padRecords;
    RecomputeCapture();
}

void FrameUnregisterPadButton(uint32_t frameId, uint32_t code) {
    RemoveRegs(FrameFromId(frameId), false, code);
    RecomputeCapture();
}

void FrameUnregisterAllPadButtons(uint32_t frameId) {
    RemoveRegs(FrameFromId(frameId), true, 0);
    RecomputeCapture();
}

void FrameSetPadButtonMap(const FramePadMapEntry* entries, unsigned count) {
    ASSERTMSG(entries, "buttonArray");
    ASSERTMSG(count, "buttonCount");
    s_map.Assign(entries, count);
    // Stable, because MappedCandidate depends on the caller's order among entries of one source.
    std::stable_sort(s_map.begin(), s_map.end(),
                     [](const FramePadMapEntry& a, const FramePadMapEntry& b) { return a.source < b.source; });
    // FramePadOnDown stamps only codes found here, so a modifier already held when a map first
    // names it counts from its next down event.
    for (const FramePadMapEntry& e : s_map)
        if (e.modifier != FRAME_PAD_NO_MODIFIER && !FindStamp(e.modifier))
            s_stamps.Add(Stamp{e.modifier, 0});
    s_stampCounter = 0;
    RecomputeCapture();
}

Coord2f FrameGetPadStick(uint32_t stick) {
    ASSERTMSG(stick < STICKS, "stick < arrsize(s_stickData)");
    return Coord2f{s_sticks[stick].x, s_sticks[stick].y};
}
