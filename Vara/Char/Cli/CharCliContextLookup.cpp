// The character context's lookups over the content database: the
// profession and race definitions by their numbers, and the other lookups
// (CharCliLookups) built with them.

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/Char/Cli/CharCliContent.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"

namespace CharClient {

namespace {

constexpr uint32_t CONTENT_TYPE_PROFESSION = 255;
constexpr uint32_t CONTENT_TYPE_RACE = 274;

// Every record of the type whose number (at offset) has a place in the
// table goes there, a later one over an earlier; others are logged.
template <uint32_t N>
void FillByNumber(const void* (&table)[N], uint32_t contentType, uint32_t offset, const char* what) {
    for (const void*& entry : table)
        entry = nullptr;
    const Content::CContext* content = ContentContext();
    uint32_t cursor = 0;
    while (const void* record = content ? content->GetNext(contentType, &cursor) : nullptr) {
        const uint32_t number = CharCliContentWord(record, offset);
        if (DATA_CHECK_OK(number < N, "character context: %s %u", what, number))
            table[number] = record;
    }
}

}  // namespace

void CContext::OnContentLoaded() {
    m_lookups.Build();
    FillByNumber(m_professionLookup, CONTENT_TYPE_PROFESSION, ContentSchema::PROFESSION_ID,
                 "professionDef->GetType() < arrsize(m_professionLookup)");
    FillByNumber(m_raceLookup, CONTENT_TYPE_RACE, ContentSchema::TYPE274_VALUE,
                 "raceDef->GetRace() < arrsize(m_raceLookup)");
}

CContentLookups& CContext::GetLookups() {
    // Before anyone announced the content: build once the common set is in.
    if (!m_lookups.IsBuilt()) {
        const Content::CContext* content = ContentContext();
        if (content && content->GetPool(Content::POOL_TYPE_COMMON))
            OnContentLoaded();
    }
    return m_lookups;
}

const void* CContext::GetProfessionDef(uint32_t profession) {
    ASSERTMSG(profession < PROFESSION_TYPES, "profession < arrsize(m_professionLookup)");
    GetLookups();
    return m_professionLookup[profession];
}

const void* CContext::GetRaceDef(uint32_t race) {
    ASSERTMSG(race < RACES, "race < arrsize(m_raceLookup)");
    GetLookups();
    return m_raceLookup[race];
}

}  // namespace CharClient
