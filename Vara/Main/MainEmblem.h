#pragma once
// Guild emblems in the play: the view's emblem step advances the emblem
// context, and the guild client answers the emblems' guild records.

void MainEmblemStart();
// Frees the emblem textures and loaders (before the texture layer stops).
void MainEmblemStop();
