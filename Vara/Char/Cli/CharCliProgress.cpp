// Progress records and the progress manager.

#include "Vara/Char/Cli/CharCliProgress.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentValue.h"

namespace CharClient {

namespace PS = CharProgressSchema;

// Reads a little-endian field of a record in the content arena. A null record or a null range
// gives 0, so callers can chain lookups without testing each step, but cannot tell a missing field
// from a stored 0.
uint32_t ProgressContentU32(const void* record, uint32_t offset) {
    const uint8_t* field = record ? ContentArenaRange(ContentArenaOffsetOf(record) + offset, 4) : nullptr;
    return field ? BytesLoadLe32(field) : 0;
}

// The field holds the arena offset of another block, with 0 for none. The caller passes the size
// it will read, so that the whole block is requested from the arena and not just its start.
const void* ProgressContentSlot(const void* record, uint32_t offset, uint32_t bytes) {
    const uint32_t slot = ProgressContentU32(record, offset);
    return slot ? ContentArenaRange(slot, bytes) : nullptr;
}

// A count above the limit is treated as an empty list, not cut down to it: 65536 is returned as it
// is, 65537 becomes 0.
uint32_t ProgressContentCount(const void* record, uint32_t offset) {
    constexpr uint32_t LIST_MAX = 0x10000;
    const uint32_t count = ProgressContentU32(record, offset);
    return count <= LIST_MAX ? count : 0;
}

// The index is not compared with the list's count here; the caller does that, as
// ProgressDefGetBitParam shows.
const void* ProgressContentElement(const void* record, uint32_t slotOffset, uint32_t index, uint32_t elementBytes) {
    const uint32_t slot = ProgressContentU32(record, slotOffset);
    if (!slot)
        return nullptr;
    // Computed in 64 bits so that a large index cannot wrap round to an early element. With slot
    // 0x100, index 0x40000000 and 4-byte elements the sum is 0x100000100, which is refused; in 32
    // bits it would become 0x100, the first element.
    const uint64_t offset = slot + static_cast<uint64_t>(index) * elementBytes;
    return offset <= UINT32_MAX ? ContentArenaRange(static_cast<uint32_t>(offset), elementBytes) : nullptr;
}

// This masked id is also the key under which CProgressMgr stores its records.
uint32_t ProgressContentId(const void* record) {
    return ProgressContentU32(record, ContentSchema::RECORD_DATA_ID) & CONTENT_ID_MASK;
}

// Accepts a missing content context and gives null, while ProgressDefFind needs the context to
// exist. A record of another content type also gives null.
const void* ProgressContentFindByGuid(const Guid& guid, uint32_t contentType) {
    const Content::CContext* content = ContentContext();
    const void* record = content ? content->FindByGuid(guid) : nullptr;
    return record && ProgressContentU32(record, ContentSchema::RECORD_TYPE) == contentType ? record : nullptr;
}

const void* ProgressDefFind(uint32_t id) {
    return ContentContext()->FindByDataId(PS::CONTENT_TYPE_PROGRESS, id);
}

uint32_t ProgressDefGetDataType(const void* def) { return ProgressContentU32(def, PS::DATA_TYPE); }

uint32_t ProgressDefGetLifetimes(const void* def) {
    // Bits at or above PROGRESS_LIFETIMES are dropped, so the loops that take lifetimes from this
    // mask can use them as array indices without a further check.
    return ProgressContentU32(def, PS::LIFETIMES) & ((1u << PROGRESS_LIFETIMES) - 1);
}

uint32_t ProgressDefGetFirstLifetime(const void* def) {
    const uint32_t lifetimes = ProgressDefGetLifetimes(def);
    // The count of trailing zeros is undefined for 0, so an empty mask is answered separately with
    // PROGRESS_LIFETIMES, which is no valid lifetime. A mask with bits 1 and 2 set gives 1.
    return lifetimes ? static_cast<uint32_t>(__builtin_ctz(lifetimes)) : PROGRESS_LIFETIMES;
}

// A definition without a mask block gives 0, because the null slot reads as 0.
uint32_t ProgressDefGetBitCount(const void* def) {
    return ProgressContentU32(ProgressContentSlot(def, PS::BIT_MASK, PS::MASK_BYTES), PS::MASK_BIT_COUNT);
}

uint32_t ProgressDefGetRequiredBits(const void* def) {
    return ProgressContentU32(ProgressContentSlot(def, PS::BIT_MASK, PS::MASK_BYTES), PS::MASK_REQUIRED);
}

const void* ProgressDefGetBitParam(const void* def, uint32_t bit) {
    const void* mask = ProgressContentSlot(def, PS::BIT_MASK, PS::MASK_BYTES);
    // The bit is checked against the mask's own count, since ProgressContentElement would accept
    // an index past the end of the list that still lies in the arena.
    if (!mask || bit >= ProgressContentU32(mask, PS::MASK_BIT_COUNT))
        return nullptr;
    const void* entry = ProgressContentElement(mask, PS::MASK_BITS, bit, 4);
    return entry ? ProgressContentSlot(entry, ContentSchema::BIT_PARAMETER, ContentSchema::PARAMETER_BYTES) : nullptr;
}

uint32_t ProgressDefGetTarget(const void* def) {
    const uint32_t type = ProgressDefGetDataType(def);
    // Only counters and maximums have a target; for the other types the target slot is not read.
    if (type != Content::PROGRESS_DATA_TYPE_COUNTER && type != Content::PROGRESS_DATA_TYPE_MAXIMUM)
        return 0;
    return ProgressContentU32(ProgressContentSlot(def, PS::TARGET, PS::TARGET_BYTES), PS::TARGET_VALUE);
}

// On false, start and end keep what the caller had in them.
bool ProgressDefGetWindow(const void* def, uint32_t* start, uint32_t* end) {
    const uint8_t* window = static_cast<const uint8_t*>(ProgressContentSlot(def, PS::WINDOW, PS::WINDOW_BYTES));
    if (!window)
        return false;
    ContentDateTime date;
    std::memcpy(&date, window + PS::WINDOW_START, sizeof date);
    *start = ContentDateTimeToSeconds(date);
    std::memcpy(&date, window + PS::WINDOW_END, sizeof date);
    *end = ContentDateTimeToSeconds(date);
    return true;
}

// ---- CProgress ----

CProgress::CProgress(const void* def) : m_def(def), m_type(ProgressDefGetDataType(def)) {
    // Only the bit mask type allocates mask storage. The other types keep m_masks null, which
    // CountBits and IsBitSet test before reading.
    if (m_type == Content::PROGRESS_DATA_TYPE_BIT_MASK)
        m_masks = MemNew<MaskSet>(MemCategoryGetCharClient());
}

CProgress::~CProgress() {
    if (m_masks)
        MemDelete(m_masks);
}

bool CProgress::IsSet(uint32_t lifetime) const {
    // m_bits holds one bit for each lifetime: with value 2, lifetime 1 is set and lifetime 0 is
    // not. The range test comes before the shift, which needs a small enough lifetime.
    return m_type == Content::PROGRESS_DATA_TYPE_BIT && lifetime < PROGRESS_LIFETIMES && (m_bits >> lifetime & 1);
}

uint32_t CProgress::CountBits(uint32_t lifetime) const {
    if (!m_masks || lifetime >= PROGRESS_LIFETIMES)
        return 0;
    uint32_t count = 0;
    for (uint32_t word : m_masks->lifetime[lifetime].Words())
        count += static_cast<uint32_t>(__builtin_popcount(word));
    return count;
}

bool CProgress::IsBitSet(uint32_t lifetime, uint32_t bit) const {
    return m_masks && lifetime < PROGRESS_LIFETIMES && m_masks->lifetime[lifetime].Test(bit);
}

// Other data types and lifetimes out of range give 0.
uint32_t CProgress::GetCount(uint32_t lifetime) const {
    const bool counter = m_type == Content::PROGRESS_DATA_TYPE_COUNTER || m_type == Content::PROGRESS_DATA_TYPE_MAXIMUM;
    return counter && lifetime < PROGRESS_LIFETIMES ? m_counts[lifetime] : 0;
}

// Puts the data types on one scale: 0 or 1 for a single bit, the number of set bits for a mask,
// the stored count otherwise.
uint32_t CProgress::GetValue(uint32_t lifetime) const {
    switch (m_type) {
    case Content::PROGRESS_DATA_TYPE_BIT:
        return IsSet(lifetime) ? 1 : 0;
    case Content::PROGRESS_DATA_TYPE_BIT_MASK:
        return CountBits(lifetime);
    default:
        return GetCount(lifetime);
    }
}

uint32_t CProgress::GetMaxValue() const {
    uint32_t best = 0;
    // Each round handles the lowest set bit and then clears it, so only the definition's lifetimes
    // are visited. Mask 5 visits lifetime 0, becomes 4, visits lifetime 2 and becomes 0.
    for (uint32_t lifetimes = ProgressDefGetLifetimes(m_def); lifetimes; lifetimes &= lifetimes - 1) {
        const uint32_t value = GetValue(static_cast<uint32_t>(__builtin_ctz(lifetimes)));
        if (value > best)
            best = value;
    }
    return best;
}

bool CProgress::IsCompleteFor(uint32_t lifetime) const {
    switch (m_type) {
    case Content::PROGRESS_DATA_TYPE_BIT:
        return IsSet(lifetime);
    case Content::PROGRESS_DATA_TYPE_BIT_MASK:
        // Compares how many bits are set, not which ones. A required number of 0 is met by an
        // empty mask.
        return CountBits(lifetime) >= ProgressDefGetRequiredBits(m_def);
    default:
        return GetCount(lifetime) >= ProgressDefGetTarget(m_def);
    }
}

// Every lifetime of the definition has to be complete. A definition without lifetimes skips the
// loop and counts as complete.
bool CProgress::IsComplete() const {
    for (uint32_t lifetimes = ProgressDefGetLifetimes(m_def); lifetimes; lifetimes &= lifetimes - 1) {
        if (!IsCompleteFor(static_cast<uint32_t>(__builtin_ctz(lifetimes))))
            return false;
    }
    return true;
}

// ---- CProgressMgr ----

CProgressMgr::~CProgressMgr() {
    // The array holds plain pointers, and the manager owns the records that GetOrCreate made.
    for (unsigned i = 0; i < m_records.Count(); ++i)
        MemDelete(m_records[i].value);
}

// An unknown guid, a record of another content type and a definition without lifetimes all give
// PROGRESS_LIFETIMES, so test for it before using the result as an index.
uint32_t CProgressMgr::GetFirstLifetime(const Guid& guid) {
    const void* def = ContentContext()->FindByGuid(guid);
    if (!def || ProgressContentU32(def, ContentSchema::RECORD_TYPE) != PS::CONTENT_TYPE_PROGRESS)
        return PROGRESS_LIFETIMES;
    return ProgressDefGetFirstLifetime(def);
}

// Never adds a record: null means that no setter has stored progress for this id.
CProgress* CProgressMgr::Find(uint32_t id) const {
    auto* records = const_cast<TSortedArray<CProgress*>*>(&m_records);
    const auto* entry = records->Find(id);
    return entry ? entry->value : nullptr;
}

CProgress* CProgressMgr::FindByGuid(const Guid& guid) const {
    const void* def = ContentContext()->FindByGuid(guid);
    // The type test keeps content of another kind from being looked up as progress.
    if (!def || ProgressContentU32(def, ContentSchema::RECORD_TYPE) != PS::CONTENT_TYPE_PROGRESS)
        return nullptr;
    return FindByDef(def);
}

CProgress* CProgressMgr::FindByName(const char16_t* name) const {
    ASSERTMSG(name, "progressName");
    return FindByDef(ContentContext()->FindByNameAndType(PS::CONTENT_TYPE_PROGRESS, ContentName(name)));
}

void CProgressMgr::AddNotify(IProgressNotify* notify) {
    // A listener added twice is registered once, so it hears of each change once.
    if (!m_notify.IsRegistered(notify))
        m_notify.Add(notify);
}

void CProgressMgr::RemoveNotify(IProgressNotify* notify) { m_notify.Remove(notify); }

CProgress* CProgressMgr::GetOrCreate(const void* def) {
    const uint32_t type = ProgressDefGetDataType(def);
    DATA_CHECK(type <= Content::PROGRESS_DATA_TYPE_MAXIMUM, nullptr, "progress %u: data type %u",
               ProgressContentId(def), type);
    // On a miss, Find leaves the insert position in index, and InsertAt relies on it to keep the
    // array sorted. Nothing may add or remove records between the two calls.
    unsigned index = 0;
    if (auto* entry = m_records.Find(ProgressContentId(def), &index))
        return entry->value;
    CProgress* record = MemNew<CProgress>(MemCategoryGetCharClient(), def);
    m_records.InsertAt(index, ProgressContentId(def)).value = record;
    return record;
}

bool CProgressMgr::SetBits(const void* def, uint32_t bits) {
    // The type is checked before GetOrCreate, so a refused call leaves no new record behind.
    DATA_CHECK(ProgressDefGetDataType(def) == Content::PROGRESS_DATA_TYPE_BIT, false,
               "progress %u: GetProgressType() == Content::PROGRESS_DATA_TYPE_BIT", ProgressContentId(def));
    CProgress* record = GetOrCreate(def);
    if (!record)
        return false;
    // Replaces the bits of all lifetimes at once. Listeners are told even when the value is the
    // same as before.
    record->m_bits = bits;
    m_notify.Notify(&IProgressNotify::OnProgressChanged, record);
    return true;
}

// The words come in blocks of equal size, one for each lifetime of the definition, lowest lifetime
// first.
bool CProgressMgr::SetBitMask(const void* def, const uint32_t* words, uint32_t count) {
    DATA_CHECK(ProgressDefGetDataType(def) == Content::PROGRESS_DATA_TYPE_BIT_MASK, false,
               "progress %u: GetProgressType() == Content::PROGRESS_DATA_TYPE_BIT_MASK", ProgressContentId(def));
    // Rounds up to whole words: 32 bits take 1 word, 33 bits take 2.
    const uint32_t perLifetime = (ProgressDefGetBitCount(def) + 31) / 32;
    // The test for 0 also guards the remainder, which would otherwise divide by zero for a
    // definition without bits.
    DATA_CHECK(perLifetime == 0 || count % perLifetime == 0, false,
               "progress %u: unsignedCount == 0 || count %% unsignedCount == 0 (%u words, %u per lifetime)",
               ProgressContentId(def), count, perLifetime);
    CProgress* record = GetOrCreate(def);
    if (!record)
        return false;
    const uint32_t lifetimes = ProgressDefGetLifetimes(def);
    uint32_t remaining = count;
    // With 2 words per lifetime and lifetimes 0 and 2, four words fill lifetime 0 from the first
    // two and lifetime 2 from the last two. If only two words come, lifetime 2 keeps its old mask.
    // Words left after the last lifetime are ignored.
    for (uint32_t lifetime = 0; lifetime < PROGRESS_LIFETIMES && remaining; ++lifetime) {
        if (!(lifetimes >> lifetime & 1))
            continue;
        // For a definition without bits this is 0: remaining then never falls, and the lifetime
        // limit ends the loop.
        const uint32_t take = remaining < perLifetime ? remaining : perLifetime;
        TBitArray& mask = record->m_masks->lifetime[lifetime];
        // Needed because the loop below only sets bits; without it, bits the server has dropped
        // would stay.
        mask.ClearAll();
        for (uint32_t w = 0; w < take; ++w) {
            // Visits only the set bits of the word. Bit 3 of word 1 becomes mask bit 1 * 32 + 3 =
            // 35.
            for (uint32_t bits = words[w]; bits; bits &= bits - 1)
                mask.Set(w * 32 + static_cast<uint32_t>(__builtin_ctz(bits)));
        }
        words += take;
        remaining -= take;
    }
    m_notify.Notify(&IProgressNotify::OnProgressChanged, record);
    return true;
}

// The count check comes before anything is stored: a message whose counts
// do not match the definition's lifetimes changes nothing.
bool CProgressMgr::SetCounts(const void* def, const uint32_t* counts, uint32_t count) {
    const uint32_t type = ProgressDefGetDataType(def);
    DATA_CHECK(type == Content::PROGRESS_DATA_TYPE_COUNTER || type == Content::PROGRESS_DATA_TYPE_MAXIMUM, false,
               "progress %u: GetProgressType() == Content::PROGRESS_DATA_TYPE_COUNTER || GetProgressType() == "
               "Content::PROGRESS_DATA_TYPE_MAXIMUM",
               ProgressContentId(def));
    const uint32_t lifetimes = ProgressDefGetLifetimes(def);
    const uint32_t found = static_cast<uint32_t>(__builtin_popcount(lifetimes));
    DATA_CHECK(found == count, false, "progress %u: lifetimesFound == countsSize (%u, %u)", ProgressContentId(def),
               found, count);
    CProgress* record = GetOrCreate(def);
    if (!record)
        return false;
    // The counts are packed without gaps for unused lifetimes. With mask 5 and counts 7 and 9,
    // lifetime 0 gets 7 and lifetime 2 gets 9.
    for (uint32_t rest = lifetimes; rest; rest &= rest - 1) {
        const uint32_t lifetime = static_cast<uint32_t>(__builtin_ctz(rest));
        const uint32_t old = record->m_counts[lifetime];
        record->m_counts[lifetime] = *counts++;
        // Sent during the loop, after this lifetime is stored: a listener sees its new count in
        // the record and gets the old one as an argument, but higher lifetimes still hold their
        // former counts.
        m_notify.Notify(&IProgressNotify::OnProgressLifetimeChanged, record, lifetime, old);
    }
    // Sent last, when all the lifetimes are stored, so listeners that read the whole record should
    // use this one.
    m_notify.Notify(&IProgressNotify::OnProgressChanged, record);
    return true;
}

}  // namespace CharClient
