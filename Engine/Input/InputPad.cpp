/*
 * Passes pad calls on to two back-end slots and drives their enumeration from a timer. PadInit
 * initialises the slots and starts the schedule; each timer call then runs PadEnumerateStep until
 * the step count reaches its limit, and PadOnDeviceChange starts the count again. Polling and
 * event reading run apart from that schedule. The step count and the slots' installation, polling
 * and enumeration are kept under s_lock.
 */
#include "Engine/Input/InputPad.h"

#include "Engine/Input/InputPadSdl.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Sync.h"
#include "Services/Timer/Timer.h"

namespace {

class CNullPadBackend final : public IPadBackend {
public:
    void Init(uint32_t) override {}
    void Poll() override {}
    void Enumerate() override {}
    bool GetEvent(OsMsg*) override { return false; }
    void Rumble(int32_t, float, float) override {}
};

constinit CNullPadBackend s_nullBackend;
constinit CCriticalSection s_lock;
// Null in a slot: its default, SDL's game pads in the first slot and the
// null back end in the second.
constinit IPadBackend* s_slots[PAD_SLOTS] = {nullptr, nullptr};

// Gives a usable back end even for an empty slot. The index is not checked here, so callers must
// keep it below PAD_SLOTS.
IPadBackend* Slot(unsigned slot) {
    if (s_slots[slot])
        return s_slots[slot];
    return slot == 0 ? PadSdlBackend() : &s_nullBackend;
}

// One entry per 45 degree sector, with up repeated at index 8 for angles just short of a full
// turn: 35000 gives (35000 + 2250) / 4500 = 8, so 1.
constexpr uint32_t s_hatTable[9] = {1, 3, 2, 6, 4, 12, 8, 9, 1};

constexpr uint32_t s_codes[24] = {21, 22, 28, 28, 29, 29, 14, 15, 20, 20, 20, 20,
                                  4,  2,  3,  1,  5,  8,  6,  9,  13, 12, 27, 34};
// The records differ only in the invert mask, 50 (bits 1, 4 and 5) against 32 (bit 5).
constexpr PadSettings s_settings[2] = {
    {74, 50, 1.0f / 32767.0f, 1.0f / 65535.0f, 0.6f, 0.4f, 0.9f, 0.1f, s_codes},
    {74, 32, 1.0f / 32767.0f, 1.0f / 65535.0f, 0.6f, 0.4f, 0.9f, 0.1f, s_codes},
};

// The re-enumeration schedule on the timer thread.
class CPadEnumerator final : public ITimerCallback {
public:
    int32_t OnTimer() override { return PadEnumerateStep(); }
    void Release() override {}
};

constinit CPadEnumerator s_enumerator;
constinit CTimer* s_timer = nullptr;
constinit unsigned s_pollCount = 0;

// The count goes back to 0 before the timer is set, or a step could still find it at the limit and
// end the schedule. The lock is released before the timer calls, since the step on the timer
// thread takes it too.
void Schedule() {
    {
        CCriticalSectionScope scope(s_lock);
        s_pollCount = 0;
    }
    if (s_timer)
        s_timer->Set(PAD_ENUMERATE_FIRST_MS, false);
    else
        TimerCreate(&s_enumerator, PAD_ENUMERATE_FIRST_MS, &s_timer);
}

}  // namespace

uint32_t PadPovToDirection(uint32_t angle) {
    const uint32_t index = (angle + 2250) / 4500;
    return index < 9 ? s_hatTable[index] : 0;
}

// Codes below 360, negative ones included, use the first record; 360 and above use the second.
const PadSettings* PadGetSettings(int32_t deviceCode) {
    return &s_settings[deviceCode < PAD_SECOND_RECORD_CODE ? 0 : 1];
}

int32_t PadGetRumbleDevice() { return -1; }

// The slot keeps only the pointer and never deletes it, so the back end must outlive its stay
// there.
void PadSetBackend(unsigned slot, IPadBackend* backend) {
    ASSERT(slot < PAD_SLOTS);
    if (slot >= PAD_SLOTS)
        return;
    CCriticalSectionScope scope(s_lock);
    s_slots[slot] = backend;
}

IPadBackend* PadGetBackend(unsigned slot) { return slot < PAD_SLOTS ? Slot(slot) : nullptr; }

// The scope ends before Schedule, which takes s_lock itself.
void PadInit(uint32_t window) {
    {
        CCriticalSectionScope scope(s_lock);
        for (unsigned slot = 0; slot < PAD_SLOTS; ++slot)
            Slot(slot)->Init(window);
    }
    Schedule();
}

void InputPollPads() {
    // The client thread never waits for the timer thread's enumeration.
    if (!s_lock.TryEnter())
        return;
    for (unsigned slot = 0; slot < PAD_SLOTS; ++slot)
        Slot(slot)->Poll();
    s_lock.Leave();
}

void InputPadRumble(int32_t deviceCode, float low, float high) {
    if (deviceCode == -1 || deviceCode < PAD_SECOND_RECORD_CODE)
        return;
    Slot(1)->Rumble(deviceCode, low, high);
}

// Hands out one record per call. The second slot is asked only when the first has nothing.
bool PadGetEvent(OsMsg* osMsg) {
    for (unsigned slot = 0; slot < PAD_SLOTS; ++slot) {
        if (Slot(slot)->GetEvent(osMsg))
            return true;
    }
    return false;
}

void PadOnDeviceChange() { Schedule(); }

int32_t PadEnumerateStep() {
    CCriticalSectionScope scope(s_lock);
    // Catches a call that comes after the last step. A full schedule is 20 steps, the first after
    // 100 ms and the others 10 ms apart.
    if (s_pollCount >= PAD_ENUMERATIONS)
        return TIMER_NEVER;
    ++s_pollCount;
    for (unsigned slot = 0; slot < PAD_SLOTS; ++slot)
        Slot(slot)->Enumerate();
    return s_pollCount < PAD_ENUMERATIONS ? PAD_ENUMERATE_NEXT_MS : TIMER_NEVER;
}

unsigned PadGetEnumerationCount() {
    CCriticalSectionScope scope(s_lock);
    return s_pollCount;
}

// Clearing the pointer makes a later Schedule create a new timer.
void PadStopEnumeration() {
    if (!s_timer)
        return;
    s_timer->Delete();
    s_timer->Release();
    s_timer = nullptr;
}

void PadShutdown() {
    CCriticalSectionScope scope(s_lock);
    for (IPadBackend*& backend : s_slots)
        backend = nullptr;
}

bool TabletOpen(uint32_t) { return false; }
void TabletClose() {}
bool TabletIsOpen() { return false; }

// Without the tablet interface the open fails, so every packet message is
// dropped, as a machine without a tablet drops them.
bool TabletTranslate(const InputMsg* msg, OsMsg*) {
    if (!TabletIsOpen())
        TabletOpen(msg->window);
    return false;
}
