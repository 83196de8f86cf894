#pragma once
// The network usage monitor: per message id, the messages and bytes the
// game connection received, turned every period into rates and drawn as
// one bar pair per id (messages to the left of the centre, bytes to the
// right), with the totals and the details of the id under the mouse. The
// scales follow the largest id of a period upwards at once and come down
// to it after 11 quieter periods.
//
// Counting runs on the thread that dispatches the game connection; the
// refresh timer marks the monitor dirty from the IO timer thread; sampling
// and drawing run where the canvas paints. One lock guards all of it.
//
//   NetMonGet()->Count(msgId, bytes);         // per received message
//   NetMonGet()->OnPaint(canvas);              // samples when due, draws

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Sync.h"

struct IoTimer;

// What the monitor draws on. Colours are four bytes in the stored order.
class INetMonCanvas {
public:
    virtual void FillRect(float x, float y, float width, float height, const uint8_t (&colour)[4]) = 0;
    virtual void Line(float x0, float y0, float x1, float y1, const uint8_t (&colour)[4]) = 0;
    virtual void Text(float x, float y, const char* text, const uint8_t (&colour)[4]) = 0;
    // The width a text takes; 7 units a character unless the canvas's face says otherwise.
    virtual float TextWidth(const char* text);
    // The height of a line of text; 16 units unless the canvas's face says otherwise.
    virtual float LineHeight();
    // Asks for a paint soon (any thread).
    virtual void Invalidate() = 0;

protected:
    ~INetMonCanvas() = default;
};

class CNetMon {
public:
    static constexpr uint32_t REFRESH_MS = 5000;
    // Periods a scale is kept before it comes down to the period's maximum.
    static constexpr uint32_t SCALE_KEEP_PERIODS = 10;

    struct Entry {
        uint32_t messages = 0;
        uint32_t bytes = 0;
    };

    // A received message of the id.
    void Count(uint32_t msgId, uint32_t bytes);
    // The refresh: the next paint samples (the timer's work).
    void MarkDirty();
    void OnMouseMove(int x, int y);
    void OnResize(int width, int height);
    // Samples when dirty (at nowMs), then draws.
    void OnPaint(INetMonCanvas& canvas, uint32_t nowMs);
    void SetCanvas(INetMonCanvas* canvas);

    // The last period.
    uint32_t GetMsgScale() const { return m_msgScale; }
    uint32_t GetByteScale() const { return m_byteScale; }
    uint32_t GetTotalMsgs() const { return m_totalMsgs; }
    uint32_t GetTotalBytes() const { return m_totalBytes; }
    uint32_t GetMaxIndex() const { return m_maxIndex; }
    float GetPeriodSeconds() const { return m_periodSeconds; }
    // Back to nothing counted (tests and a new connection).
    void Reset();

private:
    void Sample(uint32_t nowMs);
    void Draw(INetMonCanvas& canvas);

    CCriticalSection m_lock;
    INetMonCanvas* m_canvas = nullptr;
    uint32_t m_dirty = 0;
    uint32_t m_maxIndex = 0;
    uint32_t m_msgScale = 0;
    uint32_t m_byteScale = 0;
    uint32_t m_msgScaleAge = 0;
    uint32_t m_byteScaleAge = 0;
    uint32_t m_totalBytes = 0;
    uint32_t m_totalMsgs = 0;
    uint32_t m_lastSampleMs = 0;
    float m_periodSeconds = 0;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    float m_mouseX = 0;
    float m_mouseY = 0;
    // The running counts per id, the counts at the last sample, and the
    // last period's deltas that the bars show.
    TArray<Entry> m_counters;
    TArray<Entry> m_previous;
    TArray<Entry> m_deltas;
};

CNetMon* NetMonGet();
// Counts every game message the calling thread's connection receives and
// starts the refresh timer (the monitor's window calls it).
void NetMonStart(INetMonCanvas* canvas);
// Stops the refresh timer, when there is one (the client's shutdown).
void NetMonShutdown();
