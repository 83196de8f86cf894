#pragma once
// The start-ups of the world contexts, in module order: the property slots
// of every context, then the message modules on the game channel.

// Registers every world context's property slot (before the client
// context thread makes its property context).
void WldContextsStartup();
// Takes back what the start-up installed outside the property slots (the
// content guide's view of the world, the character rules' world query, the
// hooks of WldCharHooks.h);
// before the client context thread ends.
void WldContextsShutdown();
// Registers every world message module; after the message service's
// start-up and before the game connection opens (again after the channel
// was unregistered).
void WldMsgsStartup();
