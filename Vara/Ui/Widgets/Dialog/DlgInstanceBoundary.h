#pragma once
// The instance's boundary notice (dialog 35, slot 50): one line telling
// the player they reached the edge of the instance's playable space, its
// text by the current map's type. The dialog manager opens it when the
// instance context reports the boundary and closes it when the boundary is
// cleared or the removal dialog opens. No button, no timer. Client context
// thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Engine/Frame/Frame.h"

constexpr uint32_t DLG_INSTANCE_BOUNDARY_SLOT = 50;
constexpr uint32_t DLG_INSTANCE_BOUNDARY_DIALOG = 35;
constexpr uint32_t DLG_INSTANCE_NOTICE_CHILD_TEXT = 0;

constexpr uint32_t DLG_INSTANCE_BOUNDARY_TEXT_INSTANCE = 48375;
constexpr uint32_t DLG_INSTANCE_BOUNDARY_TEXT_OPEN_WORLD = 49657;
constexpr uint32_t DLG_INSTANCE_BOUNDARY_TEXT_TYPE_7 = 46691;

// The text of the boundary notice on a map of the type. A type the table
// does not name (the notice is not expected there) shows the instance's
// text, and says so in the log.
uint32_t DlgInstanceBoundaryText(uint32_t mapType);

// The current map's type the notice reads; the default reads the mission
// context's map (a map-less session reads type 0). Tests install their own.
void DlgInstanceBoundarySetMapType(uint32_t (*mapType)());

// What the two instance notices share: their one text child, measured at
// its size and centred in the content.
class CDlgInstanceNotice : public CCtlController {
public:
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;

protected:
    void CreateText(const char16_t* coded);
};

void DlgInstanceBoundaryProc(const FrameMsgHeader* hdr, void* in, void* out);
