/*
 * Keeps a counted binding to the vendor's lighting library and one backend object on top of it.
 * The first load fills a function table that every CHwlAlienFX instance calls through; each
 * initialised instance holds one count, and the table is cleared when the last count goes.
 * HwlCreate makes the shared backend, and the Hwl functions that drive the lights forward to it,
 * or report failure while it is absent. Colours change byte order on their way in and out of the
 * library. The shared state has no lock, so callers must not enter from two threads at once.
 */
#include "Services/HwLighting/HwlAlienFX.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"

namespace HwlDetail {
bool LoadPlatformLibrary(HwlFunctions* functions);
}

namespace {

// Null selects the platform's loader. It is read only when the count leaves zero, so a loader set
// while the table is bound takes effect after the last unload.
HwlLibraryLoader s_loader;
HwlFunctions s_functions;  // bound while s_loaded > 0
unsigned s_loaded;
CHwlAlienFX* s_backend;

bool LoadLibrary() {
    if (s_loaded) {
        ++s_loaded;
        return true;
    }
    // The loader writes to a local table, so a failed load that filled part of it leaves
    // s_functions untouched.
    HwlFunctions functions{};
    if (!(s_loader ? s_loader : HwlDetail::LoadPlatformLibrary)(&functions))
        return false;
    s_functions = functions;
    s_loaded = 1;
    return true;
}

void UnloadLibrary() {
    ASSERT(s_loaded > 0);
    // Clearing drops the pointers only; no library is closed here, and the next LoadLibrary runs
    // the loader again.
    if (--s_loaded == 0)
        s_functions = {};
}

// Red 0x11, green 0x22, blue 0x33 and brightness 0x44 give 0x44332211. The widening casts come
// first so that brightness is shifted as an unsigned 32-bit value.
uint32_t ToLibrary(HwlColor c) {
    return static_cast<uint32_t>(c.red) | static_cast<uint32_t>(c.green) << 8 | static_cast<uint32_t>(c.blue) << 16 |
           static_cast<uint32_t>(c.brightness) << 24;
}

// The inverse of ToLibrary. The braces follow HwlColor's member order, blue first, so bits 16 to
// 23 lead: 0x44332211 gives blue 0x33, green 0x22, red 0x11, brightness 0x44.
HwlColor FromLibrary(uint32_t v) {
    return {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v),
            static_cast<uint8_t>(v >> 24)};
}

}  // namespace

void HwlSetLibraryLoader(HwlLibraryLoader loader) { s_loader = loader; }

CHwlAlienFX::~CHwlAlienFX() {
    if (m_initialized)
        Release();
}

// Repeated calls succeed without taking a second count, so one Release always balances them.
uint32_t CHwlAlienFX::Initialize() {
    if (m_initialized)
        return HWL_SUCCESS;
    if (!LoadLibrary())
        return HWL_FAILURE;
    const uint32_t result = s_functions.LFX_Initialize();
    // The count taken above is given back, since the destructor skips Release for an instance that
    // never became initialised.
    if (result != HWL_SUCCESS)
        UnloadLibrary();
    m_initialized = result == HWL_SUCCESS;
    return result;
}

uint32_t CHwlAlienFX::Release() {
    if (!m_initialized)
        return HWL_FAILURE;
    // Must run before UnloadLibrary, which may clear the table. The instance counts as released
    // even when the library reports a failure here.
    const uint32_t result = s_functions.LFX_Release();
    m_initialized = false;
    UnloadLibrary();
    return result;
}

// Expands to a bare if with a return, so it must stand as a statement of its own in a method that
// returns uint32_t.
#define HWL_REQUIRE_INITIALIZED() \
    if (!m_initialized)           \
    return HWL_FAILURE

uint32_t CHwlAlienFX::SetAllLights(HwlColor color) {
    HWL_REQUIRE_INITIALIZED();
    // The results of the reset and of the light call are dropped; the caller learns only whether
    // the update succeeded.
    s_functions.LFX_Reset();
    s_functions.LFX_Light(HWL_ALL_LIGHTS, ToLibrary(color));
    return s_functions.LFX_Update();
}

uint32_t CHwlAlienFX::PulseAllLights(HwlColor color) {
    HWL_REQUIRE_INITIALIZED();
    s_functions.LFX_Reset();
    s_functions.LFX_ActionColor(HWL_ALL_LIGHTS, HWL_ACTION_PULSE, ToLibrary(color));
    return s_functions.LFX_Update();
}

uint32_t CHwlAlienFX::Reset() {
    HWL_REQUIRE_INITIALIZED();
    return s_functions.LFX_Reset();
}

uint32_t CHwlAlienFX::Update() {
    HWL_REQUIRE_INITIALIZED();
    return s_functions.LFX_Update();
}

uint32_t CHwlAlienFX::UpdateDefault() {
    HWL_REQUIRE_INITIALIZED();
    return s_functions.LFX_UpdateDefault();
}

// The count is zeroed before the check, so it reads 0 even when the method fails for want of
// initialisation.
uint32_t CHwlAlienFX::GetNumDevices(uint32_t* count) {
    *count = 0;
    HWL_REQUIRE_INITIALIZED();
    return s_functions.LFX_GetNumDevices(count);
}

uint32_t CHwlAlienFX::GetDeviceDescription(uint32_t device, char* text, uint32_t size, uint8_t* type) {
    HWL_REQUIRE_INITIALIZED();
    return s_functions.LFX_GetDeviceDescription(device, text, size, type);
}

uint32_t CHwlAlienFX::GetNumLights(uint32_t device, uint32_t* count) {
    ASSERTMSG(count, "numLights");
    *count = 0;
    HWL_REQUIRE_INITIALIZED();
    return s_functions.LFX_GetNumLights(device, count);
}

uint32_t CHwlAlienFX::GetLightDescription(uint32_t device, uint32_t light, char* text, uint32_t size) {
    HWL_REQUIRE_INITIALIZED();
    return s_functions.LFX_GetLightDescription(device, light, text, size);
}

// Without initialisation *position is left alone; after a failed library call it is still written,
// with zeros where the library stored nothing. GetLightColor behaves the same way.
uint32_t CHwlAlienFX::GetLightLocation(uint32_t device, uint32_t light, HwlPosition* position) {
    HWL_REQUIRE_INITIALIZED();
    uint8_t bytes[3] = {};
    const uint32_t result = s_functions.LFX_GetLightLocation(device, light, bytes);
    *position = {bytes[0], bytes[1], bytes[2]};
    return result;
}

uint32_t CHwlAlienFX::GetLightColor(uint32_t device, uint32_t light, HwlColor* color) {
    HWL_REQUIRE_INITIALIZED();
    uint32_t value = 0;
    const uint32_t result = s_functions.LFX_GetLightColor(device, light, &value);
    *color = FromLibrary(value);
    return result;
}

// Unlike SetAllLights this sends no LFX_Update, so several lights can be set before one Update
// call.
uint32_t CHwlAlienFX::SetLightColor(uint32_t device, uint32_t light, HwlColor color) {
    HWL_REQUIRE_INITIALIZED();
    const uint32_t value = ToLibrary(color);
    return s_functions.LFX_SetLightColor(device, light, &value);
}

#undef HWL_REQUIRE_INITIALIZED

// Probes by loading and unloading, without LFX_Initialize. While a backend is live it only moves
// the count up and down.
bool HwlLibraryPresent() {
    if (!LoadLibrary())
        return false;
    UnloadLibrary();
    return true;
}

// A second call reports the state of the existing backend and does not initialise it again. A
// failed attempt deletes the object, so a later call can start afresh.
bool HwlCreate() {
    if (s_backend)
        return s_backend->IsInitialized();
    s_backend = MemNew<CHwlAlienFX>(MemCategoryGetServices());
    if (s_backend->Initialize() != HWL_SUCCESS) {
        MemDelete(s_backend);
        s_backend = nullptr;
        return false;
    }
    return true;
}

bool HwlIsInitialized() { return s_backend && s_backend->IsInitialized(); }

void HwlDestroy() {
    MemDelete(s_backend);
    s_backend = nullptr;
}

void HwlClearTable(HwlDeviceTable* table) { std::memset(table, 0, sizeof *table); }

void HwlFillTable(HwlDeviceTable* table) {
    HwlClearTable(table);
    uint32_t devices = 0;
    if (!HwlIsInitialized() || s_backend->GetNumDevices(&devices) != HWL_SUCCESS)
        return;
    // The library's count is capped at the table's room: with 10 devices reported, the first 8 are
    // kept.
    for (uint32_t d = 0; d < devices && d < HWL_DEVICES_MAX; ++d) {
        HwlDevice& device = table->devices[d];
        uint8_t type = 0;
        uint32_t lights = 0;
        if (!HwlIsInitialized() ||
            s_backend->GetDeviceDescription(d, device.description, HWL_DESCRIPTION_CHARS, &type) != HWL_SUCCESS ||
            s_backend->GetNumLights(d, &lights) != HWL_SUCCESS)
            return;
        // Forces an end on the text in case the library filled all 32 bytes.
        device.description[HWL_DESCRIPTION_CHARS - 1] = 0;
        device.type = type;
        // Raised only after both device queries succeed, so deviceCount covers described devices
        // only. If a light fails below, the device stays counted with the lights read before it.
        table->deviceCount = d + 1;
        for (uint32_t l = 0; l < lights && l < HWL_LIGHTS_MAX; ++l) {
            HwlLight& light = device.lights[l];
            light.device = d;
            light.light = l;
            if (s_backend->GetLightColor(d, l, &light.color) != HWL_SUCCESS ||
                s_backend->GetLightDescription(d, l, light.description, HWL_DESCRIPTION_CHARS) != HWL_SUCCESS)
                return;
            light.description[HWL_DESCRIPTION_CHARS - 1] = 0;
            device.lightCount = l + 1;
        }
    }
}

bool HwlFindLight(const HwlDeviceTable& table, const char* deviceDescription, const char* lightDescription,
                  HwlLight* out) {
    for (uint32_t d = 0; d < table.deviceCount && d < HWL_DEVICES_MAX; ++d) {
        const HwlDevice& device = table.devices[d];
        // StrCmp is nonzero on a difference, so this skips devices whose description does not
        // match.
        if (deviceDescription && StrCmp(device.description, deviceDescription))
            continue;
        for (uint32_t l = 0; l < device.lightCount && l < HWL_LIGHTS_MAX; ++l) {
            if (!StrCmp(device.lights[l].description, lightDescription)) {
                *out = device.lights[l];
                return true;
            }
        }
    }
    return false;
}

uint32_t HwlGetNumDevices(uint32_t* count) {
    *count = 0;
    return HwlIsInitialized() ? s_backend->GetNumDevices(count) : HWL_FAILURE;
}

uint32_t HwlSetAllLights(HwlColor color) {
    return HwlIsInitialized() ? s_backend->SetAllLights(color) : HWL_FAILURE;
}

uint32_t HwlSetLightColor(uint32_t device, uint32_t light, HwlColor color) {
    return HwlIsInitialized() ? s_backend->SetLightColor(device, light, color) : HWL_FAILURE;
}

uint32_t HwlUpdate() { return HwlIsInitialized() ? s_backend->Update() : HWL_FAILURE; }
