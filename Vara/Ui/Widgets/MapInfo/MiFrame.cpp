// The map info frame.

#include "Vara/Ui/Widgets/MapInfo/MiFrame.h"

#include <algorithm>

#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlBtnIcon.h"
#include "Vara/Ui/Widgets/WorldMap/WmMapLabel.h"
#include "Vara/Ui/Widgets/WorldMap/WorldMap.h"
#include "Vara/World/Mission/MsCliApi.h"
#include "Vara/World/Mission/MsCliMap.h"

namespace Ui::MapInfo {

namespace {

constexpr uint32_t INFO_CHILD_STYLES = FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES;
constexpr float INFO_CLOSE_SIZE = 32.0f;
// The column's margins: left, bottom, right (the title row at the top).
constexpr float INFO_MARGIN_LEFT = 10, INFO_MARGIN_BOTTOM = 20, INFO_MARGIN_RIGHT = 10;

MiInfoSources s_infoSources;

bool InfoHasCoordinator() { return s_infoSources.hasCoordinator && s_infoSources.hasCoordinator(); }
bool InfoMapIsWvw() { return s_infoSources.mapIsWvw ? s_infoSources.mapIsWvw() : MissionIsCurrentMapWvw(); }
bool InfoMapIsWvwHub() { return s_infoSources.mapIsWvwHub ? s_infoSources.mapIsWvwHub() : MissionIsCurrentMapWvwHub(); }
bool InfoWvwTrackActive() {
    if (MissionCliGetClientValue("DisableRewardTrackWvw", 0) != 0)
        return false;
    return s_infoSources.wvwTrackActive && s_infoSources.wvwTrackActive();
}

}  // namespace

void MiInfoSetSources(const MiInfoSources& sources) { s_infoSources = sources; }

bool MiInfoAvailable() { return InfoHasCoordinator() || (InfoMapIsWvw() && InfoWvwTrackActive()); }

void CMiFrame::OnCreate(void*) {
    FrameSetMouseInput(m_frameId, FRAME_MOUSE_HOVER);
    if (const uint32_t title = FrameCreate(m_frameId, INFO_CHILD_STYLES, MI_FRAME_CHILD_TITLE, CtlTextProc, nullptr)) {
        FrameSetMouseInput(title, 0);
        WorldMap::IWorldMapEnv* env = WorldMap::WorldMapGetEnv();
        const char16_t* name =
            s_infoSources.mapName ? s_infoSources.mapName() : env->GetMapName(env->GetCurrentMapId()).words;
        if (InfoMapIsWvw() && !InfoMapIsWvwHub())
            CtlTextSetCodedText(title, TextEncodeStr(MI_FRAME_TEXT_WVW).words);
        else if (name && name[0])
            CtlTextSetCodedText(title, name);
    }
    if (const uint32_t close = FrameCreate(m_frameId, 16 | FRAME_STYLE_PARENT_ARRANGES, MI_FRAME_CHILD_CLOSE,
                                           CtlBtnIconProc, nullptr)) {
        const CtlArtName normal = CtlArtFileName(MI_FRAME_ART_CLOSE_HOVER), hover = CtlArtFileName(MI_FRAME_ART_CLOSE);
        CtlBtnIconSetIcons(close, CtlBtnIconSet{INFO_CLOSE_SIZE, INFO_CLOSE_SIZE, 0, 0, INFO_CLOSE_SIZE, INFO_CLOSE_SIZE, normal.chars,
                                                hover.chars, normal.chars, normal.chars});
    }
}

void CMiFrame::OnMeasure(FrameMeasureRecord* record) {
    // At least 250 wide, as tall as the title row and the bars need.
    const float width = std::max(MI_FRAME_MIN_WIDTH, record->maxWidth > 0 ? std::min(record->maxWidth, MI_FRAME_MIN_WIDTH)
                                                                          : MI_FRAME_MIN_WIDTH);
    *record->nativeSize = {width, MI_FRAME_TITLE_HEIGHT + INFO_MARGIN_BOTTOM};
}

void CMiFrame::OnArrange(FrameArrangeRecord* record) {
    // The title row along the top (the darkened band): the close button at
    // the right, the title at the left, both centred in the row (y grows up).
    const float rowTop = record->height, rowBottom = rowTop - MI_FRAME_TITLE_HEIGHT;
    const float cy = (rowTop + rowBottom) / 2;
    const float right = record->width - INFO_MARGIN_RIGHT;
    if (const uint32_t close = FrameGetChild(m_frameId, MI_FRAME_CHILD_CLOSE))
        FrameSetPosSize(close, {right - INFO_CLOSE_SIZE, cy - INFO_CLOSE_SIZE / 2}, {INFO_CLOSE_SIZE, INFO_CLOSE_SIZE});
    if (const uint32_t title = FrameGetChild(m_frameId, MI_FRAME_CHILD_TITLE)) {
        const Coord2f size = FrameGetNativeSizeOrZero(title);
        const float w = std::max(0.0f, std::min(size.x, right - INFO_CLOSE_SIZE - INFO_MARGIN_LEFT));
        FrameSetPosSize(title, {INFO_MARGIN_LEFT, cy - size.y / 2}, {w, size.y});
    }
}

void CMiFrame::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_CONTENT:
        CtlArtBeginContent(m_frameId);
        if (in)
            WorldMap::WmDrawSectionArt(m_frameId, static_cast<const FrameContentRecord*>(in)->rect);
        break;
    case FRAME_MSG_NOTIFY: {
        // The close button's click goes to the parent as the frame's.
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        if (record && record->childCode == MI_FRAME_CHILD_CLOSE && record->notifyId == 3)
            FrameNotify(m_frameId, MI_FRAME_NOTIFY_CLOSE, 0, nullptr);
        break;
    }
    default: break;
    }
}

void MiFrameProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CMiFrame>::Proc(hdr, in, out); }

}  // namespace Ui::MapInfo
