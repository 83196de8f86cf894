#pragma once
// A role of a group's rules: its name, rank (1 is the top rank) and
// permission flags, with the checks the guild panels make and the requests
// that change the role. The group's role table owns its entries.

#include <cstdint>

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Basics/String.h"
#include "Vara/Portal/PlObject.h"
#include "Vara/Portal/PortalConst.h"

// Sends a role request: the group, the role's name, a new name (null: keep),
// the rank (0: keep) and the service's role flags (0x100: keep); returns the
// transaction id.
class IPlRoleRequests {
public:
    virtual uint32_t SendRoleRequest(const Guid& groupId, const char16_t* roleName, const char16_t* newName,
                                     uint32_t rank, uint32_t serviceFlags) = 0;

protected:
    ~IPlRoleRequests() = default;
};

class CPlRole {
public:
    // ownerKey: the group (compared by identity only).
    CPlRole(const char16_t* name, const void* ownerKey, uint32_t serial);
    ~CPlRole();
    CPlRole(const CPlRole&) = delete;
    CPlRole& operator=(const CPlRole&) = delete;

    const char16_t* GetName() const { return m_name.Str(); }
    unsigned GetNameLength() const { return m_name.Length() + 1; }
    const void* GetOwnerKey() const { return m_ownerKey; }
    uint32_t GetRank() const { return m_rank; }
    uint32_t GetFlags() const { return m_flags; }
    uint32_t GetSerialNumber() const { return m_serial; }
    bool Reports() const { return m_mark & 1; }

    // The other role stands lower (a greater rank number) and "Admin" is set
    // here, or as high with "PeerAdmin" set here; both of one group.
    bool CanAdminister(const CPlRole& other) const;
    bool CanDesign(const CPlRole& other) const;
    bool IsMemberRole() const;
    bool IsOrdinaryMemberRole() const;
    bool IsMemberRoleName() const;
    bool IsPendingRole() const;
    bool IsTopRank() const { return m_rank == 1; }
    bool HasFlags(uint32_t mask) const { return (m_flags & mask) != 0; }
    // The top rank allows no applying, inviting or joining.
    bool Allows(uint32_t mask) const;

    // Requests (0 when nothing was sent).
    uint32_t RequestNoChange(IPlRoleRequests* requests, const Guid& groupId) const;
    uint32_t RequestChange(IPlRoleRequests* requests, const Guid& groupId, uint32_t flags, const char16_t* newName,
                           uint32_t rank) const;
    uint32_t RequestRank(IPlRoleRequests* requests, const Guid& groupId, uint32_t rank) const;

    // The model sets a new entry's first rank and flags before it reports.
    void SetRank(uint32_t rank) { m_rank = rank; }
    void SetFlags(uint32_t flags) { m_flags = flags; }
    void StartReporting() { m_mark |= 1; }

private:
    TString<char16_t> m_name;
    uint8_t m_mark = 0;
    const void* m_ownerKey;
    uint32_t m_rank = 0;
    uint32_t m_flags = 0;
    uint32_t m_serial;
};
