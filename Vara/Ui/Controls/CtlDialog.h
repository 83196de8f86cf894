#pragma once
// The game dialog: the window of almost every panel. A panel hands it a
// page frame procedure; the dialog makes the page its child 1 and surrounds
// it with the chrome (painted background with masks and a wipe, title band
// with title, subtitle and key hint, close button, resize grip, corner
// icon), opens and closes itself with a wipe and a fade, keeps its place in
// a saved window layout, answers the frame system's hit tests for moving,
// resizing and closing, and relays its page's notifications to its parent.
// Control messages of 77 and up that are not the dialog's own reach the
// page, so a panel may address its page through the dialog.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"
#include "Engine/Text/TextFormat.h"

enum CtlDialogStyle : uint32_t {
    CTL_DIALOG_STYLE_CLOSE = 0x200,
    CTL_DIALOG_STYLE_INTERIOR = 0x400,
    CTL_DIALOG_STYLE_RESIZABLE = 0x800,
    CTL_DIALOG_STYLE_TITLE = 0x1000,
    CTL_DIALOG_STYLE_NO_ACTIVATE = 0x2000,
    CTL_DIALOG_STYLE_NO_CORNER = 0x4000,
    CTL_DIALOG_STYLE_CLOSE_KEY = 0x8000,
};

enum CtlDialogChild : uint32_t {
    CTL_DIALOG_CHILD_SIDEBAR = 0,
    CTL_DIALOG_CHILD_PAGE = 1,
    CTL_DIALOG_CHILD_TAB_GROUP = 2,
    CTL_DIALOG_CHILD_SUBTITLE = 3,
    CTL_DIALOG_CHILD_KEY_HINT = 4,
    CTL_DIALOG_CHILD_TITLE = 6,
};

// The dialog's messages; to the page, the same ids tell it what happened.
enum CtlDialogMsg : uint32_t {
    CTL_DIALOG_MSG_GET_TAB = 0x31690001,            // page: the selected tab changed
    CTL_DIALOG_MSG_GET_PAGE_FRAME = 0x31690002,     // page: the selected tab was clicked again
    CTL_DIALOG_MSG_GET_CONTENT_RECT = 0x31690003,
    CTL_DIALOG_MSG_SET_BACKGROUND_BASE = 0x31690004,  // page: the closing wipe has ended
    CTL_DIALOG_MSG_SET_BACKGROUND_MASK = 0x31690005,  // page: the dialog starts closing
    CTL_DIALOG_MSG_SET_BACKGROUND_MASK2 = 0x31690006,  // page: a sidebar item's notification
    CTL_DIALOG_MSG_SET_TITLE_ART = 0x31690007,         // page: measuring for a proposed size
    CTL_DIALOG_MSG_SET_BACKGROUND_WIPE = 0x31690008,
    CTL_DIALOG_MSG_SET_BORDER = 0x31690009,
    CTL_DIALOG_MSG_SET_CORNER_ICON = 0x3169000a,
    CTL_DIALOG_MSG_SET_WIPE_PARAMS = 0x3169000b,
    CTL_DIALOG_MSG_SET_CONTENT_MARGINS = 0x3169000c,
    CTL_DIALOG_MSG_SET_LAYOUT_SLOT = 0x3169000d,
    CTL_DIALOG_MSG_SET_TITLE = 0x3169000e,
    CTL_DIALOG_MSG_SET_SUBTITLE = 0x3169000f,
    CTL_DIALOG_MSG_ADD_SIDEBAR_ENTRY = 0x31690010,
    CTL_DIALOG_MSG_GET_SIDEBAR_ENTRY = 0x31690011,
    CTL_DIALOG_MSG_REMOVE_SIDEBAR_ENTRY = 0x31690012,
    CTL_DIALOG_MSG_SELECT_TAB = 0x31690013,
    CTL_DIALOG_MSG_ADD_TAB = 0x31690014,
    CTL_DIALOG_MSG_SET_TAB_STATE = 0x31690015,
    CTL_DIALOG_MSG_SET_TAB_BADGE = 0x31690016,
    CTL_DIALOG_MSG_GET_TAB_POSITION = 0x31690017,
    CTL_DIALOG_MSG_SET_TAB_OVERLAY = 0x31690018,
    CTL_DIALOG_MSG_GET_TAB_OVERLAY = 0x31690019,
    CTL_DIALOG_MSG_REMOVE_TAB = 0x3169001a,
    CTL_DIALOG_MSG_SET_TAB_TEXT = 0x3169001b,
    CTL_DIALOG_MSG_GET_TAB_COUNT = 0x3169001c,
    CTL_DIALOG_MSG_TOGGLE_CLOSE = 0x3169001d,
    CTL_DIALOG_MSG_REOPEN = 0x3169001e,
};
constexpr uint32_t CTL_DIALOG_PAGE_CLOSED = CTL_DIALOG_MSG_SET_BACKGROUND_BASE;
constexpr uint32_t CTL_DIALOG_PAGE_CLOSING = CTL_DIALOG_MSG_SET_BACKGROUND_MASK;
constexpr uint32_t CTL_DIALOG_PAGE_MEASURE = CTL_DIALOG_MSG_SET_TITLE_ART;
// Asked of the page before the dialog closes (out: uint32_t*); a page that
// answers 1 keeps its dialog open.
constexpr uint32_t CTL_DIALOG_PAGE_CLOSE_REQUEST = 0x3169001f;

// Artwork tables.
constexpr uint32_t DIALOG_BACKGROUND_BASE_TYPES = 42;
constexpr uint32_t DIALOG_BACKGROUND_MASK_TYPES = 7;
constexpr uint32_t DIALOG_BACKGROUND_WIPE_TYPES = 3;
constexpr uint32_t DIALOG_CORNER_ICON_TYPES = 31;
constexpr uint32_t DIALOG_BORDER_TYPES = 5;
uint32_t CtlDialogBackgroundBaseFile(uint32_t type);
uint32_t CtlDialogBackgroundMaskFile(uint32_t type);  // 0 for type 0 (none)
uint32_t CtlDialogBackgroundWipeFile(uint32_t type);
uint32_t CtlDialogCornerIconFile(uint32_t type);
uint32_t CtlDialogBorderColor(uint32_t type);

// Fixed artwork.
enum CtlDialogArt : uint32_t {
    DIALOG_ART_BORDER = 197167,
    DIALOG_ART_CLOSE = 197302,
    DIALOG_ART_CLOSE_HOVER = 197301,
    DIALOG_ART_CORNER = 197298,
    DIALOG_ART_GRIP = 197299,
    DIALOG_ART_GRIP_HOVER = 197300,
    DIALOG_ART_TITLE_MASK = 197348,
    DIALOG_ART_TITLE = 197344,
    DIALOG_ART_TITLE_HOVER = 197343,
    DIALOG_ART_TITLE_END = 197346,
    DIALOG_ART_TITLE_FOURTH = 197345,
};

// Wipe states.
enum CtlDialogWipeState : uint32_t {
    CTL_DIALOG_WIPE_OPENING = 0,
    CTL_DIALOG_WIPE_OPEN = 1,
    CTL_DIALOG_WIPE_CLOSING = 2,
    CTL_DIALOG_WIPE_CLOSED = 3,
};

// Interface sounds of titled dialogs.
constexpr uint32_t CTL_DIALOG_SOUND_OPEN = 29;
constexpr uint32_t CTL_DIALOG_SOUND_CLOSE = 27;
constexpr uint32_t CTL_DIALOG_CLOSE_KEY = 9;

struct CtlDialogCreateParam {
    uint32_t pageStyles;
    FrameProc pageProc;
    void* pageCreateParam;
};

struct CtlDialogWipeParams {
    float wipeInSeconds, wipeOutSeconds, startDelay, fadeSpan, minimumOpacity;
};

struct CtlDialogTitle {
    const char16_t* title;  // coded
    int32_t bindingId;
};

struct CtlDialogTitleArt {
    const char16_t* files[4];  // normal, hovered, end cap, fourth
};

void CtlDialogProc(const FrameMsgHeader* hdr, void* in, void* out);
// Hands every message to the text control.
void CtlDialogTextProc(const FrameMsgHeader* hdr, void* in, void* out);

uint32_t CtlDialogCreate(uint32_t parentId, uint32_t dialogStyles, uint32_t childCode, uint32_t pageStyles,
                         FrameProc pageProc, void* pageCreateParam);
// The parent's child of that code closes (or reopens while closing) when
// it exists; otherwise a new dialog.
uint32_t CtlDialogCreateOrToggle(uint32_t parentId, uint32_t dialogStyles, uint32_t childCode,
                                 uint32_t pageStyles, FrameProc pageProc, void* pageCreateParam);

uint32_t CtlDialogGetPageFrame(uint32_t frameId);
Rect2f CtlDialogGetContentRect(uint32_t frameId);
void CtlDialogSetBackgroundBase(uint32_t frameId, uint32_t type);
void CtlDialogSetBackgroundBaseFile(uint32_t frameId, const char16_t* file);
void CtlDialogSetBackgroundMask(uint32_t frameId, uint32_t type);
void CtlDialogSetBackgroundMaskFile(uint32_t frameId, const char16_t* file);
void CtlDialogSetBackgroundMask2(uint32_t frameId, uint32_t type);
void CtlDialogSetBackgroundMask2File(uint32_t frameId, const char16_t* file);
void CtlDialogSetTitleArt(uint32_t frameId, const CtlDialogTitleArt& art);
void CtlDialogSetBackgroundWipe(uint32_t frameId, uint32_t type);
void CtlDialogSetBorder(uint32_t frameId, uint32_t type);
void CtlDialogSetCornerIcon(uint32_t frameId, uint32_t type);
void CtlDialogSetCornerIconFile(uint32_t frameId, const char16_t* file);
void CtlDialogSetWipeParams(uint32_t frameId, const CtlDialogWipeParams& params);
// {left, bottom, right, top}.
void CtlDialogSetContentMargins(uint32_t frameId, const Rect2f& margins);
void CtlDialogSetLayoutSlot(uint32_t frameId, uint32_t slot);
void CtlDialogSetTitle(uint32_t frameId, TextCoded title, int32_t bindingId = 145);
void CtlDialogSetSubtitle(uint32_t frameId, TextCoded subtitle);
uint32_t CtlDialogGetTabCount(uint32_t frameId);
void CtlDialogToggleClose(uint32_t frameId);
void CtlDialogReopen(uint32_t frameId);

// What the dialog holds now (tests, tools, the panels that follow a wipe).
struct CtlDialogState {
    uint32_t wipeState;
    float inTween, outTween;
    float fade;  // the opacity the chrome and the children have
    uint32_t layoutSlot;
    uint32_t borderType;
    bool closeKey;  // key code 9 is registered
    const char16_t* base;
    const char16_t* mask;
    const char16_t* mask2;
    const char16_t* wipe;
    const char16_t* cornerIcon;
};
bool CtlDialogGetState(uint32_t frameId, CtlDialogState* state);
// A titled dialog's placement: at least 200 units of its width and its
// title band stay on the screen.
Rect2f CtlDialogKeepOnScreen(const Rect2f& screen, const Rect2f& requested);
// The titled dialog that last became active (0 when none).
uint32_t CtlDialogGetActive();
