// The WvW part: its two panels, the objective dialog and their placement.

#include "Vara/Ui/Scenes/Gameplay/GpWvw.h"

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"

uint32_t CGpWvw::Code(uint32_t raw) const {
    ASSERTMSG(m_controlCodeFirst + raw < m_controlCodeTerm, "m_controlCodeFirst + rawChildCode < m_controlCodeTerm");
    return m_controlCodeFirst + raw;
}

uint32_t CGpWvw::GetChild(uint32_t raw) const {
    return m_sceneFrameId ? FrameGetChild(m_sceneFrameId, Code(raw)) : 0;
}

void CGpWvw::Create(const GpPartRanges& ranges) {
    ASSERT(!m_sceneFrameId);
    ASSERT(ranges.sceneFrameId);
    m_sceneFrameId = ranges.sceneFrameId;
    m_controlCodeFirst = ranges.childCodeFirst;
    m_controlCodeTerm = ranges.childCodeTerm;
    m_layerFirst = ranges.layerFirst;
    m_layerTerm = ranges.layerTerm;
    if (!m_env->CurrentMapIsWvw()) {
        TArray<uint32_t> ours;
        for (uint32_t child = FrameGetRelated(m_sceneFrameId, FRAME_REL_FIRST_CHILD, 0); child;
             child = FrameGetRelated(m_sceneFrameId, FRAME_REL_NEXT_CHILD, child)) {
            const uint32_t code = FrameGetChildCode(child);
            if (code >= m_controlCodeFirst && code < m_controlCodeTerm)
                ours.Add(child);
        }
        for (unsigned i = 0; i < ours.Count(); ++i)
            FrameDestroy(ours[i]);
        return;
    }
    for (const uint32_t raw : {GP_WVW_DASHBOARD, GP_WVW_RESPAWN}) {
        if (GetChild(raw))
            continue;
        const FrameProc proc = m_env->PanelProc(raw);
        if (!proc)
            continue;
        if (const uint32_t frame = FrameCreate(m_sceneFrameId, 0x30, Code(raw), proc, nullptr)) {
            ASSERTMSG(m_layerFirst + raw < m_layerTerm, "m_layerFirst + rawLayer < m_layerTerm");
            FrameSetDepth(frame, int(m_layerFirst + raw));
        }
    }
}

void CGpWvw::Notify(const GpPartNotice& notice) {
    if (m_sceneFrameId && notice.kind == GP_WVW_NOTICE_OBJECTIVE)
        m_env->DialogOp(109, notice.a, notice.b);
}

void CGpWvw::Arrange(Coord2f sceneSize) {
    const Rect2f area{0, 0, sceneSize.x, sceneSize.y};
    FrameMarginsParams params{};
    if (const uint32_t frame = GetChild(GP_WVW_DASHBOARD)) {
        Rect2f rect = area;
        FrameSetMargins(frame, FRAME_MARGINS_PLACE_TOP | FRAME_MARGINS_PLACE_CENTER, &rect, &params);
    }
    if (const uint32_t frame = GetChild(GP_WVW_TOP)) {
        Rect2f rect = area;
        FrameMarginsInset(FRAME_MARGINS_PLACE_TOP, &rect, 30);
        FrameSetMargins(frame, FRAME_MARGINS_PLACE_TOP | FRAME_MARGINS_PLACE_CENTER, &rect, &params);
    }
    if (const uint32_t frame = GetChild(GP_WVW_RESPAWN)) {
        Rect2f rect = area;
        FrameMarginsInset(FRAME_MARGINS_PLACE_BOTTOM, &rect, 32);
        FrameSetMargins(frame, FRAME_MARGINS_PLACE_BOTTOM | FRAME_MARGINS_PLACE_CENTER, &rect, &params);
    }
}
