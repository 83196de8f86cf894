#pragma once
// A frame that shows one literal text in the default style on layer 6 and
// measures it: the labels of buttons and the message box's text until the
// text control stands in their place.

#include <cstdint>

#include "Engine/Frame/Frame.h"

enum CtlLabelMsg : uint32_t {
    CTL_LABEL_MSG_SET_TEXT = 77,  // in: a zero-terminated text (copied)
    CTL_LABEL_MSG_GET_TEXT = 78,  // out: const char16_t*, valid until the text changes
    CTL_LABEL_MSG_SET_CODED_TEXT = 79,  // in: coded text, shown once decoded
};

// Create param: a zero-terminated text or null. Lines break to the width
// the label is measured for or placed at.
void CtlLabelProc(const FrameMsgHeader* hdr, void* in, void* out);
void CtlLabelSetText(uint32_t frameId, const char16_t* text);
const char16_t* CtlLabelGetText(uint32_t frameId);
void CtlLabelSetCodedText(uint32_t frameId, const char16_t* codedWords);
