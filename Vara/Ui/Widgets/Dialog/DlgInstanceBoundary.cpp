// The instance's boundary notice.

#include "Vara/Ui/Widgets/Dialog/DlgInstanceBoundary.h"

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/World/Mission/MsCliMap.h"

namespace DlgInstanceBoundaryFile {

// Shows a centred notice whose text depends on the type of the current map. CBoundary reads the
// type when it is created, maps it to a text id and hands the coded text to the base
// CDlgInstanceNotice, which owns the text child and does the measuring and placing. An installed
// s_mapType callback replaces the mission's map definition as the source of the type.
uint32_t (*s_mapType)() = nullptr;

uint32_t CurrentMapType() {
    if (s_mapType)
        return s_mapType();
    // Without a map definition the type is 0, for which the instance's text is shown.
    const void* mapDef = MissionCliGetMapDef();
    return mapDef ? MissionMapDefGetType(mapDef) : 0;
}

class CBoundary final : public CDlgInstanceNotice {
public:
    void OnCreate(void*) override {
        TArray<char16_t> coded;
        TextSetBufferStr(&coded, DlgInstanceBoundaryText(CurrentMapType()));
        CreateText(coded.Data());
    }
};

}  // namespace DlgInstanceBoundaryFile

uint32_t DlgInstanceBoundaryText(uint32_t mapType) {
    switch (mapType) {
    case MissionMap::MAP_TYPE_INSTANCE: return DLG_INSTANCE_BOUNDARY_TEXT_INSTANCE;
    case 5:
    case 16: return DLG_INSTANCE_BOUNDARY_TEXT_OPEN_WORLD;
    case 7: return DLG_INSTANCE_BOUNDARY_TEXT_TYPE_7;
    default:
        LogPrintfA(LOG_ERROR, "instance boundary: no notice for map type %u, the instance's shown", mapType);
        return DLG_INSTANCE_BOUNDARY_TEXT_INSTANCE;
    }
}

void CDlgInstanceNotice::CreateText(const char16_t* coded) {
    const uint32_t text = FrameCreate(m_frameId, 0x30, DLG_INSTANCE_NOTICE_CHILD_TEXT, CtlDialogTextProc, nullptr);
    if (!text)
        return;
    FrameSetMouseInput(text, 0);
    CtlTextSetCodedText(text, coded);
}

// Without a text child nativeSize is left as the caller set it.
void CDlgInstanceNotice::OnMeasure(FrameMeasureRecord* record) {
    if (const uint32_t text = FrameGetChild(m_frameId, DLG_INSTANCE_NOTICE_CHILD_TEXT))
        *record->nativeSize = FrameMeasure(text, Coord2f{record->maxWidth, record->maxHeight});
}

void CDlgInstanceNotice::OnArrange(FrameArrangeRecord* record) {
    const uint32_t text = FrameGetChild(m_frameId, DLG_INSTANCE_NOTICE_CHILD_TEXT);
    if (!text)
        return;
    const Coord2f size = FrameMeasure(text, Coord2f{record->width, record->height});
    // Half of the spare room goes on each side: a text of 300 by 60 in a frame of 400 by 200 lands
    // at 50, 70.
    FrameSetPosSize(text, Coord2f{(record->width - size.x) / 2, (record->height - size.y) / 2}, size);
}

// Null brings back the mission's map; a notice already up keeps its text.
void DlgInstanceBoundarySetMapType(uint32_t (*mapType)()) { DlgInstanceBoundaryFile::s_mapType = mapType; }

void DlgInstanceBoundaryProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<DlgInstanceBoundaryFile::CBoundary>::Proc(hdr, in, out);
}
