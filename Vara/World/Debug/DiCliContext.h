#pragma once
// The debug-info context: the client's side of the game server's
// diagnostics channel (module 14, channel 0). While the player is in the
// game it reports the machine once per connection and, every two minutes,
// frame rate, device and network counters; it forwards the client log's
// browser and client-error lines to the server; it keeps the debug texts'
// listeners and the debug shapes the server wants drawn, and the paths and
// moving cylinders of developer tools.
//
// Shapes with an id live in a table by id (a hash map: the ids come from
// the server); a second shape under an id in use replaces and frees the
// first. Forwarded lines never carry the account name or anything that
// reads as a password or token. Client context thread only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Engine/Agent/AgTimer.h"
#include "Services/TagList/TagList.h"
#include "Vara/World/Debug/DiCliShape.h"
#include "Vara/World/Frame/WldContext.h"

struct LogQueueReader;

namespace DebugInfoClient {

constexpr uint32_t DEBUG_INFO_MSG_MODULE = 14;
constexpr unsigned MAX_METRIC_LENGTH = 32;
constexpr uint32_t METRICS_PERIOD_MS = 120000;
constexpr uint32_t PATH_LIFETIME_MS = 600000;
constexpr unsigned ERROR_LINES_PER_STEP = 10;
constexpr unsigned DEBUG_TEXT_CHARS = 1024;  // with the terminator
constexpr unsigned HEAT_GRID_VALUES_MAX = 1600;
constexpr unsigned PENDING_POINTS_MAX = 4096;

// The listeners of the server's debug texts.
class IDebugInfoNotify {
public:
    virtual void OnPositionedText(uint32_t value, const char16_t* text, const float xyzw[4]) {
        (void)value, (void)text, (void)xyzw;
    }
    virtual void OnText(uint32_t value, const char16_t* text) { (void)value, (void)text; }
    virtual void OnClear(uint32_t value) { (void)value; }

protected:
    ~IDebugInfoNotify() = default;
};

// The machine report's values (message 180).
struct MachineReport {
    uint8_t systemByte;
    uint32_t value32;
    uint16_t systemWord;
    char16_t vendor[13];
    uint32_t metric28;
    char16_t adapter[129];
    uint16_t metric26;
    uint32_t metric29, metric30;
    uint32_t videoMemoryMiB;
    uint16_t metric27;
    uint32_t systemValue;
    uint8_t systemBytes[5];
    uint8_t systemLastByte;
};

// What the context reads of the device, the view, the connections and the
// account; every answer is neutral until the client installs its own.
class IDebugInfoHost {
public:
    virtual bool DeviceAvailable() { return false; }
    virtual uint32_t DeviceMetric(uint32_t metric) { return (void)metric, 0; }
    virtual float AverageFrameMs() { return 0; }
    virtual uint32_t ViewValue() { return 0; }
    virtual uint32_t SettingsValue() { return 0; }
    // The message layer's counters 0 to 3 and the platform service's 4 and 5.
    virtual void GetNetCounters(uint32_t counters[4]) { counters[0] = counters[1] = counters[2] = counters[3] = 0; }
    virtual void GetServiceCounters(uint32_t counters[2]) { counters[0] = counters[1] = 0; }
    virtual void GetConnectionValues(uint32_t values[2]) { values[0] = values[1] = 0; }
    virtual void GetMachineReport(MachineReport* report) { *report = MachineReport{}; }
    virtual bool MacWrapperActive() { return false; }
    // The account's login name (never forwarded in a log line).
    virtual const char16_t* AccountName() { return u""; }
    virtual void CopyToClipboard(const char16_t* text) { (void)text; }

protected:
    ~IDebugInfoHost() = default;
};
void DiSetHost(IDebugInfoHost* host);

class CContext final : private CAgentTimer {
public:
    CContext();
    ~CContext() override;
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    void Advance(uint32_t milliseconds);
    void DestroyShapes();
    void NewReportId();
    void Connect();
    void Disconnect() { m_flags &= ~FLAG_CONNECTED; }
    bool IsConnected() const { return (m_flags & FLAG_CONNECTED) != 0; }
    // The view in its gameplay state (the metrics run only then).
    void SetInGameplay(bool inGameplay);
    // The login client's notice: the next connection reports the machine again.
    void OnLoginChanged() { m_flags &= ~FLAG_REPORT_SENT; }

    void CopyGuid(const char16_t* recordName, const Guid& guid);
    void SendMetric(uint32_t metricId, const uint32_t* values, unsigned count);
    void SendMetric2(uint32_t metricId, uint32_t value1, uint32_t value2);
    void SendEvent(uint32_t a, uint32_t b, uint32_t c, uint32_t d);

    void AddMovingShape(uint32_t ownerId, void* owner, float height, float radius, uint32_t rgba,
                        CMovingShape::PositionProc callback);
    void AddTimedShape(const Coord3f* points, unsigned count, uint32_t rgba, float width, uint32_t lifetimeMs);
    void AddPath(const Coord3f* points, unsigned count, uint32_t rgba, float width) {
        AddTimedShape(points, count, rgba, width, PATH_LIFETIME_MS);
    }
    void RemoveMovingShapes(uint32_t ownerId);
    void SetMovingShapesShown(bool shown);
    void ExpireTimedShapes();

    void AddNotify(IDebugInfoNotify* notify) {
        if (!m_notifier.IsRegistered(notify))
            m_notifier.Add(notify);
    }
    void RemoveNotify(IDebugInfoNotify* notify) { m_notifier.Remove(notify); }
    void NotifyPositionedText(uint32_t value, const char16_t* text, const float xyzw[4]) {
        m_notifier.Notify(&IDebugInfoNotify::OnPositionedText, value, text, xyzw);
    }
    void NotifyText(uint32_t value, const char16_t* text) { m_notifier.Notify(&IDebugInfoNotify::OnText, value, text); }
    void NotifyClear(uint32_t value) { m_notifier.Notify(&IDebugInfoNotify::OnClear, value); }

    // The server's shapes.
    void SetShape(uint32_t id, uint32_t lifetimeMs, CShape* shape);
    void RemoveShape(uint32_t id);
    void SetHeatGrid(CHeatGrid* grid);
    bool AddPendingPoints(const Coord2f points[4]);
    // Takes the first count pending points (then forgets all); false when
    // fewer than 3 or more than were received.
    bool TakePendingPoints(unsigned count, TArray<Coord2f>* out);

    // For tests and tools.
    uint32_t GetClock() const { return m_clockMs; }
    unsigned GetShapeCount() const { return m_shapes.Count(); }
    unsigned GetTimedShapeCount() const { return m_timed.Count(); }
    unsigned GetMovingShapeCount() const { return m_moving.Count(); }
    bool AreMovingShapesShown() const { return m_movingShown; }
    const CHeatGrid* GetHeatGrid() const { return m_heatGrid; }
    unsigned GetQueuedMetricCount() const { return m_queued.Count(); }
    const Guid& GetReportId() const { return m_reportId; }
    // Whether a log line may go to the server.
    static bool MayForward(const char16_t* line);
    // Takes up to ten error lines of the log (as each advance does);
    // answers how many it took.
    unsigned ForwardErrorLines();

private:
    static constexpr uint32_t FLAG_CONNECTED = 1, FLAG_GAMEPLAY = 2, FLAG_REPORT_SENT = 4;
    struct Metric {
        uint32_t id;
        unsigned count;
        uint32_t values[MAX_METRIC_LENGTH];
    };
    struct Timed {
        uint32_t expiry;
        CShape* shape;
    };
    void Fire() override;
    void SendMachineReport();
    void SendMetricNow(const Metric& metric);
    void InsertTimed(uint32_t expiry, CShape* shape);

    uint32_t m_flags = 0;
    uint32_t m_lastReportMs = 0;
    uint32_t m_netCounters[4] = {};
    uint32_t m_serviceCounters[2] = {};
    Guid m_reportId = {};
    TArray<Metric> m_queued;
    uint32_t m_clockMs = 0;
    TDictionary<uint32_t, CShape*> m_shapes;
    TArray<Timed> m_timed;
    TArray<CMovingShape*> m_moving;
    bool m_movingShown = false;
    TArray<Coord2f> m_pending{32};
    CHeatGrid* m_heatGrid = nullptr;
    LogQueueReader* m_errorLines = nullptr;
    TTagList<IDebugInfoNotify> m_notifier;
};

}  // namespace DebugInfoClient

constexpr unsigned PROP_SLOT_DEBUG_INFO_CLIENT = 29;
using CDebugInfoSlot = TWorldContextSlot<DebugInfoClient::CContext, PROP_SLOT_DEBUG_INFO_CLIENT>;

inline DebugInfoClient::CContext* DebugInfoClientContext() { return CDebugInfoSlot::Get(); }
void DiCliContextStartup();
void DiCliMsgStartup();
