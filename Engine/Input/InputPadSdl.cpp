#include "Engine/Input/InputPadSdl.h"

#include <SDL2/SDL.h>

#include "Core/Platform/Common/Log.h"

namespace {

constexpr unsigned PAD_SDL_DEVICES = 8;
constexpr unsigned PAD_SDL_RECORDS = 128;
constexpr uint32_t PAD_SDL_FIRST_DEVICE = 1;
// The record's value of a pressed button (the settings scale it to 1).
constexpr int32_t PAD_SDL_PRESSED = 65535;
// The direction pad's hat and the angle of no direction.
constexpr uint32_t PAD_SDL_HAT = 8;
constexpr int32_t PAD_SDL_CENTRED = 65535;

// Record axis kinds by SDL axis (left x, left y, right x, right y, the
// left and right triggers).
constexpr uint32_t AXIS_KIND[SDL_CONTROLLER_AXIS_MAX] = {0, 1, 2, 4, 6, 7};
// Control indices by SDL button; 0 marks the direction pad's buttons (the
// hat) and those without a control.
constexpr uint32_t BUTTON_CONTROL[SDL_CONTROLLER_BUTTON_MISC1 + 1] = {
    12, 13, 14, 15,  // A, B, X, Y
    18, 22, 19,      // Back, Guide, Start
    20, 21,          // the stick presses
    16, 17,          // the shoulders
    0,  0,  0,  0,   // the direction pad
    23,              // Misc
};
// The direction bits of the pad's buttons (1 up, 2 right, 4 down, 8 left).
uint32_t DpadBit(uint8_t button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return 1;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return 2;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return 4;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return 8;
        default: return 0;
    }
}
// A hat angle in hundredths of a degree for direction bits.
int32_t HatAngle(uint32_t bits) {
    switch (bits & 15u) {
        case 1: return 0;
        case 3: return 4500;
        case 2: return 9000;
        case 6: return 13500;
        case 4: return 18000;
        case 12: return 22500;
        case 8: return 27000;
        case 9: return 31500;
        default: return PAD_SDL_CENTRED;
    }
}

struct PadDevice {
    bool used = false;
    SDL_JoystickID instance = -1;
    SDL_GameController* controller = nullptr;
    int32_t axes[SDL_CONTROLLER_AXIS_MAX] = {};
    uint32_t buttons = 0;  // held controls, bit per control index - 12
    uint32_t dpad = 0;
};

struct PadSdlState {
    PadDevice devices[PAD_SDL_DEVICES] = {};
    OsMsg records[PAD_SDL_RECORDS] = {};
    unsigned head = 0;
    unsigned count = 0;
    bool dropped = false;
};

constinit PadSdlState s_state;

PadSdlState& State() { return s_state; }

void Push(uint32_t kind, int32_t x, int32_t y, uint32_t a, uint32_t device) {
    PadSdlState& s = State();
    if (s.count == PAD_SDL_RECORDS) {
        if (!s.dropped)
            LogPrintfA(LOG_DEBUG, "Game pad records come faster than the input queue takes them: some are dropped.");
        s.dropped = true;
        return;
    }
    s.records[(s.head + s.count) % PAD_SDL_RECORDS] = OsMsg{kind, x, y, a, device, nullptr};
    ++s.count;
}

uint32_t DeviceCode(const PadDevice& device) {
    return PAD_SDL_FIRST_DEVICE + static_cast<uint32_t>(&device - State().devices);
}

// The device of an instance; a new one for an instance not seen yet (the
// program's own pushed events have no opened controller) unless all are
// taken.
PadDevice* Find(SDL_JoystickID instance, bool make) {
    PadSdlState& s = State();
    for (PadDevice& device : s.devices)
        if (device.used && device.instance == instance)
            return &device;
    if (!make)
        return nullptr;
    for (PadDevice& device : s.devices)
        if (!device.used) {
            device = PadDevice{};
            device.used = true;
            device.instance = instance;
            return &device;
        }
    return nullptr;
}

void Axis(PadDevice& device, uint8_t axis, int16_t raw) {
    if (axis >= SDL_CONTROLLER_AXIS_MAX)
        return;
    const uint32_t kind = AXIS_KIND[axis];
    // The triggers run from 0 to 32767; their records from 0 to 65535.
    int32_t value = raw;
    if (kind >= 6)
        value = raw <= 0 ? 0 : (raw >= 32767 ? 65535 : raw * 2);
    const int32_t previous = device.axes[axis];
    if (value == previous)
        return;
    device.axes[axis] = value;
    Push(OS_MSG_PAD_AXIS, value, previous, kind, DeviceCode(device));
}

void Button(PadDevice& device, uint8_t button, bool down) {
    if (const uint32_t bit = DpadBit(button)) {
        const uint32_t now = down ? device.dpad | bit : device.dpad & ~bit;
        if (now == device.dpad)
            return;
        const int32_t old = HatAngle(device.dpad);
        device.dpad = now;
        Push(OS_MSG_PAD_HAT, HatAngle(now), old, PAD_SDL_HAT, DeviceCode(device));
        return;
    }
    if (button > SDL_CONTROLLER_BUTTON_MISC1 || !BUTTON_CONTROL[button])
        return;
    const uint32_t control = BUTTON_CONTROL[button];
    const uint32_t bit = 1u << (control - 12);
    if (((device.buttons & bit) != 0) == down)
        return;
    device.buttons = down ? device.buttons | bit : device.buttons & ~bit;
    Push(down ? OS_MSG_PAD_BUTTON_DOWN : OS_MSG_PAD_BUTTON_UP, down ? PAD_SDL_PRESSED : 0, 0, control,
         DeviceCode(device));
}

// A pad that goes lets go of what it held: its buttons come up, its sticks
// and triggers come to rest.
void Release(PadDevice& device) {
    for (uint8_t axis = 0; axis < SDL_CONTROLLER_AXIS_MAX; ++axis)
        Axis(device, axis, 0);
    for (uint8_t button = 0; button <= SDL_CONTROLLER_BUTTON_MISC1; ++button)
        Button(device, button, false);
    if (device.controller)
        SDL_GameControllerClose(device.controller);
    device = PadDevice{};
}

void Added(int32_t index) {
    SDL_GameController* controller = SDL_GameControllerOpen(index);
    if (!controller) {
        LogPrintfA(LOG_DEBUG, "Game pad %d could not be opened: %s", index, SDL_GetError());
        return;
    }
    const SDL_JoystickID instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    PadDevice* device = Find(instance, true);
    if (!device || device->controller) {
        SDL_GameControllerClose(controller);
        return;
    }
    device->controller = controller;
    const char* name = SDL_GameControllerName(controller);
    LogPrintfA(LOG_DEBUG, "Game pad %u connected: %s", DeviceCode(*device), name ? name : "(no name)");
}

class CSdlPadBackend final : public IPadBackend {
public:
    // The controller layer starts with the window's pump (the window's
    // thread); its arrivals then come as events, the pads already there
    // first.
    void Init(uint32_t) override {
        if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
            LogPrintfA(LOG_DEBUG, "No game pads: the controller layer did not start (%s)", SDL_GetError());
    }
    // Events bring the state; enumeration is SDL's own.
    void Poll() override {}
    void Enumerate() override {}
    bool GetEvent(OsMsg* osMsg) override {
        PadSdlState& s = State();
        if (!s.count)
            return false;
        *osMsg = s.records[s.head];
        s.head = (s.head + 1) % PAD_SDL_RECORDS;
        --s.count;
        s.dropped = false;
        return true;
    }
    // Only devices of the second settings record rumble; the pads here are
    // all of the first.
    void Rumble(int32_t, float, float) override {}
};

constinit CSdlPadBackend s_backend;

}  // namespace

IPadBackend* PadSdlBackend() { return &s_backend; }

bool PadSdlOnEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            Added(event.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (PadDevice* device = Find(event.cdevice.which, false)) {
                LogPrintfA(LOG_DEBUG, "Game pad %u disconnected", DeviceCode(*device));
                Release(*device);
            }
            return true;
        case SDL_CONTROLLERAXISMOTION:
            if (PadDevice* device = Find(event.caxis.which, true))
                Axis(*device, event.caxis.axis, event.caxis.value);
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (PadDevice* device = Find(event.cbutton.which, true))
                Button(*device, event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN);
            return true;
        default:
            return false;
    }
}

unsigned PadSdlPendingCount() { return State().count; }

void PadSdlReset() {
    PadSdlState& s = State();
    for (PadDevice& device : s.devices)
        if (device.controller)
            SDL_GameControllerClose(device.controller);
    s = PadSdlState();
}
