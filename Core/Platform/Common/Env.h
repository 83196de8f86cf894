#pragma once
// The process's environment: its paths, command line, variables, current
// folder, and the folders that receive user data and crash dumps.
//
// All text is wide; a buffer size is in characters including the
// terminator; on failure the buffer holds the empty string. Paths given to
// these functions may use '/' or '\'; paths read from the system use '/'.

#include <cstdint>

constexpr unsigned ENV_MAX_PATH = 4096;  // the system's longest path
// The product's folder under the user's data folder.
constexpr char16_t ENV_PRODUCT_FOLDER[] = u"Vorlane 2";

// The executable's full path; its length.
unsigned EnvGetModuleFileName(unsigned chars, char16_t* buffer);

// The process command line as one text (arguments that hold blanks quoted);
// when whole is false, what follows the program name with the blanks after
// it skipped, or the empty string.
const char16_t* EnvGetCommandLine(bool whole);
// Replaces the command line the process reports (the client main passes its
// argument vector; by default it is read from the system).
void EnvSetCommandLine(const char16_t* commandLine);
void EnvSetCommandLineArgs(int argc, const char* const* argv);

bool EnvGetComputerName(unsigned chars, char16_t* buffer);
bool EnvGetUserName(unsigned chars, char16_t* buffer);

// The value's length; the characters needed (terminator included) when the
// buffer is too small; 0 when the variable is not set.
unsigned EnvGetVariable(const char16_t* name, unsigned chars, char16_t* buffer);
// Removes the variable from the process's environment, so that programs it
// starts do not inherit it, and wipes the bytes of its value where they were.
// Only while no other thread reads the environment.
void EnvClearVariable(const char16_t* name);
// Replaces every %NAME% of a set variable by its value (others stay as
// written); the characters the result needs, terminator included. The
// result is written only when it fits.
unsigned EnvExpandStrings(unsigned chars, char16_t* dst, const char16_t* src);

// The length; a failure or a short buffer logs "GetCurrentDirectory() failed
// %#x" at severity Error and gives 0.
unsigned EnvGetCurrentDirectory(unsigned chars, char16_t* buffer);
bool EnvSetCurrentDirectory(const char16_t* path);

// The absolute form of the path, joined lexically to the current folder:
// "." and ".." and doubled separators are resolved without asking the file
// system, and the process's current folder never changes. True only when
// it fits and is not empty. path and buffer may be the same.
bool EnvGetFullPath(const char16_t* path, unsigned chars, char16_t* buffer);
// The same, resolved against baseFolder instead of the current folder.
bool EnvGetFullPathFrom(const char16_t* path, unsigned chars, char16_t* buffer, const char16_t* baseFolder);
// The path as the system names it, for texts a person reads: made full, with
// the system's separators; only the separators change when it cannot be made
// full. path and buffer may be the same.
void EnvGetSystemPathName(const char16_t* path, unsigned chars, char16_t* buffer);

// The user's temporary folder with a trailing separator, or "/tmp/" when it
// cannot be had or does not fit.
void EnvGetTempFolder(unsigned chars, char16_t* dest);
// The system's answer without the fallback; its length.
unsigned EnvGetTempPath(unsigned chars, char16_t* buffer);

// The folders that receive logs and reports, and crash dumps. Both start as
// the product folder under the user's data folder (created 0700), or the
// executable's folder when the user has no home.
void EnvGetUserDataFolder(unsigned chars, char16_t* buffer);
void EnvGetDumpFolder(unsigned chars, char16_t* buffer);
// Makes the path absolute and creates it (private to the user); 0 and the
// folder replaced on success, else the creation result (FileSystem.h) and
// the folder kept.
int EnvSetUserDataFolder(const char16_t* path);
int EnvSetDumpFolder(const char16_t* path);
// Sets both folders to their starting place again.
void EnvInitFolders();

// The user's standard folders (XDG base directories), created 0700 when
// missing. The runtime folder exists only when the session provides one.
enum EnvFolder {
    ENV_FOLDER_CONFIG,   // $XDG_CONFIG_HOME, else ~/.config
    ENV_FOLDER_DATA,     // $XDG_DATA_HOME, else ~/.local/share
    ENV_FOLDER_CACHE,    // $XDG_CACHE_HOME, else ~/.cache
    ENV_FOLDER_RUNTIME,  // $XDG_RUNTIME_DIR
    ENV_FOLDERS
};
bool EnvGetStandardFolder(EnvFolder folder, unsigned chars, char16_t* buffer);
