// The portal operations of the game: each builds one request with the
// protocol's helper and sends it as a transaction.

#include "Core/Basics/Assert.h"
#include "Core/Basics/StrFormat.h"
#include "Services/InetMsg/InetMsgOut.h"
#include "Services/PortalCli/PortalCliInt.h"
#include "Services/PortalHelpers/PhChannel.h"
#include "Services/PortalHelpers/PhGroup.h"
#include "Services/PortalHelpers/PhPresence.h"
#include "Services/PortalHelpers/PhStore.h"
#include "Services/PortalHelpers/PhTables.h"

namespace {

// Texts of requests: at most this many characters (three bytes each).
constexpr unsigned PORTAL_TEXT_CHARS = 499;
constexpr unsigned PORTAL_ROLE_CHARS = 16;
constexpr unsigned PORTAL_GROUP_PASSWORD_CHARS = 19;

// Wide text cut to maxChars characters as UTF-8, three bytes a character
// at most (empty for null).
void PortalUtf8(TString<char>* out, const char16_t* wide, unsigned maxChars) {
    if (!wide) {
        out->Assign("");
        return;
    }
    const unsigned length = StrLen(wide);
    out->AssignToUtf8(TStrView<char16_t>(wide, (length < maxChars ? length : maxChars) + 1));
}

PhUserRef PortalUserRef(const PortalCliUserRefW& wide) {
    PhUserRef ref;
    ref.SetName(wide.name);
    ref.id = wide.id;
    return ref;
}

PhChannelRef PortalChannelRef(const PortalCliChannelRefW& wide) {
    PhChannelRef ref;
    ref.user = PortalUserRef(wide.user);
    ref.SetName(wide.channel);
    return ref;
}

// The logged-in user's reference with a channel name.
PhChannelRef PortalOwnChannel(const char16_t* channelName) {
    PhChannelRef ref;
    ref.user.id = PortalCliGetLoggedIn();
    ref.SetName(channelName);
    return ref;
}

}  // namespace

void PortalCliAuth2fCheck(IPortalCliResultNotify* result) {
    CInetMsgOut msg;
    PhAuth2fBuildCheck(&msg);
    PortalCliSendForm(&msg, PORTAL_CLI_REPLY_ANY, result, PORTAL_REPLY_BODY, nullptr);
}

void PortalCliChannelInvite(const PortalCliChannelRefW& channel, uint32_t channelType, const PortalCliUserRefW& sender,
                            const PortalCliUserRefW& invitee, IPortalCliResultNotify* result, bool force) {
    PhChannelInvite invite;
    invite.type = channelType;
    invite.sender = PortalUserRef(sender);
    invite.invitee = PortalUserRef(invitee);
    invite.force = force;
    CInetMsgOut msg;
    PhChannelBuildInvite(&msg, PortalChannelRef(channel), invite);
    PortalCliSendForm(&msg, PORTAL_CLI_REPLY_ONE, result, PORTAL_REPLY_BODY, nullptr);
}

void PortalCliChannelJoin(const PortalCliChannelRefW& channel, uint32_t channelType, const PortalCliUserRefW& user,
                          uint32_t role, IPortalCliResultNotify* result) {
    PhChannelJoin join;
    join.type = channelType;
    join.user = PortalUserRef(user);
    join.role = role;
    CInetMsgOut msg;
    PhChannelBuildJoin(&msg, PortalChannelRef(channel), join);
    PortalCliSendForm(&msg, PORTAL_CLI_REPLY_ONE, result, PORTAL_REPLY_BODY, nullptr);
}

void PortalCliChannelJoinExisting(const PortalCliChannelRefW& channel, uint32_t channelType,
                                  const PortalCliUserRefW& user, IPortalCliResultNotify* result) {
    PhChannelJoin join;
    join.type = channelType;
    join.user = PortalUserRef(user);
    CInetMsgOut msg;
    PhChannelBuildJoinExisting(&msg, PortalChannelRef(channel), join);
    PortalCliSendForm(&msg, PORTAL_CLI_REPLY_ONE, result, PORTAL_REPLY_BODY, nullptr);
}

void PortalCliChannelSetRole(const char16_t* channelName, const Guid& userId, uint32_t role,
                             IPortalCliResultNotify* result) {
    CInetMsgOut msg;
    PhChannelBuildSetRole(&msg, PortalOwnChannel(channelName), userId, role, nullptr);
    PortalCliSendForm(&msg, PORTAL_CLI_REPLY_ONE, result, PORTAL_REPLY_BODY, nullptr);
}

void PortalCliChannelSetRoleFlags(const char16_t* channelName, uint32_t role, uint32_t flags,
                                  IPortalCliResultNotify* result) {
    CInetMsgOut msg;
    PhChannelBuildSetRoleData(&msg, PortalOwnChannel(channelName), role, nullptr, -1, flags);
    PortalCliSendForm(&msg, PORTAL_CLI_REPLY_ONE, result, PORTAL_REPLY_BODY, nullptr);
}

void PortalCliChannelTalk(const char16_t* channelName, const PortalCliUserRefW& sender, const char16_t* text,
                          IPortalCliResultNotify* result, int32_t subgroup, bool important) {
    TString<char> utf8;
    PortalUtf8(&utf8, text, PORTAL_TEXT_CHARS);
    CInetMsgOut msg;
    PhChannelBuildTalk(&msg, PortalOwnChannel(channelName), PortalUserRef(sender), utf8.Str(), subgroup, important);
    PortalCliSendForm(&msg, PORTAL_CLI_REPLY_PASS_FAIL, result, PORTAL_REPLY_HANDLER, nullptr);
}

void PortalCliGroupGetInfo(const PortalCliGroupRefW& group, uint32_t parts, IPortalCliResultNotify* result) {
    PhGroupRef ref;
    ref.SetName(group.name);
    ref.id = group.id;
    CInetMsgOut msg;
    PhGroupBuildGetInfo(&msg, ref, parts);
    PortalCliSendForm(&msg, PORTAL_CLI_REPLY_ONE, result, PORTAL_REPLY_BODY, nullptr);
}

void PortalCliGroupInvite(const Guid& groupId, const Guid& userId, const char16_t* userName, uint32_t groupType,
                          const char16_t* password, const char16_t* text, IPortalCliResultNotify* result) {
    ASSERTMSG(!GuidIsZero(groupId), "!m_groupId.IsZero()");
    TString<char> passwordText, textText;
    PortalUtf8(&passwordText, password, PORTAL_GROUP_PASSWORD_CHARS);
    PortalUtf8(&textText, text, PORTAL_TEXT_CHARS);
    PhGroupInvite invite;
    invite.type = groupType;
    invite.user.SetName(userName);
    invite.user.id = userId;
    invite.password = passwordText.Str();
    invite.text = textText.Str();
    CInetMsgOut msg;
    PhGroupBuildInvite(&msg, groupId, invite);
    PortalCliSendForm(&msg, PORTAL_CLI_REPLY_ONE, result, PORTAL_REPLY_BODY, nullptr);
}

void PortalCliGroupSetRoleData(const Guid& groupId, const char16_t* roleName, const char16_t* newRoleName,
                               uint32_t rank, uint32_t flags, IPortalCliResultNotify* result) {
    ASSERTMSG(!GuidIsZero(groupId), "!m_groupId.IsZero()");
    TString<char> role, newRole;
    PortalUtf8(&role, roleName, PORTAL_ROLE_CHARS);
    PortalUtf8(&newRole, newRoleName, PORTAL_ROLE_CHARS);
    CInetMsgOut msg;
    PhGroupBuildSetRoleData(&msg, groupId, role.Str(), newRoleName ? newRole.Str() : nullptr, rank, flags, nullptr);
    PortalCliSendForm(&msg, PORTAL_CLI_REPLY_ONE, result, PORTAL_REPLY_BODY, nullptr);
}

void PortalCliGroupSetRole(const Guid& groupId, const Guid& userId, const char16_t* roleName,
                           IPortalCliResultNotify* result) {
    ASSERTMSG(!GuidIsZero(groupId), "!m_groupId.IsZero()");
    ASSERTMSG(!GuidIsZero(userId), "!m_portalUserId.IsZero()");
    TString<char> role;
    PortalUtf8(&role, roleName, PORTAL_ROLE_CHARS);
    CInetMsgOut msg;
    PhGroupBuildSetRole(&msg, groupId, userId, role.Str());
    PortalCliSendForm(&msg, PORTAL_CLI_REPLY_PASS_FAIL, result, PORTAL_REPLY_HANDLER, nullptr);
}

void PortalCliGroupSetWatch(uint32_t groupType, const Guid& groupId, uint32_t parts, unsigned count,
                            const PhGroupWatch* watches, IPortalCliResultNotify* result) {
    ASSERTMSG(!GuidIsZero(groupId), "!m_groupId.IsZero()");
    CInetMsgOut msg;
    PhGroupBuildSetWatch(&msg, groupType, groupId, parts, watches, count);
    PortalCliSendForm(&msg, PORTAL_CLI_REPLY_ONE, result, PORTAL_REPLY_BODY, nullptr);
}

void PortalCliPresenceGetUserInfo(const PortalCliUserRefW& user, uint32_t parts, IPortalCliResultNotify* result) {
    CInetMsgOut msg;
    PhPresenceBuildGetUserInfo(&msg, PortalUserRef(user), parts);
    PortalCliSendForm(&msg, PORTAL_CLI_REPLY_ONE, result, PORTAL_REPLY_BODY, nullptr);
}

void PortalCliPresenceSetContactData(const PortalCliUserRefW& user, const PortalCliUserRefW& contact,
                                     uint32_t dataCenter, const char16_t* nickname, IPortalCliResultNotify* result) {
    TString<char> nick;
    PortalUtf8(&nick, nickname, PH_WIDE_USER_NAME_CHARS);
    CInetMsgOut msg;
    PhPresenceBuildSetContactData(&msg, PortalUserRef(user), PortalUserRef(contact), dataCenter, nick.Str());
    PortalCliSendForm(&msg, PORTAL_CLI_REPLY_PASS_FAIL, result, PORTAL_REPLY_HANDLER, nullptr);
}

void PortalCliPresenceSetContactRelation(const PortalCliUserRefW& user, const PortalCliUserRefW& contact,
                                         uint32_t dataCenter, uint32_t relation, const char16_t* text,
                                         IPortalCliResultNotify* result) {
    TString<char> utf8;
    PortalUtf8(&utf8, text, PORTAL_TEXT_CHARS);
    CInetMsgOut msg;
    PhPresenceBuildSetContactRelation(&msg, PortalUserRef(user), PortalUserRef(contact), dataCenter, relation,
                                      utf8.Str());
    PortalCliSendForm(&msg, PORTAL_CLI_REPLY_ONE, result, PORTAL_REPLY_BODY, nullptr);
}

void PortalCliPresenceSetStatus(const PortalCliUserRefW& user, uint32_t status, IPortalCliResultNotify* result) {
    CInetMsgOut msg;
    PhPresenceBuildSetStatus(&msg, PortalUserRef(user), status, nullptr);
    PortalCliSendForm(&msg, PORTAL_CLI_REPLY_PASS_FAIL, result, PORTAL_REPLY_HANDLER, nullptr);
}

void PortalCliIndexSetWatch(const char* entry, uint32_t center, uint32_t worldId, bool worldInEntry, uint32_t parts,
                            IPortalCliResultNotify* result) {
    char centerText[16] = {}, worldText[16];
    if (center)
        StrPrintf(centerText, sizeof centerText, "%u", center);
    StrPrintf(worldText, sizeof worldText, "%u", worldId);
    CInetMsgOut msg;
    PhIndexBuildSetWatch(&msg, entry, centerText, worldText, worldInEntry, parts);
    PortalCliSendForm(&msg, PORTAL_CLI_REPLY_ONE, result, PORTAL_REPLY_INDEX, nullptr);
}

void PortalCliDodOreroSearchCategory(uint32_t category, IPortalCliResultNotify* result) {
    PortalCliStoreSearch search;
    search.category = category;
    CInetMsgOut msg;
    PhDodOreroBuildGetLimits(&msg);
    PortalCliSendForm(&msg, PORTAL_CLI_REPLY_ONE, result, PORTAL_REPLY_LIMITS, nullptr, &search);
}

void PortalCliDodOreroSearchItem(const Guid& item, IPortalCliResultNotify* result) {
    PortalCliStoreSearch search;
    search.item = item;
    CInetMsgOut msg;
    PhDodOreroBuildGetLimits(&msg);
    PortalCliSendForm(&msg, PORTAL_CLI_REPLY_ONE, result, PORTAL_REPLY_LIMITS, nullptr, &search);
}

void PortalCliDodOreroPurchase(const Guid& item, uint32_t quantity, uint32_t totalPrice, uint32_t asContent,
                               IPortalCliResultNotify* result) {
    CInetMsgOut msg;
    PhDodOreroBuildPurchase(&msg, item, quantity, totalPrice, asContent);
    PortalCliSendForm(&msg, PORTAL_CLI_REPLY_PASS_FAIL | PORTAL_CLI_REPLY_ONE, result, PORTAL_REPLY_PURCHASE,
                      nullptr);
}

void PortalCliMailSetOptIn(bool optIn, IPortalCliResultNotify* result) {
    CInetMsgOut msg;
    PhMailBuildSetOptIn(&msg, optIn);
    PortalCliSendForm(&msg, PORTAL_CLI_REPLY_PASS_FAIL, result, PORTAL_REPLY_HANDLER, nullptr);
}
