#pragma once
// Writing text data: the string files of every language (TextStringFile.h)
// and the text pack files (TextPack.h: the manifest that names the string
// files, the voice table and the variant table), for tools and tests. Texts
// are set by language and id; ids without a text get empty records.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Text/TextDecode.h"
#include "Engine/Text/TextPack.h"

class IFileSystem;

class CTextDataWriter {
public:
    // String file i of language L gets the archive file id
    // firstFileId + L * filesPerLanguage + i.
    CTextDataWriter(uint32_t stringsPerFile, uint32_t firstFileId, uint32_t filesPerLanguage);
    CTextDataWriter(const CTextDataWriter&) = delete;
    CTextDataWriter& operator=(const CTextDataWriter&) = delete;

    // The text of an id in a language, enciphered under key unless it is 0.
    // False when the text cannot be a record (a 0 unit, too long) or the
    // language's files cannot hold the id.
    bool SetText(unsigned language, uint32_t textId, const char16_t* text, uint64_t key = 0);

    // Writes every language's string files into the archive (files up to
    // the language's largest id; a language without texts has none).
    bool WriteStringFiles(IFileSystem* archive) const;
    // The same files one by one, for a writer of another store: how many a
    // language has, the archive file id of one, and its bytes (false when
    // a text cannot be a record).
    uint32_t StringFileCount(unsigned language) const;
    uint32_t StringFileId(unsigned language, uint32_t file) const;
    bool StringFileImage(unsigned language, uint32_t file, TArray<uint8_t>* out) const;

    // The voice of a text id, and the variant ids of one (read as pairs).
    // Setting an id again replaces its entry.
    void SetVoice(uint32_t textId, uint32_t voiceId);
    void SetVariant(uint32_t textId, const uint32_t* variantTextIds, uint32_t count);

    // The manifest of the files WriteStringFiles writes; it points into
    // this writer and lives as long as it.
    const TextPackManifest* Manifest();

    // The three text pack files as images (32-bit layout, with their chunk
    // schemas), and all three written into the archive under the ids
    // (TEXT_PACK_*_FILE_ID unless the caller picks others).
    void WriteManifestPack(TArray<uint8_t>* out);
    void WriteVoicesPack(TArray<uint8_t>* out) const;
    void WriteVariantsPack(TArray<uint8_t>* out) const;
    void WritePackFiles(IFileSystem* archive, uint32_t manifestFileId = TEXT_PACK_MANIFEST_FILE_ID,
                        uint32_t voicesFileId = TEXT_PACK_VOICES_FILE_ID,
                        uint32_t variantsFileId = TEXT_PACK_VARIANTS_FILE_ID);

private:
    struct Text {
        uint32_t id;
        uint64_t key;
        TArray<char16_t> chars;
    };
    uint32_t m_stringsPerFile;
    uint32_t m_firstFileId;
    uint32_t m_filesPerLanguage;
    struct Variant {
        uint32_t textId;
        TArray<TextPackVariantId> ids;
    };

    TArray<Text> m_texts[TEXT_LANGUAGES];
    TArray<TextPackVoice> m_voices;  // sorted by text id
    TArray<Variant> m_variants;      // sorted by text id
    TArray<char16_t> m_names;
    TArray<TextPackFileRef> m_refs;
    TextPackLanguage m_languages[TEXT_LANGUAGES] = {};
    TextPackManifest m_manifest = {};
};
