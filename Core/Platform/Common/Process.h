#pragma once
// Starting other programs: always with an argument vector, never through a
// shell, so that no argument is ever read as a command.

// Starts the program (looked up in PATH when it holds no '/') with the
// arguments (argv[0] first, null-terminated) and does not wait for it; the
// platform collects its exit status. False when it could not be started.
bool ProcessSpawnDetached(const char* program, const char* const* argv);
