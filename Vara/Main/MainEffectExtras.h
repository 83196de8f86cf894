#pragma once
// The effect context's extras in the play: the screen-override sums, the
// model effects' budget and the render-target atlas (EfxExtras.h), with the
// play's player behind them (the focus view, the controlled character, the
// characters' flags and the selection). Client context thread only.

namespace EffectClient {
class CContext;
}

// Installs the extras on the play's effect context, with the graphics
// option that switches the budget; the stop removes them.
void MainEffectExtrasStart(EffectClient::CContext* context);
void MainEffectExtrasStop(EffectClient::CContext* context);
// Renders the atlas made so far (the run's summary).
unsigned MainEffectExtrasAtlasRenders();
