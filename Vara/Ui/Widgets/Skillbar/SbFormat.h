#pragma once
// The skill bar's seconds text: below five seconds with one decimal (the
// tenth cut, not rounded), from five on whole seconds. A coded text in the
// text engine's scratch buffers. Client context thread only.

#include "Engine/Text/TextFormat.h"

namespace Ui {

TextCoded SbFormatSeconds(float seconds);

}  // namespace Ui
