// Packing of user information (kinds 43 to 47) and broadcasts (73).
#include "Vara/Portal/PlEventInt.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Services/Msg/MsgPack.h"
#include "Services/InetMsg/InetMsg.h"
#include "Services/PortalHelpers/PhChannel.h"
#include "Services/PortalHelpers/PhGroup.h"
#include "Services/PortalHelpers/PhPresence.h"
#include "Services/RapidXml/XParser.h"
#include "Vara/Portal/PlAppData.h"
#include "Vara/Portal/PortalConst.h"

namespace {

using namespace PlPack;

// Packs users, messages, broadcasts and gem vaults from portal XML and message headers. A user
// becomes a run of records sent through Deliver: the information, then channels, contacts and
// groups, then an end record, all headed by the same id and name. Messages and broadcasts become a
// single record, packed into msgBuffer and returned to the caller instead of going through a sink.
// Texts are cut to their field sizes and kept on a temporary heap that lasts for one call, so
// records must be packed before it ends.
constexpr unsigned USER_NAME_MAX = PL_USER_NAME_CHARS - 1;

// A "Vote" child: the voter's id and role; null when absent or its role is
// not one the record can carry.
const PlVote* ReadVote(CTempHeap* heap, const IXmlNode* element) {
    const IXmlNode* voteElement = XmlChild(element, "Vote");
    if (!voteElement)
        return nullptr;
    const uint32_t role = PhChannelReadRole(voteElement);
    // Checked before the cast to a byte, as a value of 256 would otherwise turn into role 0. The
    // unpacking side refuses a whole record for one bad vote, so dropping the vote here saves the
    // rest.
    if (!DATA_CHECK_OK(role < NET_PORTAL_CHANNEL_ROLES, "portal vote: unknown role dropped"))
        return nullptr;
    auto* vote = NewZeroed<PlVote>(heap);
    vote->voter = PhReadUserId(voteElement);
    vote->role = static_cast<uint8_t>(role);
    return vote;
}

// Mask of the parts this body is marked as carrying in full. Without "NewBeginning" the body is no
// fresh start and no part is marked.
uint16_t UserCompleteParts(const IXmlNode* body) {
    if (!XmlChild(body, "NewBeginning"))
        return 0;
    static constexpr struct {
        const char* element;
        uint16_t bit;
    } s_parts[] = {{"Status", PL_USER_PART_STATUS},     {"Aliases", PL_USER_PART_ALIASES},
                   {"AppData", PL_USER_PART_APPDATA},   {"Contacts", PL_USER_PART_CONTACTS},
                   {"Channels", PL_USER_PART_CHANNELS}, {"Groups", PL_USER_PART_GROUPS}};
    uint16_t bits = 0;
    // Each pass adds to the same mask, so the bits of the table must not overlap.
    for (const auto& part : s_parts)
        PhReadFlag(body, part.element, &bits, part.bit);
    return bits;
}

// Read once from the body and repeated in every record of the user. The name lies on the heap of
// PlEventPackUser and is valid only during that call.
struct UserHead {
    Guid id;
    const char16_t* name;
};

// Sends one record for the user even when alias and app data are absent; those fields then stay
// null.
void PackUserInfo(CTempHeap* heap, const IXmlNode* body, const UserHead& head, TArray<uint8_t>* msgBuffer,
                  const uint32_t& callerValue, PlEventSink sink, void* user) {
    PlEvUserInfo record = {};
    record.userId = head.id;
    record.userName = head.name;
    record.status = static_cast<uint8_t>(PhPresenceReadStatus(body));
    record.onlineTime = PhPresenceReadOnlineTime(body);
    TString<char16_t> aliasText;
    if (PhPresenceReadAlias(body, &aliasText)) {
        auto* alias = NewZeroed<PlAlias>(heap);
        // Holds 71 characters and the terminator; a longer alias is cut.
        auto* aliasCopy = static_cast<char16_t*>(heap->AllocAligned(72 * sizeof(char16_t), 8));
        StrCopy(aliasCopy, aliasText.Str(), 72);
        alias->alias = aliasCopy;
        const char* center = PhPresenceReadAliasCenter(body);
        alias->center = center ? StrToUnsigned(center, nullptr, 10) : 0;
        record.alias = alias;
    }
    record.completeParts = UserCompleteParts(body);
    // Declared outside the block because the packed bytes may lie in it and the record refers to
    // them until Deliver is done. It is separate from msgBuffer, into which Deliver packs the
    // record that refers to these bytes.
    TArray<uint8_t> appDataBuffer;
    if (const IXmlNode* appData = XmlChild(body, "AppData")) {
        const uint8_t* bytes = nullptr;
        uint32_t count = 0;
        PlPackUserAppData(0, appData, &appDataBuffer, heap, &bytes, &count);
        // The packer keeps a record within 65535 bytes; one that does not pack carries none.
        if (bytes && count <= 0xFFFF) {
            // The length field has 16 bits: 65535 still fits, while 65536 would be stored as 0.
            record.appDataBytes = static_cast<uint16_t>(count);
            record.appData = bytes;
        }
    }
    Deliver(PL_EVENT_USER_INFO, &record, sizeof record, msgBuffer, sink, user, &callerValue, sizeof callerValue);
}

// One record per membership. A bad vote costs only the vote, but a bad type or role costs the
// membership, because the record cannot do without them.
void PackUserChannels(CTempHeap* heap, const IXmlNode* body, const UserHead& head, TArray<uint8_t>* msgBuffer,
                      const uint32_t& callerValue, PlEventSink sink, void* user) {
    for (const IXmlNode* channel : XmlChildRange(XmlChild(body, "Channels"), "Channel")) {
        const uint32_t type = PhChannelReadType(channel);
        // Channels of a type outside the known range are passed over without a log line, unlike an
        // unknown role below.
        if (type >= NET_PORTAL_CHANNEL_TYPES)
            continue;
        const uint32_t role = PhChannelReadRole(channel);
        if (!DATA_CHECK_OK(role < NET_PORTAL_CHANNEL_ROLES, "portal user channel: unknown role, membership dropped"))
            continue;
        PlEvUserChannel record = {};
        record.userId = head.id;
        record.userName = head.name;
        // One less than the field size, which leaves room for the terminator.
        record.channelName = WideChild(heap, channel, "Name", PL_CHANNEL_NAME_CHARS - 1);
        record.channelType = static_cast<uint8_t>(type);
        record.role = static_cast<uint8_t>(role);
        record.vote = ReadVote(heap, channel);
        Deliver(PL_EVENT_USER_CHANNEL, &record, sizeof record, msgBuffer, sink, user, &callerValue,
                sizeof callerValue);
    }
}

// One record per contact, each repeating the user's id and name, so a record can be read without
// the ones before it.
void PackUserContacts(CTempHeap* heap, const IXmlNode* body, const UserHead& head, TArray<uint8_t>* msgBuffer,
                      const uint32_t& callerValue, PlEventSink sink, void* user) {
    for (const IXmlNode* contact : XmlChildRange(XmlChild(body, "Contacts"), "User")) {
        PlEvUserContact record = {};
        record.userId = head.id;
        record.userName = head.name;
        record.contactId = PhReadUserId(contact);
        record.contactName = WideChild(heap, contact, "UserName", USER_NAME_MAX);
        // The contact's own data center, read from the contact element and not from the user's
        // body.
        record.dataCenter = PhReadDataCenter(contact);
        record.relation = PhPresenceReadRelation(contact);
        record.nickname = WideChild(heap, contact, "Nickname", USER_NAME_MAX);
        record.text = WideChild(heap, contact, "Text", 499);
        Deliver(PL_EVENT_USER_CONTACT, &record, sizeof record, msgBuffer, sink, user, &callerValue,
                sizeof callerValue);
    }
}

void PackUserGroups(CTempHeap* heap, const IXmlNode* body, const UserHead& head, TArray<uint8_t>* msgBuffer,
                    const uint32_t& callerValue, PlEventSink sink, void* user) {
    for (const IXmlNode* group : XmlChildRange(XmlChild(body, "Groups"), "Group")) {
        // The type is a name in the XML and is turned into its number here; groups whose number is
        // out of range are skipped without a log line.
        const uint32_t type = PhGroupGetTypeId(XmlChildText(group, "Type", nullptr));
        if (type >= PORTAL_GROUP_TYPES)
            continue;
        PlEvUserGroup record = {};
        record.userId = head.id;
        record.userName = head.name;
        // "Name" is "$<group id>;<group name>".
        const char* name = XmlChildText(group, "Name", "");
        if (const char* dollar = StrChr(name, '$')) {
            // Searched from the dollar sign on, so a semicolon in front of it cannot give a
            // negative length.
            const char* semicolon = StrChr(dollar, ';');
            char idText[40] = {};
            // The distance between the two signs is the id length plus one, which is just the copy
            // size with its terminator: an id of 36 characters gives 37. Ids of 40 characters or
            // more are not copied, as the buffer would not hold them.
            if (semicolon && semicolon - dollar - 1 < static_cast<long>(sizeof idText))
                StrCopy(idText, dollar + 1, static_cast<unsigned>(semicolon - dollar));
            Guid groupId = {};
            GuidFromStr(idText, &groupId);
            record.groupId = groupId;
        }
        // Looked up apart from the id, so a name is still found when there is no dollar sign. Only
        // the first semicolon separates: "$<id>;A;B" gives the name "A;B", and without a semicolon
        // the name is empty.
        const char* afterId = StrChr(name, ';');
        record.groupName = Wide(heap, afterId ? afterId + 1 : "", 111);
        record.role = WideChild(heap, group, "Role", PL_ROLE_NAME_CHARS - 1);
        record.groupType = static_cast<uint8_t>(type);
        Deliver(PL_EVENT_USER_GROUP, &record, sizeof record, msgBuffer, sink, user, &callerValue,
                sizeof callerValue);
    }
}

}  // namespace

// The callerValue goes with each record as its first argument, which lets the receiver match the
// records to one request; endValue travels only in the end record.
void PlEventPackUser(const IXmlNode* body, TArray<uint8_t>* msgBuffer, uint32_t callerValue, uint32_t endValue,
                     PlEventSink sink, void* user) {
    ASSERTMSG(body, "xbody");
    ASSERTMSG(msgBuffer, "msgBuffer");
    // Shared by all the packing steps below and released on return, so nothing on it may be kept
    // by the sink.
    CTempHeap heap(16384);
    UserHead head;
    head.id = PhReadUserId(body);
    head.name = WideChild(&heap, body, "UserName", USER_NAME_MAX);
    // The same msgBuffer serves one record after the other, so a sink that needs packed bytes
    // later has to copy them.
    PackUserInfo(&heap, body, head, msgBuffer, callerValue, sink, user);
    PackUserChannels(&heap, body, head, msgBuffer, callerValue, sink, user);
    PackUserContacts(&heap, body, head, msgBuffer, callerValue, sink, user);
    PackUserGroups(&heap, body, head, msgBuffer, callerValue, sink, user);
    PlEvUserEnd end = {};
    end.userId = head.id;
    end.userName = head.name;
    end.value = endValue;
    // Sent last and whatever happened before, as the results of the earlier deliveries are not
    // looked at; it tells the receiver that the run is over.
    Deliver(PL_EVENT_USER_END, &end, sizeof end, msgBuffer, sink, user, &callerValue, sizeof callerValue);
}

namespace {

// "$<id>;<name>" of the "From" header: false when either part is missing.
bool ParseFromHeader(CTempHeap* heap, const char* from, Guid* id, const char16_t** name) {
    const char* dollar = from ? StrChr(from, '$') : nullptr;
    const char* semicolon = dollar ? StrChr(dollar, ';') : nullptr;
    // An id of 39 characters is the longest that fits: the distance is then 40, which fills idText
    // exactly, terminator included.
    if (!semicolon || semicolon - dollar - 1 >= 40)
        return false;
    char idText[40];
    StrCopy(idText, dollar + 1, static_cast<unsigned>(semicolon - dollar));
    Guid parsed = {};
    // The outputs are written only after the id has parsed, so on false the caller's values are
    // unchanged.
    if (!GuidFromStr(idText, &parsed))
        return false;
    *id = parsed;
    *name = Wide(heap, semicolon + 1, 71);
    return true;
}

// "name=<character name>;" of the "X-From-Vara" header; a name with a
// control character is refused (logged) and left out.
const char16_t* ParseFromExHeader(CTempHeap* heap, const char* header) {
    // A missing header and a header without "name=" both give null, which stands for no character
    // name and is not logged.
    const char* start = header ? StrStr(header, "name=") : nullptr;
    if (!start)
        return nullptr;
    // Steps over the five characters of "name=".
    start += 5;
    const char* end = StrChr(start, ';');
    // The closing semicolon is optional; without it the name runs to the end of the header.
    const unsigned length = end ? static_cast<unsigned>(end - start) : StrLen(start);
    for (unsigned i = 0; i < length; ++i) {
        const auto ch = static_cast<unsigned char>(start[i]);
        // Refuses 0x01 to 0x1F and 0x7F. Bytes from 0x80 up pass, since they belong to UTF-8
        // characters.
        if ((ch >= 0x01 && ch <= 0x1F) || ch == 0x7F) {
            (void)DataCheckFailed(__FILE__, __LINE__, "ParseFromExHeader: Bad char name. Header: %s", header);
            return nullptr;
        }
    }
    // Room for 71 characters of three UTF-8 bytes each, 213 bytes, and the terminator.
    char name[3 * 72];
    // The copy size counts the terminator: a name of 5 bytes gives 6, and one of 300 bytes is
    // limited to 215 + 1 = 216, the size of the buffer.
    StrCopy(name, start, (length < sizeof name - 1 ? length : sizeof name - 1) + 1);
    return Wide(heap, name, 71);
}

// The text cut to maxChars characters (a copy on the heap when longer).
const char16_t* CutWide(CTempHeap* heap, const char16_t* text, unsigned maxChars) {
    // Null stays null, so the result of ParseFromExHeader can be passed in directly. A text that
    // fits is returned as it is, not copied, and shares the life of the original.
    if (!text || StrLen(text) <= maxChars)
        return text;
    auto* cut = static_cast<char16_t*>(heap->AllocAligned((maxChars + 1) * sizeof(char16_t), alignof(char16_t)));
    StrCopy(cut, text, maxChars + 1);
    return cut;
}

// An app-data entry of a message counts when its scope is empty or the game's.
bool MessageEntry(const IXmlNode* appData, const char* key) {
    // Goes on past entries of other scopes, because the same key can appear once per scope.
    for (const IXmlNode* entry : XmlChildRange(appData, key)) {
        const char* scope = entry->AttributeValue("scope");
        // The scope must match in full; one with a sub-scope, such as "vl2cn.x", does not count
        // here, although IsGameScope accepts it.
        if (!scope || !*scope || StrCmp(scope, "vl2cn") == 0)
            return true;
    }
    return false;
}

}  // namespace

// Returns the packed record, or null when the sender cannot be read or the message is silenced;
// packedBytes is then 0. Only the packed form outlives the call, because the texts of the record
// lie on the local heap.
const uint8_t* PlEventPackMessage(CInetMsg* msg, const IXmlNode* body, TArray<uint8_t>* msgBuffer,
                                  uint32_t* packedBytes) {
    ASSERTMSG(msg, "msg");
    ASSERTMSG(body, "bodyXml");
    ASSERTMSG(msgBuffer, "msgBuffer");
    ASSERTMSG(packedBytes, "packedBytes");
    *packedBytes = 0;
    CTempHeap heap(4096);
    PlEvMessage record = {};
    // The record is packed: its fields are assigned, never written through a pointer.
    Guid senderId = {};
    const char16_t* senderName = nullptr;
    if (!ParseFromHeader(&heap, msg->GetHeaderValue("From"), &senderId, &senderName))
        return nullptr;
    record.senderId = senderId;
    record.senderName = senderName;
    const IXmlNode* appData = XmlChild(body, "AppData");
    // Tested before the remaining fields are read, so a silenced message costs no further work and
    // yields no record.
    if (MessageEntry(appData, "Silenced"))
        return nullptr;
    if (MessageEntry(appData, "FGU"))
        record.flags |= PL_MESSAGE_FLAG_FGU;
    if (MessageEntry(appData, "GM"))
        record.flags |= PL_MESSAGE_FLAG_GM;
    // Null when the header is absent or its name was refused; the message is packed all the same.
    record.senderCharacterName = ParseFromExHeader(&heap, msg->GetHeaderValue("X-From-Vara"));
    record.text = WideChild(&heap, body, "Text", 511);
    const char* via = msg->GetHeaderValue("Via");
    // A missing "Via" header becomes the empty text, not null.
    record.route = Wide(&heap, via ? via : "", 127);
    record.subgroup = static_cast<uint32_t>(PhChannelReadSubgroup(body));
    record.important = PhChannelIsImportant(body) ? 1 : 0;
    return MsgPackToBuffer(msgBuffer, PlEventGetDef(PL_EVENT_MESSAGE), sizeof record, &record, packedBytes);
}

// Works like PlEventPackMessage with the same sender and silencing rules, but its record has
// smaller name fields and carries no route, subgroup or importance.
const uint8_t* PlEventPackChatMessage(CInetMsg* msg, const IXmlNode* body, TArray<uint8_t>* msgBuffer,
                                      uint32_t* packedBytes) {
    ASSERTMSG(msg, "msg");
    ASSERTMSG(body, "bodyXml");
    ASSERTMSG(msgBuffer, "msgBuffer");
    ASSERTMSG(packedBytes, "packedBytes");
    *packedBytes = 0;
    CTempHeap heap(4096);
    PlEvChatMessage record = {};
    Guid senderId = {};
    const char16_t* senderName = nullptr;
    if (!ParseFromHeader(&heap, msg->GetHeaderValue("From"), &senderId, &senderName))
        return nullptr;
    record.senderId = senderId;
    // The record's name fields hold 64 characters with the terminator.
    record.senderName = CutWide(&heap, senderName, USER_NAME_MAX);
    const IXmlNode* appData = XmlChild(body, "AppData");
    if (MessageEntry(appData, "Silenced"))
        return nullptr;
    if (MessageEntry(appData, "FGU"))
        record.flags |= PL_MESSAGE_FLAG_FGU;
    if (MessageEntry(appData, "GM"))
        record.flags |= PL_MESSAGE_FLAG_GM;
    if (!XmlChild(body, "_Text") && !(record.flags & PL_MESSAGE_FLAG_FGU))
        return nullptr;
    // Cut for the same reason as the sender name; a null from the parser passes through.
    record.senderCharacterName =
        CutWide(&heap, ParseFromExHeader(&heap, msg->GetHeaderValue("X-From-Vara")), USER_NAME_MAX);
    record.text = WideChild(&heap, body, "Text", 511);
    return MsgPackToBuffer(msgBuffer, PlEventGetDef(PL_EVENT_CHAT_MESSAGE), sizeof record, &record, packedBytes);
}

void PlEventPackGemVault(const IXmlNode* body, TArray<uint8_t>* msgBuffer, uint32_t callerValue, PlEventSink sink,
                         void* user) {
    ASSERTMSG(body, "xbody");
    ASSERTMSG(sink, "callback");
    Guid key = {};
    const char* keyText = body->AttributeValue("Key");
    // A vault cannot be told apart without its key, so a missing or unreadable one ends the call
    // with a log line before anything is sent.
    DATA_CHECK_VOID(keyText && GuidFromStr(keyText, &key), "portal gem vault without a usable key dropped");
    PlEvGemVault record = {};
    record.key = key;
    // A vault without a "Balance" child is sent with a balance of 0, not dropped.
    record.balance = XmlChildUnsigned(body, "Balance", 0);
    Deliver(PL_EVENT_GEM_VAULT, &record, sizeof record, msgBuffer, sink, user, &callerValue, sizeof callerValue);
}

// Unlike the two message packers, this one does not give up on a bad sender: the text is what
// matters, so the record is packed in any case and silencing entries are not looked at.
const uint8_t* PlEventPackBroadcast(CInetMsg* msg, const IXmlNode* body, TArray<uint8_t>* msgBuffer,
                                    uint32_t* packedBytes) {
    ASSERTMSG(msg, "msg");
    ASSERTMSG(body, "bodyXml");
    ASSERTMSG(msgBuffer, "msgBuffer");
    ASSERTMSG(packedBytes, "packedBytes");
    CTempHeap heap(4096);
    PlEvBroadcast record = {};
    // "From": "$<sender id>;<sender name>"; an unusable header leaves both empty.
    const char* from = msg->GetHeaderValue("From");
    const char* dollar = from ? StrChr(from, '$') : nullptr;
    const char* semicolon = dollar ? StrChr(dollar, ';') : nullptr;
    char idText[40] = {};
    Guid senderId = {};
    // Same bounds as in the group names: an id of up to 39 characters is copied, and the copy size
    // includes the terminator.
    if (semicolon && semicolon - dollar - 1 < static_cast<long>(sizeof idText)) {
        StrCopy(idText, dollar + 1, static_cast<unsigned>(semicolon - dollar));
        // The name is taken only together with a readable id, so a sender name never appears
        // beside an id that failed to parse.
        if (GuidFromStr(idText, &senderId))
            record.senderName = Wide(&heap, semicolon + 1, USER_NAME_MAX);
    }
    record.senderId = senderId;
    record.text = WideChild(&heap, body, "Text", 511);
    // Packed while the local heap still holds the texts the record points to.
    return MsgPackToBuffer(msgBuffer, PlEventGetDef(PL_EVENT_BROADCAST), sizeof record, &record, packedBytes);
}
