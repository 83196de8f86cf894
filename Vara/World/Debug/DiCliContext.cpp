// The debug-info context: reports, forwarded log lines, texts and shapes.

#include "Vara/World/Debug/DiCliContext.h"

#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/Log/LogProduct.h"
#include "Services/Msg/MsgConn.h"
#include "Vara/Param/Param.h"
#include "Vara/World/Debug/MoveHist.h"
#include "Vara/World/Development/DevContext.h"
#include "Vara/World/Frame/WldChat.h"
#include "Vara/World/Frame/WldMsg.h"
#include "Vara/World/Mission/MsCliRequest.h"

namespace DebugInfoClient {

namespace {

// Keeps the client's half of the debug channel: it sends metrics, events, a machine report and
// filtered log lines to the server, and turns the server's messages into shapes, a heat grid and
// listener calls. Outgoing data is read through a replaceable host object and packed into records
// whose layout mirrors the field lists registered for each message id. Incoming records pass
// through one small handler per id, which decodes the floats and hands the result to the context.
// The context owns the shapes it is given and drives expiry, movement and log forwarding from one
// millisecond clock that Advance moves on. Connect has to run before metrics leave directly; until
// then they wait in a queue.
class CNoHost final : public IDebugInfoHost {};
CNoHost s_noHost;
// Starts on the neutral host and returns to it when DiSetHost gets null, so callers here use it
// without a null check.
IDebugInfoHost* s_host = &s_noHost;

constexpr uint32_t PARAM_FLAG_NO_ERROR_FORWARDING = 55;
constexpr uint32_t DEVELOPMENT_FLAG_MOVING_SHAPES = 5;
constexpr uint32_t CHAT_CHANNEL_GUID = 12;
constexpr int ERROR_SEVERITY = 2;
constexpr uint32_t METRIC_FRAME = 3574187432u, METRIC_TRAFFIC = 1280157503u, METRIC_CONNECTION = 1473366383u;
// Device metrics asked for in Fire, in the order they are sent: entry i lands in frame[3 + i]. The
// list gives 3 + 11 = 14 values, and the total has to stay within MAX_METRIC_LENGTH.
constexpr uint32_t FRAME_METRIC_DEVICE[] = {0, 12, 13, 15, 16, 17, 21, 24, 25, 32, 33};
constexpr unsigned COMMAND_LINE_CHARS = 256;
// A run this long of letters, digits and token punctuation reads as a key.
constexpr unsigned TOKEN_RUN_CHARS = 24;
constexpr uint32_t MAX_LIFETIME_MS = 0x7FFFFFFF;

#pragma pack(push, 1)
// The records are packed so that their members follow the matching field list with no padding;
// order and width have to agree with s_req181 and its neighbours. A small variable array takes two
// members, a one-byte count and a pointer.
struct DiMsgMetric {  // 181
    uint16_t msgId;
    uint32_t metricId;
    uint8_t count;
    const uint32_t* values;
    uint8_t reportId[16];
    uint8_t wrapper;
};
struct DiMsgText {  // 182
    uint16_t msgId;
    const char16_t* text;
};
struct DiMsgEvent {  // 183
    uint16_t msgId;
    uint32_t a;
    uint8_t reportId[16];
    uint32_t b, c, d;
};
// Text members are pointers, while the report id is stored inline as 16 bytes. A change here needs
// the same change in s_req180 and in SendMachineReport.
struct DiMsgMachine {  // 180
    uint16_t msgId;
    uint8_t version;
    uint8_t systemByte;
    uint32_t value32;
    uint16_t systemWord;
    const char16_t* vendor;
    uint32_t metric28;
    const char16_t* adapter;
    uint16_t metric26;
    uint32_t metric29;
    uint32_t metric30;
    uint32_t videoMemoryMiB;
    uint16_t metric27;
    uint32_t systemValue;
    uint16_t systemBytes[5];
    uint8_t systemLastByte;
    uint8_t reportId[16];
    const char16_t* commandLine;
};
// Shared start of the shape messages 562, 563, 565, 567 and 568; DI_HEADER is its counterpart in
// the field lists.
struct DiShapeHeader {
    uint32_t id;
    uint32_t rgba;
    uint32_t lifetimeMs;
};
// Coordinates and sizes are held as raw 32-bit words and become floats only in the handler,
// through F.
struct DiMsgSector {  // 562
    uint16_t msgId;
    DiShapeHeader header;
    uint32_t position[3];
    uint32_t direction[2];
    uint32_t height, radius, angle;
};
struct DiMsgCylinder {  // 563
    uint16_t msgId;
    DiShapeHeader header;
    uint32_t centre[2];
    uint32_t range[2];
    uint32_t radius;
};
// Has no shape header: there is one grid at a time, without id or lifetime. The large variable
// array is a 16-bit count followed by a pointer.
struct DiMsgHeatGrid {  // 564
    uint16_t msgId;
    uint32_t origin[3];
    uint32_t cellSize;
    uint32_t columns;
    uint32_t rgb;
    uint16_t count;
    const uint32_t* values;
};
// Carries only the number of points; the points themselves come beforehand in 566 messages.
struct DiMsgPolygon {  // 565
    uint16_t msgId;
    DiShapeHeader header;
    uint32_t range[2];
    uint32_t pointCount;
};
// A fixed array needs no count member, only the pointer; the length of 8 stands in s_def566.
struct DiMsgPoints {  // 566
    uint16_t msgId;
    const uint32_t* values;
};
struct DiMsgSphere {  // 567
    uint16_t msgId;
    DiShapeHeader header;
    uint32_t centre[3];
    uint32_t radius;
};
struct DiMsgSpline {  // 568
    uint16_t msgId;
    DiShapeHeader header;
    const uint32_t* points;
};
struct DiMsgId {  // 569, 572
    uint16_t msgId;
    uint32_t id;
};
struct DiMsgPositionedText {  // 570
    uint16_t msgId;
    uint32_t xyzw[4];
    const char16_t* text;
    uint32_t value;
};
struct DiMsgValueText {  // 571
    uint16_t msgId;
    const char16_t* text;
    uint32_t value;
};
#pragma pack(pop)

constexpr MsgFieldDef DP = MsgField(MP_DWORD_PACKED);
constexpr MsgFieldDef DD = MsgField(MP_DWORD);
constexpr MsgFieldDef DB = MsgField(MP_BYTE);
constexpr MsgFieldDef DW = MsgField(MP_WORD);
constexpr MsgFieldDef DG = MsgField(MP_BYTE16);
// The limit includes the terminator, so such a text holds at most 1023 characters.
constexpr MsgFieldDef DT = MsgField(MP_STRING, DEBUG_TEXT_CHARS);

// Element descriptions for the array fields below: packed integers for metric values, plain 32-bit
// words for float data.
constinit MsgFieldDef s_packed[] = {DP, MsgEnd()};
constinit MsgFieldDef s_dword[] = {DD, MsgEnd()};

// The string limits 13 and 129 match the vendor and adapter arrays of MachineReport, terminator
// included. The five DW in a row are systemBytes, which the record widens to 16 bits.
constinit MsgFieldDef s_req180[] = {MsgId(180), DB, DB, DD, DW, MsgField(MP_STRING, 13), DD, MsgField(MP_STRING, 129),
                                    DW, DD, DD, DD, DW, DD, DW, DW, DW, DW, DW, DB, DG,
                                    MsgField(MP_STRING, COMMAND_LINE_CHARS + 1), MsgEnd()};
constinit MsgFieldDef s_req181[] = {MsgId(181), DP, MsgField(MP_ARRAY_VAR_SMALL, MAX_METRIC_LENGTH, s_packed), DG, DB,
                                    MsgEnd()};
constinit MsgFieldDef s_req182[] = {MsgId(182), DT, MsgEnd()};
constinit MsgFieldDef s_req183[] = {MsgId(183), DP, DG, DP, DP, DP, MsgEnd()};
constinit MsgFieldDef s_req184[] = {MsgId(184), DG, DW, MsgField(MP_STRING, 257), MsgField(MP_QWORD), DP, MsgEnd()};
MsgFieldDef* const DEBUG_INFO_REQUESTS[] = {s_req180, s_req181, s_req182, s_req183, s_req184};

// Expands to the three members of DiShapeHeader, and is undefined again after the last list that
// needs it.
#define DI_HEADER DP, DP, DP
constinit MsgFieldDef s_def562[] = {MsgId(562), DI_HEADER, DD, DD, DD, DD, DD, DD, DD, DD, MsgEnd()};
constinit MsgFieldDef s_def563[] = {MsgId(563), DI_HEADER, DD, DD, DD, DD, DD, MsgEnd()};
constinit MsgFieldDef s_def564[] = {MsgId(564), DD, DD, DD, DD, DP, DP,
                                    MsgField(MP_ARRAY_VAR_LARGE, HEAT_GRID_VALUES_MAX, s_dword), MsgEnd()};
constinit MsgFieldDef s_def565[] = {MsgId(565), DI_HEADER, DD, DD, DP, MsgEnd()};
constinit MsgFieldDef s_def566[] = {MsgId(566), MsgField(MP_ARRAY_FIXED, 8, s_dword), MsgEnd()};
constinit MsgFieldDef s_def567[] = {MsgId(567), DI_HEADER, DD, DD, DD, DD, MsgEnd()};
constinit MsgFieldDef s_def568[] = {MsgId(568), DI_HEADER, MsgField(MP_ARRAY_FIXED, 12, s_dword), MsgEnd()};
constinit MsgFieldDef s_def569[] = {MsgId(569), DP, MsgEnd()};
constinit MsgFieldDef s_def570[] = {MsgId(570), DD, DD, DD, DD, DT, DP, MsgEnd()};
constinit MsgFieldDef s_def571[] = {MsgId(571), DT, DP, MsgEnd()};
constinit MsgFieldDef s_def572[] = {MsgId(572), DP, MsgEnd()};
#undef DI_HEADER

float F(uint32_t bits) { return WldMsgFloat(bits); }

// The letters, digits and punctuation of base64, URL-safe base64 and hexadecimal text; any other
// character, such as a space or a dot, ends a run in MayForward.
bool IsTokenChar(char16_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
           c == '=' || c == '-' || c == '_';
}

// Folds only A to Z; other letters compare exactly.
char16_t Lower(char16_t c) { return c >= 'A' && c <= 'Z' ? static_cast<char16_t>(c + 32) : c; }

// Whether the text contains the word, ignoring case.
bool ContainsNoCase(const char16_t* text, const char16_t* word) {
    const unsigned length = StrLen(word);
    // An empty word would otherwise match at the first character of any non-empty text.
    if (!length)
        return false;
    for (const char16_t* at = text; *at; ++at) {
        unsigned i = 0;
        // The at[i] test stops the comparison at the end of the text, so a word longer than what
        // is left fails without reading past the terminator.
        while (i < length && at[i] && Lower(at[i]) == Lower(word[i]))
            ++i;
        if (i == length)
            return true;
    }
    return false;
}

}  // namespace

// Only the pointer is kept, so the host has to outlive its use here or be replaced first, for
// instance by passing null.
void DiSetHost(IDebugInfoHost* host) { s_host = host ? host : &s_noHost; }

CContext::CContext() : m_queued(8) {}

// The heat grid is freed separately because DestroyShapes leaves it alone. The log reader exists
// only if Connect ran at least once.
CContext::~CContext() {
    MovementHistoryClearAll();
    DestroyShapes();
    MemDelete(m_heatGrid);
    if (m_errorLines)
        LogQueueDestroy(m_errorLines);
}

// Frees the shapes with ids, the timed ones and the moving ones, and also drops metrics still
// waiting for a connection. The heat grid, the pending polygon points and the shown state of
// moving shapes stay as they are.
void CContext::DestroyShapes() {
    // Walks the table by slot, so unused slots have to be skipped; the values are freed before
    // Clear forgets the pointers.
    for (unsigned i = 0; i < m_shapes.Capacity(); ++i)
        if (m_shapes.IsUsed(i))
            MemDelete(m_shapes.At(i).value);
    m_shapes.Clear();
    for (const Timed& timed : m_timed)
        MemDelete(timed.shape);
    m_timed.Clear();
    for (CMovingShape* moving : m_moving)
        MemDelete(moving);
    m_moving.Clear();
    m_queued.Clear();
}

// Draws a fresh id that later reports, metrics and events carry. If no random bytes can be had,
// the id is all zeros rather than half filled. Also takes over the current development flag for
// moving shapes.
void CContext::NewReportId() {
    if (!RandomBytes(sizeof m_reportId, &m_reportId))
        std::memset(&m_reportId, 0, sizeof m_reportId);
    SetMovingShapesShown(DevelopmentContext()->GetFlag(DEVELOPMENT_FLAG_MOVING_SHAPES));
}

// Opens sending in a fixed order: the machine report, if due, goes out before the queued metrics.
// A second call without Disconnect in between is refused and changes nothing.
void CContext::Connect() {
    if (!DATA_CHECK_OK(!IsConnected(), "debug info: connected twice"))
        return;
    m_flags |= FLAG_CONNECTED;
    // The log's error lines are read from the first connection on (the
    // log's queue exists once the program's log is up).
    if (!m_errorLines) {
        m_errorLines = LogQueueCreate(false);
        LogQueueSetMinSeverity(ERROR_SEVERITY);
    }
    // Starts the metrics period anew on each connection; Fire keeps it going from there.
    Start(METRICS_PERIOD_MS);
    // The flag is set only when a device is available, so without one the next connection tries
    // again. It survives Disconnect, so a plain reconnect sends no second report; OnLoginChanged
    // clears it.
    if (!(m_flags & FLAG_REPORT_SENT) && s_host->DeviceAvailable()) {
        m_flags |= FLAG_REPORT_SENT;
        SendMachineReport();
    }
    // Queued metrics take the report id and wrapper state current now, not those of the time they
    // were queued.
    for (const Metric& metric : m_queued)
        SendMetricNow(metric);
    m_queued.Clear();
    m_queued.SetAlloc(0);
}

void CContext::SetInGameplay(bool inGameplay) {
    m_flags = inGameplay ? m_flags | FLAG_GAMEPLAY : m_flags & ~FLAG_GAMEPLAY;
}

void CContext::SendMachineReport() {
    MachineReport report{};
    s_host->GetMachineReport(&report);
    // Ends both texts at their last element in case the host filled the arrays completely.
    report.vendor[12] = 0;
    report.adapter[128] = 0;
    // The command line after the program name.
    char16_t commandLine[COMMAND_LINE_CHARS + 1];
    // The buffer has the same size as the string field in s_req180, so the two limits move
    // together.
    StrCopy(commandLine, EnvGetCommandLine(false), COMMAND_LINE_CHARS + 1);
    DiMsgMachine msg{};
    msg.msgId = 180;
    msg.version = 32;
    msg.systemByte = report.systemByte;
    msg.value32 = report.value32;
    msg.systemWord = report.systemWord;
    msg.vendor = report.vendor;
    msg.metric28 = s_host->DeviceMetric(28);
    msg.adapter = report.adapter;
    // Metrics 26 and 27 travel as 16-bit fields; only their low 16 bits are kept.
    msg.metric26 = static_cast<uint16_t>(s_host->DeviceMetric(26));
    msg.metric29 = s_host->DeviceMetric(29);
    msg.metric30 = s_host->DeviceMetric(30);
    // Dividing by 2^20 turns bytes into MiB: 2147483648 becomes 2048.
    msg.videoMemoryMiB = s_host->DeviceMetric(36) >> 20;
    msg.metric27 = static_cast<uint16_t>(s_host->DeviceMetric(27));
    msg.systemValue = report.systemValue;
    for (unsigned i = 0; i < 5; ++i)
        msg.systemBytes[i] = report.systemBytes[i];
    msg.systemLastByte = report.systemLastByte;
    std::memcpy(msg.reportId, &m_reportId, sizeof msg.reportId);
    // The record points at the local buffers of this function, which stay valid until it returns.
    msg.commandLine = commandLine;
    MissionCliSend(msg);
}

void CContext::SendMetricNow(const Metric& metric) {
    DiMsgMetric msg{181, metric.id, static_cast<uint8_t>(metric.count), metric.values, {},
                    static_cast<uint8_t>(s_host->MacWrapperActive() ? 1 : 0)};
    std::memcpy(msg.reportId, &m_reportId, sizeof msg.reportId);
    MissionCliSend(msg);
}

// Shows a chat line naming the record, then puts only the GUID's text on the clipboard. A null
// name prints as empty.
void CContext::CopyGuid(const char16_t* recordName, const Guid& guid) {
    char16_t line[256];
    StrPrintf(line, 256, u"Copied GUID to clipboard: %s", recordName ? recordName : u"");
    WldChatAddLiteral(CHAT_CHANNEL_GUID, 0, line);
    char16_t text[40];
    GuidToStr(guid, text, 40);
    s_host->CopyToClipboard(text);
}

// Copies the values into a Metric, so the caller's array may go away even if the metric has to
// wait. While connected it is sent at once, otherwise Connect sends it later. The count may be at
// most 32, the size of the array in Metric.
void CContext::SendMetric(uint32_t metricId, const uint32_t* values, unsigned count) {
    ASSERTMSG(count <= MAX_METRIC_LENGTH, "metricValueCount <= MAX_METRIC_LENGTH");
    Metric metric{metricId, count, {}};
    std::memcpy(metric.values, values, count * sizeof *values);
    if (IsConnected())
        SendMetricNow(metric);
    else
        m_queued.Add(metric);
}

void CContext::SendMetric2(uint32_t metricId, uint32_t value1, uint32_t value2) {
    const uint32_t values[2] = {value1, value2};
    SendMetric(metricId, values, 2);
}

// Unlike SendMetric, this has no queue: the event goes to the mission connection at once, whatever
// the connected flag says.
void CContext::SendEvent(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    DiMsgEvent msg{183, a, {}, b, c, d};
    std::memcpy(msg.reportId, &m_reportId, sizeof msg.reportId);
    MissionCliSend(msg);
}

void CContext::Fire() {
    // Rearms before the checks below, so a period skipped for lack of gameplay or device does not
    // end the reports.
    Start(METRICS_PERIOD_MS);
    if (!(m_flags & FLAG_GAMEPLAY) || !s_host->DeviceAvailable())
        return;
    const float frameMs = s_host->AverageFrameMs();
    uint32_t frame[3 + sizeof FRAME_METRIC_DEVICE / sizeof *FRAME_METRIC_DEVICE];
    // Turns the average frame time into whole frames per second, rounding down: 16 ms gives 62. A
    // time of zero, as the neutral host answers, reports 40 and avoids the division.
    frame[0] = frameMs > 0 ? static_cast<uint32_t>(1000.0f / frameMs) : 40;
    frame[1] = s_host->ViewValue();
    frame[2] = s_host->SettingsValue();
    for (unsigned i = 0; i < sizeof FRAME_METRIC_DEVICE / sizeof *FRAME_METRIC_DEVICE; ++i)
        frame[3 + i] = s_host->DeviceMetric(FRAME_METRIC_DEVICE[i]);
    SendMetric(METRIC_FRAME, frame, sizeof frame / sizeof *frame);

    uint32_t net[4], service[2];
    s_host->GetNetCounters(net);
    s_host->GetServiceCounters(service);
    // Sends differences since the last traffic report, not totals; the first report counts from
    // zero. Unsigned subtraction stays right when a counter wraps: 10 after 4294967290 gives 16.
    // The sending order differs from the counters' own order and is part of the message.
    const uint32_t traffic[7] = {m_clockMs - m_lastReportMs,     net[2] - m_netCounters[2],
                                 net[3] - m_netCounters[3],       net[0] - m_netCounters[0],
                                 net[1] - m_netCounters[1],       service[1] - m_serviceCounters[1],
                                 service[0] - m_serviceCounters[0]};
    SendMetric(METRIC_TRAFFIC, traffic, 7);
    // The baselines move only when a traffic report was made, so after skipped periods the next
    // one covers the whole gap, and its first value gives that length.
    m_lastReportMs = m_clockMs;
    std::memcpy(m_netCounters, net, sizeof net);
    std::memcpy(m_serviceCounters, service, sizeof service);

    uint32_t connection[2];
    s_host->GetConnectionValues(connection);
    SendMetric(METRIC_CONNECTION, connection, 2);
}

// Keeps m_timed sorted by expiry, earliest first, which lets Advance look only at the front. The
// signed difference orders correctly across the clock's wrap: 0xFFFFFFF0 sorts before 0x00000100.
// Entries with equal expiry keep their order of arrival.
void CContext::InsertTimed(uint32_t expiry, CShape* shape) {
    unsigned at = m_timed.Count();
    while (at > 0 && static_cast<int32_t>(m_timed[at - 1].expiry - expiry) > 0)
        --at;
    m_timed.InsertAt(at) = {expiry, shape};
}

// The clock advances first, so a shape whose time runs out within this step is freed in the same
// call. Moving shapes are updated only while shown, and log lines are read only while connected
// and not switched off by the parameter flag.
void CContext::Advance(uint32_t milliseconds) {
    m_clockMs += milliseconds;
    while (m_timed.Count() && static_cast<int32_t>(m_timed[0].expiry - m_clockMs) <= 0) {
        MemDelete(m_timed[0].shape);
        m_timed.RemoveAt(0);
    }
    if (m_movingShown)
        for (CMovingShape* moving : m_moving)
            moving->Update();
    if (IsConnected() && !ParamGetFlag(PARAM_FLAG_NO_ERROR_FORWARDING))
        ForwardErrorLines();
}

bool CContext::MayForward(const char16_t* line) {
    // The line has to start with one of the two prefixes; 10 and 13 are their lengths. A null line
    // is refused.
    if (!line || (StrCmp(line, u"WebBrowser", 10) && StrCmp(line, u"[ClientError]", 13)))
        return false;
    // Nothing that names the account or reads as a secret leaves the client.
    const char16_t* account = s_host->AccountName();
    // The words are searched anywhere, also inside longer words, so "Tokens" blocks a line too. An
    // empty or null account name is skipped.
    if ((account && *account && ContainsNoCase(line, account)) || ContainsNoCase(line, u"password") ||
        ContainsNoCase(line, u"token") || ContainsNoCase(line, u"secret"))
        return false;
    unsigned run = 0;
    for (const char16_t* c = line; *c; ++c) {
        // Counts consecutive token characters and starts over at any other. A run of 23 passes and
        // one of 24 blocks the line; a hyphenated GUID, 36 characters long, is therefore blocked.
        run = IsTokenChar(*c) ? run + 1 : 0;
        if (run >= TOKEN_RUN_CHARS)
            return false;
    }
    return true;
}

// Reads the log queue until it is empty or ten error lines were taken. Blocked lines count towards
// the ten as well, so the result is lines taken, not lines sent; lines of another severity are
// dropped without counting.
unsigned CContext::ForwardErrorLines() {
    if (!m_errorLines)
        return 0;
    unsigned sent = 0;
    while (sent < ERROR_LINES_PER_STEP) {
        int severity = 0;
        const char16_t* line = LogQueueRead(m_errorLines, &severity);
        if (!line)
            break;
        if (severity != ERROR_SEVERITY)
            continue;
        ++sent;
        if (!MayForward(line))
            continue;
        char16_t text[DEBUG_TEXT_CHARS];
        // Same size as the text field of message 182, terminator included.
        StrCopy(text, line, DEBUG_TEXT_CHARS);
        MissionCliSend(DiMsgText{182, text});
    }
    return sent;
}

// The context owns the new shape until RemoveMovingShapes or DestroyShapes frees it. It is shown
// at once only if moving shapes are currently on; otherwise SetMovingShapesShown does it later.
void CContext::AddMovingShape(uint32_t ownerId, void* owner, float height, float radius, uint32_t rgba,
                              CMovingShape::PositionProc callback) {
    auto* moving = MemNew<CMovingShape>(WldMemCategory(), ownerId, owner, height, radius, rgba, callback);
    if (m_movingShown)
        moving->Show(true);
    m_moving.Add(moving);
}

// Builds a path and hands it to the timed list; it has no id, so it goes only by expiry or with
// DestroyShapes. At least two points are required.
void CContext::AddTimedShape(const Coord3f* points, unsigned count, uint32_t rgba, float width, uint32_t lifetimeMs) {
    ASSERTMSG(count >= 2, "pointCount >= 2");
    InsertTimed(m_clockMs + lifetimeMs, CShape::Path(points, count, rgba, width));
}

void CContext::RemoveMovingShapes(uint32_t ownerId) {
    for (unsigned i = 0; i < m_moving.Count();) {
        if (m_moving[i]->GetOwnerId() != ownerId) {
            ++i;
            continue;
        }
        MemDelete(m_moving[i]);
        // Fills the gap with the last entry and keeps i, so the moved entry is checked too. With
        // owners 7, 3, 7 and id 7, the third moves to the front and is removed next, leaving 3.
        // The order of the list is not kept.
        m_moving[i] = m_moving.Top();
        m_moving.Pop();
    }
}

void CContext::SetMovingShapesShown(bool shown) {
    // Show is called only on a real change; new shapes follow m_movingShown when they are added.
    if (shown == m_movingShown)
        return;
    m_movingShown = shown;
    for (CMovingShape* moving : m_moving)
        moving->Show(shown);
}

// Frees nothing itself: the next Advance finds each expiry reached and deletes the shapes. Giving
// all entries the same time keeps the list sorted.
void CContext::ExpireTimedShapes() {
    for (Timed& timed : m_timed)
        timed.expiry = m_clockMs;
}

// Takes ownership of the shape. With id 0 it is timed and expires by itself; with any other id the
// lifetime is not used, and the shape stays until RemoveShape, a replacement or DestroyShapes.
void CContext::SetShape(uint32_t id, uint32_t lifetimeMs, CShape* shape) {
    // Expiries compare by signed difference: a lifetime is at most ~24 days.
    if (lifetimeMs > MAX_LIFETIME_MS)
        lifetimeMs = MAX_LIFETIME_MS;
    if (!id) {
        InsertTimed(m_clockMs + lifetimeMs, shape);
        return;
    }
    CShape*& slot = m_shapes[id];
    MemDelete(slot);  // an id reused without its removal: the old shape goes
    slot = shape;
}

void CContext::RemoveShape(uint32_t id) {
    CShape** shape = m_shapes.Get(id);
    // The id comes from the server, so an unknown one is reported and ignored.
    if (!DATA_CHECK_OK(shape, "debug info: no shape %u to remove", id))
        return;
    MemDelete(*shape);
    m_shapes.Remove(id);
}

// Takes ownership and frees the previous grid; null just removes it.
void CContext::SetHeatGrid(CHeatGrid* grid) {
    MemDelete(m_heatGrid);
    m_heatGrid = grid;
}

// Adds a whole group of four or nothing, up to 4096 points, which is 1024 messages. After a
// refusal the points already held stay until TakePendingPoints.
bool CContext::AddPendingPoints(const Coord2f points[4]) {
    if (!DATA_CHECK_OK(m_pending.Count() + 4 <= PENDING_POINTS_MAX, "debug info: more than %u polygon points",
                       PENDING_POINTS_MAX))
        return false;
    for (unsigned i = 0; i < 4; ++i)
        m_pending.Add(points[i]);
    return true;
}

bool CContext::TakePendingPoints(unsigned count, TArray<Coord2f>* out) {
    // Points arrive in fours, so more may be held than the polygon uses: six points take two
    // messages, and the last two of the eight are dropped.
    const bool usable = count > 2 && count <= m_pending.Count();
    if (usable)
        out->Assign(m_pending.Data(), count);
    // Clears even on failure, so leftover points cannot slip into the next polygon. The copy above
    // has to come first.
    m_pending.Clear();
    return DATA_CHECK_OK(usable, "debug info: a polygon of %u points", count);
}

// ---- The server's messages ----

namespace {

CContext* Di() { return DebugInfoClientContext(); }

// Fields of the packed records are copied out, never read in place: their
// arrays are not aligned.
Coord3f Point3(const void* bits) {
    uint32_t words[3];
    std::memcpy(words, bits, sizeof words);
    return {F(words[0]), F(words[1]), F(words[2])};
}
// The index counts 32-bit words, not bytes; the caller has to stay within the array.
uint32_t Word(const void* bits, unsigned index) {
    uint32_t word = 0;
    std::memcpy(&word, static_cast<const uint8_t*>(bits) + 4 * index, sizeof word);
    return word;
}

void Recv562(const void* record) {
    const auto* msg = static_cast<const DiMsgSector*>(record);
    const float direction[2] = {F(Word(msg->direction, 0)), F(Word(msg->direction, 1))};
    Di()->SetShape(msg->header.id, msg->header.lifetimeMs,
                   CShape::SectorPrism(Point3(msg->position), direction, F(msg->height), F(msg->radius),
                                       F(msg->angle), msg->header.rgba));
}

void Recv563(const void* record) {
    const auto* msg = static_cast<const DiMsgCylinder*>(record);
    const float centre[2] = {F(Word(msg->centre, 0)), F(Word(msg->centre, 1))};
    Di()->SetShape(msg->header.id, msg->header.lifetimeMs,
                   CShape::Cylinder(centre, F(Word(msg->range, 0)), F(Word(msg->range, 1)), F(msg->radius),
                                    msg->header.rgba));
}

void Recv564(const void* record) {
    const auto* msg = static_cast<const DiMsgHeatGrid*>(record);
    // An empty grid is the server's way to take the current one away.
    if (!msg->count) {
        Di()->SetHeatGrid(nullptr);
        return;
    }
    TArray<float> values;
    values.SetCount(msg->count);
    for (unsigned i = 0; i < msg->count; ++i)
        values[i] = F(Word(msg->values, i));
    const Coord3f origin = Point3(msg->origin);
    const float cellSize = F(msg->cellSize);
    const uint32_t columns = msg->columns, rgb = msg->rgb;
    Di()->SetHeatGrid(MemNew<CHeatGrid>(WldMemCategory(), origin, cellSize, columns, rgb, values.Data(), values.Count()));
}

// Finishes a polygon begun by 566 messages, so it has to arrive after them. If the count does not
// fit, no shape is made and the collected points are gone.
void Recv565(const void* record) {
    const auto* msg = static_cast<const DiMsgPolygon*>(record);
    TArray<Coord2f> points;
    if (!Di()->TakePendingPoints(msg->pointCount, &points))
        return;
    Di()->SetShape(msg->header.id, msg->header.lifetimeMs,
                   CShape::PolygonPrism(points.Data(), points.Count(), F(Word(msg->range, 0)), F(Word(msg->range, 1)),
                                        msg->header.rgba));
}

void Recv566(const void* record) {
    const auto* msg = static_cast<const DiMsgPoints*>(record);
    Coord2f points[4];
    // Each point is two neighbouring words, x first: point 3 uses words 6 and 7.
    for (unsigned i = 0; i < 4; ++i)
        points[i] = {F(Word(msg->values, 2 * i)), F(Word(msg->values, 2 * i + 1))};
    Di()->AddPendingPoints(points);
}

void Recv567(const void* record) {
    const auto* msg = static_cast<const DiMsgSphere*>(record);
    Di()->SetShape(msg->header.id, msg->header.lifetimeMs,
                   CShape::Sphere(Point3(msg->centre), F(msg->radius), msg->header.rgba));
}

void Recv568(const void* record) {
    const auto* msg = static_cast<const DiMsgSpline*>(record);
    Coord3f points[4];
    for (unsigned i = 0; i < 4; ++i)
        points[i] = Point3(msg->points + 3 * i);
    Di()->SetShape(msg->header.id, msg->header.lifetimeMs, CShape::SplineTube(points, msg->header.rgba));
}

void Recv569(const void* record) { Di()->RemoveShape(static_cast<const DiMsgId*>(record)->id); }

void Recv570(const void* record) {
    const auto* msg = static_cast<const DiMsgPositionedText*>(record);
    const float xyzw[4] = {F(Word(msg->xyzw, 0)), F(Word(msg->xyzw, 1)), F(Word(msg->xyzw, 2)), F(Word(msg->xyzw, 3))};
    // Listeners get an empty string in place of a null text.
    Di()->NotifyPositionedText(msg->value, msg->text ? msg->text : u"", xyzw);
}

void Recv571(const void* record) {
    const auto* msg = static_cast<const DiMsgValueText*>(record);
    Di()->NotifyText(msg->value, msg->text ? msg->text : u"");
}

void Recv572(const void* record) { Di()->NotifyClear(static_cast<const DiMsgId*>(record)->id); }

// Each row ties an id to its field list, record size and handler; all four have to describe the
// same struct, since the handlers cast from void. Messages 569 and 572 share DiMsgId.
constexpr WldMsgEntry DEBUG_INFO_MESSAGES[] = {
    {562, s_def562, sizeof(DiMsgSector), &Recv562},   {563, s_def563, sizeof(DiMsgCylinder), &Recv563},
    {564, s_def564, sizeof(DiMsgHeatGrid), &Recv564}, {565, s_def565, sizeof(DiMsgPolygon), &Recv565},
    {566, s_def566, sizeof(DiMsgPoints), &Recv566},   {567, s_def567, sizeof(DiMsgSphere), &Recv567},
    {568, s_def568, sizeof(DiMsgSpline), &Recv568},   {569, s_def569, sizeof(DiMsgId), &Recv569},
    {570, s_def570, sizeof(DiMsgPositionedText), &Recv570}, {571, s_def571, sizeof(DiMsgValueText), &Recv571},
    {572, s_def572, sizeof(DiMsgId), &Recv572},
};

}  // namespace

}  // namespace DebugInfoClient

void DiCliContextStartup() { CDebugInfoSlot::Register(); }

void DiCliMsgStartup() {
    using namespace DebugInfoClient;
    // Registers both directions under one module: incoming messages with handlers and outgoing
    // requests as field lists only. The counts come from the arrays, so a new row needs no change
    // here.
    WldMsgRegister(DEBUG_INFO_MSG_MODULE, DEBUG_INFO_MESSAGES, sizeof DEBUG_INFO_MESSAGES / sizeof *DEBUG_INFO_MESSAGES,
                   DEBUG_INFO_REQUESTS, sizeof DEBUG_INFO_REQUESTS / sizeof *DEBUG_INFO_REQUESTS);
}
