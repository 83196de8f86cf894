#pragma once
// What a window manager does to a client's window when the player acts on
// its frame, for tests on a virtual X server that runs none.

#include <string>

// The close box: the window's WM_PROTOCOLS message WM_DELETE_WINDOW, sent
// on the display of DISPLAY to the window (an id as xdotool prints it).
// False when the display or the window cannot be reached.
bool MainTestCloseThroughWindowManager(const std::string& window);
