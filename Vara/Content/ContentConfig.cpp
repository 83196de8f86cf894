// The installed configuration table.

#include "Vara/Content/ContentConfig.h"

namespace {
IContentConfigTable* s_table = nullptr;
}  // namespace

// Only the pointer is stored, so the table must stay alive while installed; passing null makes
// every entry absent again.
void ContentConfigSetTable(IContentConfigTable* table) { s_table = table; }

const ContentValueCell* ContentConfigGetValue(uint32_t entry) { return s_table ? s_table->GetValue(entry) : nullptr; }

int32_t ContentConfigGetInteger(uint32_t entry) {
    const ContentValueCell* cell = ContentConfigGetValue(entry);
    // An absent entry and a stored 0 look the same here; callers that must tell them apart use
    // ContentConfigGetValue.
    return cell ? ContentValueGetInteger(*cell) : 0;
}

float ContentConfigGetNumber(uint32_t entry) {
    const ContentValueCell* cell = ContentConfigGetValue(entry);
    return cell ? ContentValueGetNumber(*cell) : 0.0f;
}
