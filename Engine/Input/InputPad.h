#pragma once
// Game pads and the pen tablet. Pads are served by two back-end slots behind
// one lock; in this program the first holds SDL's game pads (InputPadSdl.h)
// and the second the null back end, which makes no record; a slot given no
// back end (PadSetBackend with null, PadShutdown) goes back to its own. The
// slots' re-enumeration schedule, the hat table and the pad settings serve
// any back end. The tablet interface
// (Wintab) does not exist on this platform: the tablet never opens and its
// messages make no record.

#include <cstdint>

#include "Engine/Input/Input.h"

class IPadBackend {
public:
    virtual ~IPadBackend() = default;
    virtual void Init(uint32_t window) = 0;
    virtual void Poll() = 0;
    virtual void Enumerate() = 0;
    // A record of kinds 36 to 40, or false.
    virtual bool GetEvent(OsMsg* osMsg) = 0;
    virtual void Rumble(int32_t deviceCode, float low, float high) = 0;
};

constexpr unsigned PAD_SLOTS = 2;
constexpr unsigned PAD_ENUMERATIONS = 20;
constexpr int32_t PAD_ENUMERATE_FIRST_MS = 100;
constexpr int32_t PAD_ENUMERATE_NEXT_MS = 10;
constexpr int32_t PAD_SECOND_RECORD_CODE = 360;

// The settings that turn pad axis records into events.
struct PadSettings {
    uint32_t firstWord;
    uint32_t invertMask;
    float signedScale;
    float unsignedScale;
    float stickPress;
    float stickRelease;
    float triggerPress;
    float triggerRelease;
    const uint32_t* codes;  // 24 words, per control kind
};

// Hat direction bits for an angle in hundredths of a degree: 1 up, 2 right,
// 4 down, 8 left; centred (65535) or out of range gives 0.
uint32_t PadPovToDirection(uint32_t angle);
const PadSettings* PadGetSettings(int32_t deviceCode);
// The device the game's effects rumble: -1, no device.
int32_t PadGetRumbleDevice();

// Installs a back end in a slot (tests); null restores the slot's own.
void PadSetBackend(unsigned slot, IPadBackend* backend);
IPadBackend* PadGetBackend(unsigned slot);

void PadInit(uint32_t window);
void InputPollPads();
void InputPadRumble(int32_t deviceCode, float low, float high);
bool PadGetEvent(OsMsg* osMsg);
// A device arrived or went: re-enumerate from the start of the schedule.
void PadOnDeviceChange();
// Runs one step of the schedule; the delay until the next, or -1 when done.
int32_t PadEnumerateStep();
unsigned PadGetEnumerationCount();
void PadStopEnumeration();
void PadShutdown();

// The tablet.
bool TabletOpen(uint32_t window);
void TabletClose();
bool TabletIsOpen();
bool TabletTranslate(const InputMsg* msg, OsMsg* osMsg);
