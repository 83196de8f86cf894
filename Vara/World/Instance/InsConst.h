#pragma once
// The instance constants: the infinite dungeon's scale entry for a level,
// the maps of a map alias, and the instance entry definitions of the
// content that the joinable groups' entries name.

#include <cstdint>

#include "Vara/World/Instance/InsCliWorld.h"

namespace InstanceClient {

// A map alias record: its type and, for type 0 (the only type that lists
// maps), the map ids.
struct InsMapAlias {
    uint32_t type;
    const uint32_t* maps;
    uint32_t count;
};
constexpr uint32_t MAP_ALIAS_TYPE_LIST = 0;

// The first scale entry whose level is at least the given one; null, with a
// data-check line, when the content has none.
const InsScaleEntry* InsFindScaleDef(uint32_t level);
// An alias of another type than a list names no map (a data-check line).
uint32_t InsMapAliasCount(const InsMapAlias& alias);
uint32_t InsMapAliasGetMap(const InsMapAlias& alias, uint32_t index);

// An instance entry definition (content type 143, found by data id, which
// is the entry id the join requests carry), laid out after the common
// record header: flags, kind, the instance map's id and the description's
// text id.
constexpr uint32_t CONTENT_TYPE_INSTANCE_ENTRY = 143;
constexpr uint32_t INSTANCE_ENTRY_FLAGS = 36;        // u32
constexpr uint32_t INSTANCE_ENTRY_KIND = 40;         // u32
constexpr uint32_t INSTANCE_ENTRY_TARGET_MAP = 44;   // u32 map id
constexpr uint32_t INSTANCE_ENTRY_DESCRIPTION = 48;  // u32 text id
constexpr uint32_t INSTANCE_ENTRY_BYTES = 52;
// The entry is shown with the special-entry icon.
constexpr uint32_t INSTANCE_ENTRY_FLAG_SPECIAL = 0x8;
enum InsEntryKind : uint32_t {
    INSTANCE_ENTRY_DUNGEON_REPEATABLE = 0,
    INSTANCE_ENTRY_DUNGEON_STORY = 1,
    INSTANCE_ENTRY_PLAIN = 2,
    INSTANCE_ENTRY_QUEST_STEP = 3,
    INSTANCE_ENTRY_DUNGEON_INFINITE = 4,
    INSTANCE_ENTRY_GUILD_HALL = 5,
    INSTANCE_ENTRY_PARALLEL_COPY = 6,
};
struct InsEntryDef {
    uint32_t id = 0, flags = 0, kind = 0, targetMap = 0, description = 0;
};
// The fields of a definition record (null: false, all 0).
bool InsEntryDefRead(const void* entryDef, InsEntryDef* out);
// The thread's content context's definition of the entry id (null: none).
const void* InsFindEntryDefInContent(uint32_t entryId);
// The definition the instance world finds for the entry id; false (the
// fields 0) when it has none.
bool InsFindEntryDef(uint32_t entryId, InsEntryDef* out);

}  // namespace InstanceClient
