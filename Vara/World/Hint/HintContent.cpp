// Hint records read into hint definitions.

#include "Vara/World/Hint/HintContent.h"

#include <cstring>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentValue.h"
#include "Vara/World/Config/CfgTable.h"
#include "Vara/World/Input/IbConst.h"

namespace HintClient {

namespace {

namespace HR = ContentSchema::HintRecord;
namespace IA = ContentSchema::InputActionRecord;
static_assert(HINT_ACTION_NONE == InputBinding::INPUT_ACTIONS);

struct HintEntry {
    const void* record = nullptr;
    // The bytes read: content loaded again may put another record there.
    uint8_t bytes[HR::DEF_BYTES] = {};
    HintDef def;
    TString<char16_t> text;
    TString<char16_t> title;
};

// The definitions read, kept for the program: they go with it.
struct HintEntries {
    TArray<HintEntry*> items{16};
    ~HintEntries() {
        for (HintEntry* entry : items)
            MemDelete(entry);
    }
};

TArray<HintEntry*>& Entries() {
    static HintEntries s_entries;
    return s_entries.items;
}

// A field that lies outside the content reads as 0.
uint32_t Field(const void* record, uint32_t offset) {
    const uint8_t* field = ContentArenaRange(ContentArenaOffsetOf(record) + offset, 4);
    return field ? BytesLoadLe32(field) : 0;
}

// The coded words of the text field's id, kept: the encoder hands out a
// scratch buffer. An id past the game's texts is damage, logged; it gives
// the text of id 0.
void KeepText(const void* record, uint32_t offset, TString<char16_t>* out) {
    const auto* field = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(record) + offset);
    if (const TextCoded coded = ContentTextEncode(field); !coded.IsEmpty())
        *out = coded.words;
}

// The action id of an input action definition slot; HINT_ACTION_NONE for
// an empty slot or one that names no action definition.
uint32_t ActionOfSlot(uint32_t hintId, uint32_t slot) {
    if (!slot)
        return HINT_ACTION_NONE;
    const void* def = ContentArenaRange(slot, IA::DEF_BYTES);
    if (!DATA_CHECK_OK(def && Field(def, ContentSchema::RECORD_TYPE) == IA::CONTENT_TYPE_INPUT_ACTION,
                       "hint %u: input action slot %08x names no action definition", hintId, slot))
        return HINT_ACTION_NONE;
    const uint32_t action = Field(def, IA::DEF_ACTION_ID);
    if (!DATA_CHECK_OK(action < InputBinding::INPUT_ACTIONS, "hint %u: input action %u past the actions", hintId,
                       action))
        return HINT_ACTION_NONE;
    return action;
}

// The first action and the further ones; a list past the text's parameters
// or past the content keeps what fits, an action that cannot be read is
// left out.
void ReadActions(const void* record, HintDef* def) {
    def->firstAction = ActionOfSlot(def->id, Field(record, HR::DEF_ACTION));
    if (def->firstAction == HINT_ACTION_NONE)
        return;
    uint32_t count = Field(record, HR::DEF_ACTION_COUNT);
    const uint32_t list = Field(record, HR::DEF_ACTIONS);
    if (!count || !DATA_CHECK_OK(list, "hint %u: %u further input actions without a list", def->id, count))
        return;
    if (!DATA_CHECK_OK(count < HINT_ACTIONS_MAX, "hint %u: %u further input actions, at most %u", def->id, count,
                       HINT_ACTIONS_MAX - 1))
        count = HINT_ACTIONS_MAX - 1;
    const void* actions = ContentArenaRange(list, count * 4);
    if (!DATA_CHECK_OK(actions, "hint %u: the input action list runs past the content", def->id))
        return;
    for (uint32_t i = 0; i < count; ++i)
        if (const uint32_t action = ActionOfSlot(def->id, Field(actions, i * 4)); action != HINT_ACTION_NONE)
            def->furtherActions[def->furtherActionCount++] = action;
}

}  // namespace

const HintDef* HintContentGet(const void* record) {
    if (!record || !ContentArenaRange(ContentArenaOffsetOf(record), HR::DEF_BYTES) ||
        Field(record, ContentSchema::RECORD_TYPE) != HR::CONTENT_TYPE_HINT)
        return nullptr;
    TArray<HintEntry*>& entries = Entries();
    HintEntry* entry = nullptr;
    for (unsigned i = 0; i < entries.Count() && !entry; ++i)
        if (entries[i]->record == record)
            entry = entries[i];
    if (entry && !memcmp(entry->bytes, record, HR::DEF_BYTES))
        return &entry->def;
    if (!entry) {
        entry = MemNew<HintEntry>(WldMemCategory());
        entry->record = record;
        entries.Add(entry);
    }
    memcpy(entry->bytes, record, HR::DEF_BYTES);
    // The definition keeps its address: a hint on screen stays valid.
    HintDef& def = entry->def;
    def = HintDef{};
    entry->text.Clear();
    entry->title.Clear();
    def.id = Field(record, ContentSchema::RECORD_DATA_ID);
    def.flags = Field(record, HR::DEF_FLAGS);
    def.kind = Field(record, HR::DEF_KIND);
    def.minLevel = Field(record, HR::DEF_MIN_LEVEL);
    def.category = Field(record, HR::DEF_CATEGORY);
    def.image = Field(record, HR::DEF_IMAGE);
    // An anchor past the content's anchors floats.
    def.anchor = Field(record, HR::DEF_ANCHOR);
    if (def.anchor > HINT_ANCHOR_NONE)
        def.anchor = HINT_ANCHOR_NONE;
    ReadActions(record, &def);
    // The record lies whole in the content (above): its fields may be read.
    if (Field(record, HR::DEF_TEXT)) {
        KeepText(record, HR::DEF_TEXT, &entry->text);
        def.text = entry->text.Str();
    }
    if (Field(record, HR::DEF_TITLE)) {
        KeepText(record, HR::DEF_TITLE, &entry->title);
        def.title = entry->title.Str();
    }
    return &def;
}

const HintDef* HintContentFind(const Guid& guid) {
    const Content::CContext* content = ContentContext();
    return content ? HintContentGet(content->FindByGuid(guid)) : nullptr;
}

const HintDef* HintContentMovementHint() {
    // Tools that leave the configuration table out, and content that names
    // no movement hint, have none: not a fault.
    if (!CfgTableIsBuilt() || !CfgTableHasValue(HINT_CONFIG_MOVEMENT))
        return nullptr;
    return HintContentGet(CfgTableGetRecord(HINT_CONFIG_MOVEMENT, HR::CONTENT_TYPE_HINT));
}

}  // namespace HintClient
