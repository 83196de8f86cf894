#pragma once

// Runs the pre-play form: the playing cinematic with its buttons, the game
// load with its progress and the map cinematic, over stand-in hosts.
void UiDumpPrePlayRun();
