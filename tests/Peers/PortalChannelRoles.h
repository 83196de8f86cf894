#pragma once
// One channel as the loopback portal keeps it: its roles with their
// permission flags and its users with their roles. Its leader (the user
// holding "admin") changes it over the Channel protocol: a role's flags
// (SetRoleData), a user's role (SetRole) and invitations (Invite; a forced
// one makes a suggested user a member at once). The portal judges each
// request by the account logged in on its connection: anyone else is
// refused with PORTAL_CHANNEL_NOT_LEADER and nothing changes, as is an
// invitation whose sender is not that account. After every change the
// channel goes out again in full to every connection, as a ChannelInfo
// event.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tests/Peers/PortalPeer.h"

constexpr int PORTAL_CHANNEL_NOT_LEADER = 3023;
constexpr int PORTAL_CHANNEL_UNKNOWN_ROLE = 3024;

class CPortalChannelRoles {
public:
    // type: the channel type's name ("vl2:Squad2.Ui?").
    CPortalChannelRoles(CPortalPeer* portal, std::string channel, std::string type);
    CPortalChannelRoles(const CPortalChannelRoles&) = delete;
    CPortalChannelRoles& operator=(const CPortalChannelRoles&) = delete;

    // Flags as the portal writes them: "Talk Listen Applied".
    void SetRole(const std::string& role, const std::string& flags);
    // A user (id in capitals) with a role name; "none" removes the user.
    void SetUser(const std::string& userId, const std::string& role);
    // A user's member values as the portal writes them ("<Ready scope='vl2cn'>1</Ready>").
    void SetUserData(const std::string& userId, const std::string& appData);
    // The channel in full to every connection.
    void Announce();

    std::string RoleFlags(const std::string& role);
    std::string UserRole(const std::string& userId);
    // What was asked, one line each: "<account> SetRoleData member Talk Listen",
    // with "refused <code>" after a refused one.
    std::vector<std::string> Log();

private:
    PortalPeerReply SetRoleData(const std::string& account, const StsPeerMessage& request);
    PortalPeerReply SetUserRole(const std::string& account, const StsPeerMessage& request);
    PortalPeerReply Invite(const std::string& account, const StsPeerMessage& request);
    // Under m_lock: the request names this channel and its account leads it.
    int Refusal(const std::string& account, const StsPeerMessage& request) const;
    std::string EventBody() const;
    PortalPeerReply Done(std::string line, int refusal);

    CPortalPeer* m_portal;
    std::string m_channel;
    std::string m_type;
    std::mutex m_lock;
    std::vector<std::pair<std::string, std::string>> m_roles;  // name, flags
    std::vector<std::pair<std::string, std::string>> m_users;  // id, role
    std::map<std::string, std::string> m_userData;              // id, app data
    std::vector<std::string> m_log;
};
