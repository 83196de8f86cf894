#pragma once
// The cinema files of the screens before play, by archive file id: the
// character-select background, the character-create sequences (the base
// sequence and one per profession), and the client's own cinematic. vl2-cinegen writes them; the client loads them through
// the archive by these ids.

#include <cstdint>

#include "Services/File3/FileId.h"

constexpr uint32_t SCN_CINEMA_FILE_CHAR_SELECT = 0x99D8F;
// The character-create sequences: the base sequence of the race and sex
// steps, and one sequence per profession (1 to 9; slots 0 and 10 stay
// empty; profession 8 has a second file for the festival flag).
constexpr uint32_t SCN_CINEMA_FILE_CREATE_BASE = 0x2FFEF;
constexpr unsigned SCN_CINEMA_PROFESSION_SLOTS = 11;
constexpr uint32_t SCN_CINEMA_FILE_CREATE_PROFESSION[SCN_CINEMA_PROFESSION_SLOTS] = {
    0, 0x3008F, 0x301C1, 0x3005F, 0x30135, 0x30175, 0x3003B, 0x300C8, 0x300FD, 0x8FF7D, 0};
constexpr uint32_t SCN_CINEMA_FILE_CREATE_PROFESSION_8_FESTIVAL = 0x30101;
// The client's own cinematic.
constexpr uint32_t SCN_CINEMA_FILE_CINEMATIC = 286872;
// The courier's delivery the game plays when a parcel arrives.
constexpr uint32_t SCN_CINEMA_FILE_PARCEL = 0x10239D6;

// The sequences' names in their files.
constexpr uint64_t SCN_CINEMA_SEQ_CHAR_SELECT = 0x5E1EC7;
constexpr uint64_t SCN_CINEMA_SEQ_CREATE_BASE = 0xBA5E;
constexpr uint64_t SCN_CINEMA_SEQ_CREATE_PROFESSION = 0x9F0F;
constexpr uint64_t SCN_CINEMA_SEQ_CINEMATIC = 0xC1E0;
constexpr uint64_t SCN_CINEMA_SEQ_PARCEL = 0x9A2CE1;

// The actors the sequences stage, by name code (a model content's character
// token): the select background's character of each race slot (the tokens
// of "ActorPellik", "ActorGrovak", "ActorMarren", "ActorVessk" and
// "ActorThornel"), the creation's doll ("CreateDoll") and pet
// ("CreatePet"); and the creation's race query ("QueryRace").
constexpr unsigned SCN_CINEMA_RACE_SLOTS = 5;
constexpr uint64_t SCN_CINEMA_ACTOR_SELECT_RACE[SCN_CINEMA_RACE_SLOTS] = {
    0x2D2C616127D061, 0x2C367C8F27D061, 0x38B2905B27D061, 0x173996D27D061, 0x615D27A2927D061};
constexpr uint64_t SCN_CINEMA_ACTOR_CREATE_DOLL = 0x18C790B409643;
constexpr uint64_t SCN_CINEMA_ACTOR_CREATE_PET = 0x142C0B409643;
constexpr uint64_t SCN_CINEMA_QUERY_RACE = 0x518659916B1;

// The archive path of a file id (FILE_ID_PATH_CHARS characters).
struct ScnCinemaFilePath {
    explicit ScnCinemaFilePath(uint32_t fileId) { FileConvertIdToPath(fileId, 0, text); }
    char16_t text[FILE_ID_PATH_CHARS];
};
