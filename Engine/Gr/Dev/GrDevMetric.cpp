// Device modes and metrics: the tables per mode, their readers and writers,
// the pending bits a write sets, and the adapter queries.

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dev/GrDevHooks.h"
#include "Engine/Gr/Dev/GrDevInt.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"

namespace {

// The pending bit a write to the current mode sets, by metric.
constexpr uint32_t METRIC_CHANGE[GR_METRICS] = {
    0,      0, 0x1,    0x4,    0,      0x8,     0x20, 0,     0,      0,      0x200,  0x200,  0x400,
    0x1000, 0, 0x2000, 0x2000, 0x4000, 0,       0x8000, 0,   0,      0,      0x20000, 0x400, 0x2200,
    0,      0, 0,      0,      0,      0,       0,      0,   0,      0,      0,
};

// Drivers with known problems: (vendor, version high : low) and the texts.
struct KnownDriver {
    // The two version fields are the halves of one 64-bit version. In 16-bit pieces the low word
    // 0x000C1F5A is 12 and 8026, and the last five digits, 2 and 8026, are the 280.26 of
    // currentText. 0x000D008E is 13 and 142, which gives 301.42 the same way.
    uint32_t vendorId;
    uint32_t versionLow;
    uint32_t versionHigh;
    const char* vendorText;
    const char* currentText;
    const char* recommendedText;
};
// A row names one exact version, not a range, so a driver between or below the two listed goes
// unreported until it gets its own row.
constexpr KnownDriver KNOWN_DRIVERS[] = {
    {0x10DE, 0x000C1F5A, 0x00080011, "Nvidia", "280.26", "310.90"},
    {0x10DE, 0x000D008E, 0x00080011, "Nvidia", "301.42", "310.90"},
};

void CheckMetric(uint32_t metric) { ASSERTMSG(metric < GR_METRICS, "metric < GR_METRICS"); }
void CheckMode(uint32_t mode) { ASSERTMSG(mode < GR_MODES, "mode < GR_MODES"); }

// A metric that was never set in this mode returns false and leaves the output untouched, so
// callers must preset it or test the result. The range test also covers callers that make no
// assertion first.
bool Read(const CGrDevice* device, uint32_t mode, uint32_t metric, int32_t* out) {
    if (mode >= GR_MODES || metric >= GR_METRICS)
        return false;
    // The shift binds tighter than the mask: for metric 5 the word moves right by five and bit 0
    // is tested.
    if (!(device->m_defined[mode].load(std::memory_order_relaxed) >> metric & 1))
        return false;
    *out = device->m_metrics[mode][metric].load(std::memory_order_relaxed);
    return true;
}

// Inside a frame the changes stay pending, so a refreshing read there returns the stored value
// before the device has acted on it.
void Refresh(CGrDevice* device, bool refresh) {
    if (refresh && !device->InFrame())
        device->ApplyPendingChanges();
}

// The two texture size limits may not be written through the public setters. The IGrDevice writers
// skip this check and can still set them.
void CheckPublicWrite(uint32_t mode, uint32_t metric) {
    CheckMode(mode);
    CheckMetric(metric);
    ASSERTMSG(metric != GR_METRIC_TEXTURE_MAX_CX, "metric != GR_METRIC_TEXTURE_MAX_CX");
    ASSERTMSG(metric != GR_METRIC_TEXTURE_MAX_CY, "metric != GR_METRIC_TEXTURE_MAX_CY");
}

}  // namespace

// The table entry and its defined bit are written for whichever mode is named, but pending bits
// and hooks follow only when notify is set and the mode is the current one. A write to another
// mode needs neither, because GrDeviceSetMode marks everything pending on a switch.
void CGrDevice::SetMetric(uint32_t mode, uint32_t metric, int32_t value, bool notify) {
    // A multisample write is dropped without a sign to the caller, even through the public
    // setters.
    if (metric == GR_METRIC_MULTISAMPLE || metric >= GR_METRICS || mode >= GR_MODES)
        return;
    m_metrics[mode][metric].store(value, std::memory_order_relaxed);
    // The 64-bit one matters: there are more than 32 metrics, and a plain int shift could not
    // reach the upper ones.
    m_defined[mode].fetch_or(uint64_t{1} << metric, std::memory_order_relaxed);
    if (!notify || mode != m_mode)
        return;
    // Metrics may share a bit or set several: 10 and 11 both set 0x200, and 25 sets 0x2200, the
    // bits of 10 and 15 together. A zero entry leaves the pending set as it was.
    m_pendingChanges |= METRIC_CHANGE[metric];
    const GrRenderHooks& hooks = GrDeviceGetRenderHooks();
    switch (metric) {
        case GR_METRIC_TEXTURE_LOAD_LIMIT:
            GR_HOOK(hooks, tex2dSetLoadBufferLimit, value);
            break;
        case GR_METRIC_TEXTURE_DETAIL:
            GR_HOOK(hooks, tex2dSetQuality, value);
            break;
        case GR_METRIC_NO_TEXTURE_STREAMING:
            // The metric is stated in the negative, so the hook gets its inverse: value 0 passes
            // true, anything else false.
            GR_HOOK(hooks, tex2dSetStreamingEnabled, value == 0);
            break;
        default:
            break;
    }
}

// ---- Readers ------------------------------------------------------------------------------

bool GrDeviceGetMetric(uint32_t metric, int32_t* out, bool refresh) {
    CGrDevice* device = IGrDeviceGet();
    CheckMetric(metric);
    // The refresh comes before the mode check and the read, so both see whatever applying the
    // changes altered.
    Refresh(device, refresh);
    CheckMode(device->m_mode);
    return Read(device, device->m_mode, metric, out);
}

bool GrDeviceGetModeMetric(uint32_t mode, uint32_t metric, int32_t* out, bool refresh) {
    CGrDevice* device = IGrDeviceGet();
    CheckMode(mode);
    CheckMetric(metric);
    Refresh(device, refresh);
    return Read(device, mode, metric, out);
}

// An undefined metric and a stored 0 look alike here; use GrDeviceGetMetric where the difference
// matters.
int32_t GrDeviceGetMetricValue(uint32_t metric, bool refresh) {
    int32_t value = 0;
    return GrDeviceGetMetric(metric, &value, refresh) ? value : 0;
}

int32_t GrDeviceGetModeMetricValue(uint32_t mode, uint32_t metric, bool refresh) {
    int32_t value = 0;
    return GrDeviceGetModeMetric(mode, metric, &value, refresh) ? value : 0;
}

// The bits are reinterpreted, so a stored -1 comes back as 0xFFFFFFFF.
uint32_t GrDeviceGetMetricU32(uint32_t metric, bool refresh) {
    return static_cast<uint32_t>(GrDeviceGetMetricValue(metric, refresh));
}

// Not a plain getter: outside a frame it first applies the pending changes.
uint32_t GrDeviceGetMode() {
    CGrDevice* device = IGrDeviceGet();
    Refresh(device, true);
    return device->m_mode;
}

// Reads without a refresh, so it has no side effect on the device. An out-of-range metric gives
// false instead of an assertion.
bool IGrDeviceTryGetMetric(uint32_t metric, int32_t* out) {
    CGrDevice* device = IGrDeviceGet();
    CheckMode(device->m_mode);
    return Read(device, device->m_mode, metric, out);
}

// IGrDeviceSetModeIndex stores an index without a range check, so the current mode may lie outside
// the tables. In that case this returns false and leaves the output alone.
bool IGrDeviceGetModeIndex(uint32_t* out) {
    CGrDevice* device = IGrDeviceGet();
    if (device->m_mode >= GR_MODES)
        return false;
    *out = device->m_mode;
    return true;
}

bool IGrDeviceGetModeDefined(uint32_t mode, uint32_t metric, int32_t* out) {
    return Read(IGrDeviceGet(), mode, metric, out);
}

// ---- Writers -------------------------------------------------------------------------------

void GrDeviceSetMetric(uint32_t mode, uint32_t metric, int32_t value) {
    CGrDevice* device = IGrDeviceGet();
    CheckPublicWrite(mode, metric);
    device->SetMetric(mode, metric, value, true);
}

// Each mode goes through the public setter, checks included; only the pass for the current mode
// can set pending bits.
void GrDeviceSetMetricAllModes(uint32_t metric, int32_t value) {
    for (uint32_t mode = 0; mode < GR_MODES; ++mode)
        GrDeviceSetMetric(mode, metric, value);
}

void IGrDeviceSetModeMetric(uint32_t mode, uint32_t metric, int32_t value, bool notify) {
    CheckMode(mode);
    IGrDeviceGet()->SetMetric(mode, metric, value, notify);
}

void IGrDeviceSetMetricAllModes(uint32_t metric, int32_t value, bool notify) {
    CGrDevice* device = IGrDeviceGet();
    for (uint32_t mode = 0; mode < GR_MODES; ++mode)
        device->SetMetric(mode, metric, value, notify);
}

void GrDeviceSetMode(uint32_t mode) {
    CGrDevice* device = IGrDeviceGet();
    CheckMode(mode);
    if (mode == device->m_mode)
        return;
    device->m_mode = mode;
    // All bits are set because any metric may differ between the two modes' tables.
    device->m_pendingChanges = 0xFFFFFFFF;
}

// With mark false the index changes but no pending bit is added, so the new mode's metrics are not
// queued for applying.
void IGrDeviceSetModeIndex(uint32_t mode, bool mark) {
    CGrDevice* device = IGrDeviceGet();
    if (mode == device->m_mode)
        return;
    device->m_mode = mode;
    if (mark)
        device->m_pendingChanges = 0xFFFFFFFF;
}

// ---- Adapter queries ----------------------------------------------------------------------

bool GrDeviceEnumDisplayMode(uint32_t adapter, uint32_t index, uint32_t* width, uint32_t* height,
                             uint32_t* colorBits, uint32_t* refreshRate) {
    CGrDevice* device = IGrDeviceGet();
    ASSERT(width);
    ASSERT(height);
    ASSERT(refreshRate);
    ASSERT(colorBits);
    *width = *height = *colorBits = *refreshRate = 0;
    // The record carries the caller's own pointers, and the results are written through them. They
    // were zeroed above so that a query that writes nothing leaves zeros, not old values.
    DdiCmdDisplayMode* cmd = static_cast<DdiCmdDisplayMode*>(device->AllocCommand(sizeof(DdiCmdDisplayMode)));
    cmd->header.type = DDI_CMD_GET_DISPLAY_MODE;
    cmd->adapter = adapter;
    cmd->index = index;
    cmd->width = width;
    cmd->height = height;
    cmd->colorBits = colorBits;
    cmd->refreshRate = refreshRate;
    return device->ExecuteCommand() == DDI_RESULT_OK;
}

bool GrDeviceGetAdapterInfo(uint32_t adapter, uint32_t capacity, char16_t* text, uint32_t* flags, uint32_t* value) {
    CGrDevice* device = IGrDeviceGet();
    // The text is optional, and with a capacity of 0 not even the terminator may be written.
    if (capacity && text)
        text[0] = 0;
    if (flags)
        *flags = 0;
    if (value)
        *value = 0;
    DdiCmdAdapterInfo* cmd = static_cast<DdiCmdAdapterInfo*>(device->AllocCommand(sizeof(DdiCmdAdapterInfo)));
    cmd->header.type = DDI_CMD_GET_ADAPTER_INFO;
    cmd->adapter = adapter;
    cmd->capacity = capacity;
    cmd->text = text;
    cmd->flags = flags;
    cmd->value = value;
    return device->ExecuteCommand() == DDI_RESULT_OK;
}

bool GrDeviceCheckDriver(const char** vendorText, const char** currentDriverText,
                         const char** recommendedDriverText) {
    ASSERTMSG(vendorText && currentDriverText && recommendedDriverText,
              "vendorText && currentDriverText && recommendedDriverText");
    // Starting from zero means that a version query that writes nothing matches no row.
    uint32_t vendor = 0;
    uint64_t version = 0;
    GrDeviceGetDriverVersion(&vendor, &version);
    const uint32_t low = static_cast<uint32_t>(version);
    const uint32_t high = static_cast<uint32_t>(version >> 32);
    for (const KnownDriver& known : KNOWN_DRIVERS) {
        if (known.vendorId == vendor && known.versionLow == low && known.versionHigh == high) {
            *vendorText = known.vendorText;
            *currentDriverText = known.currentText;
            *recommendedDriverText = known.recommendedText;
            return true;
        }
    }
    *vendorText = *currentDriverText = *recommendedDriverText = nullptr;
    // No match also nulls all three texts, so the caller may test either the result or a pointer.
    return false;
}
