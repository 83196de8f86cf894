#pragma once
// Splits, builds and normalises wide-character paths without touching the
// file system. Paths keep the program's own syntax: '/' and '\' both separate
// on input, every path written here uses '\', and a path may start with a
// drive ("C:") or a UNC root ("\\server\share"). The platform layer turns '\'
// into '/' at the system call.
//
// Buffer sizes are in characters including the terminator; every operation
// but PathCombineNormalized cuts silently at its buffer.

constexpr unsigned PATH_COMPONENT_CHARS = 256;  // each split component
constexpr unsigned PATH_MAX_CHARS = 260;        // temporaries

inline bool PathIsSlash(char16_t ch) { return ch == u'/' || ch == u'\\'; }

// Any output may be null; each gets at most PATH_COMPONENT_CHARS characters.
// The drive is "C:" or the UNC root; the directory keeps its separators; the
// extension starts with its '.'.
void PathSplit(const char16_t* path, char16_t* drive, char16_t* dir, char16_t* fname, char16_t* ext);
// Any input may be null or empty; '\' goes after the directory and '.' before
// the extension when they lack them.
void PathMake(char16_t* dst, unsigned dstChars, const char16_t* drive, const char16_t* dir, const char16_t* fname,
              const char16_t* ext);
// dst may be the same buffer as dir or fname.
void PathJoin(char16_t* dst, const char16_t* dir, const char16_t* fname, unsigned dstChars);
// Drive and directory, ending with '\' when there is a directory.
void PathGetDirectory(char16_t* dst, const char16_t* src, unsigned dstChars);
// File name and extension.
void PathGetFileName(char16_t* dst, const char16_t* src, unsigned dstChars);
// src without its extension; the extension goes to extOut when given.
void PathRemoveExtension(char16_t* dst, char16_t* extOut, const char16_t* src, unsigned dstChars, unsigned extChars);
void PathSetExtension(char16_t* dst, const char16_t* src, const char16_t* ext, unsigned dstChars);
// Adds ext only when src has no extension.
void PathSetDefaultExtension(char16_t* dst, const char16_t* src, const char16_t* ext, unsigned dstChars);

// After the last '/', '\' or ':' (for a UNC path, after its root).
const char16_t* PathGetFileNamePtr(const char16_t* path);
// The last '.' of the file-name part, or the terminator.
const char16_t* PathGetExtensionPtr(const char16_t* path);
// False when a separator follows the optional UNC server or drive.
bool PathIsRelative(const char16_t* src);
// Past two leading separators and the server name, past a drive, then past
// one separator.
const char16_t* PathSkipRoot(const char16_t* path);

// The normalised path of rel inside base ("." dropped, ".." climbing).
// False, with an empty dst, when dstChars is 0, when either holds a double
// quote, ':', '<', '>', '?' or '|' in a component, when base is not rooted or
// rel is rooted, or when ".." climbs above the root.
bool PathCombineNormalized(char16_t* dst, const char16_t* base, const char16_t* rel, unsigned dstChars);
