// The cursor: a 32 x 32 image converted to ARGB 8888, made into an SDL
// colour cursor with its hotspot. The image and its pending flag are
// process-wide and written only on the main thread.

#include <SDL2/SDL.h>

#include "Core/Basics/Assert.h"
#include "Engine/Gr/Dx9/Dx9Context.h"
#include "Engine/Gr/Dx9/Dx9Dev.h"
#include "Engine/Gr/Dx9/Dx9DevInt.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgFmt.h"

namespace {

uint32_t s_cursorImage[DDI_TEXDIMS_CURSOR_CX * DDI_TEXDIMS_CURSOR_CY];
bool s_cursorPending = false;

}  // namespace

// Only stores the image; the visible cursor changes at the next DxRebuildCursor, which
// DxSetCursorHotspot runs. So the image is set first and the hotspot after it. Null bits withdraw
// the pending image, and the next rebuild then leaves SDL's default cursor.
void DxSetCursorImage(DxContext* context, const void* bits, uint32_t format, uint32_t width, uint32_t height) {
    (void)context;
    if (!bits) {
        s_cursorPending = false;
        return;
    }
    ASSERTMSG(width == DDI_TEXDIMS_CURSOR_CX && height == DDI_TEXDIMS_CURSOR_CY,
              "dims.x == DDI_TEXDIMS_CURSOR_CX && dims.y == DDI_TEXDIMS_CURSOR_CY");
    uint8_t* dest[1] = {reinterpret_cast<uint8_t*>(s_cursorImage)};
    const uint8_t* source[1] = {static_cast<const uint8_t*>(bits)};
    ImgBltImage(dest, GR_FORMAT_ARGB_8888, nullptr, source, format, nullptr,
                Coord2u{DDI_TEXDIMS_CURSOR_CX, DDI_TEXDIMS_CURSOR_CY}, 1, 0, nullptr);
    s_cursorPending = true;
}

void DxSetCursorHotspot(DxContext* context, int32_t x, int32_t y) {
    if (!context)
        return;
    context->hotspotX = x;
    context->hotspotY = y;
    DxRebuildCursor(context);
}

void DxFreeCursor(DxContext* context) {
    if (!context->cursor)
        return;
    // The default cursor goes in first, so the one being freed is no longer the active one.
    SDL_SetCursor(SDL_GetDefaultCursor());
    SDL_FreeCursor(context->cursor);
    context->cursor = nullptr;
}

void DxRebuildCursor(DxContext* context) {
    if (!context)
        return;
    DxFreeCursor(context);
    // The old cursor is already gone here, so a withdrawn image or a missing window ends with the
    // default cursor.
    if (!s_cursorPending || !context->window)
        return;
    // ARGB 8888 rows top-down: SDL takes them as they are.
    SDL_Surface* surface = SDL_CreateRGBSurfaceFrom(s_cursorImage, DDI_TEXDIMS_CURSOR_CX, DDI_TEXDIMS_CURSOR_CY, 32,
                                                    DDI_TEXDIMS_CURSOR_CX * 4, 0x00FF0000, 0x0000FF00, 0x000000FF,
                                                    0xFF000000);
    if (!surface)
        return;
    // SDL makes its own cursor from the surface, so the surface can go at once. The surface itself
    // only points into s_cursorImage, with rows of 32 * 4 = 128 bytes; freeing it leaves the image
    // in place for the next rebuild.
    context->cursor = SDL_CreateColorCursor(surface, context->hotspotX, context->hotspotY);
    SDL_FreeSurface(surface);
    if (context->cursor)
        SDL_SetCursor(context->cursor);
}

const uint32_t* DxGetCursorImage() { return s_cursorPending ? s_cursorImage : nullptr; }
