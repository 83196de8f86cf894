#pragma once
// The game's picture button over the engine button (CtlBtnProc, which keeps
// the pushed state and raises the click): one icon that swaps to a hover,
// pushed or disabled icon when there is one, and otherwise shades the
// normal icon with smoothly animated hover, press and disabled amounts. A
// key binding clicks it and names its key in the tooltip; it can drive an
// anchor point, plays the shared click sound and can be tinted, rotated and
// cropped.

#include <cstdint>

#include "Engine/Frame/Frame.h"

enum CtlBtnIconMsg : uint32_t {
    CTL_BTN_ICON_MSG_SET_ANCHOR = 92,
    CTL_BTN_ICON_MSG_SET_COLOR = 93,
    CTL_BTN_ICON_MSG_SET_ROTATION = 94,
    CTL_BTN_ICON_MSG_SET_ICONS = 95,
    CTL_BTN_ICON_MSG_SET_TEXTURE_RECT = 96,
    CTL_BTN_ICON_MSG_SET_TOOLTIP_TEXT = 97,
    CTL_BTN_ICON_MSG_SET_TOOLTIP_PROC = 98,
    CTL_BTN_ICON_MSG_SET_KEY_BINDING = 99,
    CTL_BTN_ICON_MSG_SET_MATERIAL_KIND = 101,
};
enum CtlBtnIconNotify : uint32_t {
    CTL_BTN_ICON_NOTIFY_TOOLTIP = 6,  // value: the tooltip frame
    CTL_BTN_ICON_NOTIFY_HOVER = 8,    // data: the hover flag as a value
};
constexpr uint32_t CTL_BTN_ICON_STYLE_NO_BINDING = 0x20000;
constexpr uint32_t CTL_BTN_ICON_MATERIAL_AUTO = 51;
constexpr uint32_t CTL_BTN_ICON_CHILD_TOOLTIP = 0;
constexpr uint32_t CTL_BTN_ICON_TEXT_TOOLTIP = 46378;
constexpr uint32_t CTL_BTN_ICON_TEXT_TOOLTIP_KEY = 47635;
constexpr uint64_t CTL_BTN_ICON_CLICK_SOUND = 0x000000A0CAC2CDCFull;
constexpr float CTL_BTN_ICON_HOVER_SECONDS = 0.06f;
constexpr float CTL_BTN_ICON_PUSH_SECONDS = 0.03f;
constexpr float CTL_BTN_ICON_DISABLE_SECONDS = 0.15f;

// The icons: encoded file names (the normal one required, the others or null).
struct CtlBtnIconSet {
    float textureWidth, textureHeight;
    float iconX0, iconY0, iconX1, iconY1;
    const char16_t* normal;
    const char16_t* hover;
    const char16_t* pushed;
    const char16_t* disabled;
};
struct CtlBtnIconRotation {
    float angle;
    float centerX, centerY;  // FLT_MAX: the quad's own centre
};
struct CtlBtnIconShading {
    float hover, pushed, disabled;
};

// Create param: a CtlBtnIconSet* or null.
void CtlBtnIconProc(const FrameMsgHeader* hdr, void* in, void* out);

void CtlBtnIconSetIcons(uint32_t frameId, const CtlBtnIconSet& icons);
void CtlBtnIconSetColor(uint32_t frameId, uint32_t color);
void CtlBtnIconSetRotation(uint32_t frameId, float angle);
void CtlBtnIconSetRotationAbout(uint32_t frameId, float angle, Coord2f center);
void CtlBtnIconSetTextureRect(uint32_t frameId, const Rect2f& rect);
void CtlBtnIconSetToolTipText(uint32_t frameId, const char16_t* codedText);
void CtlBtnIconSetToolTipFrameProc(uint32_t frameId, FrameProc proc);
void CtlBtnIconSetKeyBinding(uint32_t frameId, int32_t bindingId);
void CtlBtnIconSetMaterialKind(uint32_t frameId, uint32_t kind);
void CtlBtnIconSetAnchorPoint(uint32_t frameId, uint32_t anchorPointId);
CtlBtnIconShading CtlBtnIconGetShading(uint32_t frameId);
// The shared click script's holders (tests).
uint32_t CtlBtnIconScriptCount();

// The gallery's builder: an icon button of a 64 x 64 art file.
uint32_t CtlBtnIconBuildSample(uint32_t parentId, uint32_t childCode, const Rect2f& rect, uint32_t fileId);
