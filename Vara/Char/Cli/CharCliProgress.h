#pragma once
// Progress records: the game server's counters of what a player has done.
// Each progress definition (content type 38) is a single flag, a set of bits
// or a counter, kept for up to 13 lifetimes (lifetime i exists when bit i of
// the definition's lifetime word is set). A player's progress manager holds
// one record per definition that the server reported, sorted by id, and
// tells IProgressNotify listeners of every change; achievements, reward
// tracks, unlocks and the account summary read these records.
//
// Progress definition layout (record builders and this reader share it):
// the common header, then the data type, the lifetime word, the bit-mask
// record (required bit count, the bits as 4-byte parameter slots, their
// number), the target record (three words, the third the target count) and
// an optional release window (two ContentDateTime values 8 bytes apart).

#include <cstdint>

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/BitArray.h"
#include "Services/TagList/TagList.h"
#include "Vara/Content/ContentSchema.h"

namespace CharProgressSchema {
constexpr uint32_t CONTENT_TYPE_PROGRESS = 38;
constexpr uint32_t DATA_TYPE = ContentSchema::RECORD_HEADER_BYTES;  // u32
constexpr uint32_t LIFETIMES = DATA_TYPE + 4;                      // u32, bit i: lifetime i
constexpr uint32_t BIT_MASK = LIFETIMES + 4;                       // slot: bit-mask record
constexpr uint32_t TARGET = BIT_MASK + 4;                          // slot: target record
constexpr uint32_t WINDOW = TARGET + 4;                            // slot: release window
constexpr uint32_t RECORD_BYTES = WINDOW + 4;
constexpr uint32_t MASK_REQUIRED = 0;   // u32 bits that complete the record
constexpr uint32_t MASK_BITS = 4;       // slot: 4-byte bit entries (a parameter slot each)
constexpr uint32_t MASK_BIT_COUNT = 8;  // u32
constexpr uint32_t MASK_BYTES = 12;
constexpr uint32_t TARGET_VALUE = 8;    // u32, the third word
constexpr uint32_t TARGET_BYTES = 12;
constexpr uint32_t WINDOW_START = 0;    // ContentDateTime
constexpr uint32_t WINDOW_END = 8;      // ContentDateTime
constexpr uint32_t WINDOW_BYTES = 16;
}  // namespace CharProgressSchema

namespace Content {
constexpr uint32_t PROGRESS_DATA_TYPE_BIT = 0;
constexpr uint32_t PROGRESS_DATA_TYPE_BIT_MASK = 1;
constexpr uint32_t PROGRESS_DATA_TYPE_COUNTER = 2;
constexpr uint32_t PROGRESS_DATA_TYPE_MAXIMUM = 3;
}  // namespace Content

namespace CharClient {

constexpr uint32_t PROGRESS_LIFETIMES = 13;
// The lifetime that unlocks, repeats and item sets read.
constexpr uint32_t PROGRESS_LIFETIME_ACCOUNT = 8;

// Reading content records of the progression managers. A field or record
// that lies outside the content reads as 0 or null.
uint32_t ProgressContentU32(const void* record, uint32_t offset);
// The record that the slot at offset names, when bytes of it lie in the content.
const void* ProgressContentSlot(const void* record, uint32_t offset, uint32_t bytes = 4);
// Element index of a counted array named by a slot (elements of elementBytes).
const void* ProgressContentElement(const void* record, uint32_t slotOffset, uint32_t index, uint32_t elementBytes);
// The record's 22-bit data id; 0 for none.
uint32_t ProgressContentId(const void* record);
// The record the content keeps under the GUID when it is of the type; null
// otherwise (and without content).
const void* ProgressContentFindByGuid(const Guid& guid, uint32_t contentType);
// A list's count at offset; a count past 0x10000 is a content fault and
// reads as an empty list.
uint32_t ProgressContentCount(const void* record, uint32_t offset);

// A progress definition's fields.
const void* ProgressDefFind(uint32_t id);
uint32_t ProgressDefGetDataType(const void* def);
uint32_t ProgressDefGetLifetimes(const void* def);
// The lowest lifetime of the definition, PROGRESS_LIFETIMES when it has none.
uint32_t ProgressDefGetFirstLifetime(const void* def);
uint32_t ProgressDefGetBitCount(const void* def);
uint32_t ProgressDefGetRequiredBits(const void* def);
// The parameter record of bit n of a bit-mask definition, or null.
const void* ProgressDefGetBitParam(const void* def, uint32_t bit);
// The target count of a counter or maximum definition; 0 for the other types.
uint32_t ProgressDefGetTarget(const void* def);
// The release window in seconds since 2001; false without one.
bool ProgressDefGetWindow(const void* def, uint32_t* start, uint32_t* end);

class CProgress {
public:
    explicit CProgress(const void* def);
    ~CProgress();
    CProgress(const CProgress&) = delete;
    CProgress& operator=(const CProgress&) = delete;

    const void* GetDefinition() const { return m_def; }
    uint32_t GetDefinitionId() const { return ProgressContentId(m_def); }
    uint32_t GetProgressType() const { return m_type; }
    // Bit type: the flag of the lifetime.
    bool IsSet(uint32_t lifetime) const;
    // Bit-mask type: the set bits of a lifetime, and one bit (clear beyond the words).
    uint32_t CountBits(uint32_t lifetime) const;
    bool IsBitSet(uint32_t lifetime, uint32_t bit) const;
    // Counter and maximum types.
    uint32_t GetCount(uint32_t lifetime) const;
    // Flag 0/1, the number of set bits or the count, by type.
    uint32_t GetValue(uint32_t lifetime) const;
    // The largest value over the definition's lifetimes; 0 with none.
    uint32_t GetMaxValue() const;
    bool IsCompleteFor(uint32_t lifetime) const;
    // Complete for every lifetime of the definition (true with none).
    bool IsComplete() const;

private:
    friend class CProgressMgr;

    const void* m_def;
    uint32_t m_type;
    uint32_t m_bits = 0;
    uint32_t m_counts[PROGRESS_LIFETIMES] = {};
    struct MaskSet {
        TBitArray lifetime[PROGRESS_LIFETIMES];
    };
    MaskSet* m_masks = nullptr;  // bit-mask type only
};

class CProgressMgr;

class IProgressNotify {
public:
    virtual void OnProgressLifetimeChanged(CProgress* record, uint32_t lifetime, uint32_t oldValue) {
        (void)record, (void)lifetime, (void)oldValue;
    }
    virtual void OnProgressChanged(CProgress* record) { (void)record; }

protected:
    ~IProgressNotify() = default;
};

class CProgressMgr {
public:
    CProgressMgr() = default;
    ~CProgressMgr();
    CProgressMgr(const CProgressMgr&) = delete;
    CProgressMgr& operator=(const CProgressMgr&) = delete;

    // The lowest lifetime of the definition with the GUID; 13 when none.
    static uint32_t GetFirstLifetime(const Guid& guid);
    CProgress* Find(uint32_t id) const;
    CProgress* FindByDef(const void* def) const { return def ? Find(ProgressContentId(def)) : nullptr; }
    CProgress* FindByGuid(const Guid& guid) const;
    CProgress* FindByName(const char16_t* name) const;
    unsigned GetCount() const { return m_records.Count(); }

    // Appends the listener unless it is registered.
    void AddNotify(IProgressNotify* notify);
    void RemoveNotify(IProgressNotify* notify);

    // ---- Server updates; false: refused (logged), nothing changed ----
    bool SetBits(const void* def, uint32_t bits);
    bool SetBitMask(const void* def, const uint32_t* words, uint32_t count);
    bool SetCounts(const void* def, const uint32_t* counts, uint32_t count);

private:
    CProgress* GetOrCreate(const void* def);

    TSortedArray<CProgress*> m_records;
    TTagList<IProgressNotify> m_notify;
};

}  // namespace CharClient
