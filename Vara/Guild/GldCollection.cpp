// The guild's item collection.
#include "Vara/Guild/GldCollection.h"

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Time.h"
#include "Vara/Guild/GldContent.h"
#include "Vara/Guild/GldGuild.h"
#include "Vara/Guild/GldHistory.h"

namespace GuildClient {

namespace {
// The app data key whose range updates OnRangeAppData takes; it ignores every other key.
constexpr uint32_t APP_DATA_KEY_COLLECTION_ITEM = 31;
}  // namespace

CItemCollection::CItemCollection(CGuild* guild)
    : m_guild(guild), m_collection(GUILD_COLLECTION_OWNER_KIND, COLLECTIBLE_MAX_COUNT) {}

// Looks the record up in the bound content source on each call. Null means either no source or no
// such record, and the callers treat both alike.
const CollectionDef* CItemCollection::FindRecord(uint32_t recordId) {
    const IGuildContent* content = GldGetContent();
    return content ? content->FindCollection(recordId) : nullptr;
}

// Takes an item id and finds its slot, while RemoveItems and GetItemCount take the slot index
// itself.
void CItemCollection::AddItems(uint32_t recordId, uint32_t itemId, uint32_t count) {
    const CollectionDef* def = FindRecord(recordId);
    const int32_t index = def ? def->IndexOf(itemId) : -1;
    if (index < 0)
        return;
    m_collection.AddCollection(&def->def);
    DATA_CHECK_OK(m_collection.AddItem(&def->def, static_cast<uint32_t>(index), count),
                  "guild collection %u cannot take %u of item %u", recordId, count, itemId);
}

void CItemCollection::RemoveItems(uint32_t recordId, uint32_t itemIndex, uint32_t count) {
    const CollectionDef* def = FindRecord(recordId);
    if (!def)
        return;
    DATA_CHECK_OK(m_collection.RemoveItem(&def->def, itemIndex, count),
                  "guild collection %u cannot give %u of its slot %u", recordId, count, itemIndex);
}

uint32_t CItemCollection::GetItemCount(uint32_t recordId, uint32_t itemIndex) const {
    const CollectionDef* def = FindRecord(recordId);
    return def ? m_collection.GetCount(&def->def, itemIndex) : 0;
}

// While no generation key is set, values wait in m_pending and this answers 0 even for an item
// that has one waiting.
uint32_t CItemCollection::GetGenerationValue(uint32_t recordId, uint32_t itemId) const {
    const uint32_t* value = m_values.Get(ValueKey(recordId, itemId));
    return value ? *value : 0;
}

void CItemCollection::SetGenerationKey(uint32_t low, uint32_t high) {
    // The high half goes on top: low 0x10 and high 0x1 give 0x100000010.
    const uint64_t key = uint64_t{high} << 32 | low;
    if (!key || key == m_key)
        return;
    // Values wait in m_pending only while m_key is 0, so a change from one key to another has
    // nothing to replay and just empties m_values.
    const bool hadKey = m_key != 0;
    m_key = key;
    if (hadKey) {
        m_values.Clear();
        return;
    }
    // m_key is already set here, so StoreValue files each waiting value or drops it for another
    // key, and none goes back into m_pending.
    TArray<Value> pending = static_cast<TArray<Value>&&>(m_pending);
    m_pending.Clear();
    for (const Value& value : pending)
        StoreValue(value);
}

void CItemCollection::StoreValue(const Value& value) {
    if (!m_key) {
        // A repeated report for the same record, item and key overwrites the waiting one. The same
        // item under another key waits separately, as the first key is not yet known.
        for (Value& waiting : m_pending)
            if (waiting.recordId == value.recordId && waiting.itemId == value.itemId && waiting.key == value.key) {
                waiting.value = value.value;
                return;
            }
        m_pending.Add(value);
        return;
    }
    // A value of another generation is dropped. Key 0 never matches, since m_key is not 0 here.
    if (value.key == m_key)
        m_values[ValueKey(value.recordId, value.itemId)] = value.value;
}

void CItemCollection::OnRangeAppData(uint32_t key, uint32_t first, uint32_t second, const char* value) {
    if (key != APP_DATA_KEY_COLLECTION_ITEM)
        return;
    const CollectionDef* def = FindRecord(first);
    if (!DATA_CHECK_OK(def, "guild collection_item names collection %u, which the content lacks", first))
        return;
    const int32_t found = def->IndexOf(second);
    if (found < 0)
        return;
    const uint32_t index = static_cast<uint32_t>(found);
    // An empty text takes back the whole held count, and listeners get a null collection.
    if (!value || !*value) {
        if (m_collection.HasCollection(&def->def))
            RemoveItems(first, index, m_collection.GetCount(&def->def, index));
        m_guild->Notify(&IGuildNotify::OnCollectionItemChanged, first, second, static_cast<const CsCollection*>(nullptr));
        return;
    }
    m_collection.AddCollection(&def->def);
    Guild::CollectionRecord record;
    Guild::GldParseCollection(value, &record);
    // The text carries a total, so only the difference is applied: held 3 and reported 5 adds 2,
    // held 5 and reported 3 removes 2.
    const uint32_t held = m_collection.GetCount(&def->def, index);
    if (record.count > held)
        DATA_CHECK_OK(m_collection.AddItem(&def->def, index, record.count - held),
                      "guild collection %u cannot take item %u's count %u", first, second, record.count);
    else if (record.count < held)
        RemoveItems(first, index, held - record.count);
    // A missing time stays 0 instead of being converted, so its value matches no generation.
    const uint64_t generation = record.firstTime ? TimeSecondsSince2001ToFileTime(record.firstTime) : 0;
    StoreValue(Value{first, second, generation, record.firstValue});
    // Sent last, so a listener that reads back sees the new count and value.
    m_guild->Notify(&IGuildNotify::OnCollectionItemChanged, first, second,
                    static_cast<const CsCollection*>(&m_collection));
}

}  // namespace GuildClient
