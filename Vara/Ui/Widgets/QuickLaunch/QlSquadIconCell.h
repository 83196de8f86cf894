#pragma once
// One commander icon of the squad section: the icon's marker art, 30 x 30
// in the middle of a 40 x 40 cell (34 x 34 under the pointer). In the icon
// grid a click on the cell chooses its icon. The helpers read the icon
// records (content type 121: the marker's uid first after the header).
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Services/File3/FileId.h"

namespace Ui {

constexpr uint32_t QL_SQUAD_CONTENT_TYPE_ICON = 121;
constexpr uint32_t QL_SQUAD_ICON_MARKER = 0;  // relative to the end of the header: the marker's uid
constexpr uint32_t QL_SQUAD_ICON_BYTES = 4;
constexpr uint32_t QL_SQUAD_CELL_CHILD_IMAGE = 0;
constexpr float QL_SQUAD_CELL_SIZE = 40, QL_SQUAD_CELL_IMAGE = 30, QL_SQUAD_CELL_IMAGE_OVER = 34;

// Whether the record is a commander icon.
bool QlSquadIconIsIcon(const void* record);
// The icon record's name (empty for none).
const char16_t* QlSquadIconName(const void* record);
// The file of the icon's marker art; false (path empty) when the icon names
// no marker with art.
bool QlSquadIconArt(const void* record, char16_t (&path)[FILE_ID_PATH_CHARS]);

void QlSquadIconCellProc(const FrameMsgHeader* hdr, void* in, void* out);

class CQlSquadIconCell final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = QlSquadIconCellProc;
    void SetIcon(const void* icon);
    const void* GetIcon() const { return m_icon; }
    bool IsHovered() const { return m_hovered; }

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    const void* m_icon = nullptr;
    bool m_hovered = false;
};

CQlSquadIconCell* QlSquadIconCellGet(uint32_t frameId);

}  // namespace Ui
