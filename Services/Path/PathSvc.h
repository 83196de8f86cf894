#pragma once
// The client's small path and folder operations over the platform's file
// system: the program's own file and folder, folder creation and removal with
// result codes, and the files that match a pattern.

#include <cstdint>

#include "Core/Collections/Array.h"

// Results of PathCreateDirectory.
enum PathDirResult : unsigned {
    PATH_DIR_DONE = 0,
    PATH_DIR_FAILED = 1,  // also when the full path cannot be formed
    PATH_DIR_ACCESS_DENIED = 2,
    PATH_DIR_FILE_EXISTS = 3,     // a file that is not a folder has that name
    PATH_DIR_ALREADY_EXISTS = 4,  // and the caller asked to be told
};

// PathCreateDirectory flags.
constexpr unsigned PATH_CREATE_PARENTS = 0x1;
constexpr unsigned PATH_CREATE_REPORT_EXISTING = 0x2;
// PathRemoveDirectory flags.
constexpr unsigned PATH_REMOVE_PARENTS = 0x1;

constexpr unsigned PATH_FOUND_NAME_CHARS = 260;

struct PathFoundFile {
    uint32_t kindFlags;  // FileKind bits
    uint32_t sizeLow;
    uint32_t sizeHigh;
    uint32_t lastWriteLow;
    uint32_t lastWriteHigh;
    char16_t name[PATH_FOUND_NAME_CHARS];  // the full path, cut to fit
};

// The executable's full path and its folder (with a trailing separator).
void PathGetProgramFile(char16_t* dst, unsigned dstChars);
void PathGetProgramDirectory(char16_t* dst, unsigned dstChars);
bool PathSetCurrentToProgramDirectory();
// The full path of src; false, with dst empty, when it cannot be formed.
bool PathGetFull(char16_t* dst, const char16_t* src, unsigned dstChars);

unsigned PathCreateDirectory(const char16_t* path, unsigned flags);
// Removes an empty folder that is not a link; with PATH_REMOVE_PARENTS then
// each parent in turn, for as long as the removals succeed.
bool PathRemoveDirectory(const char16_t* path, unsigned flags);
// Removes a folder with everything in it.
bool PathRemoveDirectoryTree(const char16_t* path);
// Appends one record per match of pattern (FileFindFiles flags).
void PathFindFiles(TArray<PathFoundFile>* array, const char16_t* pattern, unsigned flags);
