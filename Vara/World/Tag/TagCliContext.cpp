// The tag context: tag sets of tagged records and of the current map's
// prop keys, registered with their matchers.

#include "Vara/World/Tag/TagCliContext.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"

namespace TagClient {

namespace TS = TagSchema;
using CharClient::ProgressContentU32;
using TagMatching::CTagSet;

namespace {

// Keeps a tag set per tagged record and per prop key of the map, and answers queries by tag
// through a matcher. A query walks from the tag to the matching sets, and a second dictionary
// leads from a set back to its record or key. BuildTaggedContent must run before calls that name a
// content type, since it fills the table Find reads. The map's prop tags are installed here,
// shared by all contexts, and must be in place before BuildCommonPropIds.
IMapPropTags* s_mapPropTags = nullptr;

CTagSet* NewTagSet() { return MemNew<CTagSet>(WldMemCategory()); }

// The record's tags: their count (0 for none or a list past the content).
unsigned RecordTags(const void* record, uint32_t tagsOffset, uint32_t countOffset, const uint8_t** tags) {
    const uint32_t count = ProgressContentU32(record, countOffset);
    if (!count)
        return 0;
    // The limit also keeps count * 4 within 32 bits: at most 0x40000 bytes, whereas a count of
    // 0x40000001 would wrap to 4 and pass as a tiny list.
    DATA_CHECK(count <= TS::LIST_MAX, 0u, "tags: a list of %u tags", count);
    *tags = ContentArenaRange(ProgressContentU32(record, tagsOffset), count * 4);
    DATA_CHECK(*tags, 0u, "tags: %u tags outside the content", count);
    return count;
}

}  // namespace

// Keeps the bare pointer and takes no ownership. It is read again at query time, so it must stay
// valid until another one, or null, replaces it.
void TagCliSetMapPropTags(IMapPropTags* tags) { s_mapPropTags = tags; }

CTaggedContent::CTaggedContent(uint32_t contentType, uint32_t tagsOffset, uint32_t countOffset)
    : m_contentType(contentType), m_tagsOffset(tagsOffset), m_countOffset(countOffset) {}

// Enters the set in both dictionaries and in the matcher; Clear undoes all three. The set is
// registered while still empty, and Build or AddTag gives it tags afterwards.
CTagSet* CTaggedContent::NewSet(const void* record) {
    ASSERTMSG(!m_tagSets.Get(record), "m_tagSets.Find(contentDef) == NULL");
    CTagSet* set = NewTagSet();
    m_tagSets.Add(record, set);
    m_parentsBySet.Add(set, record);
    m_matcher.Register(set);
    return set;
}

// Goes through the records twice, first to count those with tags, then to make their sets. A set
// made earlier by AddTag also stops it, so it has to come first.
void CTaggedContent::Build() {
    if (m_tagSets.Count())
        return;
    const Content::CContext* content = ContentContext();
    unsigned tagged = 0;
    uint32_t cursor = 0;
    while (const void* record = content->GetNext(m_contentType, &cursor)) {
        const uint8_t* tags = nullptr;
        tagged += RecordTags(record, m_tagsOffset, m_countOffset, &tags) != 0;
    }
    // Room for the second pass in one go, with a floor of 8: 3 tagged records reserve 8, 200
    // reserve 200.
    m_tagSets.Reserve(tagged < 8 ? 8 : tagged);
    cursor = 0;
    while (const void* record = content->GetNext(m_contentType, &cursor)) {
        const uint8_t* tags = nullptr;
        const unsigned count = RecordTags(record, m_tagsOffset, m_countOffset, &tags);
        // Skipping a record that already has a set keeps NewSet's assertion true.
        if (!count || m_tagSets.Get(record))
            continue;
        CTagSet* set = NewSet(record);
        for (unsigned i = 0; i < count; ++i)
            set->AddTag(ProgressContentU32(tags, 4 * i));
    }
}

// The back dictionary and the matcher hold the same pointers, so a set leaves both before it is
// deleted. m_tagSets is emptied after the loop because the loop is walking it.
void CTaggedContent::Clear() {
    for (auto& entry : m_tagSets) {
        m_parentsBySet.Remove(entry.value);
        m_matcher.Unregister(entry.value);
        MemDelete(entry.value);
    }
    m_tagSets.Clear();
}

// The caller starts the cursor at 0 and passes the same one back until null comes.
const void* CTaggedContent::FindNext(uint32_t tag, unsigned* cursor) {
    CTagSet* set = m_matcher.NextSetForTag(tag, cursor);
    const void* const* record = set ? m_parentsBySet.Get(set) : nullptr;
    return record ? *record : nullptr;
}

CTagSet* CTaggedContent::GetTagSet(const void* record) const {
    CTagSet* const* set = m_tagSets.Get(record);
    return set ? *set : nullptr;
}

// A record that lists no tags in the content gets its set here, on its first tag.
void CTaggedContent::AddTag(const void* record, uint32_t tag) {
    CTagSet* set = GetTagSet(record);
    (set ? set : NewSet(record))->AddTag(tag);
}

// Never makes a set, and leaves one in place when its last tag goes.
void CTaggedContent::RemoveTag(const void* record, uint32_t tag) {
    if (CTagSet* set = GetTagSet(record))
        set->RemoveTag(tag);
}

void CCommonPropIds::Build(IMapPropTags* tags) {
    if (m_setsByKey.Count() || !tags)
        return;
    const Content::CContext* content = ContentContext();
    const unsigned keys = tags->GetKeyCount();
    for (unsigned k = 0; k < keys; ++k) {
        const uint32_t key = tags->GetKey(k);
        const unsigned guids = tags->GetTagGuidCount(key);
        for (unsigned g = 0; g < guids; ++g) {
            const void* tagDef = content->FindByGuid(tags->GetTagGuid(key, g));
            // Guids that find no record, or one of another type, are passed over. A key with one
            // unknown Guid, one record of type 86 and one of type 132 ends with a single tag.
            if (!tagDef || ProgressContentU32(tagDef, ContentSchema::RECORD_TYPE) != TS::CONTENT_TYPE_TAG)
                continue;
            CTagSet* const* found = m_setsByKey.Get(key);
            CTagSet* set = found ? *found : nullptr;
            // The set is made at the key's first valid tag, so a key without one has no set and is
            // not counted by GetSetCount.
            if (!set) {
                set = NewTagSet();
                m_setsByKey.Add(key, set);
                ASSERTMSG(!m_itemsBySet.Get(set), "!m_itemsBySet.Contains(tagSet)");
                m_itemsBySet.Add(set, key);
                m_matcher.Register(set);
            }
            set->AddTag(ProgressContentU32(tagDef, TS::TAG_VALUE));
        }
    }
}

void CCommonPropIds::Clear() {
    for (auto& entry : m_setsByKey) {
        m_itemsBySet.Remove(entry.value);
        m_matcher.Unregister(entry.value);
        MemDelete(entry.value);
    }
    m_setsByKey.Clear();
}

// Walks the matches twice, once to add up the ids and once to copy them: keys with 3 and 5 ids
// make one allocation of 8. An id listed under two matching keys appears twice.
void CCommonPropIds::GetPropIds(uint32_t tag, IMapPropTags* tags, TArray<uint64_t>* out) {
    out->Clear();
    if (!tags)
        return;
    unsigned total = 0;
    unsigned cursor = 0;
    while (CTagSet* set = m_matcher.NextSetForTag(tag, &cursor))
        if (const uint32_t* key = m_itemsBySet.Get(set))
            total += tags->GetPropIdCount(*key);
    if (!total)
        return;
    out->SetAlloc(total);
    // The second walk needs a fresh cursor, as the first one used it up.
    cursor = 0;
    while (CTagSet* set = m_matcher.NextSetForTag(tag, &cursor)) {
        const uint32_t* key = m_itemsBySet.Get(set);
        const unsigned count = key ? tags->GetPropIdCount(*key) : 0;
        // The test against total holds the copy to the room set aside above.
        for (unsigned i = 0; i < count && out->Count() < total; ++i)
            out->Add(tags->GetPropId(*key, i));
    }
}

CContext::CContext()
    : m_taggedA(TS::CONTENT_TYPE_TAGGED_A, TS::TAGGED_A_TAGS, TS::TAGGED_A_TAG_COUNT),
      m_taggedB(TS::CONTENT_TYPE_TAGGED_B, TS::TAGGED_B_TAGS, TS::TAGGED_B_TAG_COUNT) {}

CTaggedContent* CContext::Find(uint32_t contentType) {
    CTaggedContent* const* tagged = m_byType.Get(contentType);
    // Fails for types other than 86 and 208, and for those two as well until BuildTaggedContent
    // has run. The callers turn the null into an empty answer or do nothing.
    ASSERTMSG(tagged, "taggedContent");
    return tagged ? *tagged : nullptr;
}

const void* CContext::FindNextTagged(uint32_t contentType, uint32_t tag, unsigned* cursor) {
    CTaggedContent* tagged = Find(contentType);
    return tagged ? tagged->FindNext(tag, cursor) : nullptr;
}

const void* CContext::FindFirstTagged(uint32_t contentType, uint32_t tag) {
    unsigned cursor = 0;
    return FindNextTagged(contentType, tag, &cursor);
}

CTagSet* CContext::GetTagSet(uint32_t contentType, const void* record) {
    CTaggedContent* tagged = Find(contentType);
    return tagged ? tagged->GetTagSet(record) : nullptr;
}

void CContext::AddTag(uint32_t contentType, const void* record, uint32_t tag) {
    if (CTaggedContent* tagged = Find(contentType))
        tagged->AddTag(record, tag);
}

void CContext::RemoveTag(uint32_t contentType, const void* record, uint32_t tag) {
    if (CTaggedContent* tagged = Find(contentType))
        tagged->RemoveTag(record, tag);
}

void CContext::GetCommonPropIds(uint32_t tag, TArray<uint64_t>* outPropIds) {
    ASSERTMSG(outPropIds, "outPropIds");
    // The sets hold keys, not prop ids, so the ids are read from the prop tags installed now.
    // These must be the ones the sets were built from.
    if (outPropIds)
        m_commonPropIds.GetPropIds(tag, s_mapPropTags, outPropIds);
}

void CContext::BuildTaggedContent() {
    for (CTaggedContent* tagged : {&m_taggedA, &m_taggedB}) {
        m_byType.Add(tagged->GetContentType(), tagged);
        tagged->Build();
    }
}

// Clearing the flag lets the next BuildCommonPropIds work again. m_byType stays, since its
// pointers lead to members that live as long as the context.
void CContext::Reset() {
    m_flags &= ~FLAG_COMMON_BUILT;
    m_taggedA.Clear();
    m_taggedB.Clear();
    m_commonPropIds.Clear();
}

void CContext::BuildCommonPropIds() {
    if (m_flags & FLAG_COMMON_BUILT)
        return;
    // Needed because Build does nothing while sets exist.
    m_commonPropIds.Clear();
    m_commonPropIds.Build(s_mapPropTags);
    // Set even when no prop tags were installed; tags installed later are not taken up until Reset
    // has cleared the flag.
    m_flags |= FLAG_COMMON_BUILT;
}

}  // namespace TagClient

void TagCliContextStartup() { CTagContextSlot::Register(); }
