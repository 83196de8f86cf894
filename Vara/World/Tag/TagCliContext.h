#pragma once
// The tag context: which records carry which tags, and which props of the
// current map answer to a tag. Records of content types 86 and 208 list
// their tags; the current map lists, per prop key, the tag records (type
// 132) its props of that key answer to. Each list becomes a tag set in a
// tag matcher (Services/TagMatching), so the map-layer, guild-hall and map
// code can ask which records carry a tag, the tags of a record, and the
// prop ids that answer to a tag.
//
//   TagClientContext()->BuildTaggedContent();               // the view, once
//   unsigned cursor = 0;
//   while (const void* record = TagClientContext()->FindNextTagged(86, tag, &cursor)) ...
//
// One context per client context thread, in property slot 81
// (TagClientContext); nothing here takes locks.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Services/TagMatching/TagMatching.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/World/Frame/WldContext.h"

namespace TagSchema {
constexpr uint32_t CONTENT_TYPE_TAGGED_A = 86;
constexpr uint32_t CONTENT_TYPE_TAGGED_B = 208;
constexpr uint32_t CONTENT_TYPE_TAG = 132;
// The counted 32-bit tags of each tagged type, in a field of its own.
constexpr uint32_t TAGGED_A_TAGS = ContentSchema::RECORD_HEADER_BYTES;  // slot
constexpr uint32_t TAGGED_A_TAG_COUNT = TAGGED_A_TAGS + 4;             // u32
// A sound location (type 86): its data id names the map's sound source,
// its location kind (0: a point) and the point (3 × f32) where it lies.
constexpr uint32_t TAGGED_A_LOCATION_KIND = TAGGED_A_TAG_COUNT + 4;  // u32
constexpr uint32_t TAGGED_A_LOCATION = TAGGED_A_LOCATION_KIND + 4;  // 3 × f32
constexpr uint32_t TAGGED_A_LOCATION_POINT = 0;
constexpr uint32_t TAGGED_A_BYTES = TAGGED_A_LOCATION + 12;
constexpr uint32_t TAGGED_B_TAGS = ContentSchema::RECORD_HEADER_BYTES + 8;  // slot
constexpr uint32_t TAGGED_B_TAG_COUNT = TAGGED_B_TAGS + 4;                 // u32
constexpr uint32_t TAGGED_B_BYTES = TAGGED_B_TAG_COUNT + 4;
// A tag record's tag value.
constexpr uint32_t TAG_VALUE = ContentSchema::RECORD_HEADER_BYTES;  // u32
constexpr uint32_t TAG_BYTES = TAG_VALUE + 4;
constexpr uint32_t LIST_MAX = 0x10000;
}  // namespace TagSchema

namespace TagClient {

// The current map's prop tags (its data section of kind 9), as the map
// loader installs them: per prop key the Guids of its tag records and its
// prop ids.
class IMapPropTags {
public:
    virtual unsigned GetKeyCount() = 0;
    virtual uint32_t GetKey(unsigned index) = 0;
    virtual unsigned GetTagGuidCount(uint32_t key) = 0;
    virtual Guid GetTagGuid(uint32_t key, unsigned index) = 0;
    virtual unsigned GetPropIdCount(uint32_t key) = 0;
    virtual uint64_t GetPropId(uint32_t key, unsigned index) = 0;

protected:
    ~IMapPropTags() = default;
};
// Null while the current map has no such section.
void TagCliSetMapPropTags(IMapPropTags* tags);

// The tag sets of one content type's records.
class CTaggedContent {
public:
    CTaggedContent(uint32_t contentType, uint32_t tagsOffset, uint32_t countOffset);
    ~CTaggedContent() { Clear(); }
    CTaggedContent(const CTaggedContent&) = delete;
    CTaggedContent& operator=(const CTaggedContent&) = delete;

    uint32_t GetContentType() const { return m_contentType; }
    // A set for each record of the type with tags; nothing while sets exist.
    void Build();
    void Clear();
    const void* FindNext(uint32_t tag, unsigned* cursor);
    TagMatching::CTagSet* GetTagSet(const void* record) const;
    void AddTag(const void* record, uint32_t tag);
    void RemoveTag(const void* record, uint32_t tag);
    unsigned GetSetCount() const { return m_tagSets.Count(); }

private:
    TagMatching::CTagSet* NewSet(const void* record);

    uint32_t m_contentType;
    uint32_t m_tagsOffset;
    uint32_t m_countOffset;
    TDictionary<TagMatching::CTagSet*, const void*> m_parentsBySet;
    TagMatching::CTagSetIndex m_matcher;
    TDictionary<const void*, TagMatching::CTagSet*> m_tagSets;
};

// The tag sets of the current map's prop keys.
class CCommonPropIds {
public:
    CCommonPropIds() = default;
    ~CCommonPropIds() { Clear(); }
    CCommonPropIds(const CCommonPropIds&) = delete;
    CCommonPropIds& operator=(const CCommonPropIds&) = delete;

    void Build(IMapPropTags* tags);
    void Clear();
    // Appends the prop ids of every key whose set holds the tag, in the
    // matcher's order (out emptied first).
    void GetPropIds(uint32_t tag, IMapPropTags* tags, TArray<uint64_t>* out);
    unsigned GetSetCount() const { return m_setsByKey.Count(); }

private:
    TDictionary<TagMatching::CTagSet*, uint32_t> m_itemsBySet;
    TagMatching::CTagSetIndex m_matcher;
    TDictionary<uint32_t, TagMatching::CTagSet*> m_setsByKey;
};

class CContext {
public:
    CContext();
    ~CContext() = default;
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // Operations that name a content type answer nothing for a type
    // without tagged content (86 and 208 have it).
    const void* FindNextTagged(uint32_t contentType, uint32_t tag, unsigned* cursor);
    const void* FindFirstTagged(uint32_t contentType, uint32_t tag);
    TagMatching::CTagSet* GetTagSet(uint32_t contentType, const void* record);
    void AddTag(uint32_t contentType, const void* record, uint32_t tag);
    void RemoveTag(uint32_t contentType, const void* record, uint32_t tag);
    void GetCommonPropIds(uint32_t tag, TArray<uint64_t>* outPropIds);
    void BuildTaggedContent();
    void Reset();
    // Once per map load (the map loader calls it).
    void BuildCommonPropIds();
    unsigned GetCommonPropKeyCount() const { return m_commonPropIds.GetSetCount(); }

private:
    static constexpr uint32_t FLAG_COMMON_BUILT = 0x1;
    CTaggedContent* Find(uint32_t contentType);

    uint32_t m_flags = 0;
    CCommonPropIds m_commonPropIds;
    CTaggedContent m_taggedA;
    CTaggedContent m_taggedB;
    TDictionary<uint32_t, CTaggedContent*> m_byType;
};

}  // namespace TagClient

constexpr unsigned PROP_SLOT_TAG_CLIENT = 81;
using CTagContextSlot = TWorldContextSlot<TagClient::CContext, PROP_SLOT_TAG_CLIENT>;

inline TagClient::CContext* TagClientContext() { return CTagContextSlot::Get(); }
void TagCliContextStartup();
