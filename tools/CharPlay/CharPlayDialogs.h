#pragma once
// The dialog steps of vl2-charplay: the interface's dialog manager in play,
// with a command that prints what it is asked in place of the gameplay
// scene's dialogs ("dialog:" lines: open slots, closes, hides, destroys)
// and holds the dialogs of the slots the game's contexts ask for, and what
// the manager tells its listeners (opened, closed, requested, values); the
// prompt manager's questions as the gameplay scene's prompt part would show
// them, answered by the script, and the game's quit.

#include <cstdint>
#include <string>
#include <vector>

// A dialog step; false when the name is not one (*ok: whether it held).
bool CharPlayDialogsCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok);
// On the client context, before the model empties: the manager leaves play.
void CharPlayDialogsStop();
