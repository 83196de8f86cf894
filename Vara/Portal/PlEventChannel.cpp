// Packing of channel events: the channel (49), its app data (48), its
// members' app data (51) and the caller's value (50).
#include "Vara/Portal/PlEventInt.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Services/PortalHelpers/PhChannel.h"
#include "Services/PortalHelpers/PhCommon.h"
#include "Services/RapidXml/XParser.h"

namespace {

using namespace PlPack;

// Marks LFG-ON and LNG as not given, which leaves 0 usable as a real value. A text that spells out
// 4294967295 cannot be told from it.
constexpr uint32_t NUMBER_NONE = 0xFFFFFFFF;

// An integer in C notation (decimal, 0x hexadecimal, 0 octal); none for an
// empty text.
uint32_t ReadNumber(const char* text, uint32_t none) {
    // Base 0 lets the prefix choose the notation: "16" gives 16, "0x10" gives 16 and "010" gives
    // 8. A null text counts as empty.
    return (text && *text) ? StrToUnsigned(text, nullptr, 0) : none;
}

// Returns null both for a member without a vote and for a vote with an unknown role; the member
// itself is kept either way.
const PlVote* ReadMemberVote(CTempHeap* heap, const IXmlNode* element) {
    const IXmlNode* voteElement = XmlChild(element, "Vote");
    if (!voteElement)
        return nullptr;
    const uint32_t role = PhChannelReadRole(voteElement);
    // The role is tested while it is still 32 bits wide, because the cast below could turn an
    // unknown value into a valid one.
    if (!DATA_CHECK_OK(role < NET_PORTAL_CHANNEL_ROLES, "portal channel: member vote with unknown role dropped"))
        return nullptr;
    auto* vote = NewZeroed<PlVote>(heap);
    vote->voter = PhReadUserId(voteElement);
    vote->role = static_cast<uint8_t>(role);
    return vote;
}

// "[V2,]name,v1,v2[,v3],...": groups of three (four with V2) tokens.
unsigned ReadWList(CTempHeap* heap, const char* text, PlWEntry** out) {
    // Values are hexadecimal: "V2,Ab,1F,2,A" gives name Ab with 31, 2 and 10. Without the marker,
    // "Ab,1F,2" gives the same name and first two values, and value3 is 0.
    bool v2 = false;
    // The marker must be a whole token, so a list whose first name is "V2x" is read in groups of
    // three. A lone "V2" has no comma to skip; text then stops on the terminator and the list is
    // empty.
    if (StrCmp(text, "V2", 2) == 0 && (text[2] == ',' || text[2] == 0)) {
        v2 = true;
        text += text[2] ? 3 : 2;
    }
    const unsigned groupTokens = v2 ? 4 : 3;
    // The array has its full size from the start, so one walk is enough; groups past
    // PL_W_ENTRIES_MAX are not read.
    auto* entries = NewZeroed<PlWEntry>(heap, PL_W_ENTRIES_MAX);
    unsigned count = 0;
    const char* cursor = text;
    while (*cursor && count < PL_W_ENTRIES_MAX) {
        char tokens[4][64] = {};
        unsigned got = 0;
        while (got < groupTokens && *cursor) {
            // An empty token between two commas still counts towards the group, so later tokens
            // keep their places.
            const char* comma = StrChr(cursor, ',');
            const unsigned length = comma ? static_cast<unsigned>(comma - cursor) : StrLen(cursor);
            // At most 63 characters and the terminator fit a token. The cursor moves on by the
            // full length, so an overlong token loses its tail without shifting the tokens after
            // it.
            StrCopy(tokens[got++], cursor, (length < 63 ? length : 63) + 1);
            cursor = comma ? comma + 1 : cursor + length;
        }
        if (got < groupTokens)
            break;  // an incomplete group ends the list
        const uint32_t third = v2 ? StrToUnsigned(tokens[3], nullptr, 16) : 0;
        // The cursor is already past this group, so the loop goes on with the next one. No slot
        // has been taken yet, which keeps the array free of gaps.
        if (!DATA_CHECK_OK(third <= 0xFF, "portal channel: W entry value %u above 255 dropped", third))
            continue;
        PlWEntry& entry = entries[count++];
        entry.name = Wide(heap, tokens[0], 19);
        entry.value1 = StrToUnsigned(tokens[1], nullptr, 16);
        entry.value2 = StrToUnsigned(tokens[2], nullptr, 16);
        entry.value3 = static_cast<uint8_t>(third);
    }
    *out = entries;
    return count;
}

// Copies known app data entries into fields of the channel record. Each entry found sets its bit
// in lfgFlags, so a receiver can tell an empty entry from a missing one. PlEventPackChannel later
// walks the same element again and sends its children as separate events.
void ReadChannelAppData(CTempHeap* heap, const IXmlNode* appData, PlEvChannel* record) {
    for (const IXmlNode* id : XmlChildRange(appData, "Id")) {
        const char* scope = id->AttributeValue("scope");
        // The first Id with scope "grp" supplies the group; ids of other scopes are passed over.
        if (scope && StrCmp(scope, "grp") == 0) {
            Guid groupId = {};
            GuidFromStr(id->Value(), &groupId);
            record->groupId = groupId;
            break;
        }
    }
    if (const IXmlNode* w = FindAppData(appData, "_W", true)) {
        PlWEntry* entries = nullptr;
        // The count is narrowed to a byte, so PL_W_ENTRIES_MAX has to stay at 255 or below.
        record->wCount = static_cast<uint8_t>(ReadWList(heap, w->Value(), &entries));
        record->w = entries;
        record->lfgFlags |= PL_LFG_W_LIST;
    }
    if (const IXmlNode* on = FindAppData(appData, "LFG-ON", true)) {
        record->lfgOn = ReadNumber(on->Value(), NUMBER_NONE);
        record->lfgFlags |= PL_LFG_ON;
    }
    if (const IXmlNode* wid = FindAppData(appData, "WID", true)) {
        // An empty WID reads as 0, not NUMBER_NONE, which matches the value the zeroed record
        // starts with.
        record->worldId = ReadNumber(wid->Value(), 0);
        record->lfgFlags |= PL_LFG_WID;
    }
    if (const IXmlNode* dsc = FindAppData(appData, "DSC", true)) {
        record->description = Wide(heap, dsc->Value(), 131);
        record->lfgFlags |= PL_LFG_DSC;
    }
    if (const IXmlNode* lng = FindAppData(appData, "LNG", true)) {
        record->language = ReadNumber(lng->Value(), NUMBER_NONE);
        record->lfgFlags |= PL_LFG_LNG;
    }
    if (const IXmlNode* mi = FindAppData(appData, "MI", true)) {
        // An empty entry is sent as a null text with its flag set; a missing one is null without
        // the flag.
        record->mi = *mi->Value() ? Wide(heap, mi->Value(), 364) : nullptr;
        record->lfgFlags |= PL_LFG_MI;
    }
    if (const IXmlNode* chg = FindAppData(appData, "CHG", true)) {
        Guid changeId = {};
        // The flag below records that the entry was present, not that its text was a valid Guid.
        GuidFromStr(chg->Value(), &changeId);
        record->changeId = changeId;
        record->lfgFlags |= PL_LFG_CHG;
    }
    if (const IXmlNode* si = FindAppData(appData, "SI", true)) {
        char token[40] = {};
        const char* text = si->Value();
        const char* comma = StrChr(text, ',');
        // Only the part before the first comma is read as a Guid.
        const unsigned length = comma ? static_cast<unsigned>(comma - text) : StrLen(text);
        Guid siId = {};
        // The token holds 39 characters and a terminator, enough for a Guid of 36 characters with
        // dashes or 38 with braces. Longer text is left out instead of being cut and parsed.
        if (length && length < sizeof token) {
            StrCopy(token, text, length + 1);
            if (GuidFromStr(token, &siId)) {
                // The record keeps a pointer, so the Guid moves from the stack to the heap. When
                // the text does not parse, si stays null although the flag is still set.
                auto* copy = NewZeroed<Guid>(heap);
                *copy = siId;
                record->si = copy;
            }
        }
        record->lfgFlags |= PL_LFG_SI;
    }
}

// False when the channel has more members than the record holds.
bool ReadMembers(CTempHeap* heap, const IXmlNode* body, PlEvChannel* record) {
    // The range is walked twice, first to count and then to fill.
    const XmlChildRange users(XmlChild(body, "Members"), "User");
    unsigned total = 0;
    for (const IXmlNode* member : users) {
        (void)member;
        ++total;
    }
    if (!DATA_CHECK_OK(total <= PL_CHANNEL_MEMBERS_MAX, "portal channel: %u members, more than a record holds",
                       total))
        return false;
    // Sized for all users, though those with an unknown role are left out. The kept ones are
    // stored without gaps: five users with one unknown role give a memberCount of 4.
    auto* members = NewZeroed<PlChannelMember>(heap, total);
    unsigned count = 0;
    for (const IXmlNode* member : users) {
        const uint32_t role = PhChannelReadRole(member);
        if (!DATA_CHECK_OK(role < NET_PORTAL_CHANNEL_ROLES, "portal channel: member with unknown role dropped"))
            continue;
        PlChannelMember& out = members[count++];
        out.userId = PhReadUserId(member);
        out.userName = WideChild(heap, member, "UserName", PL_USER_NAME_CHARS - 1);
        out.role = static_cast<uint8_t>(role);
        out.joinTime = PhReadJoinTime(member);
        out.vote = ReadMemberVote(heap, member);
    }
    record->memberCount = static_cast<uint16_t>(count);
    record->members = members;
    return true;
}

// The part flags matter only together with NewBeginning; without it the result is 0, whatever
// flags the body carries.
uint8_t ChannelCompleteParts(const IXmlNode* body) {
    if (!XmlChild(body, "NewBeginning"))
        return 0;
    uint8_t bits = 0;
    PhReadFlag(body, "AppData", &bits, PL_CHANNEL_PART_APPDATA);
    PhReadFlag(body, "Members", &bits, PL_CHANNEL_PART_MEMBERS);
    PhReadFlag(body, "Rules", &bits, PL_CHANNEL_PART_RULES);
    return bits;
}

void PackChannelRecord(CTempHeap* heap, const IXmlNode* body, uint32_t type, TArray<uint8_t>* msgBuffer,
                       const char16_t* channelName, PlEventSink sink, void* user) {
    PlEvChannel record = {};
    record.channelType = static_cast<uint8_t>(type);
    // Zero would read as a real number here, so both fields are set to none before the app data is
    // looked at.
    record.lfgOn = NUMBER_NONE;
    record.language = NUMBER_NONE;
    record.description = u"";
    record.completeParts = ChannelCompleteParts(body);
    if (const IXmlNode* rules = XmlChild(body, "Rules"))
        record.rules = ReadRules(heap, rules);
    if (const IXmlNode* appData = XmlChild(body, "AppData"))
        ReadChannelAppData(heap, appData, &record);
    // Too many members drop the whole channel record, not just the list. The caller goes on and
    // still sends app data and the closing value.
    if (!ReadMembers(heap, body, &record))
        return;
    // A thousand members with long names pass the 65535 bytes a record
    // packs into: the first record carries the channel and the first
    // members, the next ones only more members (nothing else to apply).
    const unsigned total = record.memberCount;
    // Total and list are kept apart from the record, because the loop overwrites both of its
    // member fields.
    const PlChannelMember* members = record.members;
    unsigned sent = 0;
    // The test comes last so that a channel without members still sends its one record. If
    // PL_CHANNEL_MEMBERS_PER_RECORD were 100, 250 members would go out as 100, 100 and 50.
    do {
        const unsigned count = total - sent < PL_CHANNEL_MEMBERS_PER_RECORD ? total - sent : PL_CHANNEL_MEMBERS_PER_RECORD;
        record.memberCount = static_cast<uint16_t>(count);
        record.members = members + sent;
        Deliver(PL_EVENT_CHANNEL, &record, sizeof record, msgBuffer, sink, user, channelName,
                ChannelArgBytes(channelName));
        sent += count;
        // Follow-up records start from zero, so completeParts and lfgFlags are clear and they
        // claim neither a complete part nor a present app data entry. Type, lfgOn and language are
        // carried over, and the description is empty, not null.
        PlEvChannel more = {};
        more.channelType = record.channelType;
        more.lfgOn = record.lfgOn;
        more.language = record.language;
        more.description = u"";
        record = more;
    } while (sent < total);
}

// Without a user id the entry itself is the record; with one it is wrapped in a PlEvMemberAppData.
// The kind passed in has to match that choice, because the two records differ in layout. The
// appData element must not be null.
void PackEntries(CTempHeap* heap, const IXmlNode* appData, uint32_t kind, const Guid* userId,
                 TArray<uint8_t>* msgBuffer, const void* arg, uint32_t argBytes, PlEventSink sink, void* user) {
    for (const IXmlNode* child = appData->FindChild(nullptr); child; child = child->NextSibling(nullptr)) {
        // Left uninitialised, so it may be read only after MakeAppDataEntry has succeeded.
        PlAppDataEntry entry;
        if (!MakeAppDataEntry(heap, child, &entry))
            continue;
        if (!userId) {
            Deliver(kind, &entry, sizeof entry, msgBuffer, sink, user, arg, argBytes);
            continue;
        }
        PlEvMemberAppData record = {};
        record.userId = *userId;
        // Points at this pass's local, so the record has to be delivered before the loop moves on.
        record.entry = &entry;
        Deliver(kind, &record, sizeof record, msgBuffer, sink, user, arg, argBytes);
    }
}

}  // namespace

namespace PlPack {

// Makes the file-local PackEntries available to other users of the namespace, under the same
// conditions.
void PackAppDataEntries(CTempHeap* heap, const IXmlNode* appData, uint32_t kind, const Guid* userId,
                        TArray<uint8_t>* msgBuffer, const void* arg, uint32_t argBytes, PlEventSink sink,
                        void* user) {
    PackEntries(heap, appData, kind, userId, msgBuffer, arg, argBytes, sink, user);
}

}  // namespace PlPack

// Sends the channel record first, then the channel's app data, the members' app data and last the
// caller's value. All of them carry the channel name as their argument.
void PlEventPackChannel(const IXmlNode* body, TArray<uint8_t>* msgBuffer, CTempHeap* tempHeap, uint32_t value,
                        PlEventSink sink, void* user) {
    ASSERTMSG(body, "xbody");
    ASSERTMSG(msgBuffer, "msgBuffer");
    ASSERTMSG(tempHeap, "tempHeap");
    ASSERTMSG(sink, "callback");
    const uint32_t type = PhChannelReadType(body);
    // An unknown type returns before anything is delivered, so not even the closing value event is
    // sent.
    if (type >= NET_PORTAL_CHANNEL_TYPES)
        return;
    const char16_t* channelName = WideChild(tempHeap, body, "Channel", PL_CHANNEL_NAME_CHARS - 1);
    const uint32_t argBytes = ChannelArgBytes(channelName);
    PackChannelRecord(tempHeap, body, type, msgBuffer, channelName, sink, user);
    const IXmlNode* appData = XmlChild(body, "AppData");
    if (appData)
        PackEntries(tempHeap, appData, PL_EVENT_CHANNEL_APPDATA, nullptr, msgBuffer, channelName, argBytes, sink,
                    user);
    // A member's app data record holds only the user and the entry, so the name argument is what
    // tells the receiver which channel it belongs to. With an empty name these events are skipped,
    // while the channel's own app data and the value are still sent.
    if (*channelName) {
        for (const IXmlNode* member : XmlChildRange(XmlChild(body, "Members"), "User")) {
            const IXmlNode* memberAppData = XmlChild(member, "AppData");
            if (!memberAppData)
                continue;
            const Guid memberId = PhReadUserId(member);
            PackEntries(tempHeap, memberAppData, PL_EVENT_CHANNEL_MEMBER_APPDATA, &memberId, msgBuffer, channelName,
                        argBytes, sink, user);
        }
    }
    // Sent after all other events of the channel, also when ReadMembers refused the channel
    // record, so it can serve as the mark that the channel is done.
    PlEvValue end = {0, value};
    Deliver(PL_EVENT_CHANNEL_VALUE, &end, sizeof end, msgBuffer, sink, user, channelName, argBytes);
}
