/* A lighting library for the tests: a keyboard and a pair of speakers (no
   touchpad), a third device that can be plugged in later, and a log of the
   colour calls. */

#include <stdint.h>
#include <stdio.h>
#include <string.h>

/* Stands in for a lighting library through the LFX_ functions, answering from fixed tables and
   driving no hardware. The FakeHwl functions are the test's side: they set how many devices are
   reported and read or clear the log. Calls return 0 on success, and 1 where a device or light
   index is checked and lies out of range. Colours set are only logged, so reading a light's colour
   back gives 0. */
#define EXPORT __attribute__((visibility("default")))

static const char* DEVICES[3] = {"Keyboard", "Speakers", "Dock"};
static const char* LIGHTS[3][5] = {
    {"Keyboard Left", "Keyboard Middle Left", "Keyboard Middle Right", "Keyboard Right", "Logo"},
    {"Left Speaker", "Right Speaker"},
    {"Dock Light"}};
/* Must match the names in LIGHTS, whose unfilled entries are null; the index check against these
   counts keeps them from being printed. */
static const uint32_t LIGHT_COUNTS[3] = {5, 2, 1};
static uint32_t s_devices = 2;
static char s_log[16384];

static void Log(const char* text) {
    /* The 2 covers the newline and the terminating zero. A line that does not fit is dropped
       whole. */
    if (strlen(s_log) + strlen(text) + 2 < sizeof s_log) {
        strcat(s_log, text);
        strcat(s_log, "\n");
    }
}

/* Capped at 3, the number of rows in the tables. */
EXPORT void FakeHwlSetDeviceCount(uint32_t count) { s_devices = count > 3 ? 3 : count; }
EXPORT const char* FakeHwlLog(void) { return s_log; }
EXPORT void FakeHwlClearLog(void) { s_log[0] = 0; }

EXPORT uint32_t LFX_Initialize(void) { return 0; }
EXPORT uint32_t LFX_Release(void) { return 0; }
EXPORT uint32_t LFX_Reset(void) { return 0; }
EXPORT uint32_t LFX_Update(void) {
    Log("update");
    return 0;
}
EXPORT uint32_t LFX_UpdateDefault(void) { return 0; }
EXPORT uint32_t LFX_Light(uint32_t mask, uint32_t color) {
    char line[64];
    snprintf(line, sizeof line, "all %08x", color);
    (void)mask;
    Log(line);
    return 0;
}
EXPORT uint32_t LFX_ActionColor(uint32_t mask, uint32_t action, uint32_t color) {
    (void)mask, (void)action, (void)color;
    return 0;
}
EXPORT uint32_t LFX_GetNumDevices(uint32_t* count) {
    *count = s_devices;
    return 0;
}
EXPORT uint32_t LFX_GetDeviceDescription(uint32_t device, char* text, uint32_t size, uint8_t* type) {
    if (device >= s_devices)
        return 1;
    snprintf(text, size, "%s", DEVICES[device]);
    *type = (uint8_t)(device + 1);
    return 0;
}
EXPORT uint32_t LFX_GetNumLights(uint32_t device, uint32_t* count) {
    if (device >= s_devices)
        return 1;
    *count = LIGHT_COUNTS[device];
    return 0;
}
EXPORT uint32_t LFX_GetLightDescription(uint32_t device, uint32_t light, char* text, uint32_t size) {
    if (device >= s_devices || light >= LIGHT_COUNTS[device])
        return 1;
    snprintf(text, size, "%s", LIGHTS[device][light]);
    return 0;
}
EXPORT uint32_t LFX_GetLightLocation(uint32_t device, uint32_t light, uint8_t position[3]) {
    position[0] = (uint8_t)device;
    position[1] = (uint8_t)light;
    position[2] = 0;
    return 0;
}
EXPORT uint32_t LFX_GetLightColor(uint32_t device, uint32_t light, uint32_t* color) {
    (void)device, (void)light;
    *color = 0;
    return 0;
}
EXPORT uint32_t LFX_SetLightColor(uint32_t device, uint32_t light, const uint32_t* color) {
    char line[64];
    /* Colour 0xff on light 0 of device 1 gives "set 1 0 000000ff". */
    snprintf(line, sizeof line, "set %u %u %08x", device, light, *color);
    Log(line);
    return 0;
}
