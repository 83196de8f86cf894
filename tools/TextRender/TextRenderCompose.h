#pragma once
// Draws a text on the CPU the way the client draws it: a font made from
// DejaVu Sans with vl2-fontgen's rasteriser, laid out through the font's
// bands and text model, and the model's quads composed from its glyph pages
// into an RGB picture (what the 2D renderer's draws would show). The glyph
// pages are textures: a device must be open.

#include <cstdint>
#include <string>
#include <vector>

class CGrDevice;
class CGrFont;

struct TextRenderImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb;  // 3 bytes a pixel, rows top-down
};

// A font whose line height is at most height pixels, with memory ranges for
// Latin (U+0020 to U+017F) and general punctuation (U+2000 to U+206F); null
// when the face cannot be opened.
CGrFont* TextRenderMakeFont(uint32_t height);

// The text at height pixels, light on a dark background with a margin; a line
// per quad drawn is appended to draws.
void TextRenderCompose(CGrFont* font, const std::u16string& text, float height, TextRenderImage* out,
                       std::string* draws);

// The null device the glyph pages and the draws live on (null when it does
// not open), and its close, after the fonts have gone.
CGrDevice* TextRenderOpenDevice();
void TextRenderCloseDevice(CGrDevice* device);

// The draw batches the 2D renderer submits for the text on the open device,
// a line each.
void TextRenderRecordDraws(CGrFont* font, const std::u16string& text, float height, std::string* draws);

// A glyph page: coverage alpha as grey on black.
void TextRenderPage(uint32_t page, TextRenderImage* out);
