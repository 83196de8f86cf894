#pragma once
// Frame text: registered text styles, the layout of a text into lines
// inside a rectangle (one text model per line), its measuring form, and
// coded text decoded on behalf of frames (FRAME_MSG_TEXT_DECODED).
//
// Lines break at spaces and line feeds, after hyphens and dashes, and
// between CJK characters, never before closing punctuation nor after
// opening brackets. Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/TextFormat.h"

struct GrModel;

// Layout flags; only the low byte matters.
enum FrameTextFlag : uint32_t {
    FRAME_TEXT_CENTER_H = 0x1,
    FRAME_TEXT_RIGHT = 0x2,     // wins over centred
    FRAME_TEXT_CENTER_V = 0x4,
    FRAME_TEXT_BOTTOM = 0x8,    // wins over centred
    FRAME_TEXT_SINGLE_LINE = 0x10,
};

struct FrameTextStyle {
    uint32_t fontKey;
    uint32_t drawFlags;  // ORed into every draw
    uint32_t color;      // 0xAARRGGBB; alpha 0 marks a slot never registered
    uint64_t fontId;    // the font's name in the font context
    uint32_t fontSize;  // kept with the style; the font context sizes fonts by name
};

struct FrameTextLine {
    const char16_t* start;
    uint32_t drawn;
    uint32_t consumed;  // drawn plus the break character and skipped spaces
    float x0, y0, x1, y1;
};

struct FrameTextParams {
    enum : uint8_t {
        WANT_BOUNDS = 0x1,
        WANT_CHARS = 0x2,
        WANT_LINES = 0x4,
        HAS_MATERIAL = 0x8,
        HAS_FLOW = 0x10,
        HAS_MODEL_PARAM = 0x20,
        HAS_LINE_SPACING = 0x40,
    };
    uint8_t flags = 0;
    Rect2f* bounds = nullptr;  // the union of all line boxes
    uint32_t* chars = nullptr;
    TArray<FrameTextLine>* lineData = nullptr;
    const void* materialData = nullptr;
    uint32_t materialByteCount = 0;
    float* flow = nullptr;  // (x, y): places the first line, receives the end of the last
    float modelParam = 0;
    float lineSpacing = 0;  // the line height becomes font height x (1 + spacing)
};

// Whether a line may break between two characters.
bool FrameTextCanBreak(char16_t before, char16_t after);

void FrameRegisterTextStyle(uint32_t style, uint32_t fontKey, uint32_t drawFlags, uint64_t fontId, uint32_t fontSize,
                            uint32_t color);
void FrameSetDefaultTextStyle(int32_t style);
// The style in force for a style number (-1: the default style).
FrameTextStyle FrameGetTextStyle(int32_t style);
float FrameGetFontHeight(int32_t style);

// Lays out at most length characters (or up to a terminating zero) into
// rect. With models, one text model per non-empty line is appended, each
// with a reference for the caller.
void FrameTextLayout(const char16_t* text, uint32_t length, const Rect2f& rect, uint32_t layoutFlags, int32_t style,
                     uint32_t drawFlags, uint32_t color, FrameTextParams* params, TArray<GrModel*>* models);
void FrameAddContentText(uint32_t frameId, const char16_t* text, uint32_t length, const Rect2f& rect,
                         uint32_t layoutFlags, int32_t style, uint32_t drawFlags, uint32_t color,
                         FrameTextParams* params, uint32_t layer);
// The convenience form: the default style, its colour, layer 6.
struct FrameTextContent {
    const char16_t* text;
    uint32_t length;
    Rect2f rect;
    uint32_t layoutFlags;
    uint32_t drawFlags;
    FrameTextParams* params;
};
void FrameAddContentText(uint32_t frameId, const FrameTextContent& content);
// The size of the lines' bounds, (0, 0) when there are none.
Coord2f FrameMeasureText(uint32_t frameId, const char16_t* text, uint32_t length, const Rect2f& rect,
                         uint32_t layoutFlags, int32_t style, uint32_t drawFlags, const FrameTextParams* params);

// Decodes coded text for the frame, which then gets FRAME_MSG_TEXT_DECODED
// (never after its destruction). A second request of the same frame and
// value before the first completes replaces it.
struct FrameTextDecodedRecord {
    uint32_t userValue;
    const char16_t* text;  // valid during the message
};
void FrameDecodeText(uint32_t frameId, TextCoded coded, uint32_t userValue);
uint32_t FrameGetPendingDecodeCount();

// Makes changes of FRAME_STATE_TEXT_TRACKED redraw the frame.
void FrameSetTextDebug(bool on);
