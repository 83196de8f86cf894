// The network usage monitor: sampling and drawing.

#include "Vara/Net/NetMon.h"

#include <algorithm>
#include <cstdio>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Time.h"
#include "Services/IoTimer/IoTimer.h"
#include "Services/Msg/MsgChannel.h"
#include "Services/Msg/MsgProp.h"

namespace {

// Turns a running tally of received game messages into a bar chart per id. The hook adds to the
// counters as messages arrive, while the timer only sets a dirty flag and asks the canvas for a
// paint. The next paint takes the difference from the previous sample, adjusts both scales and
// draws; paints in between, such as those after a mouse move, redraw the same differences.
// Counting, sampling and drawing hold the monitor's one lock, so a paint sees a consistent set.
constexpr uint8_t BAR_COLOURS[4][4] = {{0x80, 0, 0, 0xFF}, {0, 0x80, 0, 0xFF}, {0, 0, 0x80, 0xFF}, {0, 0x80, 0x80, 0xFF}};
constexpr uint8_t HOVER_COLOURS[4][4] = {
    {0xFF, 0xFF, 0, 0xFF}, {0, 0xFF, 0, 0xFF}, {0, 0, 0xFF, 0xFF}, {0, 0xFF, 0xFF, 0xFF}};
constexpr uint8_t MARK_COLOUR[4] = {0x60, 0x60, 0x60, 0xFF};
// The largest message id counted; the ids of the game protocol are 16-bit.
constexpr uint32_t NET_MON_IDS_MAX = 0x10000;
constexpr float TEXT_CHAR_WIDTH = 7;
constexpr float LABEL_RAISE = 16;

CNetMon s_monitor;
IoTimer* s_timer = nullptr;

void CountHook(uint32_t protocol, uint32_t, uint32_t msgId, int, uint32_t bytes, uint32_t received) {
    if (received && protocol == MSG_PROTOCOL_GAME)
        s_monitor.Count(msgId, bytes);
}

int32_t RefreshTimer(void*) {
    s_monitor.MarkDirty();
    return static_cast<int32_t>(CNetMon::REFRESH_MS);
}

// The new scale when the period's maximum passes it or it has aged out.
void Rescale(uint32_t* scale, uint32_t* age, uint32_t maximum) {
    // From an age of 0, 11 periods at or below the scale raise it to 11; the 12th finds it past
    // the limit of 10 and takes that period's maximum. An empty period gives 1 rather than 0,
    // because Draw divides by the scale.
    if (*scale < maximum || *age > CNetMon::SCALE_KEEP_PERIODS) {
        *scale = maximum ? maximum : 1;
        *age = 0;
    } else {
        ++*age;
    }
}

}  // namespace

float INetMonCanvas::TextWidth(const char* text) { return TEXT_CHAR_WIDTH * static_cast<float>(StrLen(text)); }
float INetMonCanvas::LineHeight() { return LABEL_RAISE; }

void CNetMon::Count(uint32_t msgId, uint32_t bytes) {
    // Ids from 65536 up are dropped, which bounds the array that is grown below to fit the id.
    if (msgId >= NET_MON_IDS_MAX)
        return;
    CCriticalSectionScope hold(m_lock);
    if (msgId >= m_counters.Count())
        m_counters.SetCount(msgId + 1);
    ++m_counters[msgId].messages;
    m_counters[msgId].bytes += bytes;
}

void CNetMon::MarkDirty() {
    CCriticalSectionScope hold(m_lock);
    m_dirty = 1;
    if (m_canvas)
        m_canvas->Invalidate();
}

void CNetMon::SetCanvas(INetMonCanvas* canvas) {
    CCriticalSectionScope hold(m_lock);
    m_canvas = canvas;
}

void CNetMon::OnMouseMove(int x, int y) {
    CCriticalSectionScope hold(m_lock);
    m_mouseX = static_cast<float>(x);
    m_mouseY = static_cast<float>(y);
    if (m_canvas)
        m_canvas->Invalidate();
}

void CNetMon::OnResize(int width, int height) {
    CCriticalSectionScope hold(m_lock);
    // A negative size becomes 0, and Draw then returns before dividing by it.
    m_width = static_cast<uint32_t>(std::max(width, 0));
    m_height = static_cast<uint32_t>(std::max(height, 0));
}

void CNetMon::OnPaint(INetMonCanvas& canvas, uint32_t nowMs) {
    CCriticalSectionScope hold(m_lock);
    if (m_dirty)
        Sample(nowMs);
    Draw(canvas);
}

// With no deltas left, Draw shows nothing until the next sample; size, mouse position and canvas
// are kept.
void CNetMon::Reset() {
    CCriticalSectionScope hold(m_lock);
    m_counters.Clear();
    m_previous.Clear();
    m_deltas.Clear();
    m_dirty = m_maxIndex = m_msgScale = m_byteScale = m_msgScaleAge = m_byteScaleAge = 0;
    m_totalBytes = m_totalMsgs = m_lastSampleMs = 0;
    m_periodSeconds = 0;
}

void CNetMon::Sample(uint32_t nowMs) {
    m_dirty = 0;
    const unsigned ids = m_counters.Count();
    m_previous.SetCount(std::max(m_previous.Count(), ids));
    m_deltas.SetCount(ids);
    m_totalMsgs = m_totalBytes = 0;
    uint32_t maxMsgs = 0, maxBytes = 0;
    m_maxIndex = 0;
    for (unsigned id = 0; id < ids; ++id) {
        Entry& delta = m_deltas[id];
        // Unsigned subtraction stays right when a running count wraps once: 3 after 0xFFFFFFFE
        // gives 5.
        delta.messages = m_counters[id].messages - m_previous[id].messages;
        delta.bytes = m_counters[id].bytes - m_previous[id].bytes;
        m_previous[id] = m_counters[id];
        m_totalMsgs += delta.messages;
        m_totalBytes += delta.bytes;
        // With >= the highest id wins a tie, so a period without messages leaves the last id here.
        if (delta.messages >= maxMsgs) {
            maxMsgs = delta.messages;
            m_maxIndex = id;
        }
        maxBytes = std::max(maxBytes, delta.bytes);
    }
    Rescale(&m_msgScale, &m_msgScaleAge, maxMsgs);
    Rescale(&m_byteScale, &m_byteScaleAge, maxBytes);
    m_periodSeconds = static_cast<float>(nowMs - m_lastSampleMs) / 1000.0f;
    m_lastSampleMs = nowMs;
}

void CNetMon::Draw(INetMonCanvas& canvas) {
    const unsigned ids = m_deltas.Count();
    // Nothing sampled yet, or a canvas or period that would divide by zero.
    if (m_maxIndex >= ids || !m_height || !m_width || !(m_periodSeconds > 0) || !m_msgScale || !m_byteScale)
        return;
    const float width = static_cast<float>(m_width), height = static_cast<float>(m_height);
    const float half = width / 2, row = height / static_cast<float>(ids);
    // Rows share the height equally: with 200 ids on 400 units, a mouse at 100 picks id 50. The
    // minimum keeps a position at or below the bottom edge on the last id.
    const unsigned hovered = std::min<unsigned>(static_cast<unsigned>(static_cast<float>(ids) * m_mouseY / height), ids - 1);
    char text[128];
    // Axis marks: every 10 messages a second to the left, 100 bytes a second to the right.
    const float msgStep = half * m_periodSeconds * 10 / static_cast<float>(m_msgScale);
    // With half 400, a 5 second period and a scale of 5000 bytes, 100 bytes a second are 500 bytes
    // a period, so the marks stand 40 units apart.
    const float byteStep = half * m_periodSeconds * 100 / static_cast<float>(m_byteScale);
    // Steps narrower than one unit draw no marks, which also limits the number of rounds to half.
    for (unsigned i = 1; msgStep >= 1 && i * msgStep <= half; ++i) {
        const float x = half - static_cast<float>(i) * msgStep;
        canvas.Line(x, 0, x, height, MARK_COLOUR);
        StrPrintf(text, sizeof text, "%u", i * 10);
        canvas.Text(x, height - LABEL_RAISE, text, MARK_COLOUR);
    }
    for (unsigned i = 1; byteStep >= 1 && i * byteStep <= half; ++i) {
        const float x = half + static_cast<float>(i) * byteStep;
        canvas.Line(x, 0, x, height, MARK_COLOUR);
        StrPrintf(text, sizeof text, "%u", i * 100);
        canvas.Text(x, height - LABEL_RAISE, text, MARK_COLOUR);
    }
    for (unsigned id = 0; id < ids; ++id) {
        const uint8_t(&colour)[4] = id == hovered ? HOVER_COLOURS[id % 4] : BAR_COLOURS[id % 4];
        const float y = static_cast<float>(id) * row;
        // Sampling leaves the scale no lower than the largest delta, so apart from the floor of 1
        // a bar stays within its half: 25 messages at scale 100 and half 400 reach 100 units. The
        // floor keeps idle ids visible.
        const float left =
            std::max(1.0f, static_cast<float>(m_deltas[id].messages) / static_cast<float>(m_msgScale) * half);
        const float right =
            std::max(1.0f, static_cast<float>(m_deltas[id].bytes) / static_cast<float>(m_byteScale) * half);
        canvas.FillRect(half - left, y, left, row, colour);
        canvas.FillRect(half, y, right, row, colour);
    }
    const float seconds = m_periodSeconds;
    StrPrintf(text, sizeof text, "%4.2f Bytes Recv/sec (scale:%4.2f)", static_cast<double>(m_totalBytes / seconds),
              static_cast<double>(m_byteScale / seconds));
    char msgs[128];
    StrPrintf(msgs, sizeof msgs, "%4.2f Messages Recv/sec (scale:%4.2f)", static_cast<double>(m_totalMsgs / seconds),
              static_cast<double>(m_msgScale / seconds));
    // The totals end and start at the centre where they fit; otherwise they
    // move in from the edges, and the bytes' goes a line down rather than
    // over the messages'.
    const float msgsX = std::max(0.0f, half - canvas.TextWidth(msgs));
    const float msgsEnd = msgsX + canvas.TextWidth(msgs);
    const float bytesX = std::max(0.0f, std::min(half, width - canvas.TextWidth(text)));
    // At width 800 with both texts 350 wide, messages span 50 to 400 and bytes start at 400 on the
    // same line. At width 400 with texts of 280, messages end at 280 but bytes start at 120, so
    // they move down.
    canvas.Text(bytesX, bytesX < msgsEnd ? canvas.LineHeight() : 0, text, MARK_COLOUR);
    canvas.Text(msgsX, 0, msgs, MARK_COLOUR);
    StrPrintf(text, sizeof text, "MsgId:%u -  %4.2f Msg/sec %4.2f Bytes/sec", hovered,
              static_cast<double>(m_deltas[hovered].messages / seconds),
              static_cast<double>(m_deltas[hovered].bytes / seconds));
    canvas.Text(m_mouseX, m_mouseY, text, MARK_COLOUR);
}

CNetMon* NetMonGet() { return &s_monitor; }

void NetMonStart(INetMonCanvas* canvas) {
    s_monitor.SetCanvas(canvas);
    MsgPropSetHook(&CountHook);
    // A further call swaps the canvas but keeps the running timer.
    if (!s_timer)
        IoTimerCreate(&s_timer, &RefreshTimer, static_cast<int32_t>(CNetMon::REFRESH_MS), "NetMon", nullptr);
}

void NetMonShutdown() {
    if (!s_timer)
        return;
    IoTimerDestroy(s_timer, true);
    // Clearing the pointer lets a later NetMonStart create a new timer and makes a second shutdown
    // return early.
    s_timer = nullptr;
    s_monitor.SetCanvas(nullptr);
}
