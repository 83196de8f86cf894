// Packing of a channel listing (the answer to a group-finding query): the
// query, whether the listing starts anew, and per listed channel its name and
// the group-finding values of its app data.
#include "Vara/Portal/PlEventInt.h"

#include "Core/Basics/Assert.h"
#include "Services/RapidXml/XParser.h"
#include "Vara/Portal/PlObject.h"

using namespace PlPack;

namespace {

constexpr unsigned LISTING_QUERY_MAX = 127;
constexpr unsigned LISTING_NAME_MAX = 127;
constexpr unsigned LISTING_DESCRIPTION_MAX = 132;
constexpr unsigned LISTING_MI_MAX = 365;
constexpr unsigned LISTING_LEADER_TEXT_MAX = 64;

// The text of the first child of that name, whatever its scope; "" without one.
const char* Value(const IXmlNode* appData, const char* key) {
    const IXmlNode* child = XmlChild(appData, key);
    return child ? child->Value() : "";
}

Guid GuidValue(const IXmlNode* appData, const char* key) {
    Guid id = {};
    char text[37] = {};
    StrCopy(text, Value(appData, key), sizeof text);
    GuidFromStr(text, &id);
    return id;
}

PlLfgChannelReader s_lfgReader = nullptr;

void ReadEntry(CTempHeap* heap, const IXmlNode* channel, const IXmlNode* appData, PlListingEntry* out) {
    out->name = WideChild(heap, channel, "Name", LISTING_NAME_MAX);
    out->lfgOn = StrToUnsigned(Value(appData, "LFG-ON"), nullptr, 10);
    out->description = Wide(heap, Value(appData, "DSC"), LISTING_DESCRIPTION_MAX);
    out->language = FindAppData(appData, "LNG", true) ? StrToUnsigned(Value(appData, "LNG"), nullptr, 10) : 0xFFFFFFFF;
    out->mi = Wide(heap, Value(appData, "MI"), LISTING_MI_MAX);
    out->changeId = GuidValue(appData, "CHG");
    out->worldId = StrToUnsigned(Value(appData, "WID"), nullptr, 10);
    // The group-finding module's keys: the member counts and the leader.
    out->currentCount = StrToUnsigned(Value(appData, "CrCnt"), nullptr, 10);
    out->maximumCount = StrToUnsigned(Value(appData, "MxCnt"), nullptr, 10);
    // The leader's id, profession and name; a value of the id alone gives
    // the id.
    const char* leaderName = "";
    if (!PlParseLfgLeader(Value(appData, "Ldr"), &out->leaderId, &out->leaderValue, &leaderName))
        out->leaderId = GuidValue(appData, "Ldr");
    out->leaderText = Wide(heap, leaderName, LISTING_LEADER_TEXT_MAX);
    // The group-finding module's reading of its own keys (those of the
    // game's scope) wins; what it does not read keeps the reading above.
    PlLfgChannelData lfg;
    if (!s_lfgReader || !s_lfgReader(channel, &lfg))
        return;
    if (lfg.currentCount != PL_LFG_COUNT_NONE)
        out->currentCount = lfg.currentCount;
    if (lfg.maximumCount != PL_LFG_COUNT_NONE)
        out->maximumCount = lfg.maximumCount;
    if (!GuidIsZero(lfg.leaderId)) {
        out->leaderId = lfg.leaderId;
        out->leaderValue = lfg.leaderProfession;
        out->leaderText = Wide(heap, lfg.leaderName, LISTING_LEADER_TEXT_MAX);
    }
}

}  // namespace

void PlSetLfgChannelReader(PlLfgChannelReader reader) { s_lfgReader = reader; }

bool PlParseLfgLeader(const char* text, Guid* id, uint32_t* profession, const char** name) {
    const char* comma = text ? StrChr(text, ',') : nullptr;
    const char* second = comma ? StrChr(comma + 1, ',') : nullptr;
    if (!second || comma - text > 38)
        return false;
    char guidText[40] = {};
    std::memcpy(guidText, text, static_cast<size_t>(comma - text));
    Guid parsed = {};
    const char* end = comma + 1;
    const uint32_t number = StrToUnsigned(comma + 1, &end, 0);
    if (!GuidFromStr(guidText, &parsed) || end == comma + 1)
        return false;
    *id = parsed;
    *profession = number;
    *name = second + 1;
    return true;
}

void PlEventPackChannelListing(const IXmlNode* body, TArray<uint8_t>* msgBuffer, CTempHeap* tempHeap,
                               uint32_t callerValue, PlEventSink sink, void* user) {
    ASSERTMSG(body, "body");
    ASSERTMSG(msgBuffer, "msgBuffer");
    ASSERTMSG(tempHeap, "tempHeap");
    ASSERTMSG(sink, "callback");
    const IXmlNode* query = XmlChild(body, "Query");
    if (!query)
        return;
    PlEvChannelListing record = {};
    record.query = Wide(tempHeap, query->Value(), LISTING_QUERY_MAX);
    record.newBeginning = XmlChild(body, "NewBeginning") ? 1 : 0;
    auto* entries = NewZeroed<PlListingEntry>(tempHeap, PL_LISTING_CHANNELS_PER_RECORD);
    unsigned listed = 0;
    unsigned count = 0;
    bool delivered = false;
    auto flush = [&] {
        record.count = static_cast<uint8_t>(count);
        record.entries = entries;
        Deliver(PL_EVENT_CHANNEL_LISTING, &record, sizeof record, msgBuffer, sink, user, &callerValue,
                sizeof callerValue);
        // Only the first record of the listing starts it anew.
        record.newBeginning = 0;
        count = 0;
        delivered = true;
    };
    for (const IXmlNode* channel : XmlChildRange(XmlChild(body, "Objects"), "Channel")) {
        const IXmlNode* appData = XmlChild(channel, "AppData");
        if (!appData || StrStr(XmlChildText(channel, "Name", ""), "grp"))
            continue;
        ReadEntry(tempHeap, channel, appData, &entries[count++]);
        if (count == PL_LISTING_CHANNELS_PER_RECORD)
            flush();
        if (++listed == PL_LISTING_CHANNELS_MAX)
            break;
    }
    if (count || !delivered)
        flush();
}
