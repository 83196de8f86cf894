#pragma once
// The portal model's module entry.

// Builds the tables of the portal requests and readers, the app-data key sets
// of the game's portal objects, and checks the user app-data definition.
// Idempotent.
void PortalModelStartup();

// Registers the portal client context's property slot: every client context
// made afterwards gets its own portal client context. Start-up only.
void PortalClientContextStartup();
