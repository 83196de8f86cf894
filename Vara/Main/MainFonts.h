#pragma once
// The interface fonts of the program: the view starts the font context from
// the archive's font definition file in the language of the game's texts,
// and shuts it down with the view. Without the file the built-in font
// stands in (one line says so).

#include <cstdint>

#include "Vara/View/ViewSlots.h"

// The archive's font definition file.
constexpr uint32_t MAIN_FONT_DEFINITION_FILE_ID = 196242;

// The view's font context slot (View::CTX_FONT).
void MainFontsLife(void* context, View::ViewLifecycle op);
