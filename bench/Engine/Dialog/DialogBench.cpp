// The dialogs' canvas work against SDL2's own software blitter: blending a
// translucent colour over a message box's whole canvas (600 × 200, 24-bit),
// against SDL_BlitSurface of a translucent ARGB surface onto a 24-bit one.

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Dialog/Dialog.h"

namespace {

constexpr int32_t WIDTH = 600;
constexpr int32_t HEIGHT = 200;
// The top byte is the alpha, 0x80 or 128 of 255, so roughly half of what lies beneath shows
// through.
constexpr uint32_t COLOUR = 0x80ECE9D8;

class CBenchDialog : public DialogDialog {
public:
    CBenchDialog() : DialogDialog("bench", WIDTH, HEIGHT, false, false, 0) {}
};

void BM_BlendCanvas_Vl(benchmark::State& state) {
    // Must come before SDL video starts, which reads the variable then; the 1 overwrites a value
    // already in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    CBenchDialog dialog;
    TArray<uint8_t> canvas;
    // Three bytes a pixel with no row padding: 600 × 200 × 3 = 360,000 bytes.
    canvas.SetCount(WIDTH * HEIGHT * 3);
    DialogPaint paint = {canvas.Data(), WIDTH, {}, &dialog};
    for (auto _ : state) {
        dialog.BlendRect(paint, WinRect{0, 0, WIDTH, HEIGHT}, COLOUR);
        benchmark::DoNotOptimize(canvas.Data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * WIDTH * HEIGHT * 3);
}
BENCHMARK(BM_BlendCanvas_Vl)->Name("BlendCanvas/Vl");

void BM_BlendCanvas_Peer(benchmark::State& state) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 24, SDL_PIXELFORMAT_BGR24);
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, SDL_PIXELFORMAT_ARGB8888);
    // The fill stores the raw pixel value, so COLOUR must already be in the surface's ARGB8888
    // layout.
    SDL_FillRect(source, nullptr, COLOUR);
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_BLEND);
    for (auto _ : state) {
        // The target is not reset between passes: red goes from 0 to about 118, then about 177,
        // nearing 0xEC.
        SDL_BlitSurface(source, nullptr, target, nullptr);
        benchmark::DoNotOptimize(target->pixels);
    }
    // Counts the target's three bytes a pixel, not the source's four, to keep both rates
    // comparable.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * WIDTH * HEIGHT * 3);
    SDL_FreeSurface(source);
    SDL_FreeSurface(target);
}
BENCHMARK(BM_BlendCanvas_Peer)->Name("BlendCanvas/Peer");

}  // namespace
