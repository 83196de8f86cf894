// The drop list's text-only entry.

#include "Vara/Ui/Widgets/Common/DropListTextItem/DropListTextItem.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"

namespace Ui {

namespace {

// Draws a drop-list entry as one text child that fills it. OnCreate hands its creation data
// straight to that child and hides the entry unless it carries the label style; measuring and
// arranging then pass through to the child. DropListAddTextItem adds entries that run on this
// class, with the coded text as their data.
class DropListTextItem final : public CtlInstanceBase {
public:
    void OnCreate(void* createParam) override {
        ASSERTMSG(!FrameTestStyles(m_frameId, FRAME_STYLE_INSTANCE_PRESET), "0");
        if (!FrameTestStyles(m_frameId, DROP_LIST_TEXT_ITEM_STYLE_LABEL))
            FrameShow(m_frameId, false);
        // OnMeasure and OnArrange look the text up by child code 0, so the code must stay the same
        // in all three.
        FrameCreate(m_frameId, 0x20, 0, CtlTextProc, createParam);
    }
    void OnMeasure(FrameMeasureRecord* record) override {
        *record->nativeSize = FrameMeasureOrZero(FrameGetChild(m_frameId, 0), Coord2f{record->maxWidth,
                                                                                      record->maxHeight});
    }
    void OnArrange(FrameArrangeRecord* record) override {
        if (const uint32_t text = FrameGetChild(m_frameId, 0))
            FrameSetPosSize(text, Coord2f{record->content.x0, record->content.y0},
                            Coord2f{record->content.x1 - record->content.x0, record->content.y1 - record->content.y0});
    }
};

}  // namespace

void DropListTextItemProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<DropListTextItem>::Proc(hdr, in, out);
}

void DropListAddTextItem(uint32_t dropListId, int32_t value, const char16_t* codedText) {
    // The size is in bytes and takes in the terminator: a text of 3 units gives (3 + 1) * 2 = 8.
    const uint32_t bytes = static_cast<uint32_t>((StrLen(codedText) + 1) * sizeof(char16_t));
    CtlDropListAddEntry(dropListId, 0, value, DropListTextItemProc, codedText, bytes);
}

}  // namespace Ui
