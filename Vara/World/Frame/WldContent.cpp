// Counted lists of content records.

#include "Vara/World/Frame/WldContent.h"

#include "Core/Basics/DataCheck.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Content/ContentValue.h"

// Reads counted lists out of content records and builds names from content texts. A caller takes
// the count first and then asks for each index below it, as WldContentForEachEntry does; the index
// is not compared with the count here.
unsigned WldContentListCount(const void* record, uint32_t countOffset) {
    const uint32_t count = CharClient::ProgressContentU32(record, countOffset);
    DATA_CHECK(count <= WldContent::LIST_MAX, 0u, "content: a list of %u entries", count);
    return count;
}

const void* WldContentListRecord(const void* record, uint32_t slotOffset, uint32_t index, uint32_t recordBytes) {
    using namespace CharClient;
    // The array holds 4-byte slots, so index 3 is the slot 12 bytes in; that slot is then followed
    // to the record.
    return ProgressContentSlot(ProgressContentElement(record, slotOffset, index, 4), 0, recordBytes);
}

const void* WldContentListEntry(const void* record, uint32_t slotOffset, uint32_t index, uint32_t entryBytes) {
    return CharClient::ProgressContentElement(record, slotOffset, index, entryBytes);
}

TextCoded WldContentNameWithObjective(uint32_t textId, TextCoded objective) {
    const TextCoded name = ContentTextEncode(&textId);
    // Without an objective the name goes out with no parameter.
    if (objective.IsEmpty())
        return name;
    return TextEncodeCodedWithParams(name, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, objective)});
}
