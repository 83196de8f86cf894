// The instance constants.

#include "Vara/World/Instance/InsConst.h"

#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"

namespace InstanceClient {

// Answers lookups on instance content and hands the results out as plain values. An entry
// definition takes two steps: a finder yields a raw record pointer, from the instance world or
// from the thread's content context, and InsEntryDefRead copies its words into an InsEntryDef. A
// failed lookup comes back as null, 0 or false, so callers must test for it. The scale search
// stops at the first match in table order, so it gives the nearest level only when the entries
// ascend by level.
const InsScaleEntry* InsFindScaleDef(uint32_t level) {
    unsigned count = 0;
    const InsScaleEntry* entries = InstanceClientGetWorld()->GetInfiniteDungeonScales(&count);
    for (unsigned i = 0; entries && i < count; ++i)
        if (entries[i].level >= level)
            return &entries[i];
    DATA_CHECK_OK(false, "infinite dungeon: no scale entry for level %u", level);
    return nullptr;
}

uint32_t InsMapAliasCount(const InsMapAlias& alias) {
    DATA_CHECK(alias.type == MAP_ALIAS_TYPE_LIST, 0, "map alias of type %u lists no maps", alias.type);
    return alias.maps ? alias.count : 0;
}

uint32_t InsMapAliasGetMap(const InsMapAlias& alias, uint32_t index) {
    const uint32_t count = InsMapAliasCount(alias);
    // A null list counts as 0 maps, so this one check also keeps a null array from being indexed.
    DATA_CHECK(index < count, 0, "map alias: map %u of %u", index, count);
    return alias.maps[index];
}

// The content loader pads a shorter record of the type with zeros to the
// bytes the fields below reach.
static_assert(ContentSchema::ContentFixedRecordBytes(CONTENT_TYPE_INSTANCE_ENTRY) == INSTANCE_ENTRY_BYTES);

bool InsEntryDefRead(const void* entryDef, InsEntryDef* out) {
    *out = {};
    if (!entryDef)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(entryDef);
    // Copying through memcpy lets a word be read at any byte offset without relying on the
    // record's alignment.
    auto word = [bytes](uint32_t at) {
        uint32_t value;
        std::memcpy(&value, bytes + at, sizeof value);
        return value;
    };
    out->id = word(ContentSchema::RECORD_DATA_ID);
    out->flags = word(INSTANCE_ENTRY_FLAGS);
    out->kind = word(INSTANCE_ENTRY_KIND);
    out->targetMap = word(INSTANCE_ENTRY_TARGET_MAP);
    out->description = word(INSTANCE_ENTRY_DESCRIPTION);
    return true;
}

const void* InsFindEntryDefInContent(uint32_t entryId) {
    const Content::CContext* content = ContentContext();
    return content ? content->FindByDataId(CONTENT_TYPE_INSTANCE_ENTRY, entryId) : nullptr;
}

bool InsFindEntryDef(uint32_t entryId, InsEntryDef* out) {
    return InsEntryDefRead(InstanceClientGetWorld()->FindInstanceEntryDef(entryId), out);
}

}  // namespace InstanceClient
