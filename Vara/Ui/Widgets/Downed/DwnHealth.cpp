// The downed health bar.

#include "Vara/Ui/Widgets/Downed/DwnHealth.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBang.h"
#include "Vara/Ui/Widgets/AgentStatus/AsEnv.h"

namespace Ui {

namespace {

constexpr Coord2f DWN_ART_DIMS{512, 128};
constexpr Rect2f DWN_ACTIVE{68, 36, 427, 97};

}  // namespace

void CDwnHealth::OnCreate(void* createParam) {
    ASSERTMSG(createParam, "msg.createParam");
    m_character = createParam ? *static_cast<const uint32_t*>(createParam) : 0;
    FrameSetMouseInput(m_frameId, 0);
}

void CDwnHealth::OnDestroy() { CtlArtForget(m_frameId); }

void CDwnHealth::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = Coord2f{DWN_HEALTH_WIDTH, DWN_HEALTH_HEIGHT};
}

void CDwnHealth::Draw(const Rect2f& rect) {
    CtlArtBeginContent(m_frameId);
    m_drawnFill = -1;
    AgentStatus::AsAgentFacts facts;
    if (!m_character || !AgentStatus::AsEnv().Facts(m_character, &facts))
        return;
    // The artwork placed so that its active area covers the content.
    const float sx = (rect.x1 - rect.x0) / (DWN_ACTIVE.x1 - DWN_ACTIVE.x0);
    const float sy = (rect.y1 - rect.y0) / (DWN_ACTIVE.y1 - DWN_ACTIVE.y0);
    const Rect2f model{rect.x0 - DWN_ACTIVE.x0 * sx, rect.y0 - (DWN_ART_DIMS.y - DWN_ACTIVE.y1) * sy,
                       rect.x1 + (DWN_ART_DIMS.x - DWN_ACTIVE.x1) * sx, rect.y1 + DWN_ACTIVE.y0 * sy};
    const Rect2f texture{DWN_ACTIVE.x0 / DWN_ART_DIMS.x, DWN_ACTIVE.y0 / DWN_ART_DIMS.y,
                         DWN_ACTIVE.x1 / DWN_ART_DIMS.x, DWN_ACTIVE.y1 / DWN_ART_DIMS.y};
    AgentStatus::AsDrawArtWhole(m_frameId, 0, model, 0xFFFFFFFF, DWN_HEALTH_ART_FRAME, DWN_ART_DIMS);
    AgentStatus::AsDrawArt(m_frameId, 1, rect, texture, 0xFFFFFFFF, DWN_HEALTH_ART_GROOVE, DWN_ART_DIMS);
    // No health record: an empty bar (the fraction is the record's, never a
    // division by a maximum the server left at 0).
    const float fill = facts.hasHealth ? std::clamp(facts.health, 0.0f, 1.0f) : 0.0f;
    AgentStatus::AsDrawMeterFill(m_frameId, 2, rect, texture, 0xFFFFFFFF, DWN_HEALTH_ART_FILL, DWN_ART_DIMS, fill);
    m_drawnFill = fill;
    const float y0 = rect.y0 + (rect.y1 - rect.y0 - 60) / 2;
    AgentStatus::AsDrawArt(m_frameId, 3, Rect2f{rect.x0 - 20, y0, rect.x0 + 32, y0 + 60},
                           Rect2f{5.0f / 64, 3.0f / 64, 57.0f / 64, 63.0f / 64}, 0xFFFFFFFF, DWN_HEALTH_ART_ICON,
                           Coord2f{64, 64});
}

void CDwnHealth::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    switch (msgId) {
    case FRAME_MSG_CONTENT: Draw(static_cast<const FrameContentRecord*>(in)->rect); break;
    case FRAME_MSG_UPDATE: FrameInvalidate(m_frameId); break;
    default: break;
    }
}

void DwnHealthProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CDwnHealth>::Proc(hdr, in, out); }

}  // namespace Ui
