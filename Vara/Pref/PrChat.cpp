// The chat chunk's upgrades. The records lie in pack memory at any address:
// their fields are read and written through memcpy.
#include "Vara/Pref/PrChat.h"

#include <cstddef>
#include <cstring>

namespace {

// Describes the old layouts of the chat chunk and carries its tabs forward one version at a time.
// Each upgrade step edits the new record in place, mostly by adding channel bits to the tab masks;
// the step to version 3 also reads the old record, since the mask grows from 32 to 64 bits there.
// Steps 1 and 2 work on the V1 layout, the later ones on the current layout. A record without tabs
// passes through unchanged.
constexpr PackFieldDef PREF_PACK_CHAT_TAB_V0[] = {
    PackField(PACK_FIELD_BYTE, "targetChannel"),
    PackField(PACK_FIELD_DWORD, "channelMask"),
    PackField(PACK_FIELD_WSTRING, "name"),
    PackFieldEnd("PrefPackChatTab", 9),
};
constexpr PackFieldDef PREF_PACK_CHAT_TAB_V1[] = {
    PackField(PACK_FIELD_BYTE, "targetChannel"),
    PackField(PACK_FIELD_DWORD, "channelMask"),
    PackField(PACK_FIELD_WSTRING, "name"),
    PackField(PACK_FIELD_BYTE, "flags"),
    PackFieldEnd("PrefPackChatTab", 10),
};

// Pack channel bits of the upgrades.
constexpr uint64_t PackBits(unsigned first, unsigned last) {
    uint64_t bits = 0;
    for (unsigned b = first; b <= last; ++b)
        bits |= 1ull << b;
    return bits;
}
constexpr uint64_t PACK_COMBAT = 1ull << 1, PACK_INFO = 1ull << 5, PACK_LFG = 1ull << 12;

// T must be trivially copyable, as only its bytes are copied. The explicit type at each call sets
// how many bytes are read, so it must match the field's width.
template <class T>
T Load(const void* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}
template <class T>
void Store(void* at, T value) {
    std::memcpy(at, &value, sizeof value);
}

// The current tabs of a record at versions 3-5 (one layout).
void EachTab(void* record, void (*edit)(unsigned index, uint8_t* tab)) {
    auto* data = static_cast<uint8_t*>(record);
    const uint32_t count = Load<uint32_t>(data + offsetof(PrefPackChat, tabCount));
    auto* tabs = Load<uint8_t*>(data + offsetof(PrefPackChat, tabs));
    for (uint32_t i = 0; tabs && i < count; ++i)
        edit(i, tabs + i * sizeof(PrefPackChatTab));
}

void OrMask(uint8_t* tab, uint64_t bits) {
    uint8_t* mask = tab + offsetof(PrefPackChatTab, channelMask);
    Store<uint64_t>(mask, Load<uint64_t>(mask) | bits);
}

void InfoUpgrade(void* record, uint64_t infoGains, uint64_t firstGains) {
    // EachTab takes a plain function pointer, and a lambda with captures does not convert to one.
    // The masks therefore travel in statics, which are set anew before every walk.
    static uint64_t s_info, s_first;
    s_info = infoGains;
    s_first = firstGains;
    EachTab(record, [](unsigned index, uint8_t* tab) {
        // Tested before the first tab's own gains are added. A first tab without the information
        // bit thus gets that bit now, but not infoGains in the same step.
        if (Load<uint64_t>(tab + offsetof(PrefPackChatTab, channelMask)) & PACK_INFO)
            OrMask(tab, s_info);
        if (index == 0)
            OrMask(tab, s_first);
    });
}

}  // namespace

// The extern declarations in the header give this table and the next external linkage; constexpr
// alone would keep them local to this source.
constexpr PackFieldDef PREF_PACK_CHAT_V0[] = {
    PackField(PACK_FIELD_BYTE, "flags"),
    PackField(PACK_FIELD_BYTE, "filterLevel"),
    PackField(PACK_FIELD_BYTE, "textSize"),
    PackField(PACK_FIELD_BYTE, "selected"),
    PackFieldRef(PACK_FIELD_ARRAY, "tabs", PREF_PACK_CHAT_TAB_V0),
    PackField(PACK_FIELD_WORD, "width"),
    PackField(PACK_FIELD_WORD, "height"),
    PackFieldEnd("PrefPackChat", 16),
};
constexpr PackFieldDef PREF_PACK_CHAT_V1[] = {
    PackField(PACK_FIELD_BYTE, "flags"),
    PackField(PACK_FIELD_BYTE, "filterLevel"),
    PackField(PACK_FIELD_BYTE, "textSize"),
    PackField(PACK_FIELD_BYTE, "selected"),
    PackFieldRef(PACK_FIELD_ARRAY, "tabs", PREF_PACK_CHAT_TAB_V1),
    PackField(PACK_FIELD_WORD, "width"),
    PackField(PACK_FIELD_WORD, "height"),
    PackFieldEnd("PrefPackChat", 16),
};
PACK_SCHEMA_CHECK(PrefPackChatTabV0, PREF_PACK_CHAT_TAB_V0);
PACK_SCHEMA_CHECK(PrefPackChatTabV1, PREF_PACK_CHAT_TAB_V1);
PACK_SCHEMA_CHECK(PrefPackChatV0, PREF_PACK_CHAT_V0);
PACK_SCHEMA_CHECK(PrefPackChatV1, PREF_PACK_CHAT_V1);

void PrefChatUpgrade1(void*, const void*, void* newData, CTempHeap*) {
    auto* data = static_cast<uint8_t*>(newData);
    const uint32_t count = Load<uint32_t>(data + offsetof(PrefPackChatV1, tabCount));
    auto* tabs = Load<uint8_t*>(data + offsetof(PrefPackChatV1, tabs));
    // Version 0 has no flags field, so every tab's byte is set outright instead of being combined
    // with an earlier value.
    for (uint32_t i = 0; tabs && i < count; ++i)
        Store<uint8_t>(tabs + i * sizeof(PrefPackChatTabV1) + offsetof(PrefPackChatTabV1, flags), 1);
}

void PrefChatUpgrade2(void*, const void*, void* newData, CTempHeap*) {
    auto* data = static_cast<uint8_t*>(newData);
    const uint32_t count = Load<uint32_t>(data + offsetof(PrefPackChatV1, tabCount));
    auto* tabs = Load<uint8_t*>(data + offsetof(PrefPackChatV1, tabs));
    if (!tabs || !count)
        return;
    uint8_t* mask = tabs + offsetof(PrefPackChatTabV1, channelMask);
    // The mask is still 32 bits wide here and the name pointer follows it directly, so a 64-bit
    // store would overwrite part of the name. Bit 12 survives the narrowing cast.
    Store<uint32_t>(mask, Load<uint32_t>(mask) | static_cast<uint32_t>(PACK_LFG));
}

void PrefChatUpgrade3(void*, const void* oldData, void* newData, CTempHeap*) {
    // The masks come from the old 32-bit ones, whatever the conversion made.
    const auto* old = static_cast<const uint8_t*>(oldData);
    const uint32_t oldCount = Load<uint32_t>(old + offsetof(PrefPackChatV1, tabCount));
    const auto* oldTabs = Load<const uint8_t*>(old + offsetof(PrefPackChatV1, tabs));
    auto* data = static_cast<uint8_t*>(newData);
    const uint32_t count = Load<uint32_t>(data + offsetof(PrefPackChat, tabCount));
    auto* tabs = Load<uint8_t*>(data + offsetof(PrefPackChat, tabs));
    // Old and new tabs have different sizes, so each side steps by its own struct. The shorter
    // count ends the loop, and further new tabs keep the mask they have.
    for (uint32_t i = 0; tabs && oldTabs && i < count && i < oldCount; ++i) {
        uint64_t mask = Load<uint32_t>(oldTabs + i * sizeof(PrefPackChatTabV1) + offsetof(PrefPackChatTabV1, channelMask));
        if (i == 0)
            mask |= PackBits(23, 28);
        // A first tab with the old mask 0x2 gains bits 23 to 28 and 13 to 22 and ends as
        // 0x1FFFE002; any other tab with 0x2 ends as 0x7FE002.
        if (mask & PACK_COMBAT)
            mask |= PackBits(13, 22);
        Store<uint64_t>(tabs + i * sizeof(PrefPackChatTab) + offsetof(PrefPackChatTab, channelMask), mask);
    }
}

void PrefChatUpgrade4(void*, const void*, void* newData, CTempHeap*) {
    // A first tab with mask 0x1 becomes 0x100000021: it gains bits 5 and 32, but not the whole
    // range 30 to 37, as it had no information bit before.
    InfoUpgrade(newData, PackBits(30, 37), PACK_INFO | (1ull << 32));
}

void PrefChatUpgrade5(void*, const void*, void* newData, CTempHeap*) {
    // For a tab that gained 30 to 37 in the previous step only bit 38 is new, since setting a bit
    // twice changes nothing. The first tab got its information bit there, so it now receives the
    // full range, plus bit 29.
    InfoUpgrade(newData, PackBits(30, 38), PACK_INFO | (1ull << 32) | (1ull << 29));
}
