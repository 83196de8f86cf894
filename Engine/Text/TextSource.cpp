#include "Engine/Text/TextSource.h"

#include "Core/Basics/Assert.h"

void CTextMemorySource::SetLanguage(unsigned language, uint32_t count, const uint8_t* const* records) {
    ASSERT(language < TEXT_LANGUAGES);
    m_tables[language] = Table{count, records};
}

void CTextMemorySource::Request(unsigned language, uint32_t textId, TextDecodeRequest* request) {
    ASSERT(language < TEXT_LANGUAGES);
    m_pending.Add(Pending{request, textId, language});
}

// A result function may decode again, which advances the source from inside
// this loop: the nested call carries on with the same pending array, and
// only the outermost call empties it.
void CTextMemorySource::Advance(uint32_t) {
    ++m_depth;
    while (m_next < m_pending.Count()) {
        const Pending pending = m_pending[m_next++];
        const Table& table = m_tables[pending.language];
        const uint8_t* record = pending.textId < table.count ? table.records[pending.textId] : nullptr;
        TextDecodeOnString(pending.request, pending.textId, record);
    }
    if (--m_depth == 0) {
        m_pending.SetCount(0);
        m_next = 0;
    }
}

bool CTextMemorySource::IsLanguage(unsigned language) { return language < TEXT_LANGUAGES; }
