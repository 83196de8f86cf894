#pragma once
// The mail window over a mailbox of three letters: Ilsa's with two Wolf
// Pelts and 50 coins (the newest), Brannoc's plain one (read) and a notice
// from the game. vl2-ui-dump --mail prints the window reading Ilsa's
// letter, then composing the reply to it, then with the mailbox emptied;
// the interface's GL goldens draw the first two.

#include <cstdint>

#include "Core/Basics/MathTypes.h"

struct UiMailText {
    uint32_t id;
    const char16_t* text;
};
const UiMailText* UiMailSceneTexts(unsigned* count);

// Fills the mailbox (the context of slot 47 must be registered).
void UiMailSceneLetters();
// The mail window under the root at the position and size; its page.
uint32_t UiMailSceneOpen(Coord2f pos, Coord2f size, uint32_t* dialog);
// Reply on the read page: the compose page with Ilsa and her subject.
void UiMailSceneReply(uint32_t page);
