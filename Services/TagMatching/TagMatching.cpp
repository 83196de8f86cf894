/*
 * Tag changes flow from a set to its listeners, and the index is one such listener. Assignment is
 * broken down into RemoveTag and AddTag calls, which notify only when the table really changed.
 * Register files the tags a set already has and then attaches the index, so later changes arrive
 * through OnTagAdded and OnTagRemoved. Unregister relies on the buckets still matching the set's
 * tags.
 */
#include "Services/TagMatching/TagMatching.h"

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"

namespace TagMatching {

// Assigning {2, 3} to {1, 2} reports 1 removed and then 3 added; 2 stays without a notification.
CTagSet& CTagSet::operator=(const CTagSet& other) {
    if (this == &other)
        return *this;
    // Collected first: removals move entries within the table being walked.
    TArray<uint32_t> gone;
    for (const auto& entry : m_tags) {
        if (!other.HasTag(entry.key))
            gone.Add(entry.key);
    }
    for (uint32_t tag : gone)
        RemoveTag(tag);
    for (const auto& entry : const_cast<CTagSet&>(other).m_tags)
        AddTag(entry.key);
    return *this;
}

void CTagSet::AddTag(uint32_t tag) {
    if (!m_tags.Add(tag))
        return;
    // The table is updated before listeners run, so HasTag already gives the new answer inside the
    // callback.
    m_listeners.Notify(&ITagSetNotify::OnTagAdded, this, tag);
}

void CTagSet::RemoveTag(uint32_t tag) {
    if (!m_tags.Remove(tag))
        return;
    m_listeners.Notify(&ITagSetNotify::OnTagRemoved, this, tag);
}

void CTagSetIndex::Register(CTagSet* tagSet) {
    ASSERT(tagSet);
    for (const auto& entry : tagSet->Tags()) {
        TSetBasic<CTagSet*>& sets = m_setsByTag[entry.key].sets;
        ASSERTMSG(!sets.Contains(tagSet), "!m_setsByTag[tag].Contains(tagSet)");
        sets.Add(tagSet);
    }
    // A second listener entry would deliver each change twice, and Unregister removes just one.
    if (!tagSet->Listeners().IsRegistered(this))
        tagSet->Listeners().Add(this);
}

void CTagSetIndex::Unregister(CTagSet* tagSet) {
    ASSERT(tagSet);
    for (const auto& entry : tagSet->Tags()) {
        Bucket* bucket = m_setsByTag.Get(entry.key);
        ASSERTMSG(bucket && bucket->sets.Contains(tagSet), "m_setsByTag[tag].Contains(tagSet)");
        bucket->sets.Remove(tagSet);
        if (!bucket->sets.Count())
            m_setsByTag.Remove(entry.key);
    }
    tagSet->Listeners().Remove(this);
}

// *index is a slot position, started at 0. With slots 2 and 5 used, the calls return slot 2
// (leaving 3), slot 5 (leaving 6), then null. Don't change the tag's bucket between calls, since a
// removal can move entries.
CTagSet* CTagSetIndex::NextSetForTag(uint32_t tag, unsigned* index) {
    ASSERT(index);
    Bucket* bucket = m_setsByTag.Get(tag);
    if (!bucket)
        return nullptr;
    TSetBasic<CTagSet*>& sets = bucket->sets;
    for (; *index < sets.Capacity(); ++*index) {
        if (sets.IsUsed(*index))
            return sets.At((*index)++).key;
    }
    return nullptr;
}

void CTagSetIndex::OnTagAdded(CTagSet* tagSet, uint32_t tag) { m_setsByTag[tag].sets.Add(tagSet); }

void CTagSetIndex::OnTagRemoved(CTagSet* tagSet, uint32_t tag) {
    // The entry stays even when it empties.
    if (Bucket* bucket = m_setsByTag.Get(tag))
        bucket->sets.Remove(tagSet);
}

}  // namespace TagMatching
