/*
 * Registers three Channel requests with the portal and answers them from role and user lists held
 * in memory. Each handler parses the request's XML, has Refusal judge it under m_lock, applies an
 * accepted change through the public setters and ends in Done, which logs the outcome and, on
 * success, announces the channel. The mutex is not recursive, so a handler must leave its locked
 * block before it calls a setter or Done, which lock again. The setters themselves neither check,
 * log nor announce.
 */
#include "tests/Peers/PortalChannelRoles.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <sstream>

namespace {

// This order becomes the order of the stored flags: a request listing Talk, then Admin, is kept as
// "Admin Talk". A flag name not listed here is dropped without a refusal.
constexpr const char* kRoleFlagNames[] = {"Admin", "Applied", "Design", "Invited", "Join", "Listen", "PeerAdmin",
                                          "Talk"};
constexpr const char* kRoleNames[] = {"applied", "captain", "invited", "member", "admin", "selfinvited", "suggested?"};

std::string Upper(std::string text) {
    // The cast to unsigned char matters because toupper is undefined for negative char values.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// "none" is accepted apart from the list because it means removal from the channel, not a role
// that can hold flags.
bool KnownRole(const std::string& role) {
    return role == "none" || std::find(std::begin(kRoleNames), std::end(kRoleNames), role) != std::end(kRoleNames);
}

std::string Header(const StsPeerMessage& request, const char* name) {
    const auto found = request.headers.find(name);
    return found == request.headers.end() ? "" : found->second;
}

// Linear search, since the lists are vectors that keep insertion order. The pointer goes straight
// into the list, so use it under m_lock and before anything is added or erased.
template <class List>
std::string* Find(List& list, const std::string& key) {
    for (auto& [name, value] : list)
        if (name == key)
            return &value;
    return nullptr;
}

}  // namespace

// The lambdas hold this and nothing here unregisters them, so the object must outlive any request
// the portal may still dispatch to it.
CPortalChannelRoles::CPortalChannelRoles(CPortalPeer* portal, std::string channel, std::string type)
    : m_portal(portal), m_channel(std::move(channel)), m_type(std::move(type)) {
    m_portal->RespondToAccount("Channel/SetRoleData", [this](const std::string& account, const StsPeerMessage& r) {
        return SetRoleData(account, r);
    });
    m_portal->RespondToAccount("Channel/SetRole", [this](const std::string& account, const StsPeerMessage& r) {
        return SetUserRole(account, r);
    });
    m_portal->RespondToAccount("Channel/Invite", [this](const std::string& account, const StsPeerMessage& r) {
        return Invite(account, r);
    });
}

void CPortalChannelRoles::SetRole(const std::string& role, const std::string& flags) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (std::string* found = Find(m_roles, role))
        *found = flags;
    else
        m_roles.emplace_back(role, flags);
}

void CPortalChannelRoles::SetUser(const std::string& userId, const std::string& role) {
    std::lock_guard<std::mutex> lock(m_lock);
    const std::string id = Upper(userId);
    // Erases only for "none"; any other role falls through to be replaced in place or appended.
    // The user's entry in m_userData stays, and shows again if the id is added back.
    std::erase_if(m_users, [&](const auto& user) { return user.first == id && role == "none"; });
    if (role == "none")
        return;
    if (std::string* found = Find(m_users, id))
        *found = role;
    else
        m_users.emplace_back(id, role);
}

void CPortalChannelRoles::SetUserData(const std::string& userId, const std::string& appData) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_userData[Upper(userId)] = appData;
}

std::string CPortalChannelRoles::RoleFlags(const std::string& role) {
    std::lock_guard<std::mutex> lock(m_lock);
    const std::string* found = Find(m_roles, role);
    return found ? *found : "";
}

std::string CPortalChannelRoles::UserRole(const std::string& userId) {
    std::lock_guard<std::mutex> lock(m_lock);
    const std::string* found = Find(m_users, Upper(userId));
    return found ? *found : "none";
}

// Reading empties the log, so a second call returns only the lines added since the first.
std::vector<std::string> CPortalChannelRoles::Log() {
    std::lock_guard<std::mutex> lock(m_lock);
    return std::exchange(m_log, {});
}

// Takes no lock itself; the caller must hold m_lock. Values go in unescaped, which lets app data
// be markup but requires it to be well formed.
std::string CPortalChannelRoles::EventBody() const {
    std::ostringstream xml;
    xml << "<Event><Channel>" << m_channel << "</Channel><Type>" << m_type << "</Type><NewBeginning/><Rules><Roles>";
    for (const auto& [name, flags] : m_roles) {
        xml << "<Role><Name>" << name << "</Name><Flags>";
        std::istringstream words(flags);
        // Splits on whitespace, so "Talk PeerAdmin" gives an empty Talk element and a PeerAdmin
        // element with the text 501, and empty flags give an empty Flags element.
        for (std::string word; words >> word;)
            xml << "<" << word << (word == "PeerAdmin" ? ">501</PeerAdmin>" : "/>");
        xml << "</Flags></Role>";
    }
    xml << "</Roles></Rules><Members>";
    for (const auto& [id, role] : m_users) {
        xml << "<User><UserId>" << id << "</UserId><Role>" << role << "</Role>";
        const auto data = m_userData.find(id);
        if (data != m_userData.end())
            xml << "<AppData>" << data->second << "</AppData>";
        xml << "</User>";
    }
    xml << "</Members></Event>";
    return xml.str();
}

void CPortalChannelRoles::Announce() {
    std::string body;
    {
        // The body is a snapshot taken under the lock; sending happens after release, so m_lock is
        // not held during the portal's work.
        std::lock_guard<std::mutex> lock(m_lock);
        body = EventBody();
    }
    m_portal->SendEvent("Channel", "ChannelInfo", body);
}

// Returns 0 when allowed, otherwise the refusal code. The account is compared as it stands with
// ids stored in capitals, so one in lower case matches no user. A missing "t" header reads as
// empty and is refused.
int CPortalChannelRoles::Refusal(const std::string& account, const StsPeerMessage& request) const {
    // The target names the channel ("$<name>"); only its leader changes it.
    if (Header(request, "t") != "$" + m_channel || account.empty())
        return PORTAL_CHANNEL_NOT_LEADER;
    for (const auto& [id, role] : m_users)
        if (id == account)
            return role == "admin" ? 0 : PORTAL_CHANNEL_NOT_LEADER;
    return PORTAL_CHANNEL_NOT_LEADER;
}

// Logs refused requests too, for example "A SetRole B member refused 3023". The event goes to the
// portal before the success reply is returned, even when the request changed nothing.
PortalPeerReply CPortalChannelRoles::Done(std::string line, int refusal) {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_log.push_back(refusal ? line + " refused " + std::to_string(refusal) : line);
    }
    if (refusal)
        return {PORTAL_PEER_ERROR, "", refusal};
    Announce();
    return {PORTAL_PEER_BODY, "<Reply/>", 0};
}

// An empty Flags element clears the role's flags, while a missing one leaves them alone. An
// accepted role that is not yet stored is added.
PortalPeerReply CPortalChannelRoles::SetRoleData(const std::string& account, const StsPeerMessage& request) {
    pugi::xml_document doc;
    doc.load_string(request.body.c_str());
    const pugi::xml_node body = doc.child("Request");
    const std::string role = body.child_value("Name");
    std::string flags;
    for (const char* name : kRoleFlagNames)
        if (body.child("Flags").child(name))
            flags += flags.empty() ? name : std::string(" ") + name;
    int refusal = 0;
    {
        // Leadership is judged first, so a non-leader naming an unknown role gets 3023, not 3024.
        // A body that fails to parse yields an empty role name, which the leader sees refused with
        // 3024.
        std::lock_guard<std::mutex> lock(m_lock);
        refusal = Refusal(account, request);
        if (!refusal && (!KnownRole(role) || role == "none"))
            refusal = PORTAL_CHANNEL_UNKNOWN_ROLE;
    }
    // A request without flags changes none.
    if (!refusal && body.child("Flags"))
        SetRole(role, flags);
    return Done(account + " SetRoleData " + role + (flags.empty() ? "" : " " + flags), refusal);
}

// Unlike SetRoleData this accepts "none", which SetUser turns into removal. A user not yet in the
// channel is added with the given role.
PortalPeerReply CPortalChannelRoles::SetUserRole(const std::string& account, const StsPeerMessage& request) {
    pugi::xml_document doc;
    doc.load_string(request.body.c_str());
    const pugi::xml_node body = doc.child("Request");
    const std::string user = Upper(body.child_value("UserId"));
    const std::string role = body.child_value("UserRole");
    int refusal = 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        refusal = Refusal(account, request);
        if (!refusal && !KnownRole(role))
            refusal = PORTAL_CHANNEL_UNKNOWN_ROLE;
    }
    if (!refusal)
        SetUser(user, role);
    return Done(account + " SetRole " + user + " " + role, refusal);
}

PortalPeerReply CPortalChannelRoles::Invite(const std::string& account, const StsPeerMessage& request) {
    pugi::xml_document doc;
    doc.load_string(request.body.c_str());
    const pugi::xml_node body = doc.child("Request");
    const std::string user = Upper(body.child_value("UserId"));
    const bool force = body.child("Force");
    int refusal = 0;
    {
        // Only the header is put in capitals: "$ab" matches account "AB". The sender is compared
        // before Refusal checks the channel and the leader.
        std::lock_guard<std::mutex> lock(m_lock);
        // The sender the request names must be the account that sends it.
        refusal = Upper(Header(request, "f")) != "$" + account ? PORTAL_CHANNEL_NOT_LEADER : Refusal(account, request);
    }
    if (!refusal)
        SetUser(user, force ? "member" : "invited");
    return Done(account + " Invite " + user + (force ? " forced" : ""), refusal);
}
