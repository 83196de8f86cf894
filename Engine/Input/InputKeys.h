#pragma once
// The key tables behind the engine key codes: the 112 pairs {virtual key,
// with VK_EXTENDED for extended keys; engine key}, the US layout's scan code
// to virtual key map, and the SDL scancode to scan code map.

#include <cstdint>

struct InputKeyPair {
    uint32_t virtualKey;
    uint32_t key;
};
constexpr unsigned INPUT_KEY_PAIRS = 112;

// The pairs sorted by engine key and by virtual key.
const InputKeyPair* InputKeysByKey();
const InputKeyPair* InputKeysByVirtualKey();

// The engine key of a scan code on a US keyboard (INPUT_KEY_NONE for none).
uint32_t InputKeyOfScan(uint32_t scan, bool extended);

// The US layout: scan code (set 1, without the extended prefix) to virtual
// key, 0 for none; and back (the first scan code of the key, 0 for none).
uint32_t InputUsScanToVirtualKey(uint32_t scan);
uint32_t InputUsVirtualKeyToScan(uint32_t virtualKey);

// A physical key as the system reports it: its set-1 scan code, whether it
// carries the extended prefix, and the US layout's virtual key.
struct InputScanKey {
    uint8_t scan;
    uint8_t extended;
    uint8_t virtualKey;
};
// For an SDL scancode; scan 0 when the key has none.
InputScanKey InputScanKeyFromSdl(int sdlScancode);
// The SDL scancode of a scan code, 0 when none.
int InputSdlFromScanKey(uint32_t scan, bool extended);
