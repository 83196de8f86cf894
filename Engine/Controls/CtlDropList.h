#pragma once
// The drop list: a closed box showing the selected entry that opens a
// popup list of every entry on a press. Entries are frames made from the
// procedure and create parameter each entry carries (copied by the list).
// The drop list builds its frames from procedures that the class above it
// must name through the queries 86-91: it is always the base of a skinned
// drop list class.

#include <cstdint>

#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/TextFormat.h"

enum CtlDropListStyle : uint32_t {
    CTL_DROP_LIST_STYLE_SIZE_TO_SELECTION = 0x200,
    CTL_DROP_LIST_STYLE_SCROLL_TO_SELECTION = 0x400,
};

enum CtlDropListChild : uint32_t {
    CTL_DROP_LIST_CHILD_POPUP = 0,
    CTL_DROP_LIST_CHILD_MEASURE = 1,
    CTL_DROP_LIST_CHILD_LABEL = 2,
};

enum CtlDropListMsg : uint32_t {
    CTL_DROP_LIST_MSG_ADD_TEXT = 77,
    CTL_DROP_LIST_MSG_ADD_ENTRY = 78,
    CTL_DROP_LIST_MSG_CLEAR = 79,
    CTL_DROP_LIST_MSG_CLEAR_SELECTION = 80,
    CTL_DROP_LIST_MSG_IS_OPEN = 81,
    CTL_DROP_LIST_MSG_HAS_ENTRY = 82,
    CTL_DROP_LIST_MSG_GET_SELECTION = 83,
    CTL_DROP_LIST_MSG_SET_SELECTION = 84,
    CTL_DROP_LIST_MSG_SET_SORT_HANDLER = 85,
    CTL_DROP_LIST_MSG_QUERY_ENTRY_PROC = 86,
    CTL_DROP_LIST_MSG_QUERY_LIST_PROC = 87,
    CTL_DROP_LIST_MSG_QUERY_POPUP_RECT = 88,
    CTL_DROP_LIST_MSG_QUERY_POPUP_PROC = 89,
    CTL_DROP_LIST_MSG_QUERY_MARGINS = 90,
    CTL_DROP_LIST_MSG_POPUP_STATE = 91,  // in: 1 opened, 0 closed
};

// The message an entry frame gets when the open popup highlights it (in: 1)
// or stops highlighting it (in: 0).
constexpr uint32_t CTL_DROP_LIST_ENTRY_MSG_HIGHLIGHT = 77;

enum CtlDropListNotify : uint32_t {
    CTL_DROP_LIST_NOTIFY_SELECTION = 3,  // value 1: chosen in the popup, 0: set or cleared by a message
    CTL_DROP_LIST_NOTIFY_ENTRY = 4,      // data: CtlDropListEntryNotice
};

struct CtlDropListEntry {
    uint32_t styles;
    int32_t entryCode;
    FrameProc proc;
    const void* createParamData;
    uint32_t createParamSize;  // 0: the pointer is kept as given
};
struct CtlDropListText {
    int32_t value;
    TextCoded text;
};
struct CtlDropListSelection {
    uint32_t haveSelection;
    int32_t entryCode;
};
struct CtlDropListPopupRect {
    Rect2f box;
    Coord2f popupSize;
    Rect2f result;
};
struct CtlDropListMargins {
    float left, bottom, right, top;
};
struct CtlDropListEntryNotice {
    int32_t entryCode;
    uint32_t frame;
    uint32_t value;
};

void CtlDropListProc(const FrameMsgHeader* hdr, void* in, void* out);

void CtlDropListAddText(uint32_t frameId, int32_t value, TextCoded text);
void CtlDropListAddEntry(uint32_t frameId, uint32_t styles, int32_t entryCode, FrameProc proc, const void* data,
                         uint32_t size);
void CtlDropListClear(uint32_t frameId);
void CtlDropListClearSelection(uint32_t frameId);
bool CtlDropListHasEntry(uint32_t frameId, int32_t entryCode);
bool CtlDropListIsOpen(uint32_t frameId);
void CtlDropListSetSelection(uint32_t frameId, int32_t entryCode);
// Whether there is a selection; out gets its code or -1.
bool CtlDropListGetSelection(uint32_t frameId, int32_t* entryCode);
int32_t CtlDropListGetSelectedValue(uint32_t frameId);
void CtlDropListSetSortHandler(uint32_t frameId, CtlFrameListSortHandler handler);
