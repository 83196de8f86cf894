#pragma once
// The command line as a user types it: the usage lines (the parameter
// table's named options, and -gfx, which the graphics factory reads
// itself), and the check that every argument is one of them.

#include <cstdint>

#include "Core/Platform/Common/Console.h"

// The exit status of a command line the program does not understand.
constexpr int MAIN_EXIT_USAGE = 2;

// Whether an argument asks for the usage lines ("-h", "--help", "-help").
bool MainOptionsWantHelp(int argc, const char* const* argv);
// Writes the usage lines to the terminal's output or error stream.
void MainOptionsWriteUsage(ConsoleStream stream);
// True when every argument is an option of the table, a value of one, or
// -gfx with its back end; else false with the first argument that is not
// in bad (cut to bytes). A command line that holds an address of the
// program's own scheme is read from that address: it passes.
bool MainOptionsCheck(int argc, const char* const* argv, char* bad, unsigned bytes);

// The map the command line's -map names: a whole decimal number above 0
// that fits in 32 bits. MAIN_MAP_UNNAMED without -map (or with an empty
// one), MAIN_MAP_NOT_A_NUMBER for any other text.
enum MainMapChoice : uint32_t {
    MAIN_MAP_NAMED,
    MAIN_MAP_UNNAMED,
    MAIN_MAP_NOT_A_NUMBER,
};
MainMapChoice MainOptionsMapNumber(const char16_t* text, uint32_t* mapId);
