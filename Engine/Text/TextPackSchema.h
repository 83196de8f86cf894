#pragma once
// The chunk schemas of the text pack files (TextPack.h): every chunk type
// has one version, 0. The writer (TextWrite.h) and the loader share them.

#include "Engine/Text/TextPack.h"
#include "Services/Packfile/Packfile.h"

constexpr uint32_t TEXT_PACK_MANIFEST_TYPE = PackFourCC("txtm");
constexpr uint32_t TEXT_PACK_MANIFEST_CHUNK = PackFourCC("txtm");
constexpr uint32_t TEXT_PACK_VOICES_TYPE = PackFourCC("txtv");
constexpr uint32_t TEXT_PACK_VOICES_CHUNK = PackFourCC("txtv");
constexpr uint32_t TEXT_PACK_VARIANTS_TYPE = PackFourCC("txtV");
constexpr uint32_t TEXT_PACK_VARIANTS_CHUNK = PackFourCC("vari");
constexpr uint32_t TEXT_PACK_PASSWORDS_CHUNK = PackFourCC("txtp");

inline constexpr PackFieldDef TEXT_PACK_FILE_REF_V0[] = {
    PackField(PACK_FIELD_FILEREF, "filename"),
    PackFieldEnd("TextPackFileRef", 4),
};
PACK_SCHEMA_CHECK(TextPackFileRef, TEXT_PACK_FILE_REF_V0);

inline constexpr PackFieldDef TEXT_PACK_LANGUAGE_V0[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "filenames", TEXT_PACK_FILE_REF_V0),
    PackFieldEnd("TextPackLanguage", 8),
};
PACK_SCHEMA_CHECK(TextPackLanguage, TEXT_PACK_LANGUAGE_V0);

inline constexpr PackFieldDef TEXT_PACK_MANIFEST_V0[] = {
    PackField(PACK_FIELD_DWORD, "stringsPerFile"),
    PackFieldRef(PACK_FIELD_ARRAY, "languages", TEXT_PACK_LANGUAGE_V0),
    PackFieldEnd("TextPackManifest", 12),
};
PACK_SCHEMA_CHECK(TextPackManifest, TEXT_PACK_MANIFEST_V0);

inline constexpr PackFieldDef TEXT_PACK_VOICE_V0[] = {
    PackField(PACK_FIELD_DWORD, "textId"),
    PackField(PACK_FIELD_DWORD, "voiceId"),
    PackFieldEnd("TextPackVoice", 8),
};
PACK_SCHEMA_CHECK(TextPackVoice, TEXT_PACK_VOICE_V0);

inline constexpr PackFieldDef TEXT_PACK_VOICES_V0[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "voices", TEXT_PACK_VOICE_V0),
    PackFieldEnd("TextPackVoices", 8),
};
PACK_SCHEMA_CHECK(TextPackVoices, TEXT_PACK_VOICES_V0);

inline constexpr PackFieldDef TEXT_PACK_VARIANT_ID_V0[] = {
    PackField(PACK_FIELD_DWORD, "textId"),
    PackFieldEnd("TextPackVariantId", 4),
};
PACK_SCHEMA_CHECK(TextPackVariantId, TEXT_PACK_VARIANT_ID_V0);

inline constexpr PackFieldDef TEXT_PACK_VARIANT_V0[] = {
    PackField(PACK_FIELD_DWORD, "textId"),
    PackFieldRef(PACK_FIELD_ARRAY, "variantTextIds", TEXT_PACK_VARIANT_ID_V0),
    PackFieldEnd("TextPackVariant", 12),
};
PACK_SCHEMA_CHECK(TextPackVariant, TEXT_PACK_VARIANT_V0);

inline constexpr PackFieldDef TEXT_PACK_VARIANTS_V0[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "variants", TEXT_PACK_VARIANT_V0),
    PackFieldEnd("TextPackVariants", 8),
};
PACK_SCHEMA_CHECK(TextPackVariants, TEXT_PACK_VARIANTS_V0);

inline constexpr PackFieldDef TEXT_PACK_PASSWORD_V0[] = {
    PackField(PACK_FIELD_DWORD, "textId"),
    PackField(PACK_FIELD_QWORD, "password"),
    PackFieldEnd("TextPackPassword", 12),
};
PACK_SCHEMA_CHECK(TextPackPassword, TEXT_PACK_PASSWORD_V0);

inline constexpr PackFieldDef TEXT_PACK_PASSWORDS_V0[] = {
    PackField(PACK_FIELD_DWORD, "stringCount"),
    PackFieldRef(PACK_FIELD_ARRAY, "passwords", TEXT_PACK_PASSWORD_V0),
    PackFieldEnd("TextPackPasswords", 12),
};
PACK_SCHEMA_CHECK(TextPackPasswords, TEXT_PACK_PASSWORDS_V0);

inline constexpr PackVersion TEXT_PACK_MANIFEST_VERSIONS[] = {{TEXT_PACK_MANIFEST_V0, nullptr, 0}};
inline constexpr PackVersion TEXT_PACK_VOICES_VERSIONS[] = {{TEXT_PACK_VOICES_V0, nullptr, 0}};
inline constexpr PackVersion TEXT_PACK_VARIANTS_VERSIONS[] = {{TEXT_PACK_VARIANTS_V0, nullptr, 0}};
inline constexpr PackVersion TEXT_PACK_PASSWORDS_VERSIONS[] = {{TEXT_PACK_PASSWORDS_V0, nullptr, 0}};

// The three files the loader opens, in its order.
enum TextPackKind : unsigned {
    TEXT_PACK_KIND_MANIFEST,
    TEXT_PACK_KIND_VOICES,
    TEXT_PACK_KIND_VARIANTS,
    TEXT_PACK_KINDS,
};

// Checks a pack file of the given file type as a file of the kind (its type,
// its chunk at version 0 and fitting the schema) and locks the chunk: its
// root struct, or null with the reason logged under fileId. The caller
// unlocks the kind's chunk (TextPackChunkCode) before releasing the pack.
const void* TextPackLockChunk(IPackFile* pack, uint32_t fileType, TextPackKind kind, uint32_t fileId);
uint32_t TextPackChunkCode(TextPackKind kind);
