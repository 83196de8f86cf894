// The chat preference chunk.
#include "Vara/Chat/Cli/CtCliPref.h"

#include <cstring>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Vara/Chat/Cli/CtCliContext.h"

namespace ChatClient {

namespace {

// Carries the chat tabs, window options and guild mappings between the running context and the
// account's stored record. An import locks the chunk, copies its fixed part and hands it to
// ChatPrefApply, which rebuilds the tab set from nothing; an unusable record gives the default
// tabs instead. An export goes the other way and gathers the tabs into local arrays that the
// record points to until the chunk is written. Changes made elsewhere call MarkDirty, which asks
// for an export only while registered and outside an import.
constexpr uint32_t OPTION_BITS_STORED = (1u << 0) | (0xFu << 2) | (1u << 7);
constexpr uint32_t LEVEL_MAX = 2;

// Packs option bits 0, 2 to 5 and 7 into flag bits 0, 1 to 4 and 6. Options 0x85 (bits 0, 2 and 7)
// give 1 | 2 | 0x40 = 0x43, and FlagsToOptions turns 0x43 back into 0x85. The two must change
// together, or stored flags are read as other options.
uint8_t OptionsToFlags(uint32_t options) {
    return static_cast<uint8_t>((options & 1u) | (((options >> 2) & 0xFu) << 1) | (((options >> 7) & 1u) << 6));
}

uint32_t FlagsToOptions(uint8_t flags) {
    return (flags & 1u) | (((flags >> 1) & 0xFu) << 2) | (((flags >> 6) & 1u) << 7);
}

// A value past LEVEL_MAX becomes 1, the same default that CTabSet starts with; field only names
// the value in the log.
uint32_t Level(uint8_t stored, const char* field) {
    if (stored <= LEVEL_MAX)
        return stored;
    LogPrintfA(LOG_ERROR, "Chat: the stored %s %u is past %u; the default is kept", field, stored, LEVEL_MAX);
    return 1;
}

// A stored name, which may lie at any address in pack memory, copied unit
// by unit into an aligned buffer: its first CHAT_TAB_NAME_LENGTH + 1
// characters (one past what a tab carries, so that a longer name is seen).
void CopyStoredName(const char16_t* stored, char16_t (&name)[CHAT_TAB_NAME_LENGTH + 2]) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(stored);
    unsigned i = 0;
    for (; stored && i < CHAT_TAB_NAME_LENGTH + 1; ++i) {
        char16_t unit;
        // Copied with memcpy because the stored address may be odd, where reading a char16_t
        // directly is undefined.
        std::memcpy(&unit, bytes + i * sizeof unit, sizeof unit);
        if (!unit)
            break;
        name[i] = unit;
    }
    // At most 17 units are copied, so the terminator fits in the 18th; a null stored pointer
    // leaves an empty name.
    name[i] = 0;
}

}  // namespace

bool ChatPrefApply(CContext* context, const PrefPackChat& record) {
    CTabSet& tabs = context->Tabs();
    // Checked before anything is changed, so a refused record leaves the context as it was.
    if (!record.tabCount || !record.tabs) {
        LogPrintfA(LOG_ERROR, "Chat: the stored chat preferences hold no tab; the default tabs are kept");
        return false;
    }
    // Clear also drops the selection, so the first AddTab below selects its tab.
    tabs.Clear();
    for (unsigned i = 0; i < 5; ++i)
        context->SetGuild(i, Guid{});
    // A count without an array is read as no mappings; the guilds were zeroed above, so slots
    // without a mapping stay zero.
    const unsigned guilds = record.guildChannelMappings ? record.guildChannelMappingCount : 0;
    for (unsigned i = 0; i < guilds && i < 5; ++i) {
        Guid guild;
        std::memcpy(&guild, record.guildChannelMappings[i], sizeof guild);
        context->SetGuild(i, guild);
    }
    context->SetOptions(context->GetOptions() | FlagsToOptions(record.flags));
    tabs.filterLevel = Level(record.filterLevel, "filter level");
    tabs.textSize = Level(record.textSize, "text size");
    tabs.width = record.width;
    tabs.height = record.height;
    const unsigned count = record.tabCount < CHAT_TABS_STORED ? record.tabCount : CHAT_TABS_STORED;
    for (unsigned i = 0; i < count; ++i) {
        const PrefPackChatTab& stored = record.tabs[i];
        uint64_t mask = ChatMaskFromPack(stored.channelMask);
        // A stored mask cannot turn the dev channel on.
        mask &= ~(1ull << CHAT_CHANNEL_DEV);
        char16_t name[CHAT_TAB_NAME_LENGTH + 2];
        CopyStoredName(stored.name, name);
        CTab* tab = tabs.AddTab(name, mask);
        const uint32_t target = ChatConstChannelFromPackNumber(stored.targetChannel);
        // Squad is never restored as a target, and SetTarget refuses numbers that are out of
        // range, dynamic or not sendable; in both cases the tab sends to local.
        if (target == CHAT_CHANNEL_SQUAD || !tab->SetTarget(target))
            tab->SetTarget(CHAT_CHANNEL_LOCAL);
        tab->SetNotify(stored.flags & 1);
    }
    // Get returns null for an index past the tabs, and then the first tab stays selected.
    if (CTab* selected = tabs.Get(record.selected))
        tabs.Select(selected);
    return true;
}

void CChatPref::Register() {
    if (m_registered)
        return;
    PrefContextGet()->AddNotify(this);
    m_registered = true;
}

void CChatPref::Unregister() {
    if (!m_registered)
        return;
    PrefContextGet()->RemoveNotify(this);
    m_registered = false;
}

void CChatPref::MarkDirty() {
    // Applying a record goes through the same setters as a user's change, so without m_importing
    // each import would ask for an export of what was just read.
    if (m_registered && !m_importing)
        PrefContextGet()->SetDirty(PREF_LOCATION_ACCOUNT, 0);
}

void CChatPref::OnPrefImport(EPrefLocation location, IPackFile* pack) {
    if (location != PREF_LOCATION_ACCOUNT)
        return;
    m_importing = true;
    uint32_t bytes = 0;
    const void* data = pack ? pack->LockChunk(PREF_CHUNK_CHAT, PREF_CHAT_VERSION, &bytes) : nullptr;
    bool read = false;
    if (data && bytes >= sizeof(PrefPackChat)) {
        PrefPackChat record;
        // Only the fixed part is copied; its tab, name and mapping pointers still lead into the
        // chunk, so the record must be applied before UnlockChunk.
        std::memcpy(&record, data, sizeof record);
        read = ChatPrefApply(m_context, record);
    }
    if (data)
        pack->UnlockChunk(PREF_CHUNK_CHAT);
    // Reached for a null pack, a missing or short chunk and a refused record alike.
    if (!read)
        m_context->Tabs().SetDefaults();
    m_importing = false;
}

void CChatPref::OnPrefExport(EPrefLocation location, IPackFile* writer, CTempHeap*) {
    if (location != PREF_LOCATION_ACCOUNT)
        return;
    const CTabSet& tabs = m_context->Tabs();
    if (!tabs.Count())
        return;
    PrefPackChatTab stored[CHAT_TABS_STORED] = {};
    const unsigned count = tabs.Count() < CHAT_TABS_STORED ? tabs.Count() : CHAT_TABS_STORED;
    for (unsigned i = 0; i < count; ++i) {
        const CTab* tab = tabs.Get(i);
        const uint32_t pack = ChatConstChannelPackNumber(tab->GetTarget());
        // A pack number that does not fit the stored byte is replaced by that of local.
        stored[i].targetChannel = static_cast<uint8_t>(pack <= 0xFF ? pack : ChatConstChannelPackNumber(CHAT_CHANNEL_LOCAL));
        stored[i].channelMask = ChatMaskToPack(tab->GetMask());
        // Borrowed from the tab's string, so the tabs must not change before WriteChunk.
        stored[i].name = tab->GetNameRaw().Str();
        stored[i].flags = tab->GetNotify() ? 1 : 0;
    }
    uint32_t guilds[5][4] = {};
    unsigned guildCount = 0;
    for (unsigned i = 0; i < 5; ++i) {
        const Guid& guild = m_context->GetGuildOfChannel(CHAT_CHANNEL_G1 + i);
        std::memcpy(guilds[i], &guild, sizeof guild);
        static constexpr Guid ZERO = {};
        if (std::memcmp(&guild, &ZERO, sizeof guild) != 0)
            guildCount = i + 1;
    }
    PrefPackChat record = {};
    record.flags = OptionsToFlags(m_context->GetOptions() & OPTION_BITS_STORED);
    record.filterLevel = static_cast<uint8_t>(tabs.filterLevel);
    record.textSize = static_cast<uint8_t>(tabs.textSize);
    const int selected = tabs.IndexOf(tabs.Selected());
    // No selection, or a selected tab past the stored ones, is written as 0: with seven tabs and
    // index 6 selected, five are stored and the first is selected on import.
    record.selected = static_cast<uint8_t>(selected >= 0 && selected < static_cast<int>(count) ? selected : 0);
    record.tabCount = count;
    record.tabs = stored;
    record.width = static_cast<uint16_t>(tabs.width > 0xFFFF ? 0xFFFF : tabs.width);
    record.height = static_cast<uint16_t>(tabs.height > 0xFFFF ? 0xFFFF : tabs.height);
    record.guildChannelMappingCount = static_cast<uint8_t>(guildCount);
    record.guildChannelMappings = guildCount ? guilds : nullptr;
    writer->WriteChunk(PREF_CHUNK_CHAT, PREF_CHAT_VERSION, PREF_PACK_CHAT_V5, &record);
}

}  // namespace ChatClient
