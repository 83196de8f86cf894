// The sidekick level scale.

#include "Vara/Char/CharSidekick.h"

#include <cstring>

#include "Core/Basics/Bytes.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentConfig.h"
#include "Vara/Content/ContentSchema.h"

namespace {

constexpr uint32_t CONFIG_SCALE_TABLE = 585;
constexpr uint32_t SCALE_TABLE_TYPE = 313;
constexpr uint32_t SCALE_GUID_WORDS[4] = {0xE01AC3E3, 0x496C24D2, 0x9423EEAA, 0x3875B876};
constexpr int64_t SCALE_CENTER = 79;

uint32_t U32(const void* record, uint32_t offset) {
    const uint8_t* field = ContentArenaRange(ContentArenaOffsetOf(record) + offset, 4);
    return field ? BytesLoadLe32(field) : 0;
}

const void* ScaleTable() {
    if (const ContentValueCell* cell = ContentConfigGetValue(CONFIG_SCALE_TABLE)) {
        if (const void* record = ContentValueGetRecord(*cell, SCALE_TABLE_TYPE))
            return record;
    }
    const Content::CContext* content = ContentContext();
    if (!content)
        return nullptr;
    Guid guid;
    std::memcpy(&guid, SCALE_GUID_WORDS, sizeof guid);
    const void* record = content->FindByGuid(guid);
    return record && U32(record, ContentSchema::RECORD_TYPE) == SCALE_TABLE_TYPE ? record : nullptr;
}

}  // namespace

float CharSidekickGetLevelScale(uint32_t level, uint32_t sidekickLevel) {
    const void* table = ScaleTable();
    const uint32_t count = table ? U32(table, ContentSchema::LIST_COUNT) : 0;
    const uint8_t* factors =
        count && count < 0x10000 ? ContentArenaRange(U32(table, ContentSchema::LIST_SLOT), count * 4) : nullptr;
    if (!factors)
        return 1.0f;
    int64_t index = int64_t{level} - sidekickLevel + SCALE_CENTER;
    if (index < 0 || index >= count)
        index = count - 1;
    float factor;
    std::memcpy(&factor, factors + index * 4, 4);
    return factor < 0.1f ? 0.1f : factor > 2.0f ? 2.0f : factor;
}
