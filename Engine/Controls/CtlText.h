#pragma once
// The text controls: the text control, which lays a coded or raw text out
// with a small markup language (breaks, page stops, insertions, colour runs,
// links and images); the text button, a clickable one-line text the text
// control uses for the lines of its links; and the selectable text, a list
// entry with a number column and a selection background. All three decode
// coded text asynchronously and decode again on a language change.
//
// Markup is outside data (string files, chat): a malformed tag is logged
// once at severity 2 and the text goes on after it. Client context thread
// only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/TextFormat.h"

class GrMaterial;

// ---- text control ----

enum CtlTextStyleBit : uint32_t {
    CTL_TEXT_STYLE_CENTER = 0x200,      // lines centred
    CTL_TEXT_STYLE_RAW = 0x400,         // markup is not parsed
    CTL_TEXT_STYLE_SINGLE_LINE = 0x800,
    CTL_TEXT_STYLE_ELLIPSIS = 0x1000,   // with single line: "…" at the right edge when the text does not fit
};

enum CtlTextMsg : uint32_t {
    CTL_TEXT_MSG_GET_LINK_COLOR = 77,
    CTL_TEXT_MSG_GET_LINK_RECT = 78,
    CTL_TEXT_MSG_GET_LINK_TEXT = 79,
    CTL_TEXT_MSG_GET_FONT = 80,
    CTL_TEXT_MSG_GET_DECODED_TEXT = 81,
    CTL_TEXT_MSG_GET_PLAIN_TEXT = 82,
    CTL_TEXT_MSG_GET_CODED_TEXT = 83,
    CTL_TEXT_MSG_REDECODE = 84,
    CTL_TEXT_MSG_SET_LINK_COLOR = 85,
    CTL_TEXT_MSG_SET_LINK_DRAW_FLAGS = 86,
    CTL_TEXT_MSG_SET_LINK_HOVER_COLOR = 87,
    CTL_TEXT_MSG_SET_COLOR = 88,
    CTL_TEXT_MSG_SET_NOTIFY = 89,
    CTL_TEXT_MSG_SET_DRAW_FLAGS = 90,
    CTL_TEXT_MSG_SET_MATERIAL = 91,
    CTL_TEXT_MSG_SET_MODEL_PARAM = 93,
    CTL_TEXT_MSG_SET_FONT = 94,
    CTL_TEXT_MSG_SET_CODED_TEXT = 95,
    CTL_TEXT_MSG_SET_RAW_TEXT = 96,
    CTL_TEXT_MSG_SET_CODED_TEXT_IMAGES = 97,
    CTL_TEXT_MSG_SET_LINE_SPACING = 98,
};

// Frame notifications of a text control without a notify target.
enum CtlTextNotifyId : uint32_t {
    CTL_TEXT_NOTIFY_LINK_CLICKED = 3,
    CTL_TEXT_NOTIFY_LINK_HOVER = 4,
    CTL_TEXT_NOTIFY_HOVER = 5,
    CTL_TEXT_NOTIFY_TEXT_CHANGED = 6,
    CTL_TEXT_NOTIFY_DECODED = 7,
};

// Child codes of the text control's own children.
enum CtlTextChild : uint32_t {
    CTL_TEXT_CHILD_IMAGE = 0,
    CTL_TEXT_CHILD_LINK_IMAGE = 1,
    CTL_TEXT_CHILD_LINK = 2,
};

struct CtlTextLinkClicked {
    uint32_t linkId;
    uint32_t value;
};
struct CtlTextLinkHover {
    uint32_t linkId;
    uint32_t hover;
    uint32_t linkFrameId;
    uint32_t value;
};
struct CtlTextHover {
    uint32_t value;
    uint32_t ellipsis;
    uint32_t kind;  // 3
};

// The notify target of a text control (message 53).
struct ICtlTextNotify {
    virtual void LinkClicked(uint32_t childCode, const CtlTextLinkClicked& record) = 0;
    virtual void LinkHover(uint32_t childCode, const CtlTextLinkHover& record) = 0;
    virtual void Hover(uint32_t childCode, const CtlTextHover& record) = 0;
    virtual void TextChanged(uint32_t childCode, const TArray<char16_t>& text) = 0;
    virtual void Decoded(uint32_t childCode, uint32_t flag) = 0;

protected:
    ~ICtlTextNotify() = default;
};

struct CtlTextLinkTextRequest {
    uint32_t linkId;
    TArray<char16_t>* text;
    uint32_t max;
};
struct CtlTextMaterialRequest {
    const void* data;
    uint32_t byteCount;
    float constant[4];
};
struct CtlTextImagesRequest {
    const char16_t* codedText;
    uint32_t imageCount;
    const char16_t* const* imageFilenames;
};

// Create param: the coded text (or null).
void CtlTextProc(const FrameMsgHeader* hdr, void* in, void* out);

uint32_t CtlTextGetLinkColor(uint32_t frameId);
bool CtlTextGetLinkRect(uint32_t frameId, uint32_t linkId, Rect2f* rect);
void CtlTextGetLinkText(uint32_t frameId, uint32_t linkId, TArray<char16_t>* text, uint32_t max);
int32_t CtlTextGetFont(uint32_t frameId);
void CtlTextGetDecodedText(uint32_t frameId, TArray<char16_t>* text);
void CtlTextGetPlainText(uint32_t frameId, TArray<char16_t>* text);
void CtlTextGetCodedText(uint32_t frameId, TArray<char16_t>* text);
void CtlTextRedecode(uint32_t frameId);
void CtlTextSetLinkColor(uint32_t frameId, uint32_t color);
void CtlTextSetLinkDrawFlags(uint32_t frameId, uint32_t flags);
void CtlTextSetLinkHoverColor(uint32_t frameId, uint32_t color);
void CtlTextSetColor(uint32_t frameId, uint32_t color);
void CtlTextSetNotify(uint32_t frameId, bool notify);
// Message 90: the text control's draw flags, the selectable text's raw text.
void CtlTextSetDrawFlags(uint32_t frameId, uintptr_t value);
void CtlTextSetMaterial(uint32_t frameId, const void* data, uint32_t byteCount, const float constant[4]);
void CtlTextSetModelParam(uint32_t frameId, float value);
void CtlTextSetFont(uint32_t frameId, int32_t font);
void CtlTextSetCodedText(uint32_t frameId, const char16_t* codedText);
void CtlTextSetRawText(uint32_t frameId, const char16_t* text);
void CtlTextSetCodedTextImages(uint32_t frameId, const char16_t* codedText, uint32_t imageCount,
                               const char16_t* const* imageFilenames);
void CtlTextSetLineSpacing(uint32_t frameId, float spacing);

// ---- markup ----

// The style a markup run draws a snippet with.
struct CtlTextStyle {
    uint32_t raw = 0;
    uint32_t link = 0;
    uint32_t linkId = 0xFFFFFFFFu;
    uint32_t linkColor = 0xFF64BEEB;
    uint32_t linkDrawFlags = 0x100;
    uint32_t linkHoverColor = 0xFF78D2FF;
    uint32_t textColor = 0;  // 0: the text style's colour
    uint32_t drawFlags = 0;
};

// What a markup run hands out. Positions are relative to the rectangle's
// left and top edges; y is 0 or below.
class ICtlTextMarkupSink {
public:
    virtual bool WantsImages() const { return false; }
    virtual void Image(const CtlTextStyle& style, uint32_t index, Coord2f pos, Coord2f size, Coord2f artSize,
                       Coord2f viewPos, Coord2f viewSize) {
        (void)style, (void)index, (void)pos, (void)size, (void)artSize, (void)viewPos, (void)viewSize;
    }
    // Lays the snippet out from the pen (which it moves to the snippet's
    // end), returns the characters it consumed (at most count) and the box
    // it covers.
    virtual uint32_t Snippet(const CtlTextStyle& style, const Rect2f& rect, float pen[2], Rect2f* box,
                             const char16_t* text, uint32_t count) = 0;

protected:
    ~ICtlTextMarkupSink() = default;
};

// One markup run over text; bounds (when given) receives the union of the
// boxes, an empty rectangle when there are none.
void CtlTextMarkup(const CtlTextStyle& base, const Rect2f& rect, float lineHeight, Rect2f* bounds,
                   const char16_t* text, ICtlTextMarkupSink* sink);

// ---- text button ----

enum CtlTextBtnMsg : uint32_t {
    CTL_TEXT_BTN_MSG_CLICK = 77,
    CTL_TEXT_BTN_MSG_GET_COLOR = 78,
    CTL_TEXT_BTN_MSG_GET_HOVER_COLOR = 79,
    CTL_TEXT_BTN_MSG_GET_TEXT = 80,
    CTL_TEXT_BTN_MSG_GET_TEXT_LENGTH = 81,
    CTL_TEXT_BTN_MSG_SET_COLOR = 82,
    CTL_TEXT_BTN_MSG_SET_DRAW_FLAGS = 83,
    CTL_TEXT_BTN_MSG_SET_HOVER_COLOR = 84,
    CTL_TEXT_BTN_MSG_SET_FONT = 85,
    CTL_TEXT_BTN_MSG_SET_CODED_TEXT = 86,
    CTL_TEXT_BTN_MSG_SET_RAW_TEXT = 87,
};
constexpr uint32_t CTL_TEXT_BTN_STYLE_CLICK_ON_PRESS = 0x200;
constexpr uint32_t CTL_TEXT_BTN_NOTIFY_CLICKED = 3;  // value: the mouse button, 20 for keys and programs
constexpr uint32_t CTL_TEXT_BTN_NOTIFY_HOVER = 4;    // value: the over flag
constexpr uint32_t CTL_TEXT_BTN_NOTIFY_DECODED = 5;
constexpr uint32_t CTL_TEXT_BTN_CLICK_KEY = 20;

struct CtlTextBuffer {
    char16_t* text;
    uint32_t max;
};
struct CtlTextRun {
    const char16_t* text;
    uint32_t count;
};

// Create param: the coded text (or null).
void CtlTextBtnProc(const FrameMsgHeader* hdr, void* in, void* out);
void CtlTextBtnGetText(uint32_t frameId, char16_t* text, uint32_t max);
void CtlTextBtnSetColor(uint32_t frameId, const uint32_t& color);
void CtlTextBtnSetDrawFlags(uint32_t frameId, uint32_t flags);
void CtlTextBtnSetHoverColor(uint32_t frameId, const uint32_t& color);
void CtlTextBtnSetFont(uint32_t frameId, int32_t font);
void CtlTextBtnSetCodedText(uint32_t frameId, const char16_t* codedText);
void CtlTextBtnSetRawText(uint32_t frameId, const char16_t* text, uint32_t count);

// ---- selectable text ----

enum CtlTextSelectableMsg : uint32_t {
    CTL_TEXT_SELECTABLE_MSG_DESELECT = 77,
    CTL_TEXT_SELECTABLE_MSG_SELECT = 78,
    CTL_TEXT_SELECTABLE_MSG_GET_NUMBER = 82,
    CTL_TEXT_SELECTABLE_MSG_IS_SELECTABLE = 83,
    CTL_TEXT_SELECTABLE_MSG_IS_SELECTED = 84,
    CTL_TEXT_SELECTABLE_MSG_GET_TEXT = 85,
    CTL_TEXT_SELECTABLE_MSG_SET_NUMBER = 86,
    CTL_TEXT_SELECTABLE_MSG_SET_SELECTABLE = 87,
    CTL_TEXT_SELECTABLE_MSG_SET_FONT = 88,
    CTL_TEXT_SELECTABLE_MSG_SET_CODED_TEXT = 89,
    CTL_TEXT_SELECTABLE_MSG_SET_RAW_TEXT = 90,
    CTL_TEXT_SELECTABLE_MSG_DRAW_TEXT = 91,
    CTL_TEXT_SELECTABLE_MSG_DRAW_NUMBER = 92,
    CTL_TEXT_SELECTABLE_MSG_DRAW_BACKGROUND = 93,
};
constexpr uint32_t CTL_TEXT_SELECTABLE_STYLE_ACTIVATE_ON_RELEASE = 0x200;
constexpr uint32_t CTL_TEXT_SELECTABLE_STYLE_SINGLE_LINE = 0x400;
constexpr uint32_t CTL_TEXT_SELECTABLE_STYLE_SELECT_ON_DRAG = 0x800;
constexpr uint32_t CTL_TEXT_SELECTABLE_NOTIFY_DESELECT = 3;
constexpr uint32_t CTL_TEXT_SELECTABLE_NOTIFY_SELECT = 5;
constexpr uint32_t CTL_TEXT_SELECTABLE_NOTIFY_ACTIVATE = 7;
constexpr uint32_t CTL_TEXT_SELECTABLE_NOTIFY_DECODED = 8;

struct CtlTextSelectableNumber {
    int32_t number;  // -1: no number column
    float columnWidth;
};

// Create param: the coded text (or null).
void CtlTextSelectableProc(const FrameMsgHeader* hdr, void* in, void* out);
bool CtlTextSelectableIsSelectable(uint32_t frameId);
bool CtlTextSelectableIsSelected(uint32_t frameId);
void CtlTextSelectableGetText(uint32_t frameId, TArray<char16_t>* unencodedText);
void CtlTextSelectableSetNumber(uint32_t frameId, int32_t number, float columnWidth);
void CtlTextSelectableSetSelectable(uint32_t frameId, bool selectable);
// The list sort routine: whether the first entry's text sorts after the second's.
bool CtlTextSelectableSortGreater(uint32_t frameA, uint32_t frameB);

// -1, 0 or 1; runs of digits in both texts compare as numbers read in base
// (0: a leading 0x is hexadecimal and a leading 0 octal).
int StrCmpNatural(const char16_t* str1, const char16_t* str2, int base);
