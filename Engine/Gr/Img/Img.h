#pragma once
// The image library's start-up: registers the blit routines and the mip
// shrinkers (in their fixed order) and their exit steps. Idempotent until
// the exit list has run.

void ImgStartup();
