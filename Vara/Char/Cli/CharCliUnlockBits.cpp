// Unlock sets bounded by the content's largest data id of their type.

#include "Vara/Char/Cli/CharCliUnlockBits.h"

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"

namespace CharClient {

namespace {

// The walk over a type's records is kept per type until the number of
// records of the type changes (a map set loaded or left).
struct LimitCache {
    // Content, count and valid must all match before maxId is reused. A type without records
    // stores maxId 0 with valid true, so an empty answer is remembered too.
    const Content::CContext* content = nullptr;
    unsigned count = 0;
    uint32_t maxId = 0;
    bool valid = false;
};
constexpr uint32_t LIMIT_CACHE_TYPES = 512;
// Each thread fills its own table, so the entries need no lock. A type of 512 or more has no entry
// and is walked on every call.
thread_local LimitCache t_limits[LIMIT_CACHE_TYPES];

uint32_t ContentMaxDataId(uint32_t contentType) {
    const Content::CContext* content = ContentContext();
    if (!content)
        return 0;
    const unsigned count = content->Count(contentType);
    LimitCache* cache = contentType < LIMIT_CACHE_TYPES ? &t_limits[contentType] : nullptr;
    if (cache && cache->valid && cache->content == content && cache->count == count)
        return cache->maxId;
    uint32_t maxId = 0;
    uint32_t cursor = 0;
    while (const void* record = content->GetNext(contentType, &cursor)) {
        // A record whose id field gives no arena range is skipped and does not count toward the
        // maximum.
        const uint8_t* field =
            ContentArenaRange(ContentArenaOffsetOf(record) + ContentSchema::RECORD_DATA_ID, sizeof(uint32_t));
        if (field && BytesLoadLe32(field) > maxId)
            maxId = BytesLoadLe32(field);
    }
    if (cache)
        *cache = {content, count, maxId, true};
    return maxId;
}

CharUnlockLimitSource s_limitSource = &ContentMaxDataId;

}  // namespace

uint32_t CharUnlockMaxDataId(uint32_t contentType) { return s_limitSource(contentType); }

void CharUnlockSetLimitSource(CharUnlockLimitSource source) { s_limitSource = source ? source : &ContentMaxDataId; }

bool CUnlockBits::Set(uint32_t id) {
    // The content is asked again only for an id above the largest it gave.
    if (id > m_maxId || !m_maxIdKnown) {
        m_maxId = CharUnlockMaxDataId(m_contentType);
        m_maxIdKnown = true;
        DATA_CHECK(id <= m_maxId, false, "unlock of content type %u: id %u above the largest %u", m_contentType, id,
                   m_maxId);
    }
    if (id / 32 >= m_words.Count())
        m_words.SetCount(id / 32 + 1);
    m_words.Data()[id / 32] |= 1u << (id % 32);
    return true;
}

// The word count stays as it is even when the last word becomes zero.
void CUnlockBits::Clear(uint32_t id) {
    if (id / 32 < m_words.Count())
        m_words[id / 32] &= ~(1u << (id % 32));
}

// The words are not checked against the content's limit here, unlike in Set and Append.
void CUnlockBits::Replace(const uint32_t* words, unsigned count) { m_words.Assign(words, count); }

bool CUnlockBits::Append(const uint32_t* words, unsigned count) {
    const uint32_t maxId = CharUnlockMaxDataId(m_contentType);
    // The sum is taken in 64 bits so that a huge count cannot wrap and pass the test. With a
    // largest id of 100 the limit is 100 / 32 + 1 = 4 words.
    const uint64_t total = uint64_t{m_words.Count()} + count;
    DATA_CHECK(total <= maxId / 32 + 1, false, "unlocks of content type %u: %u words past the largest id %u",
               m_contentType, static_cast<unsigned>(total), maxId);
    for (unsigned i = 0; i < count; ++i)
        m_words.Add(words[i]);
    return true;
}

// Without the test, UNLOCK_NONE + 1 would wrap to 0 and start the walk again.
uint32_t CUnlockBits::Next(uint32_t id) const { return id == UNLOCK_NONE ? UNLOCK_NONE : Find(id + 1); }

uint32_t CUnlockBits::Find(uint32_t from) const {
    unsigned word = from / 32;
    if (word >= m_words.Count())
        return UNLOCK_NONE;
    // Drops the bits below from in its word: for 37, word 1 loses its low five bits, ids 32 to 36.
    uint32_t bits = m_words[word] & (~0u << (from % 32));
    while (!bits) {
        if (++word >= m_words.Count())
            return UNLOCK_NONE;
        bits = m_words[word];
    }
    // The loop ends only on a nonzero word, which __builtin_ctz needs. Word 1 with lowest set bit
    // 8 gives id 40.
    return word * 32 + static_cast<uint32_t>(__builtin_ctz(bits));
}

}  // namespace CharClient
