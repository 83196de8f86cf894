#pragma once
// Tag matching: sets of 32-bit tags that tell their listeners about every
// tag added or removed, and an index that finds, for a tag, every registered
// set holding it, kept current through those notifications.
// Single-threaded: sets and index belong to the client thread.

#include "Core/Collections/Dictionary.h"
#include "Core/Collections/Set.h"
#include "Services/TagList/TagList.h"

#include <cstdint>

namespace TagMatching {

class CTagSet;

struct ITagSetNotify {
    virtual void OnTagAdded(CTagSet* tagSet, uint32_t tag) = 0;
    virtual void OnTagRemoved(CTagSet* tagSet, uint32_t tag) = 0;

protected:
    ~ITagSetNotify() = default;
};

class CTagSet {
public:
    CTagSet() = default;
    CTagSet(const CTagSet&) = delete;
    // Takes the other set's tags (not its listeners); this set's listeners
    // hear of every tag that comes or goes.
    CTagSet& operator=(const CTagSet& other);

    // Nothing happens when the tag is already there (or, for RemoveTag, absent).
    void AddTag(uint32_t tag);
    void RemoveTag(uint32_t tag);
    bool HasTag(uint32_t tag) const { return m_tags.Contains(tag); }
    unsigned TagCount() const { return m_tags.Count(); }
    TSetBasic<uint32_t>& Tags() { return m_tags; }

    TTagList<ITagSetNotify>& Listeners() { return m_listeners; }

private:
    TSetBasic<uint32_t> m_tags;
    TTagList<ITagSetNotify> m_listeners;
};

class CTagSetIndex : public ITagSetNotify {
public:
    CTagSetIndex() = default;
    CTagSetIndex(const CTagSetIndex&) = delete;
    CTagSetIndex& operator=(const CTagSetIndex&) = delete;
    ~CTagSetIndex() = default;

    // Files the set under each of its tags and listens to it; a set may be
    // registered once.
    void Register(CTagSet* tagSet);
    // Takes the set out of the entries of its tags (dropping entries left
    // empty) and stops listening.
    void Unregister(CTagSet* tagSet);
    // The next set filed under the tag at or after *index (which moves past
    // it), in slot order; null when there are no more.
    CTagSet* NextSetForTag(uint32_t tag, unsigned* index);
    // Entries kept, empty ones included.
    unsigned TagCount() const { return m_setsByTag.Count(); }

    void OnTagAdded(CTagSet* tagSet, uint32_t tag) override;
    void OnTagRemoved(CTagSet* tagSet, uint32_t tag) override;

private:
    struct Bucket {
        TSetBasic<CTagSet*> sets{8};
    };
    TDictionary<uint32_t, Bucket> m_setsByTag;
};

}  // namespace TagMatching
