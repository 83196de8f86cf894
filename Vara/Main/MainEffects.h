#pragma once
// The effect layer of a play: the effect context advanced in the view's
// effect step, and installed as the effect layer the agent views, markers
// and agent events call, in place of their inert defaults.

// Registers the effect context's slot and its server messages (start-up list).
void MainEffectsStartup();
// The play's effects come and go with the play's world.
void MainEffectsStart();
void MainEffectsStop();
// Model effects made and placed so far (the run's summary).
unsigned MainEffectsModelsMade();
unsigned MainEffectsModelsPlaced();
