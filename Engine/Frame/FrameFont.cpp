// The frame system's font context: fonts by id over the graphics fonts.

#include "Engine/Frame/FrameFont.h"

#include "Core/Collections/Array.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Gr/GrFont.h"

namespace {

// Keeps a table of fonts by id and answers a lookup with a referenced font, its height and zero
// flags. Each slot owns one reference, taken in SetFont and dropped on replacement, removal or
// Reset. Ids without a slot share one built-in font.
struct FontSlot {
    uint32_t fontId;
    CGrFont* font;
};

TArray<FontSlot> s_fonts;
CGrFont* s_builtin;
FontContext s_context;

CGrFont* Find(uint32_t fontId) {
    for (const FontSlot& slot : s_fonts)
        if (slot.fontId == fontId)
            return slot.font;
    return nullptr;
}

}  // namespace

bool FontContext::GetFont(uint32_t fontId, uint32_t fontSize, CGrFont** font, float* height, uint32_t* flags) {
    CGrFont* found = Find(fontId);
    if (!found) {
        // Made at the first miss and kept until Reset; if creation fails, the next miss tries
        // again.
        if (!s_builtin)
            s_builtin = GrFontCreateDefault();
        found = s_builtin;
    }
    if (!found)
        return false;
    // The caller must release this reference. With size 0, a line height of 20 at pixel size 0.5
    // gives 10.
    GrFontAddRef(found);
    *font = found;
    *height = fontSize ? static_cast<float>(fontSize)
                       : static_cast<float>(GrFontGetMetrics(found).lineHeight) * FrameGetPixelSize();
    *flags = 0;
    return true;
}

void FontContext::SetFont(uint32_t fontId, CGrFont* font) {
    for (unsigned i = 0; i < s_fonts.Count(); ++i) {
        if (s_fonts[i].fontId == fontId) {
            GrFontRelease(s_fonts[i].font);
            s_fonts.RemoveAt(i);
            break;
        }
    }
    if (font) {
        GrFontAddRef(font);
        s_fonts.Add(FontSlot{fontId, font});
    }
}

void FontContext::Reset() {
    for (const FontSlot& slot : s_fonts)
        GrFontRelease(slot.font);
    s_fonts.Free();
    if (s_builtin)
        GrFontRelease(s_builtin);
    s_builtin = nullptr;
}

FontContext* FontContextGet() { return &s_context; }
