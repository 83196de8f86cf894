/*
 * Collects texts, voices and variants in memory and turns them into string files and text packs.
 * SetText tries the encoding at once but keeps the characters and the key; StringFileImage encodes
 * them again for each file and gives unset ids an empty record. The archive writes and the
 * manifest take their file counts from the largest id set, so all texts have to be set before
 * either is produced. Voices and variants are put in id order as they are set.
 */
#include "Engine/Text/TextWrite.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Engine/Text/TextPackSchema.h"
#include "Engine/Text/TextRecord.h"
#include "Engine/Text/TextStringFile.h"
#include "Services/File3/File.h"

CTextDataWriter::CTextDataWriter(uint32_t stringsPerFile, uint32_t firstFileId, uint32_t filesPerLanguage)
    : m_stringsPerFile(stringsPerFile), m_firstFileId(firstFileId), m_filesPerLanguage(filesPerLanguage) {
    ASSERT(stringsPerFile);
    // The sum is taken in 64 bits so that a large file count cannot wrap and pass the check.
    ASSERT(uint64_t{firstFileId} + uint64_t{TEXT_LANGUAGES} * filesPerLanguage <= FILE_ID_MAX_ENCODABLE);
}

bool CTextDataWriter::SetText(unsigned language, uint32_t textId, const char16_t* text, uint64_t key) {
    ASSERT(language < TEXT_LANGUAGES);
    // With 4 strings per file and 2 files per language, ids 0 to 7 pass; id 8 gives 8 / 4 = 2 and
    // would land in the next language's file ids.
    if (textId / m_stringsPerFile >= m_filesPerLanguage)
        return false;
    const unsigned length = StrLen(text);
    TArray<uint8_t> record;
    // The encoded record is thrown away: it only shows that the text can be written. A refusal
    // leaves an earlier text of the id in place.
    if (!TextWriteRecord(text, length, key, &record))
        return false;
    for (Text& existing : m_texts[language]) {
        if (existing.id == textId) {
            existing.key = key;
            existing.chars.Assign(text, length);
            return true;
        }
    }
    Text& added = m_texts[language].New();
    added.id = textId;
    added.key = key;
    added.chars.Assign(text, length);
    return true;
}

// Files below the largest id count even when they hold no text: with 4 strings per file, ids 1 and
// 9 give 9 / 4 + 1 = 3 files.
uint32_t CTextDataWriter::StringFileCount(unsigned language) const {
    uint32_t count = 0;
    for (const Text& text : m_texts[language]) {
        if (text.id / m_stringsPerFile + 1 > count)
            count = text.id / m_stringsPerFile + 1;
    }
    return count;
}

uint32_t CTextDataWriter::StringFileId(unsigned language, uint32_t file) const {
    return m_firstFileId + language * m_filesPerLanguage + file;
}

// Scans the language's texts once for each id of the file. SetText keeps ids unique, so at most
// one text matches. out is not touched until every record has been encoded.
bool CTextDataWriter::StringFileImage(unsigned language, uint32_t file, TArray<uint8_t>* out) const {
    TArray<uint8_t> records;
    for (uint32_t id = file * m_stringsPerFile; id < (file + 1) * m_stringsPerFile; ++id) {
        const Text* found = nullptr;
        for (const Text& text : m_texts[language]) {
            if (text.id == id)
                found = &text;
        }
        const bool written = found ? TextWriteRecord(found->chars.Data(), found->chars.Count(), found->key, &records)
                                   : TextWriteRecord(u"", 0, 0, &records);
        if (!written)
            return false;
    }
    out->Clear();
    TextWriteStringFile(true, records.Data(), records.Count(), out);
    return true;
}

// Stops at the first file that cannot be encoded; the files before it have already been handed to
// the archive.
bool CTextDataWriter::WriteStringFiles(IFileSystem* archive) const {
    TArray<uint8_t> bytes;
    for (unsigned language = 0; language < TEXT_LANGUAGES; ++language) {
        const uint32_t files = StringFileCount(language);
        for (uint32_t file = 0; file < files; ++file) {
            if (!StringFileImage(language, file, &bytes))
                return false;
            archive->Write(StringFileId(language, file), 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
        }
    }
    return true;
}

const TextPackManifest* CTextDataWriter::Manifest() {
    uint32_t total = 0;
    for (unsigned language = 0; language < TEXT_LANGUAGES; ++language)
        total += StringFileCount(language);
    // Both arrays get their full size before pointers into them are taken, since growing them
    // later could move the storage. Every call rebuilds them, so pointers read from an earlier
    // manifest may be stale afterwards.
    m_names.SetCount(total * FILE_ID_PATH_CHARS);
    m_refs.SetCount(total);
    uint32_t at = 0;
    for (unsigned language = 0; language < TEXT_LANGUAGES; ++language) {
        const uint32_t files = StringFileCount(language);
        // at runs on across languages: if the first has 2 files and the second 1, the second's
        // refs start at index 2.
        m_languages[language] = TextPackLanguage{files, files ? &m_refs[at] : nullptr};
        for (uint32_t file = 0; file < files; ++file, ++at) {
            char16_t* name = &m_names[at * FILE_ID_PATH_CHARS];
            FileConvertIdToPath(StringFileId(language, file), 0, name);
            m_refs[at].filename = name;
        }
    }
    m_manifest = TextPackManifest{m_stringsPerFile, TEXT_LANGUAGES, m_languages};
    return &m_manifest;
}

namespace {

// The index of the first entry whose text id is not below textId.
template <class T>
uint32_t LowerBound(const TArray<T>& entries, uint32_t textId) {
    // Entries before low are below textId, those from high on are not. For 5 in the ids 2, 5, 9:
    // mid 1 holds 5, so high becomes 1; mid 0 holds 2, so low becomes 1, the answer.
    uint32_t low = 0;
    uint32_t high = entries.Count();
    while (low < high) {
        const uint32_t mid = low + (high - low) / 2;
        if (entries[mid].textId < textId)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

void WritePack(uint32_t type, uint32_t chunk, const PackFieldDef* schema, const void* data, TArray<uint8_t>* out) {
    IPackFile* pack = PackFileCreateEmpty(type);
    pack->WriteChunk(chunk, 0, schema, data);
    out->Clear();
    pack->WriteToBuffer(out, PACK_BITNESS_DEFAULT);
    pack->Release();
}

}  // namespace

// The lower bound is either the id's own entry or the place where a new one keeps the array
// sorted.
void CTextDataWriter::SetVoice(uint32_t textId, uint32_t voiceId) {
    const uint32_t at = LowerBound(m_voices, textId);
    if (at < m_voices.Count() && m_voices[at].textId == textId)
        m_voices[at].voiceId = voiceId;
    else
        m_voices.InsertAt(at) = TextPackVoice{textId, voiceId};
}

void CTextDataWriter::SetVariant(uint32_t textId, const uint32_t* variantTextIds, uint32_t count) {
    const uint32_t at = LowerBound(m_variants, textId);
    if (at == m_variants.Count() || m_variants[at].textId != textId)
        m_variants.InsertAt(at).textId = textId;
    Variant& variant = m_variants[at];
    // Resizing replaces the list of an earlier call; a count of 0 keeps the entry with an empty
    // list.
    variant.ids.SetCount(count);
    for (uint32_t i = 0; i < count; ++i)
        variant.ids[i].textId = variantTextIds[i];
}

void CTextDataWriter::WriteManifestPack(TArray<uint8_t>* out) {
    WritePack(TEXT_PACK_MANIFEST_TYPE, TEXT_PACK_MANIFEST_CHUNK, TEXT_PACK_MANIFEST_V0, Manifest(), out);
}

void CTextDataWriter::WriteVoicesPack(TArray<uint8_t>* out) const {
    // The pack struct holds a non-const pointer, hence the cast; WritePack takes the whole as
    // const data.
    const TextPackVoices voices = {m_voices.Count(),
                                   m_voices.Count() ? const_cast<TextPackVoice*>(m_voices.Data()) : nullptr};
    WritePack(TEXT_PACK_VOICES_TYPE, TEXT_PACK_VOICES_CHUNK, TEXT_PACK_VOICES_V0, &voices, out);
}

void CTextDataWriter::WriteVariantsPack(TArray<uint8_t>* out) const {
    // These entries borrow the id lists of m_variants, and the array itself has to live until
    // WritePack returns.
    TArray<TextPackVariant> variants;
    variants.SetCount(m_variants.Count());
    for (uint32_t i = 0; i < m_variants.Count(); ++i) {
        const TArray<TextPackVariantId>& ids = m_variants[i].ids;
        variants[i] = TextPackVariant{m_variants[i].textId, ids.Count(),
                                      ids.Count() ? const_cast<TextPackVariantId*>(ids.Data()) : nullptr};
    }
    const TextPackVariants root = {variants.Count(), variants.Count() ? variants.Data() : nullptr};
    WritePack(TEXT_PACK_VARIANTS_TYPE, TEXT_PACK_VARIANTS_CHUNK, TEXT_PACK_VARIANTS_V0, &root, out);
}

void CTextDataWriter::WritePackFiles(IFileSystem* archive, uint32_t manifestFileId, uint32_t voicesFileId,
                                     uint32_t variantsFileId) {
    TArray<uint8_t> bytes;
    WriteManifestPack(&bytes);
    archive->Write(manifestFileId, 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
    WriteVoicesPack(&bytes);
    archive->Write(voicesFileId, 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
    WriteVariantsPack(&bytes);
    archive->Write(variantsFileId, 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
}
