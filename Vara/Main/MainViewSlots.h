#pragma once
// The client's contexts in the view's frame and lifecycle: which context
// each of the view's advance steps advances, and which contexts hear of the
// game being left. Installed with the play, before the view starts, and
// removed once the view has shut down; a step or context this program has
// no context for, or whose context another path of the program already
// drives, stays empty (MainViewSlots.cpp says which and why).

#include "Vara/View/ViewSlots.h"

// Fills the slots of the table; the slots the play and the sound fill for
// themselves are left alone.
void MainViewSlotsInstall();
// Empties the table's slots again.
void MainViewSlotsRemove();

