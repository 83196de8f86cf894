#pragma once
// The text pack files: the manifest of the string files (archive file
// 144791, type and chunk 'txtm'), the voice table (286849, 'txtv') and the
// variant table (286847, type 'txtV', chunk 'vari'). A fourth chunk type,
// 'txtp', has a schema but is never read.
//
// The structs are the chunks as the pack-file reader hands them over: the
// 64-bit layout (8-byte pointers) of the files' packed structs.

#include <cstdint>

constexpr uint32_t TEXT_PACK_MANIFEST_FILE_ID = 144791;
constexpr uint32_t TEXT_PACK_VOICES_FILE_ID = 286849;
constexpr uint32_t TEXT_PACK_VARIANTS_FILE_ID = 286847;

#pragma pack(push, 1)
// A string file: its encoded archive file name (FileId.h).
struct TextPackFileRef {
    const char16_t* filename;
};
struct TextPackLanguage {
    uint32_t filenameCount;
    TextPackFileRef* filenames;  // one per string file, in string order
};
struct TextPackManifest {
    uint32_t stringsPerFile;
    uint32_t languageCount;
    TextPackLanguage* languages;  // index = language id
};
struct TextPackVoice {
    uint32_t textId;
    uint32_t voiceId;
};
struct TextPackVoices {
    uint32_t voiceCount;
    TextPackVoice* voices;  // sorted by text id
};
struct TextPackVariantId {
    uint32_t textId;
};
struct TextPackVariant {
    uint32_t textId;
    uint32_t variantTextIdCount;
    TextPackVariantId* variantTextIds;  // read as consecutive pairs
};
struct TextPackVariants {
    uint32_t variantCount;
    TextPackVariant* variants;  // sorted by text id
};
struct TextPackPassword {
    uint32_t textId;
    uint64_t password;
};
struct TextPackPasswords {
    uint32_t stringCount;
    uint32_t passwordCount;
    TextPackPassword* passwords;
};
#pragma pack(pop)
static_assert(sizeof(TextPackManifest) == 16);
static_assert(sizeof(TextPackVariant) == 16);

// The voice of a text id (binary search), or 0.
uint32_t TextGetVoiceId(uint32_t textId);
// Both outputs start at 0; for an entry of the id, first is its id 2 * index
// and, when wantSecond, second its id 2 * index + 1, each when it exists.
void TextGetVariant(uint32_t textId, uint32_t index, bool wantSecond, uint32_t* first, uint32_t* second);
// The voice id as first (second 0), or when there is none, the variant.
void TextGetVoiceOrVariant(uint32_t textId, uint32_t index, bool wantSecond, uint32_t* first, uint32_t* second);

// The tables the lookups read (the text pack files install theirs; null: none).
void TextSetPackTables(const TextPackVoices* voices, const TextPackVariants* variants);

// Opens the three text pack files of the file layer by archive file id (a
// file opened by an earlier call stays open), then installs the voice and
// variant tables on the calling thread's text context, fills its string
// cache from the manifest and makes the cache the active string source.
// False, with the id of the first file that failed, when a file is missing,
// is of another pack-file type, lacks its chunk or holds a damaged manifest;
// languageMask then keeps its value. Else languageMask gets the languages
// with string files.
bool TextLoadPackFiles(uint32_t manifestFileId, uint32_t voicesFileId, uint32_t variantsFileId,
                       uint32_t* languageMask, uint32_t* failedFileId = nullptr);
// Releases the pack files and their chunks (shutdown; contexts whose tables
// point into them must have dropped them or be gone).
void TextReleasePackFiles();
