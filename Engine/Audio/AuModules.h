#pragma once
// Plugs the settings, cache, banks, volume groups, categories, ducker, sound
// pools, mixer and music stack into the audio context's frame and commands
// (the context reaches them through IAuEngineHooks).

// Installs the hooks; AuSetEngineHooks(nullptr) takes them out again.
void AuModulesInstall();
