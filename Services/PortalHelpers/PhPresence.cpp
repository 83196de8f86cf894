/*
 * Builds requests about users, contacts, status and watches, and reads such facts back out of
 * received presence elements. Most builders go through PhPresenceBegin, which sets the path, the
 * user target and the request start in that order; they then add their own elements and have to
 * close with PhCommonEndRequest. The relation table serves both writing and reading, so the two
 * directions cannot drift apart. The readers keep no state and report absent data by null, 0 or
 * NET_PORTAL_STATUSES.
 */
#include "Services/PortalHelpers/PhPresence.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Time.h"
#include "Services/InetMsg/InetMsgOut.h"
#include "Services/PortalHelpers/PhTables.h"
#include "Services/RapidAppData/RapidAppData.h"
#include "Services/RapidXml/XParser.h"

#include <cstdlib>

namespace {

constexpr PhFlagName s_userParts[] = {{PH_USER_PART_STATUS, "Status"},     {PH_USER_PART_ALIASES, "Aliases"},
                                      {PH_USER_PART_APP_DATA, "AppData"},  {PH_USER_PART_CONTACTS, "Contacts"},
                                      {PH_USER_PART_CHANNELS, "Channels"}, {PH_USER_PART_GROUPS, "Groups"},
                                      {PH_USER_PART_TALK, "Talk"},         {PH_USER_PART_WHISPER, "Whisper"}};
constexpr PhFlagName s_relations[] = {{PH_RELATION_KEEP, "Keep"},         {PH_RELATION_IGNORE, "Ignore"},
                                      {PH_RELATION_BLOCK, "Block"},       {PH_RELATION_FOLLOW, "Follow"},
                                      {PH_RELATION_INVITE, "Invite"},     {PH_RELATION_FOLLOWER, "Follower"},
                                      {PH_RELATION_INVITER, "Inviter"}};

// Leaves the request open: the caller writes the body and ends it.
void PhPresenceBegin(CInetMsgOut* msg, uint32_t command, const PhUserRef& user) {
    PhPresenceSetRequestPath(msg, command);
    PhCommonWriteUserTarget(msg, user);
    PhCommonBeginRequest(msg);
}

void PhPresenceParts(CInetMsgOut* msg, uint32_t parts) {
    msg->BeginElement("Parts");
    PhWriteFlags(msg, parts, s_userParts, sizeof s_userParts / sizeof s_userParts[0]);
    msg->EndElement();
}

// Both contact requests call this right after the start, so id, name and data center come in the
// same order in each. The contact reference must be valid.
void PhPresenceContact(CInetMsgOut* msg, const PhUserRef& contact, uint32_t dataCenter) {
    ASSERTMSG(contact.IsValid(), "contactUserRef.IsValid()");
    PhWriteGuidOpt(msg, "UserId", contact.id);
    PhWriteTextOpt(msg, "UserName", contact.name);
    PhWriteUIntOpt(msg, "DataCenter", dataCenter);
}

// Falls back to the element itself when there is no "Aliases" wrapper. If the wrapper exists but
// holds no "Alias", the element is not searched again.
const IXmlNode* PhPresenceFirstAlias(const IXmlNode* element) {
    const IXmlNode* aliases = XmlChild(element, "Aliases");
    return XmlChild(aliases ? aliases : element, "Alias");
}

}  // namespace

void PhPresenceSetRequestPath(CInetMsgOut* msg, uint32_t command) {
    PhCommonSetRequestPath(msg, PH_PROTOCOL_PRESENCE, PhTable(PH_TABLE_PRESENCE_COMMANDS), command);
}

void PhPresenceBuildGetUserInfo(CInetMsgOut* msg, const PhUserRef& user, uint32_t parts) {
    PhPresenceBegin(msg, PH_PRESENCE_GET_USER_INFO, user);
    PhPresenceParts(msg, parts);
    PhCommonEndRequest(msg);
}

void PhPresenceBuildSetContactData(CInetMsgOut* msg, const PhUserRef& user, const PhUserRef& contact,
                                   uint32_t dataCenter, const char* nickname) {
    PhPresenceBegin(msg, PH_PRESENCE_SET_CONTACT_DATA, user);
    PhPresenceContact(msg, contact, dataCenter);
    PhWriteText(msg, "Nickname", nickname);
    PhCommonEndRequest(msg);
}

void PhPresenceBuildSetContactRelation(CInetMsgOut* msg, const PhUserRef& user, const PhUserRef& contact,
                                       uint32_t dataCenter, uint32_t relation, const char* text) {
    PhPresenceBegin(msg, PH_PRESENCE_SET_CONTACT_RELATION, user);
    PhPresenceContact(msg, contact, dataCenter);
    // A relation of 0 leaves the whole element out instead of writing an empty one.
    if (relation) {
        msg->BeginElement("Relation");
        PhWriteFlags(msg, relation, s_relations, sizeof s_relations / sizeof s_relations[0]);
        msg->EndElement();
    }
    PhWriteTextOpt(msg, "Text", text);
    PhCommonEndRequest(msg);
}

void PhPresenceBuildSetStatus(CInetMsgOut* msg, const PhUserRef& user, uint32_t status, const char* text) {
    // NET_PORTAL_STATUSES is the first number past the real ones, so 0 to 2 pass.
    ASSERTMSG(status < NET_PORTAL_STATUSES, "status < NET_PORTAL_STATUSES");
    PhPresenceBegin(msg, PH_PRESENCE_SET_STATUS, user);
    PhWriteText(msg, "Status", PhTableFindName(PH_TABLE_PRESENCE_STATUSES, status, ""));
    PhWriteTextOpt(msg, "Text", text);
    PhCommonEndRequest(msg);
}

void PhPresenceBuildSetWatch(CInetMsgOut* msg, const Guid& userId, uint32_t parts) {
    PhPresenceSetRequestPath(msg, PH_PRESENCE_SET_WATCH);
    // The target is a bare id here, not a user reference, which is why PhPresenceBegin does not
    // fit.
    PhCommonWriteGuidTarget(msg, userId);
    PhCommonBeginRequest(msg);
    PhPresenceParts(msg, parts);
    PhCommonEndRequest(msg);
}

const char16_t* PhPresenceReadAlias(const IXmlNode* element, TString<char16_t>* pool) {
    const IXmlNode* alias = PhPresenceFirstAlias(element);
    if (!alias || !pool)
        return nullptr;
    char16_t wide[PH_WIDE_USER_NAME_CHARS + 1];
    StrConvertUtf8ToWide(wide, alias->Value(), PH_WIDE_USER_NAME_CHARS + 1);
    // The text is copied out of the stack buffer because the returned pointer outlives this call.
    // It stays valid only until the pool is changed or destroyed.
    pool->Assign(wide);
    return pool->Str();
}

const char* PhPresenceReadAliasCenter(const IXmlNode* element) {
    return XmlAttrText(PhPresenceFirstAlias(element), "center", nullptr);
}

const char16_t* PhPresenceReadNickname(const IXmlNode* element, TString<char16_t>* pool) {
    return PhReadWideChild(element, "Nickname", PH_WIDE_USER_NAME_CHARS, pool);
}

uint32_t PhPresenceReadRelation(const IXmlNode* element) {
    const IXmlNode* relation = XmlChild(element, "Relation");
    return relation ? PhReadFlags(relation, s_relations, sizeof s_relations / sizeof s_relations[0]) : 0;
}

// A missing "Status" and an unknown name both give NET_PORTAL_STATUSES, so check for it before
// using the result as a status.
uint32_t PhPresenceReadStatus(const IXmlNode* element) {
    return PhTableFindId(PH_TABLE_PRESENCE_STATUSES, XmlChildText(element, "Status", nullptr), NET_PORTAL_STATUSES);
}

uint32_t PhPresenceReadOnlineTime(const IXmlNode* element) {
    for (const IXmlNode* online : XmlChildRange(XmlChild(element, "OnlineTimes"), "Online")) {
        const char* scope = XmlAttrText(online, "scope", nullptr);
        // Entries of other games are passed over, as are those without a scope; case is ignored.
        // The first entry of this game decides: if its age is unusable the result is 0 and later
        // entries are not tried.
        if (!scope || StrCmpI(scope, RAD_GAME_CODE) != 0)
            continue;
        const char* age = XmlAttrText(online, "age", nullptr);
        if (!age || !age[0])
            return 0;
        char* end = nullptr;
        const unsigned long value = strtoul(age, &end, 10);
        const uint32_t now = TimeGetSecondsSince2001Utc();
        // Rejects trailing characters, values too large for 32 bits and times in the future, for
        // which the subtraction below would wrap. With now at 1000, age "940" gives 60, while
        // "940s" and "1001" give 0.
        if (*end || value >= 0xFFFFFFFFul || value > now)
            return 0;
        return now - uint32_t(value);
    }
    return 0;
}
