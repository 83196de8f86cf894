// Group role entries.
#include "Vara/Portal/PlRole.h"

#include "Core/Basics/Assert.h"

// Decides what one role may do to another role of the same group, and sends the requests that
// change a role. The checks combine the owner key, the rank, where a smaller number stands higher,
// and the flag bits. The requests are const: they leave the local rank and flags as they are.
CPlRole::CPlRole(const char16_t* name, const void* ownerKey, uint32_t serial)
    : m_ownerKey(ownerKey), m_serial(serial) {
    if (name)
        m_name = name;
}

CPlRole::~CPlRole() = default;

bool CPlRole::CanAdminister(const CPlRole& other) const {
    if (other.m_ownerKey != m_ownerKey)
        return false;
    // With "Admin" alone, a rank 2 role administers rank 3, but neither rank 1 nor another rank 2.
    if (other.m_rank > m_rank && HasFlags(PORTAL_ROLE_FLAG_ADMIN))
        return true;
    return other.m_rank == m_rank && HasFlags(PORTAL_ROLE_FLAG_PEER_ADMIN);
}

// The design flag is needed at every rank. Rank 1 may also design itself; rank 2 reaches only rank
// 3 and below.
bool CPlRole::CanDesign(const CPlRole& other) const {
    return other.m_ownerKey == m_ownerKey && HasFlags(PORTAL_ROLE_FLAG_DESIGN) &&
           (other.m_rank > m_rank || m_rank == 1);
}

// The length counts the terminator, so an empty name passes 1 and is no member role name.
bool CPlRole::IsMemberRoleName() const { return PortalConstIsMemberRoleText(GetName(), GetNameLength()); }
bool CPlRole::IsMemberRole() const { return IsMemberRoleName() || IsTopRank(); }
bool CPlRole::IsOrdinaryMemberRole() const { return IsMemberRoleName() && !IsTopRank(); }
bool CPlRole::IsPendingRole() const { return PortalConstIsPending(GetName(), GetNameLength()); }

// Tests the rank, not m_flags: one entry bit in the mask is enough for rank 1 to refuse it.
bool CPlRole::Allows(uint32_t mask) const {
    constexpr uint32_t ENTRY_FLAGS = PORTAL_ROLE_FLAG_APPLIED | PORTAL_ROLE_FLAG_INVITED | PORTAL_ROLE_FLAG_JOIN;
    return !(IsTopRank() && (mask & ENTRY_FLAGS));
}

uint32_t CPlRole::RequestNoChange(IPlRoleRequests* requests, const Guid& groupId) const {
    return requests->SendRoleRequest(groupId, GetName(), u"", 0, PORTAL_ROLE_FLAG_NO_FLAGS);
}

uint32_t CPlRole::RequestChange(IPlRoleRequests* requests, const Guid& groupId, uint32_t flags, const char16_t* newName,
                                uint32_t rank) const {
    return requests->SendRoleRequest(groupId, GetName(), newName, rank, PlUtilFlagsToNet(PORTAL_FLAG_SET_ROLE, flags));
}

uint32_t CPlRole::RequestRank(IPlRoleRequests* requests, const Guid& groupId, uint32_t rank) const {
    // An unchanged rank sends nothing, hence the 0 in place of a transaction id.
    if (rank == m_rank)
        return 0;
    return requests->SendRoleRequest(groupId, GetName(), nullptr, rank, PORTAL_ROLE_FLAG_NO_FLAGS);
}
