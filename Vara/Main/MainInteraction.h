#pragma once
// The interact key's world in the client program: the controlled
// character, its order manager, the loot, gadget and character contexts
// and the agent selection's interaction selection, for the interface's
// choice of interaction (Vara/Ui/Services/Interaction). Installed with the
// gameplay's agent selection, on the client context thread.

void MainInteractionInstall();
void MainInteractionRemove();
