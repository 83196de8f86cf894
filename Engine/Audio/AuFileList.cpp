// Weighted, sequential and shuffled iteration over sound files.

#include "Engine/Audio/AuFileList.h"

#include "Core/Collections/Hash.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Audio/AuUtil.h"

// The list comes from MemNew, so its holder gives it back through Free.
AuFileList* AuFileList::Create(const AuFileListData& data) {
    ASSERT(data.name != TOKEN64_INVALID);
    AuFileList* list = MemNew<AuFileList>(MemCategoryGetAudio());
    list->Init(data);
    return list;
}

void AuFileList::Free(AuFileList* list) { MemDelete(list); }

// The iterate mode comes from the settings data: a value this engine does
// not know iterates like the weighted mode instead of ending the program.
uint8_t AuFileList::Mode() const {
    return m_data.fileIterateMode <= AU_ITERATE_SHUFFLE_ONCE ? m_data.fileIterateMode
                                                             : static_cast<uint8_t>(AU_ITERATE_WEIGHTED);
}

// The record is copied shallowly: the entry array and the condition object stay the caller's and
// must outlive the list.
void AuFileList::Init(const AuFileListData& data) {
    m_data = data;
    // A null array counts as empty, whatever count came with it, so nothing below reads through
    // it.
    if (!m_data.fileNameData)
        m_data.fileNameDataCount = 0;
    m_hash = HashBytes(&m_data, sizeof m_data);
    m_totalWeight = 0.0f;
    m_order.Clear();
    const unsigned count = m_data.fileNameDataCount;
    switch (Mode()) {
    case AU_ITERATE_WEIGHTED:
        for (unsigned i = 0; i < count; ++i)
            m_totalWeight += m_data.fileNameData[i].weight;
        break;
    case AU_ITERATE_SHUFFLE:
        if (count)
            Shuffle(0, count - 1, -1);
        break;
    case AU_ITERATE_SHUFFLE_FIRST:
    case AU_ITERATE_SHUFFLE_ONCE:
        // Starting at slot 1 keeps entry 0 in front for the first pass. A single entry has no slot
        // 1, so its range is 0 to 0.
        if (count)
            Shuffle(count > 1 ? 1 : 0, count - 1, -1);
        break;
    default:
        break;
    }
    m_index = -1;
    m_position = 0;
}

const FileNameData* AuFileList::Current() const {
    // Next sets index 0 even for an empty list; the upper bound turns that into null here.
    if (m_index < 0 || static_cast<unsigned>(m_index) >= m_data.fileNameDataCount)
        return nullptr;
    return &m_data.fileNameData[m_index];
}

bool AuFileList::Next() {
    const unsigned count = m_data.fileNameDataCount;
    // Keeps short lists from the code below, where a count of 0 would break the modulo and wrap
    // count - 1.
    if (count < 2) {
        m_index = 0;
        return true;
    }
    switch (Mode()) {
    case AU_ITERATE_SEQUENTIAL:
        m_index = m_index < 0 ? 0 : static_cast<int>((static_cast<unsigned>(m_index) + 1) % count);
        break;
    case AU_ITERATE_SHUFFLE:
    case AU_ITERATE_SHUFFLE_FIRST:
    case AU_ITERATE_SHUFFLE_ONCE:
        NextShuffled();
        break;
    default:
        PickWeighted();
        break;
    }
    // The index has already moved when the condition refuses, so the next call goes on from the
    // refused entry.
    if (m_data.condition)
        return m_data.condition->IsTrue(m_data.fileNameData[m_index].condition);
    return true;
}

// Draws a goal within the weight of the other entries and walks until the running sum reaches it.
// With weights 1, 2, 3 and entry 1 current, the total is 4 and the walk is 2, 0: a goal of 2 takes
// entry 2 (sum 3), a goal of 3.5 takes entry 0 (sum 4).
void AuFileList::PickWeighted() {
    const unsigned count = m_data.fileNameDataCount;
    float total = m_totalWeight;
    unsigned start = 0;
    if (m_index >= 0) {
        start = (static_cast<unsigned>(m_index) + 1) % count;
        total -= m_data.fileNameData[m_index].weight;
    }
    const float goal = AuRandomNextFloat() * total;
    float sum = 0.0f;
    unsigned walk = start;
    // The current entry is left out: the walk covers the others first and a
    // chosen entry must carry weight, so the current one is never repeated
    // while another entry has weight.
    const unsigned steps = m_index >= 0 ? count - 1 : count;
    for (unsigned k = 0; k < steps; ++k, walk = (walk + 1) % count) {
        const float weight = m_data.fileNameData[walk].weight;
        sum += weight;
        if (weight > 0.0f && sum >= goal) {
            m_index = static_cast<int>(walk);
            return;
        }
    }
    // No entry was taken, as when all the walked weights are zero: move to the following one, so
    // the index stays valid.
    m_index = static_cast<int>(start);
}

void AuFileList::NextShuffled() {
    const unsigned count = m_data.fileNameDataCount;
    if (m_order.Count() != count || m_position >= count) {
        m_order.Clear();
        Shuffle(0, count - 1, -1);
        m_position = 0;
    }
    m_index = static_cast<int>(m_order[m_position]);
    ++m_position;
    // The next pass is prepared while m_index is still the entry just given out, so that Shuffle
    // can keep it from coming first again. In the once mode position 1 steps over entry 0: three
    // entries give 0, then only orders of 1 and 2.
    if (m_position >= count) {
        const bool once = Mode() == AU_ITERATE_SHUFFLE_ONCE;
        Shuffle(once ? 1 : 0, count - 1, m_index);
        m_position = once ? 1 : 0;
    }
}

// Resets the order to 0, 1, 2... and mixes only the slots from `from` to `to`; slots outside keep
// their own number. A `last` of -1 means there is no entry to avoid.
void AuFileList::Shuffle(unsigned from, unsigned to, int last) {
    const unsigned count = m_data.fileNameDataCount;
    m_order.SetCount(count);
    for (unsigned i = 0; i < count; ++i)
        m_order[i] = i;
    if (count < 2 || from == to)
        return;
    ASSERT(from < to);
    ASSERT(to < count);
    for (unsigned i = to; i > from; --i) {
        const unsigned j = AuRandomRange(from, i);
        const uint32_t t = m_order[i];
        m_order[i] = m_order[j];
        m_order[j] = t;
    }
    // A pass that would open with the entry that closed the previous one swaps it with a later
    // slot.
    if (last != -1 && m_order[from] == static_cast<uint32_t>(last)) {
        const unsigned j = AuRandomRange(from + 1, to);
        const uint32_t t = m_order[from];
        m_order[from] = m_order[j];
        m_order[j] = t;
    }
}
