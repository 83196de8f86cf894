#pragma once
// The client replaces its own executable: a newer signed build, handed over
// by the launch flow, is written beside the running program under a
// temporary name of its own, synced, its signature checked, renamed over
// the program and started with the program's arguments; this process then
// ends. Every start runs PatchStartup, which waits until the predecessor has
// ended (a named mutex that the predecessor holds until its end), checks
// that the program folder and the archive's folder are writable (making
// the latter when missing) and removes what earlier updates left.
//
// Files keep the rights the user's own files get; nothing is opened to
// other users.

#include <cstdint>

// Answers of PatchWriteAndRelaunch (the launch flow shows a message by them).
enum PatchResult : uint32_t {
    PATCH_RESULT_STARTED = 0,
    PATCH_RESULT_ACCESS_DENIED = 1,  // the folder or the file may not be written
    PATCH_RESULT_DISK_FULL = 2,
    PATCH_RESULT_START_FAILED = 3,
    PATCH_RESULT_UNTRUSTED = 4,      // the signature does not verify
    PATCH_RESULT_WRITE_FAILED = 5,
    PATCH_RESULT_OPEN_FAILED = 6,
};

// The patch mutex ("TL-Mutex-OsPatch-<program id>"): owned once this
// answers; kept until PatchStartup releases it or the process ends.
void PatchMutexAcquire();
void PatchMutexRelease();

// The data archive whose folder PatchStartup makes sure of; by default
// the program folder + the product's archive name.
void PatchSetArchivePath(const char16_t* path);

// Writes the signed executable (its content followed by the signature
// trailer, Services/LaunchExe) over targetPath (null or missing: the running
// program) and starts it with this process's arguments, plus "-image" when
// addImage. With count 0 only the start. bitness is the build's word size;
// the one client build here is the 64-bit one, so it names no other file.
uint32_t PatchWriteAndRelaunch(const void* bytes, uint64_t count, uint32_t bitness, const char16_t* targetPath,
                               bool addImage);
// Starts the program when its signature verifies: 0 started, 3 not
// started, 4 untrusted.
uint32_t PatchRelaunch(const char16_t* path, bool addImage);
// The start-up step of every launch; false when the launch must end: the
// archive's folder cannot be written (and no rights can be raised). A
// program folder that cannot be written only keeps the program from
// updating itself.
bool PatchStartup(bool archiveIsFolder);
// The rights of a file or folder the installer or the launch made: left as
// the user's own (there is no group to open them to). 0.
uint32_t PatchSetPermissions(const char16_t* path);

// ---- Inside: the files of an update ----

// Writes the bytes to a new file of its own beside target (exclusive, a
// unique name), synced, checks the signature on what was written, gives it
// the target's mode and renames it over target. A PatchResult.
uint32_t PatchReplaceFile(const char16_t* target, const void* bytes, uint64_t count);
// Removes what updates leave beside the program: its moved-aside copies
// (".000" upward, stopping at the first missing one) and unfinished
// temporary files.
void PatchRemoveLeftovers(const char16_t* program);
// Whether a file can be made in the folder (a unique probe, removed again).
bool PatchProbeFolder(const char16_t* folder);
