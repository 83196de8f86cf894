#pragma once
// Frame classes that stand beside the controls in tests and in the
// vl2-ui-dump form: items of a given height, a skin for the drop list (which
// asks the class above it for its procedures) and a parent that records
// every notification it hears.

#include <cstdint>
#include <vector>

#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/Frame.h"

struct CtlTestNotice {
    uint32_t to;         // the frame that heard it
    uint32_t childCode;  // of the frame that sent it
    uint32_t id;
    uint32_t value;
};
inline std::vector<CtlTestNotice> g_ctlNotices;
// Runs on every notification the recording parent hears (may destroy frames).
inline void (*g_ctlOnNotice)(const FrameNotifyRecord& record) = nullptr;

inline void CtlTestParentProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_NOTIFY) {
        const auto* r = static_cast<const FrameNotifyRecord*>(in);
        // A notification's data is its sender's own (a list's relayed item
        // record is read by the list's test): only the words are kept.
        g_ctlNotices.push_back(CtlTestNotice{hdr->frameId, r->childCode, r->notifyId, r->value});
        if (g_ctlOnNotice)
            g_ctlOnNotice(*r);
        return;
    }
    if (hdr->msgId == FRAME_MSG_GET_CLASS_NAME) {
        *static_cast<const char16_t**>(out) = u"Parent";
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

// An item whose create parameter is its height (as the pointer's value);
// it records the control messages it gets.
struct CtlTestItemMsg {
    uint32_t frameId, msgId;
    uintptr_t in;
};
inline std::vector<CtlTestItemMsg> g_ctlItemMsgs;

inline void CtlTestItemProc(const FrameMsgHeader* hdr, void* in, void* out) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        FrameSetUserData(hdr->frameId, in ? *static_cast<void**>(in) : nullptr);
        return;
    case FRAME_MSG_MEASURE: {
        const float h = static_cast<float>(reinterpret_cast<uintptr_t>(FrameGetUserData(hdr->frameId)));
        *static_cast<FrameMeasureRecord*>(in)->nativeSize = Coord2f{10 + h, h};
        return;
    }
    case FRAME_MSG_GET_CLASS_NAME: *static_cast<const char16_t**>(out) = u"Item"; return;
    default:
        if (hdr->msgId >= FRAME_MSG_EX) {
            g_ctlItemMsgs.push_back({hdr->frameId, hdr->msgId, reinterpret_cast<uintptr_t>(in)});
            return;
        }
        FrameDefaultProc(hdr, in, out);
    }
}

// Drop-list entries: a text control showing the entry's text (the create
// parameter) as it stands, that records its highlight.
inline void CtlTestEntryProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        // The entry's text is literal: the text control gets none to
        // decode and shows it raw once made.
        auto* query = static_cast<FrameClassQuery*>(in);
        *query->baseProc = CtlTextProc;
        *query->baseParam = nullptr;
        return;
    }
    if (hdr->msgId == FRAME_MSG_CREATE) {
        if (in && *static_cast<void**>(in))
            CtlTextSetRawText(hdr->frameId, static_cast<const char16_t*>(*static_cast<void**>(in)));
        return;
    }
    if (hdr->msgId == CTL_DROP_LIST_ENTRY_MSG_HIGHLIGHT) {
        g_ctlItemMsgs.push_back({hdr->frameId, hdr->msgId, reinterpret_cast<uintptr_t>(in)});
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

inline std::vector<uint32_t> g_ctlPopupStates;

// The skin of a drop list: the popup opens below the box at its width.
inline void CtlTestDropSkinProc(const FrameMsgHeader* hdr, void* in, void* out) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY: *static_cast<FrameClassQuery*>(in)->baseProc = CtlDropListProc; return;
    case CTL_DROP_LIST_MSG_QUERY_ENTRY_PROC: *static_cast<FrameProc*>(out) = CtlTestEntryProc; return;
    case CTL_DROP_LIST_MSG_QUERY_LIST_PROC: *static_cast<FrameProc*>(out) = CtlFrameListProc; return;
    case CTL_DROP_LIST_MSG_QUERY_POPUP_PROC: *static_cast<FrameProc*>(out) = CtlViewBaseProc; return;
    case CTL_DROP_LIST_MSG_QUERY_POPUP_RECT: {
        auto* q = static_cast<CtlDropListPopupRect*>(in);
        q->result = Rect2f{q->box.x0, q->box.y0 - q->popupSize.y, q->box.x1, q->box.y0};
        return;
    }
    case CTL_DROP_LIST_MSG_QUERY_MARGINS: *static_cast<CtlDropListMargins*>(out) = CtlDropListMargins{4, 2, 4, 2}; return;
    case CTL_DROP_LIST_MSG_POPUP_STATE:
        g_ctlPopupStates.push_back(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(in)));
        return;
    case FRAME_MSG_GET_CLASS_NAME: *static_cast<const char16_t**>(out) = u"DropList"; return;
    default: FrameDefaultProc(hdr, in, out); return;
    }
}

inline void CtlTestSkinsReset() {
    g_ctlNotices.clear();
    g_ctlOnNotice = nullptr;
    g_ctlItemMsgs.clear();
    g_ctlPopupStates.clear();
}

// The notices the recording parent heard with one id.
inline std::vector<CtlTestNotice> CtlTestNoticesOf(uint32_t id) {
    std::vector<CtlTestNotice> out;
    for (const CtlTestNotice& n : g_ctlNotices)
        if (n.id == id)
            out.push_back(n);
    return out;
}
