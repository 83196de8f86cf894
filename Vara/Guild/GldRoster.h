#pragma once
// A guild's ranks: one client role per role of the guild's portal group,
// adding the rank's icon and its guild permissions. Permissions 0, 19 and 28
// are bits of the portal role's own flag word; every other one is a bit of
// the role's app data, set by the rank's "permissions" entry.
//
// Every change a rank can ask for is checked here first: a request the local
// member has no right to make is not sent.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/BitArray.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Basics/String.h"
#include "Vara/Portal/Cli/PlCli.h"

class CPlRole;

namespace GuildClient {

class CRole;

constexpr uint32_t ROLE_DEFAULTS = 3;
// The default rank's name text (0 leader, 1 officer, 2 member); 0 past them.
uint32_t GetRoleDefaultName(uint32_t index);
// The portal flag of a permission id, or 256 for one kept in app data.
uint32_t RolePermissionMask(uint32_t permission);

constexpr uint32_t PERMISSION_EDIT_ROLES = 19;
constexpr uint32_t PERMISSION_FIXED_FOR_LEADER = 28;
constexpr uint32_t ROLE_PERMISSION_APP_DATA = 256;

// What the roster asks of its guild.
class IRosterOwner {
public:
    virtual const Guid& GetGroupId() const = 0;
    virtual PortalClient::CGroup* GetGroup() const = 0;
    // The local player's rank in this guild, or null.
    virtual CRole* GetLocalRole() const = 0;

protected:
    ~IRosterOwner() = default;
};

class CRoster;

class CRole {
public:
    CRole(CRoster* roster, CPlRole* portalRole);

    bool CanEdit() const;
    bool CanSetPermission(uint32_t permission) const;
    uint32_t GetIcon() const { return m_icon; }
    const char16_t* GetName() const;
    CPlRole* GetPortalRole() const { return m_portalRole; }
    bool HasPermission(uint32_t permission) const;
    const TBitArray& GetPermissionBits() const { return m_permissionBits; }

    // Requests; false when not allowed or not sent.
    bool Edit(const char16_t* name, uint32_t icon);
    bool SetPermission(uint32_t bitIndex, bool enable);
    bool MoveTo(uint32_t order, bool shift);

    // A role app data entry (packed, type 1): the mask of the keys that
    // changed (bit 0 icon, bit 1 permissions).
    uint32_t ApplyAppData(const uint8_t* bytes, uint32_t count);

private:
    CRoster* m_roster;
    CPlRole* m_portalRole;
    uint32_t m_icon = 0;
    TBitArray m_permissionBits;
    TString<char> m_permissionsText;
};

class CRoster {
public:
    explicit CRoster(IRosterOwner* owner);
    ~CRoster();
    CRoster(const CRoster&) = delete;
    CRoster& operator=(const CRoster&) = delete;

    void Initialize();
    // The portal's role events of the group: a role already known, or one not
    // known on removal, is ignored with a data-check line.
    void AddRole(CPlRole* role);
    void RemoveRole(CPlRole* role);

    bool CanCreateRoles() const;
    CRole* FindRole(const CPlRole* role) const;
    bool IsMember(const PortalClient::CUser* user) const;
    bool CreateRole(const char16_t* name, uint32_t icon);
    unsigned RoleCount() const { return m_roles.Count(); }

    IRosterOwner* Owner() const { return m_owner; }
    PortalClient::CContext* Portal() const;
    // Gives every renumbered role its rank: pending roles and the leader keep
    // theirs; moved is given order first (shifting others when shift).
    void Renumber(const CRole* left, const CRole* moved, uint32_t order, bool shift);

private:
    IRosterOwner* m_owner;
    TDictionary<const CPlRole*, CRole*> m_roles{8};
};

}  // namespace GuildClient
