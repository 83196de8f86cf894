#pragma once
// The input method's candidate list and reading window, which an edit box
// shows as its children 1 and 2 while the input method reports them. Their
// records come from the input method (outside data): counts and page sizes
// are clamped, strings are read only inside the record.

#include <cstdint>

#include "Engine/Frame/Frame.h"

// Message 77 of both windows: the record as the frame system delivers it
// (FrameImeBlockRecord for the candidates, FrameImeReadingRecord for the
// reading).
constexpr uint32_t CTL_IME_CAND_MSG_SET = 77;
constexpr uint32_t CTL_IME_CAND_MSG_QUERY_STYLE = 78;
constexpr uint32_t CTL_IME_READING_MSG_SET = 77;
constexpr uint32_t CTL_IME_READING_MSG_DRAW_TEXT = 78;

enum CtlImeCandChild : uint32_t {
    CTL_IME_CAND_CHILD_NEXT = 0,
    CTL_IME_CAND_CHILD_PREV = 1,
    CHILD_CANDIDATE_FIRST = 2,
    CHILD_CANDIDATE_TERM = 12,
    CTL_IME_CAND_CHILD_SCROLL = 13,
    CTL_IME_CAND_CHILD_LABEL = 14,
};
constexpr uint32_t CTL_IME_READING_MAX = 20;

// The words of a candidate record's head.
struct CtlImeCandidateHead {
    uint32_t vertical, count, firstNumber;
    int32_t selection;
    uint32_t pageStart, pageSize, curPageSize, unused;
};
static_assert(sizeof(CtlImeCandidateHead) == 32);

// Out-data of query 78.
struct CtlImeCandStyle {
    FrameProc nextProc, prevProc, itemProc, scrollProc, labelProc;
    float gapPrev, gapScroll, gapLabel;
    float numberWidthHorizontal, minWidthVertical, numberWidthVertical;
};

void CtlImeCandProc(const FrameMsgHeader* hdr, void* in, void* out);
void CtlImeReadingProc(const FrameMsgHeader* hdr, void* in, void* out);

// State for tests and tools.
uint32_t CtlImeCandGetPageStart(uint32_t frameId);
int32_t CtlImeCandGetHighlight(uint32_t frameId);
void CtlImeCandGetLabel(uint32_t frameId, char16_t* text, uint32_t max);
uint32_t CtlImeReadingGetCount(uint32_t frameId);
