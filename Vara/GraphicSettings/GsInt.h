#pragma once
// Inside the graphics settings: the device and engine edges the files share.

#include <cstdint>

#include "Vara/GraphicSettings/Gs.h"

// Calls a hook of GsSetHooks when it is set.
#define GS_HOOK(name, ...)                  \
    do {                                    \
        if (GsGetHooks().name)              \
            GsGetHooks().name(__VA_ARGS__); \
    } while (0)

// Device writes, skipped while no device is open.
void GsSetMetric(uint32_t mode, uint32_t metric, int32_t value);
void GsSetMetricFullscreenWindowed(uint32_t metric, int32_t value);
// The device's capability word (metric 28), 0 without a device.
uint32_t GsDeviceCaps();
GraphicSettings::Machine GsMachine();
bool GsOptionsEqual(const GraphicSettings::Options& a, const GraphicSettings::Options& b);

struct PrefPackGraphics;
// The options as the 'grfx' record stores them, and back. Unpacking takes
// the flag word and every value; a byte without an entry in its value map
// takes the field's fall-back, and a 0 x 0 size the default size.
void GsPackGraphics(const GraphicSettings::Options& options, PrefPackGraphics* out);
void GsUnpackGraphics(const PrefPackGraphics& record, GraphicSettings::Options* out);
