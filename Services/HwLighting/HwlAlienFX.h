#pragma once
// Hardware lighting through the vendor's lighting library, bound at run time
// when it is present. Without it (always on Linux, where the vendor ships
// none) every operation reports failure and nothing else changes. The
// library's functions are reached through a table that a loader fills; the
// loader can be replaced, which is how the layer is tested.

#include <cstdint>

// Results of the library: 0 success, anything else failure (1 without a
// backend).
constexpr uint32_t HWL_SUCCESS = 0;
constexpr uint32_t HWL_FAILURE = 1;
constexpr uint32_t HWL_ALL_LIGHTS = 0x7FFFFFF;  // the location mask of every light
constexpr uint32_t HWL_ACTION_PULSE = 2;
constexpr unsigned HWL_DEVICES_MAX = 8;
constexpr unsigned HWL_LIGHTS_MAX = 32;
constexpr unsigned HWL_DESCRIPTION_CHARS = 32;

// The client's colour: blue, green, red, brightness. The library's is red,
// green, blue, brightness, read as one 32-bit value with red lowest.
struct HwlColor {
    uint8_t blue, green, red, brightness;
};
struct HwlPosition {
    uint8_t x, y, z;
};

// The library's functions, under the names the loader looks up.
struct HwlFunctions {
    uint32_t (*LFX_Initialize)();
    uint32_t (*LFX_Release)();
    uint32_t (*LFX_Reset)();
    uint32_t (*LFX_Update)();
    uint32_t (*LFX_UpdateDefault)();
    uint32_t (*LFX_Light)(uint32_t locationMask, uint32_t color);
    uint32_t (*LFX_ActionColor)(uint32_t locationMask, uint32_t action, uint32_t color);
    uint32_t (*LFX_GetNumDevices)(uint32_t* count);
    uint32_t (*LFX_GetDeviceDescription)(uint32_t device, char* text, uint32_t size, uint8_t* type);
    uint32_t (*LFX_GetNumLights)(uint32_t device, uint32_t* count);
    uint32_t (*LFX_GetLightDescription)(uint32_t device, uint32_t light, char* text, uint32_t size);
    uint32_t (*LFX_GetLightLocation)(uint32_t device, uint32_t light, uint8_t position[3]);
    uint32_t (*LFX_GetLightColor)(uint32_t device, uint32_t light, uint32_t* color);
    uint32_t (*LFX_SetLightColor)(uint32_t device, uint32_t light, const uint32_t* color);
};

// Fills the table; false when the library is absent. Set null for the
// platform's own loader.
using HwlLibraryLoader = bool (*)(HwlFunctions* functions);
void HwlSetLibraryLoader(HwlLibraryLoader loader);
// Fills the table from the shared library at path, which the caller names
// itself (a build-time path; the layer never takes one from settings or the
// environment). False, with nothing kept loaded, when the library or one of
// its functions is missing.
bool HwlLoadLibraryFunctions(const char* path, HwlFunctions* functions);

class CHwlAlienFX {
public:
    ~CHwlAlienFX();
    uint32_t Initialize();
    bool IsInitialized() const { return m_initialized; }
    uint32_t Release();
    uint32_t SetAllLights(HwlColor color);
    uint32_t PulseAllLights(HwlColor color);
    uint32_t Reset();
    uint32_t Update();
    uint32_t UpdateDefault();
    uint32_t GetNumDevices(uint32_t* count);
    uint32_t GetDeviceDescription(uint32_t device, char* text, uint32_t size, uint8_t* type);
    uint32_t GetNumLights(uint32_t device, uint32_t* count);
    uint32_t GetLightDescription(uint32_t device, uint32_t light, char* text, uint32_t size);
    uint32_t GetLightLocation(uint32_t device, uint32_t light, HwlPosition* position);
    uint32_t GetLightColor(uint32_t device, uint32_t light, HwlColor* color);
    uint32_t SetLightColor(uint32_t device, uint32_t light, HwlColor color);

private:
    bool m_initialized = false;
};

struct HwlLight {
    uint32_t device;
    uint32_t light;
    HwlColor color;
    char description[HWL_DESCRIPTION_CHARS];
};
struct HwlDevice {
    HwlLight lights[HWL_LIGHTS_MAX];
    uint32_t lightCount;
    char description[HWL_DESCRIPTION_CHARS];
    uint32_t type;
};
struct HwlDeviceTable {
    HwlDevice devices[HWL_DEVICES_MAX];
    uint32_t deviceCount;
};

// The service: one backend per process.
bool HwlLibraryPresent();
bool HwlCreate();
bool HwlIsInitialized();
void HwlDestroy();
void HwlClearTable(HwlDeviceTable* table);
// Stops at the first failing call; devices and lights past the table's room
// are left out.
void HwlFillTable(HwlDeviceTable* table);
// The first light of a matching device (any device when deviceDescription
// is null) whose description matches, whole texts compared with case.
bool HwlFindLight(const HwlDeviceTable& table, const char* deviceDescription, const char* lightDescription,
                  HwlLight* out);
uint32_t HwlGetNumDevices(uint32_t* count);
uint32_t HwlSetAllLights(HwlColor color);
uint32_t HwlSetLightColor(uint32_t device, uint32_t light, HwlColor color);
uint32_t HwlUpdate();
