#include "Engine/Text/TextWrite.h"

#include "Core/Basics/Assert.h"
#include "Engine/Text/TextRecord.h"
#include "Engine/Text/TextStringFile.h"
#include "Services/File3/File.h"

CTextDataWriter::CTextDataWriter(uint32_t stringsPerFile, uint32_t firstFileId, uint32_t filesPerLanguage)
    : m_stringsPerFile(stringsPerFile), m_firstFileId(firstFileId), m_filesPerLanguage(filesPerLanguage) {
    ASSERT(stringsPerFile);
    ASSERT(uint64_t{firstFileId} + uint64_t{TEXT_LANGUAGES} * filesPerLanguage <= FILE_ID_MAX_ENCODABLE);
}

bool CTextDataWriter::SetText(unsigned language, uint32_t textId, const char16_t* text, uint64_t key) {
    ASSERT(language < TEXT_LANGUAGES);
    if (textId / m_stringsPerFile >= m_filesPerLanguage)
        return false;
    const unsigned length = StrLen(text);
    TArray<uint8_t> record;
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

uint32_t CTextDataWriter::FileCount(unsigned language) const {
    uint32_t count = 0;
    for (const Text& text : m_texts[language]) {
        if (text.id / m_stringsPerFile + 1 > count)
            count = text.id / m_stringsPerFile + 1;
    }
    return count;
}

uint32_t CTextDataWriter::FileId(unsigned language, uint32_t file) const {
    return m_firstFileId + language * m_filesPerLanguage + file;
}

bool CTextDataWriter::WriteStringFiles(IFileSystem* archive) const {
    for (unsigned language = 0; language < TEXT_LANGUAGES; ++language) {
        const uint32_t files = FileCount(language);
        for (uint32_t file = 0; file < files; ++file) {
            TArray<uint8_t> records;
            for (uint32_t id = file * m_stringsPerFile; id < (file + 1) * m_stringsPerFile; ++id) {
                const Text* found = nullptr;
                for (const Text& text : m_texts[language]) {
                    if (text.id == id)
                        found = &text;
                }
                const bool written = found ? TextWriteRecord(found->chars.Data(), found->chars.Count(), found->key,
                                                             &records)
                                           : TextWriteRecord(u"", 0, 0, &records);
                if (!written)
                    return false;
            }
            TArray<uint8_t> bytes;
            TextWriteStringFile(true, records.Data(), records.Count(), &bytes);
            archive->Write(FileId(language, file), 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
        }
    }
    return true;
}

const TextPackManifest* CTextDataWriter::Manifest() {
    uint32_t total = 0;
    for (unsigned language = 0; language < TEXT_LANGUAGES; ++language)
        total += FileCount(language);
    m_names.SetCount(total * FILE_ID_PATH_CHARS);
    m_refs.SetCount(total);
    uint32_t at = 0;
    for (unsigned language = 0; language < TEXT_LANGUAGES; ++language) {
        const uint32_t files = FileCount(language);
        m_languages[language] = TextPackLanguage{files, files ? &m_refs[at] : nullptr};
        for (uint32_t file = 0; file < files; ++file, ++at) {
            char16_t* name = &m_names[at * FILE_ID_PATH_CHARS];
            FileConvertIdToPath(FileId(language, file), 0, name);
            m_refs[at].filename = name;
        }
    }
    m_manifest = TextPackManifest{m_stringsPerFile, TEXT_LANGUAGES, m_languages};
    return &m_manifest;
}
