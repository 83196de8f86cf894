#pragma once
// Inside the installer: paths and files shared by its parts.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"

constexpr unsigned IN_PATH_CHARS = 4096;
// A replaced program is moved aside to "<program>.000" up to ".099".
constexpr unsigned IN_MOVED_ASIDE_NAMES = 100;

// The running executable's path.
void InGetSelfPath(unsigned chars, char16_t* path);
// The folder of a path, without its last separator.
void InGetFolder(const char16_t* path, unsigned chars, char16_t* folder);
// path + "/" + name; false when it does not fit.
bool InJoin(const char16_t* folder, const char16_t* name, unsigned chars, char16_t* out);

// The whole file; false when it cannot be read.
bool InReadFile(const char16_t* path, TArray<uint8_t>* bytes);
// Writes the file anew (mode for a new one), synced; an errno-style code,
// 0 on success.
int InWriteFile(const char16_t* path, const void* bytes, uint64_t count, unsigned mode);
// Removes a file; true when it is gone.
bool InRemoveFile(const char16_t* path);
// Removes an empty folder that is not protected; true when it is gone.
bool InRemoveEmptyFolder(const char16_t* path);

// The folders desktop entries go to: the applications folder of the scope
// (1 machine, 2 user), the user's desktop. False when there is none.
bool InGetApplicationsFolder(uint32_t scope, unsigned chars, char16_t* folder);
bool InGetDesktopFolder(unsigned chars, char16_t* folder);
// The file of the scope's default applications (mimeapps.list).
bool InGetMimeAppsFile(uint32_t scope, unsigned chars, char16_t* path);

// A desktop entry's Exec field for the program with an optional field code
// ("%u"), quoted and escaped as the entry format asks.
void InDesktopExec(const char16_t* program, const char* fieldCode, TString<char>* out);
// A desktop entry's string value (escapes for backslash and line ends).
void InDesktopString(const char16_t* text, TString<char>* out);

// Replaces or removes the line "<mime>=<entry>" of the "[Default
// Applications]" group of the file, keeping everything else as it was.
// Removal happens only while the line still names the entry.
bool InMimeDefaultSet(const char16_t* file, const char* mime, const char* entry);
bool InMimeDefaultRemove(const char16_t* file, const char* mime, const char* entry);

// Reading and writing the disc copy's files: descriptors, -1 on failure.
int InOpenRead(const char16_t* path);
// Creates the file anew, private to the user until it is complete.
int InOpenWriteNew(const char16_t* path);
// Up to bytes; the count read, 0 at the end, -1 on failure.
int64_t InReadSome(int fd, void* buffer, uint32_t bytes);
bool InWriteAll(int fd, const void* bytes, uint32_t count);
// The mounted file systems' folders (removable media among them).
void InGetMountFolders(TArray<TString<char16_t>>* folders);
// Puts the file in the place of another, which it replaces at once.
bool InReplaceFile(const char16_t* from, const char16_t* to);
// Forgets the install size the media named (InstallShutdown).
void InCopyReset();
