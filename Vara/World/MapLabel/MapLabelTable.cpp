// The map label table and the handler of module 22.

#include "Vara/World/MapLabel/MapLabelTable.h"

#include <cstdarg>
#include <cstdio>

#include "Core/Basics/Str.h"

namespace {

// A sent list into the stored one; an empty one frees the stored block.
void LabelAssignList(TArray<uint32_t>* stored, unsigned count, const uint32_t* list) {
    if (!count)
        stored->Free();
    else
        stored->Assign(list, count);
}

// Out is freed before the test, so an absent id leaves the caller with an empty list and not with
// what the array held before.
void LabelCopyList(TArray<uint32_t>* out, const TArray<uint32_t>* stored) {
    out->Free();
    out->SetChunk(64);
    if (stored)
        out->Assign(stored->Data(), stored->Count());
}

}  // namespace

// The id is looked up before the limit is tested, so a full table still takes new data for an id
// it has. With 4096 entries stored, a known id is replaced and returns true, while an unknown one
// returns false and changes nothing.
bool CMapLabelTable::Set(uint32_t id, const char16_t* name, const float position[2], unsigned countA,
                         const uint32_t* listA, unsigned countB, const uint32_t* listB) {
    Entry* entry = m_entries.Get(id);
    if (!entry) {
        if (m_entries.Count() >= MAP_LABEL_ENTRIES_MAX)
            return false;
        entry = &m_entries[id];
        entry->id = id;
    }
    // A null name is stored as an empty string, so a null from GetName can only mean that the id
    // is absent.
    entry->name.Assign(name ? name : u"");
    entry->position[0] = position[0];
    entry->position[1] = position[1];
    // Both lists are replaced whole: ids from an earlier Set of the same entry are not merged in,
    // and a count of zero empties the list.
    LabelAssignList(&entry->listA, countA, listA);
    LabelAssignList(&entry->listB, countB, listB);
    return true;
}

void CMapLabelTable::GetListB(TArray<uint32_t>* out, uint32_t id) const {
    const Entry* entry = m_entries.Get(id);
    LabelCopyList(out, entry ? &entry->listB : nullptr);
}

void CMapLabelTable::GetListA(TArray<uint32_t>* out, uint32_t id) const {
    const Entry* entry = m_entries.Get(id);
    LabelCopyList(out, entry ? &entry->listA : nullptr);
}

// The pointer leads into the entry's own string. Don't hold it across a later Set of the same id,
// which assigns that string again.
const char16_t* CMapLabelTable::GetName(uint32_t id) const {
    const Entry* entry = m_entries.Get(id);
    return entry ? entry->name.Str() : nullptr;
}

const float* CMapLabelTable::GetPosition(uint32_t id) const {
    const Entry* entry = m_entries.Get(id);
    return entry ? entry->position : nullptr;
}

namespace {

MapLabelReceivedSink s_labelSink = nullptr;

// With no sink nothing is formatted. A line is cut at 255 characters, so a very long label name
// can push the position and the counts off its end.
[[gnu::format(printf, 1, 2)]] void LabelSay(const char* format, ...) {
    if (!s_labelSink)
        return;
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    s_labelSink(line);
}

// The ids of a sent list, copied out of the packed record.
unsigned LabelListIds(const MapLabelMsgId* list, uint8_t count, uint32_t* out) {
    // Nothing here bounds out. The caller's arrays are sized with the same constants that
    // s_labelEntry gives as the limits of the two lists, so change these together.
    for (unsigned i = 0; i < count; ++i)
        out[i] = list[i].id;
    return count;
}

// Entries are stored in the order sent, so when an id comes twice in one message the later entry
// wins.
void RecvLabel199(const void* record) {
    const auto* msg = static_cast<const MapLabelMsg199*>(record);
    CMapLabelTable* table = MapLabelTableGet();
    // A null entries pointer is accepted when the count is zero; the loop then does nothing.
    if (!WLD_MSG_CHECK(table, msg->msgId, "MapLabelTableGet()") ||
        !WLD_MSG_CHECK(msg->entries || !msg->count, msg->msgId, "message.entries"))
        return;
    for (unsigned i = 0; i < msg->count; ++i) {
        const MapLabelMsgEntry& sent = msg->entries[i];
        // A bad entry is skipped alone, and the rest of the message is still stored.
        if (!WLD_MSG_CHECK((sent.listA || !sent.countA) && (sent.listB || !sent.countB), msg->msgId, "entry.lists"))
            continue;
        uint32_t listA[MAP_LABEL_LIST_A_MAX], listB[MAP_LABEL_LIST_B_MAX];
        const unsigned countA = LabelListIds(sent.listA, sent.countA, listA);
        const unsigned countB = LabelListIds(sent.listB, sent.countB, listB);
        // The record carries the coordinates as raw 32-bit words, so each is turned back into a
        // float before it is stored.
        const float position[2] = {WldMsgFloat(sent.position[0]), WldMsgFloat(sent.position[1])};
        char name[MAP_LABEL_NAME_CHARS + 1];
        // The narrow copy serves only the line below; the table gets the wide name as it was sent.
        StrConvertWideToAscii(name, sent.name ? sent.name : u"", sizeof name, STR_ALL);
        LabelSay("map label 199: %u \"%s\" at (%.1f, %.1f), %u and %u ids", sent.id, name, static_cast<double>(position[0]),
            static_cast<double>(position[1]), countA, countB);
        // A full table refuses only new ids; the entries after one go on.
        WLD_MSG_CHECK(table->Set(sent.id, sent.name, position, countA, listA, countB, listB), msg->msgId,
                      "m_entries.Count() < MAP_LABEL_ENTRIES_MAX");
    }
}

constexpr MsgFieldDef LABEL_VP = MsgField(MP_DWORD_PACKED);
constinit MsgFieldDef s_labelId[] = {LABEL_VP, MsgEnd()};
// The fields stand in the order of MapLabelMsgEntry's members, each list with its count. A change
// to one needs the same change in the other.
constinit MsgFieldDef s_labelEntry[] = {LABEL_VP,
                                   MsgField(MP_STRING, MAP_LABEL_NAME_CHARS + 1),
                                   MsgField(MP_DWORD2),
                                   MsgField(MP_ARRAY_VAR_SMALL, MAP_LABEL_LIST_A_MAX, s_labelId),
                                   MsgField(MP_ARRAY_VAR_SMALL, MAP_LABEL_LIST_B_MAX, s_labelId),
                                   MsgEnd()};
constinit MsgFieldDef s_labelDef199[] = {MsgId(199), MsgField(MP_ARRAY_VAR_SMALL, MAP_LABEL_MSG_ENTRIES_MAX, s_labelEntry),
                                    MsgEnd()};

constexpr WldMsgEntry MAP_LABEL_MESSAGES[] = {{199, s_labelDef199, sizeof(MapLabelMsg199), &RecvLabel199}};

}  // namespace

void MapLabelSetReceivedSink(MapLabelReceivedSink sink) { s_labelSink = sink; }

void MapLabelCliContextStartup() { CMapLabelSlot::Register(); }

// The 1 is the number of rows in MAP_LABEL_MESSAGES and has to grow with it.
void MapLabelCliMsgStartup() { WldMsgRegister(MAP_LABEL_MSG_MODULE, MAP_LABEL_MESSAGES, 1); }
