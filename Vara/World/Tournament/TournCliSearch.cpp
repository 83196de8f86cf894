// The custom-server search reader: the answer's XML to packed records, and
// the records back on the client context thread.

#include "Vara/World/Tournament/TournCliSearch.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Protocols/TrnSrch/TrnSrch.h"
#include "Services/Msg/MsgDef.h"
#include "Services/Msg/MsgPack.h"
#include "Services/RapidXml/XParser.h"

namespace {

// Turns a search answer's XML into a stream of packed events, and one such event back into a
// record. TournSearchPack sends a begin mark, then for each tournament a server record followed by
// its lists, and last an end mark, all carrying the same transaction number. The records share one
// buffer that lives only as long as that call, so a sink must use or copy the bytes before it
// returns. TournSearchUnpack reads them with the same table, which TournDefOf picks by event kind
// on both sides.
constexpr uint32_t TOURN_NO_MSG_ID = 0xFFFFFFFF;

// The id slot holds a placeholder, because the event kind tells these records apart. Begin and end
// marks share this table.
constinit MsgFieldDef s_tournmarkDef[] = {MsgId(TOURN_NO_MSG_ID), MsgField(MP_DWORD), MsgEnd()};
constinit MsgFieldDef s_searchMapDef[] = {MsgField(MP_DWORD), MsgEnd()};
// Packing and unpacking both walk this table, so a field added or moved here must be added or
// moved in TournSearchServer too.
constinit MsgFieldDef s_tournserverDef[] = {MsgId(TOURN_NO_MSG_ID),
                                       MsgField(MP_DWORD),  // transaction
                                       MsgField(MP_BYTE16),
                                       MsgField(MP_QWORD),
                                       MsgField(MP_DWORD),
                                       MsgField(MP_BYTE),
                                       MsgField(MP_DWORD),
                                       MsgField(MP_ARRAY_VAR_SMALL, TOURN_SEARCH_MAPS_MAX, s_searchMapDef),
                                       MsgField(MP_BYTE),
                                       MsgField(MP_STRING, TOURN_TEXT_CHARS + 1),
                                       MsgField(MP_STRING, TOURN_TEXT_CHARS + 1),
                                       MsgField(MP_BYTE16),
                                       MsgField(MP_BYTE),
                                       MsgField(MP_DWORD),
                                       MsgField(MP_BYTE),
                                       MsgField(MP_WORD),
                                       MsgField(MP_BYTE),
                                       MsgField(MP_BYTE),
                                       MsgField(MP_BYTE),
                                       MsgEnd()};
constinit MsgFieldDef s_tournentryDef[] = {MsgField(MP_BYTE16), MsgField(MP_QWORD), MsgEnd()};
// The array entry stands for a count and a pointer together, entryCount and entries in the record.
constinit MsgFieldDef s_tournlistDef[] = {MsgId(TOURN_NO_MSG_ID), MsgField(MP_DWORD), MsgField(MP_BYTE16), MsgField(MP_BYTE),
                                     MsgField(MP_ARRAY_VAR_SMALL, TOURN_LIST_ENTRIES_MAX, s_tournentryDef), MsgEnd()};

// Null marks a kind that is no search event; TournSearchUnpack rejects the payload on it.
MsgFieldDef* TournDefOf(uint32_t kind) {
    switch (kind) {
        case TOURN_EVENT_SEARCH_BEGIN:
        case TOURN_EVENT_SEARCH_END: return s_tournmarkDef;
        case TOURN_EVENT_SERVER: return s_tournserverDef;
        case TOURN_EVENT_LIST: return s_tournlistDef;
        default: return nullptr;
    }
}

// The search flags' names and bits, and where each lands in the match layout.
struct TournFlagPair {
    // The name of an attribute on the Config element.
    const char* name;
    uint32_t search;
    uint32_t match;
};
// One table serves reading the XML and converting in both directions, so a new flag needs just one
// row. "No glory" has no row: TournPackServer adds it by itself.
constexpr TournFlagPair TOURN_FLAG_PAIRS[] = {
    {"Autobalance", TRNSRCH_FLAG_AUTOBALANCE, TOURN_MATCH_AUTOBALANCE},
    {"LockGear", TRNSRCH_FLAG_LOCK_GEAR, TOURN_MATCH_LOCK_GEAR},
    {"LockSkills", TRNSRCH_FLAG_LOCK_SKILLS, TOURN_MATCH_LOCK_SKILLS},
    {"DisableStats", TRNSRCH_FLAG_DISABLE_STATS, TOURN_MATCH_DISABLE_STATS},
    {"Password", TRNSRCH_FLAG_PASSWORD, TOURN_MATCH_PASSWORD},
    {"ReadyButton", TRNSRCH_FLAG_READY_BUTTON, TOURN_MATCH_READY_BUTTON},
    {"Spectators", TRNSRCH_FLAG_SPECTATORS, TOURN_MATCH_SPECTATORS},
    {"TournCommands", TRNSRCH_FLAG_TOURN_COMMANDS, TOURN_MATCH_TOURN_COMMANDS},
    {"ForceRespawn", TRNSRCH_FLAG_FORCE_RESPAWN, TOURN_MATCH_FORCE_RESPAWN},
};

struct TournListKind {
    const char* element;
    const char* entry;
};
// The index goes into the record as listType: 0 Admins, 1 Banned, 2 Guilds, 3 Members. Reordering
// the rows would change what the receiver takes each list for.
constexpr TournListKind TOURN_LIST_KINDS[TOURN_LISTS] = {
    {"Admins", "Player"}, {"Banned", "Player"}, {"Guilds", "Guild"}, {"Members", "Player"}};

// An integer attribute, held to [0, max].
uint64_t TournAttrBounded(const IXmlNode* node, const char* name, uint64_t max) {
    // A missing attribute reads as 0. Negative values are sorted out before the cast, which would
    // otherwise make them huge: with a maximum of 255, -5 gives 0 and 300 gives 255.
    const int64_t value = XmlAttrInt64(node, name, 0);
    if (value <= 0)
        return 0;
    return static_cast<uint64_t>(value) > max ? max : static_cast<uint64_t>(value);
}

// The attribute's text, terminated, cut to the buffer.
void TournAttrCopy(const IXmlNode* node, const char* name, char* out, unsigned outBytes) {
    unsigned length = 0;
    const char* text = XmlAttrText(node, name, "", &length);
    // Length is reset along with the text, so the copy never reads from a null pointer.
    if (!text)
        text = "", length = 0;
    // One byte is kept for the terminator: 40 characters into a 32-byte buffer leave 31 and the
    // zero. The buffer must have at least one byte.
    if (length >= outBytes)
        length = outBytes - 1;
    std::memcpy(out, text, length);
    out[length] = 0;
}

Guid TournAttrGuid(const IXmlNode* node, const char* name) {
    char text[64];
    TournAttrCopy(node, name, text, sizeof text);
    Guid id = {};
    // A text that does not parse gives the zero id, also where the parser has already written part
    // of it.
    if (!GuidFromStr(text, &id))
        id = {};
    return id;
}

// The attribute's text as UTF-16, cut to the record's characters.
void TournAttrWide(const IXmlNode* node, const char* name, char16_t (&out)[TOURN_TEXT_CHARS + 1]) {
    unsigned length = 0;
    const char* text = XmlAttrText(node, name, "", &length);
    // The capacity includes the terminator. The length is passed along, so the conversion does not
    // depend on a terminated source.
    StrConvertUtf8ToWide(out, text ? text : "", TOURN_TEXT_CHARS + 1, text ? length : 0);
}

void TournDeliver(uint32_t kind, const void* record, uint32_t recordBytes, TArray<uint8_t>* buffer, PlEventSink sink,
             void* user) {
    uint32_t count = 0;
    // The table is chosen by kind, so record must be the struct that belongs to that kind.
    const uint8_t* bytes = MsgPackToBuffer(buffer, TournDefOf(kind), recordBytes, record, &count);
    // Every field is bounded before packing: a record that does not pack is
    // this reader's mistake.
    ASSERTMSG(bytes, "packedData");
    // A record that fails to pack is left out of the stream; the sink is not called for it.
    if (bytes)
        sink(user, kind, nullptr, 0, bytes, count);
}

void TournPackMark(uint32_t kind, uint32_t transaction, TArray<uint8_t>* buffer, PlEventSink sink, void* user) {
    // The leading 0 fills the message id member, which the event does not use.
    const TournSearchMark mark = {0, transaction};
    TournDeliver(kind, &mark, sizeof mark, buffer, sink, user);
}

void TournPackServer(const IXmlNode* tournament, uint32_t transaction, TArray<uint8_t>* buffer, PlEventSink sink,
                void* user) {
    // Zeroed first, so a tournament without Config still gives a full record with zero numbers and
    // no maps.
    TournSearchServer record = {};
    record.transaction = transaction;
    record.serverId = TournAttrGuid(tournament, "Id");
    // The record only points to name, description and maps. They are locals of this function so
    // that they last until TournDeliver has packed them.
    char16_t name[TOURN_TEXT_CHARS + 1];
    char16_t description[TOURN_TEXT_CHARS + 1] = {};
    TournAttrWide(tournament, "Name", name);
    record.name = name;
    record.description = description;
    char state[32];
    TournAttrCopy(tournament, "State", state, sizeof state);
    record.state = static_cast<uint8_t>(TrnSrchStateFromStr(state));
    // Set ahead of the Config block, because 0 would not mean "unset" to the reader unless the
    // constant says so.
    record.respawnType = TOURN_RESPAWN_UNSET;
    uint32_t searchFlags = 0;
    TournSearchMap maps[TOURN_SEARCH_MAPS_MAX];
    const IXmlNode* config = XmlChild(tournament, "Config");
    if (config) {
        unsigned mapCount = 0;
        // Maps beyond TOURN_SEARCH_MAPS_MAX are ignored, which keeps the index inside the array.
        if (const IXmlNode* mapList = XmlChild(config, "Maps"))
            for (const IXmlNode* map = XmlChild(mapList, "Map"); map && mapCount < TOURN_SEARCH_MAPS_MAX;
                 map = XmlNextSibling(map, "Map"))
                maps[mapCount++].mapId = map->ValueAsUnsigned();
        record.mapCount = static_cast<uint8_t>(mapCount);
        record.maps = mapCount ? maps : nullptr;
        record.currentMapId = static_cast<uint32_t>(TournAttrBounded(config, "CurrMapId", UINT32_MAX));
        // Clamping comes before the cast: 300 players become 255 and do not wrap to 44.
        record.currentPlayers = static_cast<uint8_t>(TournAttrBounded(config, "CurrPlayers", UINT8_MAX));
        record.minPlayers = static_cast<uint8_t>(TournAttrBounded(config, "MinPlayers", UINT8_MAX));
        record.reservedSlots = static_cast<uint8_t>(TournAttrBounded(config, "ReservedSlots", UINT8_MAX));
        record.respawnTime = static_cast<uint32_t>(TournAttrBounded(config, "RespawnTime", UINT32_MAX));
        record.scoreLimit = static_cast<uint16_t>(TournAttrBounded(config, "ScoreLimit", UINT16_MAX));
        record.teamSize = static_cast<uint8_t>(TournAttrBounded(config, "TeamSize", UINT8_MAX));
        record.timeLimit = static_cast<uint8_t>(TournAttrBounded(config, "TimeLimit", UINT8_MAX));
        // Read without clamping, since a clamped value could turn into a different type; whatever
        // is not one of the two known types counts as unset.
        const int64_t respawnType = XmlAttrInt64(config, "RespawnType", TOURN_RESPAWN_UNSET);
        record.respawnType = respawnType == TOURN_RESPAWN_INDIVIDUAL || respawnType == TOURN_RESPAWN_WAVE
                                 ? static_cast<uint8_t>(respawnType)
                                 : static_cast<uint8_t>(TOURN_RESPAWN_UNSET);
        TournAttrWide(config, "Desc", description);
        record.ownerId = TournAttrGuid(config, "OwnerId");
        record.chargeTimeRemaining = TournAttrBounded(config, "ChargeTimeRemaining", INT64_MAX);
        // Any value other than 0 sets the flag, and a missing attribute leaves it clear.
        for (const TournFlagPair& pair : TOURN_FLAG_PAIRS)
            if (XmlAttrInt64(config, pair.name, 0) != 0)
                searchFlags |= pair.search;
    }
    record.flags = TournSearchFlagsToMatch(searchFlags);
    // Stands outside the Config block so that a tournament without Config gets the flag as well.
    // What counts is whether the child element exists, not what it contains.
    if (!XmlChild(config, "GloryEnabled"))
        record.flags |= TOURN_MATCH_NO_GLORY;
    TournDeliver(TOURN_EVENT_SERVER, &record, sizeof record, buffer, sink, user);
}

void TournPackLists(const IXmlNode* tournament, uint32_t transaction, TArray<uint8_t>* buffer, PlEventSink sink,
               void* user) {
    const Guid serverId = TournAttrGuid(tournament, "Id");
    for (uint8_t type = 0; type < TOURN_LISTS; ++type) {
        const IXmlNode* list = XmlChild(tournament, TOURN_LIST_KINDS[type].element);
        // A missing list sends no event, while one that is present but empty sends an event with
        // count 0 and no entries.
        if (!list)
            continue;
        TournSearchEntry entries[TOURN_LIST_ENTRIES_MAX];
        unsigned count = 0;
        // Entries past TOURN_LIST_ENTRIES_MAX are left out. An entry with an unreadable id still
        // counts and carries the zero id.
        for (const IXmlNode* entry = XmlChild(list, TOURN_LIST_KINDS[type].entry); entry && count < TOURN_LIST_ENTRIES_MAX;
             entry = XmlNextSibling(entry, TOURN_LIST_KINDS[type].entry)) {
            entries[count].id = TournAttrGuid(entry, "Id");
            const int64_t time = XmlAttrInt64(entry, "Time", 0);
            // A negative time becomes 0 before it is stored as unsigned.
            entries[count].time = time > 0 ? static_cast<uint64_t>(time) : 0;
            ++count;
        }
        TournSearchList record = {};
        record.transaction = transaction;
        record.serverId = serverId;
        record.listType = type;
        record.entryCount = static_cast<uint8_t>(count);
        record.entries = count ? entries : nullptr;
        TournDeliver(TOURN_EVENT_LIST, &record, sizeof record, buffer, sink, user);
    }
}

}  // namespace

uint32_t TournSearchFlagsToMatch(uint32_t searchFlags) {
    uint32_t match = 0;
    // The two layouts are matched row by row, as a flag's bit need not be the same in both. Bits
    // without a row are dropped.
    for (const TournFlagPair& pair : TOURN_FLAG_PAIRS)
        if (searchFlags & pair.search)
            match |= pair.match;
    return match;
}

uint32_t TournMatchFlagsToSearch(uint32_t matchFlags) {
    uint32_t search = 0;
    // "No glory" does not survive this direction, having no search bit to map to.
    for (const TournFlagPair& pair : TOURN_FLAG_PAIRS)
        if (matchFlags & pair.match)
            search |= pair.search;
    return search;
}

void TournSearchPack(const IXmlNode* body, uint32_t transaction, PlEventSink sink, void* user) {
    ASSERTMSG(sink, "callback");
    // Without a body the search still begins and ends: nothing was found.
    TArray<uint8_t> buffer;
    TournPackMark(TOURN_EVENT_SEARCH_BEGIN, transaction, &buffer, sink, user);
    const IXmlNode* tournaments = body ? XmlChild(body, "Tournaments") : nullptr;
    // The parent may be null here, when there is no body or no Tournaments element; the loop then
    // has to end at once and leave just the two marks.
    for (const IXmlNode* tournament = XmlChild(tournaments, "Tournament"); tournament;
         tournament = XmlNextSibling(tournament, "Tournament")) {
        // The server goes out before its lists, so a receiver knows the server by the time a list
        // names it.
        TournPackServer(tournament, transaction, &buffer, sink, user);
        TournPackLists(tournament, transaction, &buffer, sink, user);
    }
    TournPackMark(TOURN_EVENT_SEARCH_END, transaction, &buffer, sink, user);
}

const void* TournSearchUnpack(uint32_t kind, const void* payload, uint32_t payloadBytes, MsgBlockHeap* heap) {
    MsgFieldDef* def = TournDefOf(kind);
    DATA_CHECK(def, nullptr, "tournament search: kind %u is no search record", kind);
    PlEventHeader header;
    // The size is tested before the header is copied, which also keeps the subtraction for rest
    // from wrapping.
    DATA_CHECK(payload && payloadBytes >= sizeof header, nullptr, "tournament search %u: %u bytes, no header", kind,
               payloadBytes);
    // Copied out because the payload need not be aligned for the header.
    std::memcpy(&header, payload, sizeof header);
    const uint32_t rest = payloadBytes - static_cast<uint32_t>(sizeof header);
    // argBytes is compared first so that rest - argBytes cannot wrap. With 100 bytes left and 20
    // of arguments, the record must be exactly 80.
    DATA_CHECK(header.argBytes <= rest && header.recordBytes == rest - header.argBytes, nullptr,
               "tournament search %u: lengths %u + %u do not match %u bytes", kind, header.argBytes,
               header.recordBytes, rest);
    // The record lies behind the arguments. TournDeliver passes none, but the offset allows for
    // them.
    const uint8_t* record = static_cast<const uint8_t*>(payload) + sizeof header + header.argBytes;
    const void* out = PlUnpackRecord(def, record, header.recordBytes, heap);
    DATA_CHECK(out, nullptr, "tournament search %u: record does not unpack", kind);
    return out;
}

void TournSearchStartup() {
    static bool registered = false;
    if (registered)
        return;
    // Comes before the packer is registered, because TournPackServer looks up state names as soon
    // as it runs.
    TrnSrchStartup();  // the state names
    VaraPortalEventRegisterTournSearchPacker(&TournSearchPack);
    registered = true;
}
