#pragma once
// What a headless play prints besides the views: the state each frame
// leaves the map loader in, with the frame time since the loading screen
// opened, the markers one frame of the advance
// opens, in order (once), the camera's pose once a second of gameplay, and
// for a map that streams, its blocks in whenever that changes.

#include <cstdint>

#include "Vara/View/ViewPorts.h"
#include "Vara/View/ViewTypes.h"

class CMainPlayLines final : public View::CViewContextNotify {
public:
    using Sink = void (*)(const char* line);

    CMainPlayLines(Sink sink, const View::IViewMapLoader* loader) : m_sink(sink), m_loader(loader) {}
    ~CMainPlayLines();
    CMainPlayLines(const CMainPlayLines&) = delete;
    CMainPlayLines& operator=(const CMainPlayLines&) = delete;

    // The next frame's markers are recorded (the graphics layer's tasks are
    // left out for that frame) and printed after it; the first gameplay
    // frame does this by itself.
    void RecordMarkers();

    void OnViewChanged(uint32_t previousView, uint32_t newView) override;
    void OnAdvance(float realSeconds, float seconds, float unscaledSeconds) override;

    static constexpr float POSE_SECONDS = 1.0f;

private:
    static bool OnTaskBegin(const char* name);
    static void OnTaskEnd() {}
    void Print(const char* line) const { m_sink(line); }

    Sink m_sink;
    const View::IViewMapLoader* m_loader;
    uint32_t m_state = View::STATE_INIT;
    double m_clock = 0;
    double m_loadBegin = 0;
    uint32_t m_view = 0;
    float m_poseClock = 0;
    unsigned m_blocksIn = 0;
    unsigned m_blocks = 0;
    bool m_recording = false;
    bool m_markersShown = false;
    char m_markers[1024] = {};
};
