// The WvW part: its two panels, the objective dialog and their placement.

#include "Vara/Ui/Scenes/Gameplay/GpWvw.h"

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"

// Keeps the WvW panels in step with the map and places them. Create makes the dashboard and
// respawn panels on a WvW map, skipping those already there; on another map it destroys this
// part's children. Notify forwards objective notices to the dialog once Create has set the frame,
// and Arrange positions whichever children exist.
void CGpWvw::Create(const GpFrameRanges& ranges) {
    m_frame.Init(ranges);
    if (!m_env->CurrentMapIsWvw()) {
        TArray<uint32_t> ours;
        for (uint32_t child = FrameGetRelated(m_frame.SceneFrame(), FRAME_REL_FIRST_CHILD, 0); child;
             child = FrameGetRelated(m_frame.SceneFrame(), FRAME_REL_NEXT_CHILD, child)) {
            if (m_frame.OwnsCode(FrameGetChildCode(child)))
                ours.Add(child);
        }
        // Destroyed from the collected list, since removing a child during the walk would lose the
        // sibling it continues from.
        for (unsigned i = 0; i < ours.Count(); ++i)
            FrameDestroy(ours[i]);
        return;
    }
    for (const uint32_t raw : {GP_WVW_DASHBOARD, GP_WVW_RESPAWN}) {
        if (m_frame.Child(raw))
            continue;
        const FrameProc proc = m_env->PanelProc(raw);
        // A host without a procedure for a panel leaves that panel out.
        if (!proc)
            continue;
        if (const uint32_t frame = FrameCreate(m_frame.SceneFrame(), 0x30, m_frame.Code(raw), proc, nullptr))
            FrameSetDepth(frame, m_frame.Depth(raw));
    }
}

void CGpWvw::Notify(const GpPartNotice& notice) {
    if (m_frame.SceneFrame() && notice.kind == GP_WVW_NOTICE_OBJECTIVE)
        m_env->DialogOp(109, notice.a, notice.b);
}

void CGpWvw::Arrange(Coord2f sceneSize) {
    const Rect2f area{0, 0, sceneSize.x, sceneSize.y};
    FrameMarginsParams params{};
    if (const uint32_t frame = m_frame.Child(GP_WVW_DASHBOARD)) {
        // A fresh copy for each child, because the margin calls take the rectangle by pointer and
        // may change it.
        Rect2f rect = area;
        FrameSetMargins(frame, FRAME_MARGINS_PLACE_TOP | FRAME_MARGINS_PLACE_CENTER, &rect, &params);
    }
    if (const uint32_t frame = m_frame.Child(GP_WVW_TOP)) {
        Rect2f rect = area;
        FrameMarginsInset(FRAME_MARGINS_PLACE_TOP, &rect, 30);
        FrameSetMargins(frame, FRAME_MARGINS_PLACE_TOP | FRAME_MARGINS_PLACE_CENTER, &rect, &params);
    }
    if (const uint32_t frame = m_frame.Child(GP_WVW_RESPAWN)) {
        Rect2f rect = area;
        FrameMarginsInset(FRAME_MARGINS_PLACE_BOTTOM, &rect, 32);
        FrameSetMargins(frame, FRAME_MARGINS_PLACE_BOTTOM | FRAME_MARGINS_PLACE_CENTER, &rect, &params);
    }
}
