#pragma once
// The image library's start-up: registers the blit routines, the mip
// shrinkers, the flippers, the colour adjusters and the common image file
// readers (each in its fixed order) and their exit steps. Idempotent until
// the exit list has run.

void ImgStartup();
