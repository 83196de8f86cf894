#pragma once
// The cinema files of the screens before play, by archive file id: the
// character-select background, the character-create scene with its base and
// profession sequences, and the cinematic the client may play before
// character select. vl2-cinegen writes them; the client loads them through
// the archive by these ids.

#include <cstdint>

#include "Services/File3/FileId.h"

constexpr uint32_t SCN_CINEMA_FILE_CHAR_SELECT = 286870;
constexpr uint32_t SCN_CINEMA_FILE_CHAR_CREATE = 286871;
constexpr uint32_t SCN_CINEMA_FILE_CINEMATIC = 286872;

// The sequences' names in their files.
constexpr uint64_t SCN_CINEMA_SEQ_CHAR_SELECT = 0x5E1EC7;
constexpr uint64_t SCN_CINEMA_SEQ_CREATE_BASE = 0xBA5E;
constexpr uint64_t SCN_CINEMA_SEQ_CREATE_PROFESSION = 0x9F0F;
constexpr uint64_t SCN_CINEMA_SEQ_CINEMATIC = 0xC1E0;

// The archive path of a file id (FILE_ID_PATH_CHARS characters).
struct ScnCinemaFilePath {
    explicit ScnCinemaFilePath(uint32_t fileId) { FileConvertIdToPath(fileId, 0, text); }
    char16_t text[FILE_ID_PATH_CHARS];
};
