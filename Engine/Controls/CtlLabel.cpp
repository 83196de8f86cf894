// Literal text labels.

#include "Engine/Controls/CtlLabel.h"

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameText.h"

namespace {

// Handles the messages of a frame that draws one string and reports its size. The string lives in
// an object made on create and freed on destroy, and the drawing, measuring and reading cases use
// that copy. A new text replaces the copy and invalidates both picture and measure. Coded text
// takes two steps: a decode request, then a message that brings the result. The setters and the
// getter outside the procedure only send it messages.
constexpr uint32_t LABEL_LAYER = 6;

struct CtlLabelObj {
    TArray<char16_t> text{128};
};

// The array ends in a zero even for null or empty input, so Count() - 1 is the length: "OK" gives
// a count of 3, empty text a count of 1.
void Store(CtlLabelObj* obj, const char16_t* text) {
    obj->text.SetCount(0);
    for (; text && *text; ++text)
        obj->text.Add(*text);
    obj->text.Add(0);
}

constexpr uint32_t LABEL_LAYOUT = FRAME_TEXT_CENTER_V;

}  // namespace

void CtlLabelProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (!hdr->param)
        return;  // the class messages 4, 5 and 6
    const uint32_t id = hdr->frameId;
    auto* obj = static_cast<CtlLabelObj*>(*hdr->param);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        // The obj read above predates creation, so it is replaced here before use.
        obj = CtlMsgCreateObject<CtlLabelObj>(hdr);
        Store(obj, in ? *static_cast<const char16_t* const*>(in) : nullptr);
        FrameSetMouseInput(id, 0);
        return;
    case FRAME_MSG_DESTROY:
        CtlMsgDestroyObject<CtlLabelObj>(hdr);
        return;
    case FRAME_MSG_CONTENT: {
        const auto* record = static_cast<const FrameContentRecord*>(in);
        if (obj->text.Count() > 1)
            FrameAddContentText(id, obj->text.Data(), obj->text.Count() - 1, record->rect, LABEL_LAYOUT, -1, 0, 0,
                                nullptr, LABEL_LAYER);
        return;
    }
    case FRAME_MSG_MEASURE: {
        auto* r = static_cast<FrameMeasureRecord*>(in);
        if (obj->text.Count() > 1) {
            // A limit of zero or less means no limit on the width.
            const float maxWidth = r->maxWidth > 0 ? r->maxWidth : SIZE_LIMIT;
            *r->nativeSize = FrameMeasureText(id, obj->text.Data(), obj->text.Count() - 1,
                                              Rect2f{0, 0, maxWidth, SIZE_LIMIT}, LABEL_LAYOUT, -1, 0, nullptr);
        }
        return;
    }
    case CTL_LABEL_MSG_SET_TEXT:
        Store(obj, static_cast<const char16_t*>(in));
        FrameInvalidate(id);
        FrameInvalidateMeasure(id);
        return;
    case CTL_LABEL_MSG_SET_CODED_TEXT:
        // The old text goes at once; the label stays empty until FRAME_MSG_TEXT_DECODED stores the
        // result.
        Store(obj, nullptr);
        FrameDecodeText(id, TextCoded(static_cast<const char16_t*>(in)), 0);
        FrameInvalidate(id);
        FrameInvalidateMeasure(id);
        return;
    case FRAME_MSG_TEXT_DECODED:
        Store(obj, static_cast<const FrameTextDecodedRecord*>(in)->text);
        FrameInvalidate(id);
        FrameInvalidateMeasure(id);
        return;
    case CTL_LABEL_MSG_GET_TEXT: *static_cast<const char16_t**>(out) = obj->text.Data(); return;
    default: FrameDefaultProc(hdr, in, out); return;
    }
}

void CtlLabelSetText(uint32_t frameId, const char16_t* text) {
    FrameSendMsg(frameId, CTL_LABEL_MSG_SET_TEXT, const_cast<char16_t*>(text), nullptr);
}

const char16_t* CtlLabelGetText(uint32_t frameId) {
    // This default is what the caller gets if the frame leaves the out pointer untouched.
    const char16_t* text = u"";
    FrameSendMsg(frameId, CTL_LABEL_MSG_GET_TEXT, nullptr, &text);
    return text;
}

void CtlLabelSetCodedText(uint32_t frameId, const char16_t* codedWords) {
    FrameSendMsg(frameId, CTL_LABEL_MSG_SET_CODED_TEXT, const_cast<char16_t*>(codedWords), nullptr);
}
