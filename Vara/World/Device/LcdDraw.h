#pragma once
// Drawing for the keyboard displays: the two display surfaces (a 160 x 43
// monochrome one, one byte a pixel, and a 320 x 240 colour one, blue, green,
// red, alpha), a drawing context that places and clips what the controls
// draw, and text drawn with the program's built-in font.

#include <cstdint>
#include <string>
#include <vector>

namespace Device {

constexpr int LCD_MONO_WIDTH = 160;
constexpr int LCD_MONO_HEIGHT = 43;
constexpr int LCD_COLOR_WIDTH = 320;
constexpr int LCD_COLOR_HEIGHT = 240;
// The bitmap formats handed to the display manager.
constexpr uint32_t LCD_FORMAT_MONO = 1;
constexpr uint32_t LCD_FORMAT_COLOR = 3;

struct LcdRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool IsEmpty() const { return right <= left || bottom <= top; }
};
LcdRect LcdIntersect(const LcdRect& a, const LcdRect& b);

// A display surface. Monochrome pixels are 0 (dark) or 255 (lit): drawing
// with a colour lights a pixel when its grey is above 128.
class LcdSurface {
public:
    LcdSurface(int width, int height, bool color);
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool IsColor() const { return m_color; }
    uint32_t Format() const { return m_color ? LCD_FORMAT_COLOR : LCD_FORMAT_MONO; }
    int BytesPerPixel() const { return m_color ? 4 : 1; }
    uint8_t* Pixels() { return m_pixels.data(); }
    const uint8_t* Pixels() const { return m_pixels.data(); }
    size_t ByteCount() const { return m_pixels.size(); }
    void Clear();
    // One pixel as 0x00RRGGBB (monochrome: 0 or 0xFFFFFF).
    uint32_t PixelAt(int x, int y) const;

private:
    int m_width, m_height;
    bool m_color;
    std::vector<uint8_t> m_pixels;
};

// A 32-bit top-down bitmap (blue, green, red, alpha).
struct LcdImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};
// Copies rows of 4-, 3- or 1-byte pixels (the source row step is pitch):
// 3-byte pixels get alpha 255, 1-byte pixels become grey with alpha 255.
// False (nothing made) for another pixel size or no pixels.
bool LcdImageFromPixels(const uint8_t* pixels, int width, int height, int bytesPerPixel, int pitch, LcdImage* out);

// Where a control draws: positions are relative to the origin, everything
// is clipped to the clip rectangle (surface coordinates).
struct LcdDc {
    LcdSurface* surface = nullptr;
    int originX = 0;
    int originY = 0;
    LcdRect clip;

    void FillRect(const LcdRect& r, uint32_t rgb) const;
    void InvertRect(const LcdRect& r) const;
    // Copies the w x h top-left part of the image to (x, y), or blends it by
    // its alpha; scaled copies fill the destination size from the whole part.
    void DrawImage(const LcdImage& image, int x, int y, int w, int h, bool alpha) const;
    void DrawImageScaled(const LcdImage& image, int srcW, int srcH, int x, int y, int dstW, int dstH,
                         bool alpha) const;
    // Coverage (0-255) of w x h drawn in colour at (x, y).
    void DrawCoverage(const uint8_t* coverage, int w, int h, int x, int y, uint32_t rgb) const;
};

// Text in the built-in font at a pixel size (the em height).
struct LcdTextLine {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> coverage;
};
int LcdFontLineHeight(int emPixels);
int LcdMeasureText(const std::u16string& text, int emPixels);
void LcdRasterText(const std::u16string& text, int emPixels, LcdTextLine* out);
// The em height of a font of this many points on a 96 dpi display.
inline int LcdPointsToPixels(int points) { return (points * 96 + 36) / 72; }

}  // namespace Device
