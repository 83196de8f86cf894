#pragma once
// A fixed-size badge: an icon with the name of a content record beside it
// (a reward's title), 250 × 50 whatever the name, with a tooltip on hover.
// The record's name is the text id it keeps after the common header
// (RECORD_NAME_BADGE_NAME_TEXT); a record without one shows no name.
//
// Made with CtlInstanceCreateChild<RecordNameBadge>. Client context thread
// only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Content/ContentSchema.h"

namespace Ui {

enum RecordNameBadgeChild : uint32_t {
    RECORD_NAME_BADGE_CHILD_ICON = 0,
    RECORD_NAME_BADGE_CHILD_TEXT = 1,
    RECORD_NAME_BADGE_CHILD_TOOLTIP = 2,
};
constexpr uint32_t RECORD_NAME_BADGE_ICON_FILE = 324438;
constexpr uint32_t RECORD_NAME_BADGE_COLOR = 0xFFE4C05F;
constexpr uint32_t RECORD_NAME_BADGE_TOOLTIP_TEXT = 192376;
constexpr uint32_t RECORD_NAME_BADGE_NAME_TEXT = ContentSchema::RECORD_HEADER_BYTES;  // u32 text id
constexpr float RECORD_NAME_BADGE_WIDTH = 250, RECORD_NAME_BADGE_HEIGHT = 50, RECORD_NAME_BADGE_ICON_SIDE = 32;

void RecordNameBadgeProc(const FrameMsgHeader* hdr, void* in, void* out);

class RecordNameBadge final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = RecordNameBadgeProc;

    void SetRecord(const void* record);
    const void* GetRecord() const { return m_record; }

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    const void* m_record = nullptr;
};

}  // namespace Ui
