// The play's lines: loader states polled once a frame after the loader's
// step, the markers through the view's task hooks, the pose from the camera
// link the game renderer draws with.

#include "Vara/Main/MainPlay.h"

#include <cmath>

#include "Core/Basics/Str.h"
#include "Vara/View/Load/MapLoader.h"
#include "Vara/View/ViewSlots.h"
#include "Vara/WorldView/WvCameraLink.h"

namespace {

constinit CMainPlayLines* s_recorder = nullptr;

}  // namespace

CMainPlayLines::~CMainPlayLines() {
    if (s_recorder == this) {
        View::ViewSetTaskHooks(nullptr);
        s_recorder = nullptr;
    }
}

void CMainPlayLines::RecordMarkers() {
    static constexpr View::ViewTaskHooks HOOKS = {&CMainPlayLines::OnTaskBegin, &CMainPlayLines::OnTaskEnd};
    m_markers[0] = 0;
    m_recording = true;
    s_recorder = this;
    View::ViewSetTaskHooks(&HOOKS);
}

bool CMainPlayLines::OnTaskBegin(const char* name) {
    CMainPlayLines* self = s_recorder;
    if (!self || !self->m_recording || !name)
        return true;
    const unsigned used = StrLen(self->m_markers);
    StrPrintf(self->m_markers + used, sizeof self->m_markers - used, "%s%s", used ? ", " : "", name);
    return true;
}

void CMainPlayLines::OnViewChanged(uint32_t previousView, uint32_t newView) {
    m_view = newView;
    m_poseClock = 0;
    if (View::ViewIsMapLoading(newView) && (previousView >= View::VIEWS || !View::ViewIsMapLoading(previousView)))
        m_loadBegin = m_clock;
    // A gameplay frame runs every step that has a slot: its order is the one to show.
    if (newView == View::VIEW_GAMEPLAY && !m_markersShown)
        RecordMarkers();
}

void CMainPlayLines::OnAdvance(float realSeconds, float, float) {
    char line[1100];
    m_clock += realSeconds;
    // The frame's markers are all in once the notice step runs: it is the
    // last step of the frame that opens none.
    if (m_recording) {
        m_recording = false;
        m_markersShown = true;
        View::ViewSetTaskHooks(nullptr);
        s_recorder = nullptr;
        StrPrintf(line, sizeof line, "Vl2: advance markers: %s", m_markers);
        Print(line);
    }
    const uint32_t state = m_loader ? static_cast<uint32_t>(m_loader->State()) : View::STATE_INIT;
    if (state != m_state) {
        m_state = state;
        StrPrintf(line, sizeof line, "Vl2: map loader %s after %u ms", CMapLoader::StateName(state),
                  static_cast<unsigned>(std::lround((m_clock - m_loadBegin) * 1000.0)));
        Print(line);
    }
    // A map that streams: its blocks in as they come and go, from its load
    // on (a map is played once the blocks around the player are in).
    unsigned blocksIn = 0, blocks = 0;
    if (m_loader && m_loader->GetBlockCounts(&blocksIn, &blocks) &&
        (blocksIn != m_blocksIn || blocks != m_blocks)) {
        m_blocksIn = blocksIn;
        m_blocks = blocks;
        StrPrintf(line, sizeof line, "Vl2: map blocks: %u of %u in", blocksIn, blocks);
        Print(line);
    }
    if (m_view != View::VIEW_GAMEPLAY)
        return;
    m_poseClock -= realSeconds;
    if (m_poseClock > 0)
        return;
    m_poseClock += POSE_SECONDS;
    if (m_poseClock < 0)
        m_poseClock = POSE_SECONDS;
    WvCameraPose pose;
    WvCameraLinkGet()->CameraGet(false, &pose);
    StrPrintf(line, sizeof line, "Vl2: camera at (%.1f, %.1f, %.1f) looking at (%.1f, %.1f, %.1f), fov %.1f",
              static_cast<double>(pose.eye.x), static_cast<double>(pose.eye.y), static_cast<double>(pose.eye.z),
              static_cast<double>(pose.lookAt.x), static_cast<double>(pose.lookAt.y),
              static_cast<double>(pose.lookAt.z), static_cast<double>(pose.fov * 180.0f / 3.14159265f));
    Print(line);
}
