#pragma once
// The list container: a frame whose items are whole frames of any class,
// created through the list with their child code as key. Items stack from
// the top at the list's full width unless the panel installs arrange and
// measure handlers; a sort handler keeps them ordered (a stable merge sort
// over the child order). The selectable variant keeps one selected item.
//
// Client context thread only. Misuse is an assertion failure.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Frame/Frame.h"

enum CtlFrameListStyle : uint32_t {
    CTL_FRAME_LIST_STYLE_ALL_ITEMS = 0x200,
    CTL_FRAME_LIST_STYLE_FIT_WIDTH = 0x400,
    CTL_FRAME_LIST_STYLE_SELECT_NEXT = 0x800,
    CTL_FRAME_LIST_STYLE_SELECT_FIRST = 0x1000,
};

enum CtlFrameListMsg : uint32_t {
    CTL_FRAME_LIST_MSG_CLEAR = 77,
    CTL_FRAME_LIST_MSG_ADD_ITEM = 78,
    CTL_FRAME_LIST_MSG_REMOVE_ITEM = 79,
    CTL_FRAME_LIST_MSG_GET_RELATED = 80,
    CTL_FRAME_LIST_MSG_GET_RELATED_SHOWN = 81,
    CTL_FRAME_LIST_MSG_GET_ITEM = 82,
    CTL_FRAME_LIST_MSG_GET_ITEM_RECT = 83,
    CTL_FRAME_LIST_MSG_IS_EMPTY = 84,
    CTL_FRAME_LIST_MSG_IS_SHOWN = 85,
    CTL_FRAME_LIST_MSG_MOVE_ITEM = 86,
    CTL_FRAME_LIST_MSG_SORT = 87,
    CTL_FRAME_LIST_MSG_RESORT_ITEM = 88,
    CTL_FRAME_LIST_MSG_SET_ARRANGE_HANDLER = 89,
    CTL_FRAME_LIST_MSG_SET_MEASURE_HANDLER = 90,
    CTL_FRAME_LIST_MSG_SET_SORT_HANDLER = 91,
    CTL_FRAME_LIST_MSG_SHOW_ITEM = 92,
    CTL_FRAME_LIST_MSG_DESELECT = 93,
    CTL_FRAME_LIST_MSG_GET_SELECTION = 94,
    CTL_FRAME_LIST_MSG_SELECT = 95,
    CTL_FRAME_LIST_MSG_ACTIVATE = 96,
};

// Messages the selectable list sends to its items.
enum CtlFrameListItemMsg : uint32_t {
    CTL_FRAME_LIST_ITEM_MSG_DESELECTED = 77,
    CTL_FRAME_LIST_ITEM_MSG_SELECTED = 78,
    CTL_FRAME_LIST_ITEM_MSG_ACTIVATED = 79,
};

// Notifications to the list's parent.
enum CtlFrameListNotify : uint32_t {
    // data: a copy of the item's notification record (valid during the call)
    CTL_FRAME_LIST_NOTIFY_ITEM = 3,
    CTL_FRAME_LIST_NOTIFY_DESELECTED = 4,  // value: the code
    CTL_FRAME_LIST_NOTIFY_SELECTED = 5,    // value: the code
};

// Notifications the selectable list takes from its items (and consumes).
enum CtlFrameListItemNotify : uint32_t {
    CTL_FRAME_LIST_ITEM_NOTIFY_GIVE_UP = 3,
    CTL_FRAME_LIST_ITEM_NOTIFY_HIDE = 4,
    CTL_FRAME_LIST_ITEM_NOTIFY_SELECT = 5,
    CTL_FRAME_LIST_ITEM_NOTIFY_SHOW = 6,
};

enum CtlFrameListRelation : uint32_t {
    CTL_FRAME_LIST_AFTER = 0,
    CTL_FRAME_LIST_BEFORE = 1,
    CTL_FRAME_LIST_FIRST = 2,
    CTL_FRAME_LIST_LAST = 3,
};

using CtlFrameListArrangeHandler = void (*)(const TArray<uint32_t>& items, const FrameArrangeRecord& record);
using CtlFrameListMeasureHandler = void (*)(const TArray<uint32_t>& items, FrameMeasureRecord* record);
// True when item a belongs after item b.
using CtlFrameListSortHandler = bool (*)(uint32_t itemA, uint32_t itemB);

struct CtlFrameListAddRecord {
    uint32_t styles;
    uint32_t childCode;
    FrameProc proc;
    void* createParam;
};
struct CtlFrameListRelatedRecord {
    uint32_t relation;
    uint32_t siblingCode;
    uint32_t* frameId;    // 0 when none
    uint32_t* childCode;  // may be null
};
struct CtlFrameListMoveRecord {
    uint32_t itemCode;
    uint32_t relation;
    uint32_t siblingCode;
};
struct CtlFrameListShowRecord {
    uint32_t childCode;
    uint32_t show;
};
struct CtlFrameListSelection {
    uint32_t hasSelection;
    uint32_t code;
};

void CtlFrameListProc(const FrameMsgHeader* hdr, void* in, void* out);
void CtlFrameListSelectProc(const FrameMsgHeader* hdr, void* in, void* out);

uint32_t CtlFrameListAddItem(uint32_t list, uint32_t styles, uint32_t childCode, FrameProc proc, void* createParam);
void CtlFrameListRemoveItem(uint32_t list, uint32_t childCode);
void CtlFrameListGetRelatedItem(uint32_t list, uint32_t relation, uint32_t siblingCode, uint32_t* frameId,
                                uint32_t* childCode);
void CtlFrameListGetRelatedShownItem(uint32_t list, uint32_t relation, uint32_t siblingCode, uint32_t* frameId,
                                     uint32_t* childCode);
uint32_t CtlFrameListGetItemFrameId(uint32_t list, uint32_t childCode);
Rect2f CtlFrameListGetItemRect(uint32_t list, uint32_t childCode);
bool CtlFrameListIsEmpty(uint32_t list);
bool CtlFrameListIsItemShown(uint32_t list, uint32_t childCode);
void CtlFrameListMoveItem(uint32_t list, uint32_t itemCode, uint32_t relation, uint32_t siblingCode);
void CtlFrameListClear(uint32_t list);
void CtlFrameListSort(uint32_t list);
void CtlFrameListResortItem(uint32_t list, uint32_t childCode);
void CtlFrameListSetArrangeHandler(uint32_t list, CtlFrameListArrangeHandler handler);
void CtlFrameListSetMeasureHandler(uint32_t list, CtlFrameListMeasureHandler handler);
void CtlFrameListSetSortHandler(uint32_t list, CtlFrameListSortHandler handler);
void CtlFrameListShowItem(uint32_t list, uint32_t childCode, bool show);
void CtlFrameListDeselect(uint32_t list);
bool CtlFrameListGetSelection(uint32_t list, uint32_t* selectedCode);
void CtlFrameListSelectItem(uint32_t list, uint32_t childCode);
void CtlFrameListActivateSelection(uint32_t list);
