#pragma once
// The fonts that frame text is drawn with, by font id and size. This is the
// frame system's small font context until the render extras keep one: a
// font registered per id (the built-in font for every id without one), the
// line height taken from the requested size in UI units, or from the
// font's own line height in pixels when the size is 0, and no font flags.

#include <cstdint>

class CGrFont;

class FontContext {
public:
    // The font (with a reference for the caller), its height in UI units and
    // its font flags; false when no font can be had.
    bool GetFont(uint32_t fontId, uint32_t fontSize, CGrFont** font, float* height, uint32_t* flags);
    // Registers (or with null removes) the font of an id; the context takes
    // a reference.
    void SetFont(uint32_t fontId, CGrFont* font);
    // Releases every font.
    void Reset();
};

FontContext* FontContextGet();
