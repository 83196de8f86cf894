// Text of the program's windows: TrueType fonts found by fontconfig and
// drawn by SDL2_ttf, blended into the canvas in the text's colour.

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include "Core/Basics/Str.h"
#include "Engine/Window/Win.h"
#include "Engine/Window/WinInt.h"

namespace {

constexpr unsigned FONT_PATH_BYTES = 1024;
// The Windows dialog face switches to the default face from this height on;
// both are the system's sans-serif face here.
constexpr char FONT_FAMILY[] = "sans-serif";

// Shared by all windows. The two paths outlive WinTextShutdown, which clears only ttfOpen, so a
// later start of the library need not search again. An empty path means that no font file has been
// found.
struct TextState {
    bool ttfOpen;
    char regular[FONT_PATH_BYTES];
    char bold[FONT_PATH_BYTES];
    int codePageKind;
    int uiLanguageClass;
};
constinit TextState s_text = {false, {}, {}, 0, 0};

constexpr int CODE_PAGE_KIND_CHINESE_SIMPLIFIED = 4;
constexpr int UI_LANGUAGE_CHINESE = 5;

// Writes path only when a file is found; on failure the buffer keeps what it held, which OpenTtf
// relies on when it tests for an empty path.
bool FindFontFile(bool bold, char* path) {
    if (!FcInit())
        return false;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(FONT_FAMILY));
    if (!pattern)
        return false;
    // The weight has to be in the pattern before the substitutions, which fill in what is still
    // unset.
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // The match is the closest installed font, not necessarily one of the requested weight.
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    bool found = false;
    FcChar8* file = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        // The string belongs to the match, so it is copied before the match is destroyed.
        StrCopy(path, reinterpret_cast<const char*>(file), FONT_PATH_BYTES);
        found = true;
    }
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return found;
}

// True means that the library runs, not that a font exists: callers still check the path for being
// empty.
bool OpenTtf() {
    if (s_text.ttfOpen)
        return true;
    if (TTF_Init() != 0)
        return false;
    s_text.ttfOpen = true;
    if (!s_text.regular[0])
        FindFontFile(false, s_text.regular);
    // Needs the regular path to be looked up first: with no bold file, bold text is drawn in the
    // regular face instead of not at all.
    if (!s_text.bold[0] && !FindFontFile(true, s_text.bold))
        StrCopy(s_text.bold, s_text.regular, FONT_PATH_BYTES);
    return true;
}

// Null for a bad index, including the ~0u of a failed AddFont, and for an entry whose font did not
// open. The pointer leads into the slot's array, so don't hold it across an AddFont.
const WinFont* FontOf(const WinWindowSlot* slot, unsigned font) {
    return slot && font < slot->fonts.Count() && slot->fonts[font].font ? &slot->fonts[font] : nullptr;
}

// Blends a rendered line into the canvas, clipped to the clip rectangle.
void Blend(WinWindowSlot* slot, SDL_Surface* surface, int32_t x, int32_t y, const WinRect& clip, uint32_t colour) {
    const uint8_t blue = colour & 0xFF;
    const uint8_t green = (colour >> 8) & 0xFF;
    const uint8_t red = (colour >> 16) & 0xFF;
    // Cutting the clip to the canvas keeps the writes below in bounds for any rectangle and
    // position. The slot's size matches the canvas here because Paint sizes it just before
    // painting and Resize does nothing meanwhile.
    const int32_t left = clip.left > 0 ? clip.left : 0;
    const int32_t top = clip.top > 0 ? clip.top : 0;
    const int32_t right = clip.right < slot->width ? clip.right : slot->width;
    const int32_t bottom = clip.bottom < slot->height ? clip.bottom : slot->height;
    const auto* pixels = static_cast<const uint8_t*>(surface->pixels);
    for (int32_t row = 0; row < surface->h; ++row) {
        const int32_t cy = y + row;
        if (cy < top || cy >= bottom)
            continue;
        // Rows are found by the pitch, which may be larger than four times the width.
        const auto* line = reinterpret_cast<const uint32_t*>(pixels + row * surface->pitch);
        uint8_t* out = slot->canvas.Data() + (cy * slot->width) * 3;
        for (int32_t column = 0; column < surface->w; ++column) {
            const int32_t cx = x + column;
            if (cx < left || cx >= right)
                continue;
            // The surface is rendered in white, so only its alpha, the coverage of the glyphs,
            // matters; the colour comes from the parameter.
            const uint32_t alpha = line[column] >> 24;
            if (!alpha)
                continue;
            uint8_t* pixel = out + cx * 3;
            // The 128 rounds instead of truncating: black at alpha 128 over 240 gives (0 + 240 *
            // 127 + 128) / 255 = 120. Full alpha gives exactly the text's colour.
            pixel[0] = static_cast<uint8_t>((blue * alpha + pixel[0] * (255 - alpha) + 128) / 255);
            pixel[1] = static_cast<uint8_t>((green * alpha + pixel[1] * (255 - alpha) + 128) / 255);
            pixel[2] = static_cast<uint8_t>((red * alpha + pixel[2] * (255 - alpha) + 128) / 255);
        }
    }
}

// Bytes of the line that fit the width, cut at the last space after its
// first character (or at a character when the Chinese rule applies).
unsigned FitLine(TTF_Font* font, const char* line, unsigned bytes, int32_t width) {
    int extent = 0;
    int count = 0;
    char piece[1024];
    // Measuring needs a terminated copy, so at most 1023 bytes are considered and a longer line
    // breaks there even if more would fit.
    const unsigned take = bytes < sizeof(piece) - 1 ? bytes : sizeof(piece) - 1;

    for (unsigned i = 0; i < take; ++i)
        piece[i] = line[i];
    piece[take] = 0;
    // When measuring fails, the line counts as fitting.
    if (TTF_MeasureUTF8(font, piece, width > 0 ? width : 1, &extent, &count) != 0)
        return take;
    // count is in characters: find their bytes.
    unsigned fit = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are taken with its first byte: two
    // characters of "aéb" make three bytes.
    for (int chars = 0; fit < take && chars < count; ++chars) {
        ++fit;
        while (fit < take && (static_cast<unsigned char>(piece[fit]) & 0xC0) == 0x80)
            ++fit;
    }
    if (fit >= take)
        return take;
    // Something must be taken even when the width is too small for one character, or a caller
    // stepping from line to line would never advance.
    if (!fit)
        fit = 1;
    const bool chinese =
        s_text.codePageKind == CODE_PAGE_KIND_CHINESE_SIMPLIFIED && s_text.uiLanguageClass == UI_LANGUAGE_CHINESE;
    if (!chinese) {
        // With 8 bytes of "hello world" fitting, the search goes back to the space at index 5 and
        // returns 5; the callers skip the space itself. A line without such a space is cut at the
        // last character that fits.
        for (unsigned i = fit; i > 1; --i) {
            if (piece[i - 1] == ' ')
                return i - 1 > 0 ? i - 1 : fit;
        }
    }
    return fit;
}

}  // namespace

// FitLine and FontSizeClass read these at each call, so text already painted keeps its line breaks
// until the next paint.
void WinSetTextClasses(int codePageKind, int uiLanguageClass) {
    s_text.codePageKind = codePageKind;
    s_text.uiLanguageClass = uiLanguageClass;
}

// A font that cannot be opened still gets an entry and an index; drawing and measuring with it
// then do nothing. Only a window without a slot, as before Create, yields ~0u.
unsigned WinWindow::AddFont(int32_t height, bool bold, bool underline) {
    WinWindowSlot* slot = Slot();
    if (!slot)
        return ~0u;
    const int32_t absolute = height < 0 ? -height : height;
    TTF_Font* font = nullptr;
    if (OpenTtf()) {
        const char* path = bold ? s_text.bold : s_text.regular;
        font = path[0] ? TTF_OpenFont(path, absolute) : nullptr;
        if (font && underline)
            TTF_SetFontStyle(font, TTF_STYLE_UNDERLINE);
    }
    return slot->fonts.Add(WinFont{font, absolute});
}

// The height asked for in AddFont without its sign, not the line height of the face, which
// DrawText takes from the font.
int32_t WinWindow::FontHeight(unsigned font) const {
    const WinFont* entry = FontOf(Slot(), font);
    return entry ? entry->height : 0;
}

unsigned WinWindow::FontSizeClass(unsigned font) const {
    if (!s_text.codePageKind || !s_text.uiLanguageClass)
        return 0;
    // An unknown font has height 0 and so falls into class 1.
    const int32_t height = FontHeight(font);
    return height <= 11 ? 1 : height <= 17 ? 2 : 3;
}

// Works outside painting too, so text can be laid out beforehand. The cut and the skipping must
// stay the same as in DrawText with WIN_TEXT_WRAP, or the lines counted here would differ from
// those drawn.
const char* WinWindow::TextNextLine(unsigned font, int32_t width, const char* text) {
    const WinFont* entry = FontOf(Slot(), font);
    if (!entry || !text || !*text)
        return text;
    unsigned bytes = 0;
    while (text[bytes] && text[bytes] != '\n')
        ++bytes;
    bytes = FitLine(entry->font, text, bytes, width);
    const char* after = text + bytes;
    while (*after == ' ')
        ++after;
    // Just one line end is skipped, so blank lines survive: "a\n\nb" steps through "a", an empty
    // line and "b".
    if (*after == '\n')
        ++after;
    return after;
}

int32_t WinWindow::TextWidth(unsigned font, const char* text) {
    WinWindowSlot* slot = Slot();
    const WinFont* entry = FontOf(slot, font);
    if (!slot || !slot->painting || !entry || !text)
        return 0;
    int width = 0;
    int height = 0;
    // The whole string is measured as a single line, without a split at line ends.
    return TTF_SizeUTF8(entry->font, text, &width, &height) == 0 ? width : 0;
}

void WinWindow::DrawText(unsigned font, uint32_t colour, const WinRect& rect, uint32_t flags, const char* text,
                         const char** next) {
    // Set first, so that the early returns below leave it defined.
    if (next)
        *next = text;
    WinWindowSlot* slot = Slot();
    const WinFont* entry = FontOf(slot, font);
    if (!slot || !slot->painting || !entry || !text)
        return;
    unsigned bytes = 0;
    while (text[bytes] && text[bytes] != '\n')
        ++bytes;
    // Without wrapping the line runs to its line end, and Blend clips what overhangs the
    // rectangle.
    if (flags & WIN_TEXT_WRAP)
        bytes = FitLine(entry->font, text, bytes, rect.right - rect.left);
    char line[1024];
    const unsigned take = bytes < sizeof(line) - 1 ? bytes : sizeof(line) - 1;
    for (unsigned i = 0; i < take; ++i)
        line[i] = text[i];
    line[take] = 0;
    const char* after = text + bytes;
    while (*after == ' ')
        ++after;
    if (*after == '\n')
        ++after;
    if (next)
        *next = after;
    // A blank line has nothing to render, but *next is already behind it.
    if (!take)
        return;
    const SDL_Color white = {255, 255, 255, 255};
    SDL_Surface* surface = TTF_RenderUTF8_Blended(entry->font, line, white);
    if (!surface)
        return;
    // For a rectangle from 10 to 110 and a text 40 wide, x is 10 at the left, 70 at the right and
    // 40 centred.
    int32_t x = rect.left;
    if (flags & WIN_TEXT_RIGHT)
        x = rect.right - surface->w;
    else if (flags & WIN_TEXT_CENTER)
        x = (rect.left + rect.right) / 2 - surface->w / 2;
    int32_t y = rect.top;
    const int32_t lineHeight = TTF_FontHeight(entry->font);
    if (flags & WIN_TEXT_BOTTOM)
        y = rect.bottom - lineHeight;
    else if (flags & WIN_TEXT_VCENTER)
        y = rect.top + (rect.bottom - rect.top - lineHeight) / 2;
    // Wrapped text is clipped to the canvas alone, so a line that reaches below its rectangle
    // still shows.
    const WinRect all = {0, 0, slot->width, slot->height};
    Blend(slot, surface, x, y, (flags & WIN_TEXT_WRAP) ? all : rect, colour);
    SDL_FreeSurface(surface);
}

// Has to run before WinTextShutdown, since fonts must be closed while the library is running; the
// window's destructor keeps this order.
void WinFreeFonts(WinWindowSlot* slot) {
    for (unsigned i = slot->fonts.Count(); i > 0; --i) {
        if (slot->fonts[i - 1].font)
            TTF_CloseFont(slot->fonts[i - 1].font);
    }
    slot->fonts.Free();
}

// The flag pairs one TTF_Quit with one TTF_Init, so repeated calls do no harm.
void WinTextShutdown() {
    if (!s_text.ttfOpen)
        return;
    TTF_Quit();
    s_text.ttfOpen = false;
}

bool WinTextCoverage(const char* text, int32_t height, bool bold, int32_t* width, int32_t* rows,
                     TArray<uint8_t>* coverage) {
    *width = *rows = 0;
    // Cleared before anything can fail, so a false result comes with zero sizes and no coverage.
    coverage->Clear();
    if (!text || !text[0])
        return false;
    // Read before OpenTtf sets it: if the library was already running, windows may hold open
    // fonts, and shutting it down would break them.
    const bool wasOpen = s_text.ttfOpen;
    if (!OpenTtf())
        return false;
    bool made = false;
    const char* path = bold ? s_text.bold : s_text.regular;
    if (TTF_Font* font = path[0] ? TTF_OpenFont(path, height < 0 ? -height : height) : nullptr) {
        const SDL_Color white = {255, 255, 255, 255};
        if (SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text, white)) {
            if (surface->w > 0 && surface->h > 0) {
                *width = surface->w;
                *rows = surface->h;
                // The result is packed without the surface's row padding: pixel (x, y) is at y *
                // width + x.
                coverage->SetCount(static_cast<unsigned>(surface->w * surface->h));
                for (int32_t y = 0; y < surface->h; ++y) {
                    const auto* line = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                                                         y * surface->pitch);
                    for (int32_t x = 0; x < surface->w; ++x)
                        (*coverage)[static_cast<unsigned>(y * surface->w + x)] = static_cast<uint8_t>(line[x] >> 24);
                }
                made = true;
            }
            SDL_FreeSurface(surface);
        }
        TTF_CloseFont(font);
    }
    // A bitmap made without windows leaves the text library as it found it.
    if (!wasOpen)
        WinTextShutdown();
    return made;
}
