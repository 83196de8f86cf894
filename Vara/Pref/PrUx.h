/*
 * Describes each past record as a table of named, typed fields, closed by an entry with the
 * record's name and packed size. The tables let a stored record be converted by field name and let
 * the upgrade functions find offsets. Runs of fields shared by several versions are macros,
 * undefined once their tables are built, and compile-time checks compare every table's fields with
 * its declared size. Field order is the stored layout, so an existing table must keep matching the
 * packs already written.
 */
#pragma once
// The older layouts of the interface's three chunks ('uxac' 0-11, 'uxch' 0,
// 'uxlc' 0-5) and the upgrade functions that finish a step where the
// conversion by field name cannot: values that a new field starts with,
// fields whose width changed, and values an older client stored wrongly.

#include "Services/Packfile/Packfile.h"
#include "Services/Packfile/PfSchema.h"

// Fields the account record had since version 0, in order, before the
// fields later versions inserted between them.
#define PREF_UX_ACCOUNT_CAMERA_V0                                                                    \
    PackField(PACK_FIELD_BYTE, "clockMode"), PackField(PACK_FIELD_WORD, "cameraDistance")
// Kept apart from the camera run because later versions put further camera fields between the two.
#define PREF_UX_ACCOUNT_FILTERS_V0                                                                   \
    PackField(PACK_FIELD_BYTE, "guildRosterFilter"), PackField(PACK_FIELD_BYTE, "pvpServerFilter")

// Records are packed without padding: 4 + 1 + 2 + 1 + 1 + 1 + 1 + 2 = 13 bytes. The number in the
// end entry is that sum.
inline constexpr PackFieldDef PREF_PACK_UX_ACCOUNT_V0[] = {
    PackField(PACK_FIELD_DWORD, "flags"), PREF_UX_ACCOUNT_CAMERA_V0,
    PackField(PACK_FIELD_BYTE, "cameraRotation"), PackField(PACK_FIELD_BYTE, "cameraShift"),
    PREF_UX_ACCOUNT_FILTERS_V0, PackField(PACK_FIELD_WORD, "worldMapFilterBits"),
    PackFieldEnd("PrefPackUxAccount", 13),
};
// teamColorMode goes in before worldMapFilterBits, which moves from offset 11 to 12.
// PrefUxAccountUpgrade1 gives the new field its start value.
inline constexpr PackFieldDef PREF_PACK_UX_ACCOUNT_V1[] = {
    PackField(PACK_FIELD_DWORD, "flags"), PREF_UX_ACCOUNT_CAMERA_V0,
    PackField(PACK_FIELD_BYTE, "cameraRotation"), PackField(PACK_FIELD_BYTE, "cameraShift"),
    PREF_UX_ACCOUNT_FILTERS_V0, PackField(PACK_FIELD_BYTE, "teamColorMode"),
    PackField(PACK_FIELD_WORD, "worldMapFilterBits"), PackFieldEnd("PrefPackUxAccount", 14),
};
// The array takes 8 bytes in the record whatever its length, so 14 becomes 22; its elements lie
// outside the record. No upgrade function is declared for this step, which rests on the conversion
// by name.
inline constexpr PackFieldDef PREF_PACK_UX_ACCOUNT_V2[] = {
    PackField(PACK_FIELD_DWORD, "flags"), PREF_UX_ACCOUNT_CAMERA_V0,
    PackField(PACK_FIELD_BYTE, "cameraRotation"), PackField(PACK_FIELD_BYTE, "cameraShift"),
    PREF_UX_ACCOUNT_FILTERS_V0, PackField(PACK_FIELD_BYTE, "teamColorMode"),
    PackField(PACK_FIELD_WORD, "worldMapFilterBits"),
    PackFieldRef(PACK_FIELD_ARRAY, "achievements", PACK_SCHEMA_DWORD), PackFieldEnd("PrefPackUxAccount", 22),
};
// From version 3 the flags are 64 bits; 4 and 5 append a field each.
#define PREF_UX_ACCOUNT_V3_FIELDS                                                                    \
    PackField(PACK_FIELD_QWORD, "flags"), PREF_UX_ACCOUNT_CAMERA_V0,                                  \
        PackField(PACK_FIELD_BYTE, "cameraRotation"), PackField(PACK_FIELD_BYTE, "cameraShift"),      \
        PREF_UX_ACCOUNT_FILTERS_V0, PackField(PACK_FIELD_BYTE, "teamColorMode")
// A run of its own so that version 6 can insert a field in front of it.
#define PREF_UX_ACCOUNT_TAIL_V3                                                                      \
    PackField(PACK_FIELD_WORD, "worldMapFilterBits"),                                                 \
        PackFieldRef(PACK_FIELD_ARRAY, "achievements", PACK_SCHEMA_DWORD)
// The wider flags add 4 bytes, 22 to 26, and shift every later field by 4. An offset from the
// version 2 table is therefore wrong for this record.
inline constexpr PackFieldDef PREF_PACK_UX_ACCOUNT_V3[] = {
    PREF_UX_ACCOUNT_V3_FIELDS, PREF_UX_ACCOUNT_TAIL_V3, PackFieldEnd("PrefPackUxAccount", 26)};
// The new field lies at offset 26, after all the others, so no earlier offset changes.
inline constexpr PackFieldDef PREF_PACK_UX_ACCOUNT_V4[] = {
    PREF_UX_ACCOUNT_V3_FIELDS, PREF_UX_ACCOUNT_TAIL_V3, PackField(PACK_FIELD_BYTE, "groundTargetingMode"),
    PackFieldEnd("PrefPackUxAccount", 27)};
// contentDirectionMode follows at offset 27. Neither this step nor the one before it has an
// upgrade function.
inline constexpr PackFieldDef PREF_PACK_UX_ACCOUNT_V5[] = {
    PREF_UX_ACCOUNT_V3_FIELDS, PREF_UX_ACCOUNT_TAIL_V3, PackField(PACK_FIELD_BYTE, "groundTargetingMode"),
    PackField(PACK_FIELD_BYTE, "contentDirectionMode"), PackFieldEnd("PrefPackUxAccount", 28)};
// Version 6 inserts the team scale mode; 7 has the same layout.
inline constexpr PackFieldDef PREF_PACK_UX_ACCOUNT_V6[] = {
    PREF_UX_ACCOUNT_V3_FIELDS, PackField(PACK_FIELD_BYTE, "teamScaleMode"), PREF_UX_ACCOUNT_TAIL_V3,
    PackField(PACK_FIELD_BYTE, "groundTargetingMode"), PackField(PACK_FIELD_BYTE, "contentDirectionMode"),
    PackFieldEnd("PrefPackUxAccount", 29)};
// Written out in full because cameraOcclusionDetection falls inside the run that versions 3 to 6
// share, between cameraShift and the filters. With streamingMode the record grows by two bytes,
// from 29 to 31. This is the only account layout here that has streamingMode.
inline constexpr PackFieldDef PREF_PACK_UX_ACCOUNT_V8[] = {
    PackField(PACK_FIELD_QWORD, "flags"), PREF_UX_ACCOUNT_CAMERA_V0,
    PackField(PACK_FIELD_BYTE, "cameraRotation"), PackField(PACK_FIELD_BYTE, "cameraShift"),
    PackField(PACK_FIELD_BYTE, "cameraOcclusionDetection"), PREF_UX_ACCOUNT_FILTERS_V0,
    PackField(PACK_FIELD_BYTE, "streamingMode"), PackField(PACK_FIELD_BYTE, "teamColorMode"),
    PackField(PACK_FIELD_BYTE, "teamScaleMode"), PREF_UX_ACCOUNT_TAIL_V3,
    PackField(PACK_FIELD_BYTE, "groundTargetingMode"), PackField(PACK_FIELD_BYTE, "contentDirectionMode"),
    PackFieldEnd("PrefPackUxAccount", 31)};
// Drops streamingMode and adds cameraDollySensitivity, cameraFov and cameraShiftVertical: 31 - 1 +
// 3 = 33. PrefUxAccountUpgrade9 fills the three new fields.
inline constexpr PackFieldDef PREF_PACK_UX_ACCOUNT_V9[] = {
    PackField(PACK_FIELD_QWORD, "flags"), PREF_UX_ACCOUNT_CAMERA_V0,
    PackField(PACK_FIELD_BYTE, "cameraDollySensitivity"), PackField(PACK_FIELD_BYTE, "cameraFov"),
    PackField(PACK_FIELD_BYTE, "cameraRotation"), PackField(PACK_FIELD_BYTE, "cameraShift"),
    PackField(PACK_FIELD_BYTE, "cameraShiftVertical"), PackField(PACK_FIELD_BYTE, "cameraOcclusionDetection"),
    PREF_UX_ACCOUNT_FILTERS_V0, PackField(PACK_FIELD_BYTE, "teamColorMode"),
    PackField(PACK_FIELD_BYTE, "teamScaleMode"), PREF_UX_ACCOUNT_TAIL_V3,
    PackField(PACK_FIELD_BYTE, "groundTargetingMode"), PackField(PACK_FIELD_BYTE, "contentDirectionMode"),
    PackFieldEnd("PrefPackUxAccount", 33)};
// Version 10 inserts the near vertical shift; 11 has the same layout, and
// 12 (PrChunks.h) appends the floater mode.
inline constexpr PackFieldDef PREF_PACK_UX_ACCOUNT_V10[] = {
    PackField(PACK_FIELD_QWORD, "flags"), PREF_UX_ACCOUNT_CAMERA_V0,
    PackField(PACK_FIELD_BYTE, "cameraDollySensitivity"), PackField(PACK_FIELD_BYTE, "cameraFov"),
    PackField(PACK_FIELD_BYTE, "cameraRotation"), PackField(PACK_FIELD_BYTE, "cameraShift"),
    PackField(PACK_FIELD_BYTE, "cameraShiftVertical"), PackField(PACK_FIELD_BYTE, "cameraShiftVerticalNear"),
    PackField(PACK_FIELD_BYTE, "cameraOcclusionDetection"), PREF_UX_ACCOUNT_FILTERS_V0,
    PackField(PACK_FIELD_BYTE, "teamColorMode"), PackField(PACK_FIELD_BYTE, "teamScaleMode"),
    PREF_UX_ACCOUNT_TAIL_V3, PackField(PACK_FIELD_BYTE, "groundTargetingMode"),
    PackField(PACK_FIELD_BYTE, "contentDirectionMode"), PackFieldEnd("PrefPackUxAccount", 34)};
#undef PREF_UX_ACCOUNT_CAMERA_V0
#undef PREF_UX_ACCOUNT_FILTERS_V0
#undef PREF_UX_ACCOUNT_V3_FIELDS
#undef PREF_UX_ACCOUNT_TAIL_V3

// A fixed array is stored inside the record, unlike the counted arrays: 1 + 1 + 8 * 2 = 18 bytes.
// In this layout inventoryBagState is a single byte, which PrefUxCharUpgrade1 widens.
inline constexpr PackFieldDef PREF_PACK_UX_CHAR_V0[] = {
    PackField(PACK_FIELD_BYTE, "flags"),
    PackField(PACK_FIELD_BYTE, "inventoryBagState"),
    PackFieldRef(PACK_FIELD_FIXED_ARRAY, "dyeFavorites", PACK_SCHEMA_WORD, 8),
    PackFieldEnd("PrefPackUxChar", 18),
};

// Together 9 bytes: 1 for the version and 8 for the array field. The hash's own bytes lie outside
// the record, so its length does not affect the sizes below.
#define PREF_UX_LOCAL_LOGIN_V0                                                                       \
    PackField(PACK_FIELD_BYTE, "passwordVersion"), PackFieldRef(PACK_FIELD_ARRAY, "passwordHash", PACK_SCHEMA_BYTE)
#define PREF_UX_LOCAL_LANGUAGE_V0                                                                    \
    PackField(PACK_FIELD_BYTE, "languageText"), PackField(PACK_FIELD_BYTE, "languageAudio"),          \
        PackField(PACK_FIELD_BYTE, "territory")
// The string field counts as 4 bytes, a pointer in the packed 32-bit form: 1 + 9 + 4 + 3 = 17.
inline constexpr PackFieldDef PREF_PACK_UX_LOCAL_V0[] = {
    PackField(PACK_FIELD_BYTE, "flags"), PREF_UX_LOCAL_LOGIN_V0, PackField(PACK_FIELD_WSTRING, "email"),
    PREF_UX_LOCAL_LANGUAGE_V0, PackFieldEnd("PrefPackUxLocal", 17)};
// uiScale is appended, so only the size changes, from 17 to 18.
inline constexpr PackFieldDef PREF_PACK_UX_LOCAL_V1[] = {
    PackField(PACK_FIELD_BYTE, "flags"), PREF_UX_LOCAL_LOGIN_V0, PackField(PACK_FIELD_WSTRING, "email"),
    PREF_UX_LOCAL_LANGUAGE_V0, PackField(PACK_FIELD_BYTE, "uiScale"), PackFieldEnd("PrefPackUxLocal", 18)};
// provider goes in after email and pushes the language fields and uiScale on by 4 bytes, giving
// 22. There is no upgrade function for this step; the one to version 3 sets the field to an empty
// string.
inline constexpr PackFieldDef PREF_PACK_UX_LOCAL_V2[] = {
    PackField(PACK_FIELD_BYTE, "flags"), PREF_UX_LOCAL_LOGIN_V0, PackField(PACK_FIELD_WSTRING, "email"),
    PackField(PACK_FIELD_WSTRING, "provider"), PREF_UX_LOCAL_LANGUAGE_V0, PackField(PACK_FIELD_BYTE, "uiScale"),
    PackFieldEnd("PrefPackUxLocal", 22)};
// From email to the end of version 3. Versions 4 and 5 put their new fields before or after this
// run, so changing it would alter three stored layouts at once.
#define PREF_UX_LOCAL_TAIL_V3                                                                        \
    PackField(PACK_FIELD_WSTRING, "email"), PackField(PACK_FIELD_WSTRING, "provider"),                \
        PREF_UX_LOCAL_LANGUAGE_V0, PackField(PACK_FIELD_BYTE, "uiScale"),                             \
        PackField(PACK_FIELD_BYTE, "achievementSortOrder"), PackField(PACK_FIELD_BYTE, "achWatchListSortOrder")
// The two sort orders at the end add one byte each: 22 + 2 = 24.
inline constexpr PackFieldDef PREF_PACK_UX_LOCAL_V3[] = {
    PackField(PACK_FIELD_BYTE, "flags"), PREF_UX_LOCAL_LOGIN_V0, PREF_UX_LOCAL_TAIL_V3,
    PackFieldEnd("PrefPackUxLocal", 24)};
// The new fields stand directly after flags, so everything behind them moves by 4 + 1 = 5 bytes,
// and 24 becomes 29. Conversion matches names, not positions, so the move needs no code of its
// own.
inline constexpr PackFieldDef PREF_PACK_UX_LOCAL_V4[] = {
    PackField(PACK_FIELD_BYTE, "flags"), PackField(PACK_FIELD_STRING, "cligateName"),
    PackField(PACK_FIELD_BYTE, "varaDatacenter"), PREF_UX_LOCAL_LOGIN_V0, PREF_UX_LOCAL_TAIL_V3,
    PackFieldEnd("PrefPackUxLocal", 29)};
// Appends streamingMode, 29 + 1 = 30. PrefUxLocalUpgrade5 starts it at 1.
inline constexpr PackFieldDef PREF_PACK_UX_LOCAL_V5[] = {
    PackField(PACK_FIELD_BYTE, "flags"), PackField(PACK_FIELD_STRING, "cligateName"),
    PackField(PACK_FIELD_BYTE, "varaDatacenter"), PREF_UX_LOCAL_LOGIN_V0, PREF_UX_LOCAL_TAIL_V3,
    PackField(PACK_FIELD_BYTE, "streamingMode"), PackFieldEnd("PrefPackUxLocal", 30)};
#undef PREF_UX_LOCAL_LOGIN_V0
#undef PREF_UX_LOCAL_LANGUAGE_V0
#undef PREF_UX_LOCAL_TAIL_V3

// The 4 is the pointer size, so the declared sizes hold for the 32-bit form whatever the build's
// own pointers are. A left-out field or a wrong width stops the build with the table's name. Order
// is not covered: swapping cameraRotation and cameraShift gives the same sum.
#define PREF_UX_SIZE_CHECK(schema) \
    static_assert(PackStructSize(schema, 4) == PackSchemaEnd(schema).arrayCount, #schema)
// Every table above has its line here, and a new one needs its own. Account versions 7 and 11 have
// none because they use the tables of 6 and 10.
PREF_UX_SIZE_CHECK(PREF_PACK_UX_ACCOUNT_V0);
PREF_UX_SIZE_CHECK(PREF_PACK_UX_ACCOUNT_V1);
PREF_UX_SIZE_CHECK(PREF_PACK_UX_ACCOUNT_V2);
PREF_UX_SIZE_CHECK(PREF_PACK_UX_ACCOUNT_V3);
PREF_UX_SIZE_CHECK(PREF_PACK_UX_ACCOUNT_V4);
PREF_UX_SIZE_CHECK(PREF_PACK_UX_ACCOUNT_V5);
PREF_UX_SIZE_CHECK(PREF_PACK_UX_ACCOUNT_V6);
PREF_UX_SIZE_CHECK(PREF_PACK_UX_ACCOUNT_V8);
PREF_UX_SIZE_CHECK(PREF_PACK_UX_ACCOUNT_V9);
PREF_UX_SIZE_CHECK(PREF_PACK_UX_ACCOUNT_V10);
PREF_UX_SIZE_CHECK(PREF_PACK_UX_CHAR_V0);
PREF_UX_SIZE_CHECK(PREF_PACK_UX_LOCAL_V0);
PREF_UX_SIZE_CHECK(PREF_PACK_UX_LOCAL_V1);
PREF_UX_SIZE_CHECK(PREF_PACK_UX_LOCAL_V2);
PREF_UX_SIZE_CHECK(PREF_PACK_UX_LOCAL_V3);
PREF_UX_SIZE_CHECK(PREF_PACK_UX_LOCAL_V4);
PREF_UX_SIZE_CHECK(PREF_PACK_UX_LOCAL_V5);
#undef PREF_UX_SIZE_CHECK

// The upgrade functions, each finishing the step into its version.
void PrefUxAccountUpgrade1(void*, const void* oldData, void* newData, CTempHeap* heap);
// The number in a name is the version the step arrives at: this one reads a version 2 record and
// completes a version 3 one.
void PrefUxAccountUpgrade3(void*, const void* oldData, void* newData, CTempHeap* heap);
// Old and new records share the version 6 table here, since only a value changes and not the
// layout.
void PrefUxAccountUpgrade7(void*, const void* oldData, void* newData, CTempHeap* heap);
void PrefUxAccountUpgrade9(void*, const void* oldData, void* newData, CTempHeap* heap);
// Builds on the step before it: a version 8 record gets cameraShiftVertical 2 on the way to 9, and
// this step turns that into 20.
void PrefUxAccountUpgrade10(void*, const void* oldData, void* newData, CTempHeap* heap);
void PrefUxAccountUpgrade11(void*, const void* oldData, void* newData, CTempHeap* heap);
void PrefUxCharUpgrade1(void*, const void* oldData, void* newData, CTempHeap* heap);
void PrefUxLocalUpgrade1(void*, const void* oldData, void* newData, CTempHeap* heap);
// This step and the next allocate their empty strings from the heap; the other functions leave it
// unused.
void PrefUxLocalUpgrade3(void*, const void* oldData, void* newData, CTempHeap* heap);
void PrefUxLocalUpgrade4(void*, const void* oldData, void* newData, CTempHeap* heap);
void PrefUxLocalUpgrade5(void*, const void* oldData, void* newData, CTempHeap* heap);
