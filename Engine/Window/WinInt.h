#pragma once
// Inside the windows module: the slot of a window.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Window/Win.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

struct WinFont {
    TTF_Font* font;
    int32_t height;  // absolute
};

struct WinWindowSlot {
    TArray<uint8_t> canvas;  // 24-bit, made on first paint
    const uint32_t* layeredPixels = nullptr;
    TArray<WinFont> fonts{32};
    bool painting = false;  // the paint context exists
    bool inUse = false;
    WinWindow* owner = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    uint32_t windowId = 0;
    int timer = 0;
    bool layered = false;
    bool exposed = false;  // the system drew it on a screen since it was made
};

// The slot of an index, or null.
WinWindowSlot* WinGetSlot(unsigned index);
// The text module's part of a slot's end.
void WinFreeFonts(WinWindowSlot* slot);
void WinTextShutdown();
