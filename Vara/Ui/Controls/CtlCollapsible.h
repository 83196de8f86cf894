#pragma once
// The collapsible: a clickable header (a title or a custom header frame,
// an optional icon and an arrow) above a content view that opens and
// closes with a smooth height animation. Panels stack them in lists.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Frame/Frame.h"
#include "Vara/Ui/Controls/CtlProgress.h"

enum CtlCollapsibleStyle : uint32_t {
    CTL_COLLAPSIBLE_STYLE_HIDE_EMPTY = 0x200,  // empty content: hidden, 0 x 0
    CTL_COLLAPSIBLE_STYLE_ALT_HEADER = 0x400,  // the header's style 0x400, no title font
    CTL_COLLAPSIBLE_STYLE_BORDER = 0x800,      // headers draw a border
};
enum CtlCollapsibleMsg : uint32_t {
    CTL_COLLAPSIBLE_MSG_GET_STATE = 0x52430001,
    CTL_COLLAPSIBLE_MSG_GET_HEADER_CONTENT = 0x52430002,
    CTL_COLLAPSIBLE_MSG_GET_CONTENT = 0x52430003,
    CTL_COLLAPSIBLE_MSG_GET_HEADER_TEXT = 0x52430004,
    CTL_COLLAPSIBLE_MSG_SET_EXPANDED = 0x52430005,
    CTL_COLLAPSIBLE_MSG_SET_MARGIN = 0x52430006,
    CTL_COLLAPSIBLE_MSG_SET_LOCKED = 0x52430007,
};
enum CtlCollapsibleNotify : uint32_t {
    CTL_COLLAPSIBLE_NOTIFY_STATE = 0x48130001,  // value 1: the user clicked
    CTL_COLLAPSIBLE_NOTIFY_TITLE = 0x48130002,
};
enum CtlCollapsibleChild : uint32_t {
    CTL_COLLAPSIBLE_CHILD_HEADER = 0,
    CTL_COLLAPSIBLE_CHILD_CONTENT = 1,
};
enum CtlCollapsibleEdge : uint32_t {
    CTL_COLLAPSIBLE_EDGE_BOTTOM = 1,
    CTL_COLLAPSIBLE_EDGE_LEFT = 4,
    CTL_COLLAPSIBLE_EDGE_RIGHT = 8,
    CTL_COLLAPSIBLE_EDGE_TOP = 0x10,
};
constexpr float CTL_COLLAPSIBLE_HEADER_HEIGHT = 32;

struct CtlCollapsibleParams {
    uint32_t contentStyles;
    FrameProc contentProc;
    void* contentParam;
    const char16_t* title;  // coded, or null
    Coord2f iconSize;
    Coord2f iconOffset;  // the gap after the 5-unit lead, and a vertical shift
    const CtlArtFileRecord* iconArt;
    FrameProc headerProc;  // a custom header content instead of a title
    uint32_t arrowLeft;
    Coord2f arrowSize;
    const CtlArtFileRecord* backgroundArt;
    const CtlArtFileRecord* hoveredArt;
    Coord2f headerOffset;
};
struct CtlCollapsibleExpand {
    uint32_t expanded;
    uint32_t animate;
};
struct CtlCollapsibleMargin {
    float value;
    uint32_t edges;
};

void CtlCollapsibleParamInit(CtlCollapsibleParams* params);
void CtlCollapsibleProc(const FrameMsgHeader* hdr, void* in, void* out);
void CtlCollapsibleHeaderProc(const FrameMsgHeader* hdr, void* in, void* out);

uint32_t CtlCollapsibleCreateWithProc(uint32_t parentId, uint32_t styles, uint32_t childCode, uint32_t contentStyles,
                                      FrameProc contentProc, void* contentParam, FrameProc headerProc);
uint32_t CtlCollapsibleCreate(uint32_t parentId, uint32_t styles, uint32_t childCode, uint32_t contentStyles,
                              FrameProc contentProc, void* contentParam, const char16_t* codedTitle);
uint32_t CtlCollapsibleCreateEx(uint32_t parentId, uint32_t styles, uint32_t childCode,
                                const CtlCollapsibleParams& params);
bool CtlCollapsibleGetHeaderState(uint32_t frameId);
uint32_t CtlCollapsibleGetHeaderContent(uint32_t frameId);
uint32_t CtlCollapsibleGetContentFrame(uint32_t frameId);
void CtlCollapsibleGetHeaderText(uint32_t frameId, TArray<char16_t>* text);
void CtlCollapsibleSetExpanded(uint32_t frameId, bool expanded, bool animate);
void CtlCollapsibleSetMargin(uint32_t frameId, uint32_t edges, float value);
void CtlCollapsibleSetLocked(uint32_t frameId, bool locked);
// The open amount and the header's arrow turn and flash (tests and tools).
float CtlCollapsibleGetOpenAmount(uint32_t frameId);
float CtlCollapsibleGetTurn(uint32_t frameId);
float CtlCollapsibleGetFlash(uint32_t frameId);
// The gallery's builder: a titled collapsible at the rect around the content.
uint32_t CtlCollapsibleBuildSample(uint32_t parentId, uint32_t childCode, const Rect2f& rect,
                                   const char16_t* codedTitle, FrameProc contentProc, void* contentParam);
