#pragma once
// The popup notice: a small notice box of an icon, a wrapped text and one
// button that closes it. Widgets with something short to tell the player
// (the quick-launch tray's party button among them) open it under
// themselves with PopupNoticeCreate; it lives in a game dialog frame whose
// page is this widget. A second notice of the same child code replaces the
// first. Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"

namespace Ui {

enum : uint32_t { POPUP_NOTICE_CHILD_BUTTON = 0, POPUP_NOTICE_CHILD_ICON = 1, POPUP_NOTICE_CHILD_TEXT = 2 };
constexpr uint32_t POPUP_NOTICE_TEXT_BUTTON = 48707;
// The icon's art for a zero and a non-zero notice value.
constexpr uint32_t POPUP_NOTICE_ART_PLAIN = 16974522, POPUP_NOTICE_ART_MARKED = 16974523;
constexpr float POPUP_NOTICE_WIDTH = 325, POPUP_NOTICE_ICON = 32, POPUP_NOTICE_GAP = 20;
constexpr uint32_t POPUP_NOTICE_DIALOG_STYLES = 0x86;

// What the build message (FRAME_MSG_EX to the page) carries.
struct PopupNoticeBuild {
    uint32_t value;
    const char16_t* text;  // coded
};

void PopupNoticeProc(const FrameMsgHeader* hdr, void* in, void* out);

// Opens the notice under the parent at that child code (an old one there
// goes first) and answers the dialog frame (0 when it could not be made).
uint32_t PopupNoticeCreate(uint32_t parentId, uint32_t childCode, uint32_t value, const char16_t* codedText);

class CPopupNotice final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = PopupNoticeProc;
    // Makes the children once; a second build leaves them.
    void Build(const PopupNoticeBuild& build);

    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;
};

}  // namespace Ui
