// The directory: the stored {file id, MFT index} pairs, a hash index over the
// ids, and per MFT index the list of ids that name it. A file id's bucket is
// its low bits; the bucket array only grows.

#include "Core/Basics/Assert.h"
#include "Services/Archive3/ArchiveInt.h"

namespace {

// Keeps the stored pairs and an in-memory index over them in step. Each indexed pair has one node,
// which sits in two lists: the singly linked chain of its hash bucket and the doubly linked list
// of ids naming the same MFT index. Lookups walk the first, while reference counts and id ranges
// rest on the second. Free nodes have file id 0 and are chained through nextInBucket from
// m_hashUnusedList.
constexpr uint32_t DIR_NODE_GRANULE = 512;
constexpr uint32_t DIR_NODE_SLACK = 256;
constexpr uint32_t DIR_BUCKET_SLACK = 512;
constexpr uint32_t DIR_BUCKETS_MIN = 16;

// The largest power of two not above pairs + 512, at least 16.
uint32_t DirBucketCountFor(uint32_t pairCount) {
    // For 1,000 pairs the limit is 1,512 and the result 1,024. A power of two lets a mask pick the
    // bucket.
    const uint64_t limit = uint64_t{pairCount} + DIR_BUCKET_SLACK;
    uint64_t count = DIR_BUCKETS_MIN;
    while (count * 2 <= limit && count * 2 <= 0x80000000u)
        count *= 2;
    return static_cast<uint32_t>(count);
}

}  // namespace

void CArchive::DirReset() {
    m_pairs.Clear();
    m_freePairs.Clear();
    m_buckets.Clear();
    m_nodes.Clear();
    // The free lists hold indices into the cleared arrays, so they must be reset along with them.
    m_hashUnusedList = ARCHIVE_NONE;
    m_mftArray.Clear();
}

// Grows the bucket array and the node pool for pairCount pairs; nodes that are
// added go on the free list.
void CArchive::DirSize(unsigned pairCount) {
    const uint32_t buckets = DirBucketCountFor(pairCount);
    if (buckets > m_buckets.Count()) {
        m_buckets.SetCount(buckets);
        for (uint32_t& head : m_buckets)
            head = ARCHIVE_NONE;
        for (uint32_t i = 0; i < m_nodes.Count(); ++i) {
            ArchiveDirNode& node = m_nodes[i];
            // Free nodes are skipped because nextInBucket is their free-list link. With 512
            // buckets ids 5 and 517 share bucket 5; with 1,024 they part.
            if (node.fileId) {
                uint32_t& head = m_buckets[node.fileId & (buckets - 1)];
                node.nextInBucket = head;
                head = i;
            }
        }
    }
    const uint32_t wanted = m_buckets.Count() > pairCount ? m_buckets.Count() : pairCount;
    // Rounds up to whole granules: no pairs give 512 buckets, and 512 + 256 becomes 1,024 nodes.
    uint64_t nodes = (uint64_t{wanted} + DIR_NODE_SLACK + DIR_NODE_GRANULE - 1) / DIR_NODE_GRANULE * DIR_NODE_GRANULE;
    // Adds a granule in any case, so DirIndexPair finds a free node after the call.
    if (nodes <= m_nodes.Count())
        nodes = uint64_t{m_nodes.Count()} + DIR_NODE_GRANULE;
    const uint32_t first = m_nodes.Count();
    m_nodes.SetCount(static_cast<unsigned>(nodes));
    // Runs downwards so that the lowest new index is handed out first.
    for (uint32_t i = m_nodes.Count(); i-- > first;) {
        m_nodes[i] = ArchiveDirNode{ARCHIVE_NONE, ARCHIVE_NONE, m_hashUnusedList, 0, 0, 0};
        m_hashUnusedList = i;
    }
}

uint32_t CArchive::DirFindNode(uint32_t fileId) const {
    // Id 0 marks free nodes, and without buckets the mask below would be meaningless.
    if (!fileId || !m_buckets.Count())
        return ARCHIVE_NONE;
    uint32_t node = m_buckets[fileId & (m_buckets.Count() - 1)];
    while (node != ARCHIVE_NONE && m_nodes[node].fileId != fileId)
        node = m_nodes[node].nextInBucket;
    return node;
}

uint32_t CArchive::DirFindFirst(uint32_t fileId) const {
    const uint32_t node = DirFindNode(fileId);
    return node == ARCHIVE_NONE ? 0 : m_nodes[node].mftIndex;
}

// Indexes the id of an existing pair. False when the id is already indexed.
bool CArchive::DirIndexPair(uint32_t pairIndex) {
    const ArchiveDirPair pair = m_pairs[pairIndex];
    ASSERT(pair.fileId && pair.mftIndex && pair.mftIndex < m_mftArray.Count());
    if (DirFindNode(pair.fileId) != ARCHIVE_NONE)
        return false;
    // Must happen before the references below are taken, since growing may move nodes and buckets.
    if (m_hashUnusedList == ARCHIVE_NONE)
        DirSize(m_pairs.Count());
    const uint32_t index = m_hashUnusedList;
    ArchiveDirNode& node = m_nodes[index];
    m_hashUnusedList = node.nextInBucket;

    uint32_t& bucket = m_buckets[pair.fileId & (m_buckets.Count() - 1)];
    ArchiveMftRef& ref = m_mftArray[pair.mftIndex];
    // The node becomes the head of both lists, so neither needs a walk.
    node = ArchiveDirNode{ARCHIVE_NONE, ref.head, bucket, pair.fileId, pairIndex, pair.mftIndex};
    bucket = index;
    if (ref.head != ARCHIVE_NONE)
        m_nodes[ref.head].prevInMft = index;
    ref.head = index;
    ++ref.refCount;
    return true;
}

void CArchive::DirAddFileId(uint32_t fileId, uint32_t mftIndex) {
    ASSERT(fileId);
    const uint32_t slot = m_freePairs.Count() ? m_freePairs.Pop() : m_pairs.Add({});
    m_pairs[slot] = ArchiveDirPair{fileId, mftIndex};
    // The caller must have removed any earlier mapping of the id; a duplicate trips the assertion.
    const bool indexed = DirIndexPair(slot);
    ASSERT(indexed);
}

bool CArchive::DirRemoveNode(uint32_t index) {
    // A copy, because the node is overwritten before the last use of its values.
    const ArchiveDirNode node = m_nodes[index];
    ASSERT(node.fileId);

    // Following the link itself treats the bucket head and a later node alike.
    uint32_t* link = &m_buckets[node.fileId & (m_buckets.Count() - 1)];
    while (*link != index)
        link = &m_nodes[*link].nextInBucket;
    *link = node.nextInBucket;

    m_pairs[node.pairIndex] = ArchiveDirPair{0, 0};
    // Pair indices are held in nodes, so only the last slot is cut off; an emptied slot inside is
    // stored as zeros until reused.
    if (node.pairIndex + 1 == m_pairs.Count())
        m_pairs.SetCount(node.pairIndex);
    else
        m_freePairs.Push(node.pairIndex);

    ArchiveMftRef& ref = m_mftArray[node.mftIndex];
    if (node.prevInMft != ARCHIVE_NONE)
        m_nodes[node.prevInMft].nextInMft = node.nextInMft;
    else
        ref.head = node.nextInMft;
    if (node.nextInMft != ARCHIVE_NONE)
        m_nodes[node.nextInMft].prevInMft = node.prevInMft;
    ASSERT(ref.refCount);
    --ref.refCount;

    m_nodes[index] = ArchiveDirNode{ARCHIVE_NONE, ARCHIVE_NONE, m_hashUnusedList, 0, 0, 0};
    m_hashUnusedList = index;
    // True tells the caller that the streams have lost their last id. With ids 7 and 9 on one
    // file, removing 7 gives false, then 9 true.
    return ref.refCount == 0;
}

void CArchive::DirRemoveAllIds(uint32_t mftIndex) {
    // Each removal moves the head, so it is read afresh.
    while (m_mftArray[mftIndex].head != ARCHIVE_NONE)
        DirRemoveNode(m_mftArray[mftIndex].head);
}

void CArchive::DirGetIdRange(uint32_t mftIndex, uint32_t* lowest, uint32_t* highest) const {
    // Ids are never 0, so high stays 0 only for an empty list, and both results are then 0. Ids
    // 40, 7 and 19 give 7 and 40.
    uint32_t low = 0xFFFFFFFF;
    uint32_t high = 0;
    for (uint32_t node = m_mftArray[mftIndex].head; node != ARCHIVE_NONE; node = m_nodes[node].nextInMft) {
        const uint32_t id = m_nodes[node].fileId;
        low = id < low ? id : low;
        high = id > high ? id : high;
    }
    *lowest = high ? low : 0;
    *highest = high;
}
