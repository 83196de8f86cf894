#pragma once
// Playlist files: M3U and M3U8 (one entry a line), PLS (FileN= keys) and the
// XML forms WPL, ASX and WAX (media src and ref href attributes). The bytes
// come from outside: the file is bounded, so are the entry count and length,
// and only entries that name regular files are kept.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"

enum AuPlaylistKind : int {
    AU_PLAYLIST_M3U = 0,
    AU_PLAYLIST_PLS = 1,
    AU_PLAYLIST_XML = 2,
};

constexpr uint32_t AU_PLAYLIST_MAX_BYTES = 1u << 20;
constexpr unsigned AU_PLAYLIST_MAX_ENTRIES = 4096;
constexpr unsigned AU_PLAYLIST_ENTRY_CHARS = 260;

// The kind by the path's extension; -1 for none of them.
int AuPlaylistKindOf(const char16_t* path);
// The entries as written (no file-system checks); false for bytes that are
// not a playlist of the kind. Entries longer than a path, URLs and empty
// entries are skipped.
bool AuPlaylistParse(const uint8_t* bytes, uint32_t length, int kind, TArray<TString<char16_t>>* entries);
// Reads and parses the file; relative entries are taken from the playlist's
// folder; entries that are not regular files are dropped.
bool AuPlaylistLoad(const char16_t* path, TArray<TString<char16_t>>* files);
