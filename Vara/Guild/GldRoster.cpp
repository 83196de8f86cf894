// Guild ranks and their permissions.
#include "Vara/Guild/GldRoster.h"

#include <algorithm>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/Base64/Base64.h"
#include "Vara/Guild/GldContent.h"
#include "Vara/Guild/GldFormat.h"
#include "Vara/Guild/GldRequests.h"
#include "Vara/Portal/PlRole.h"
#include "Vara/Portal/PortalConst.h"
#include "Vara/World/Frame/WldContext.h"

namespace GuildClient {

namespace {

constexpr uint32_t s_defaultNames[ROLE_DEFAULTS] = {0x1ff25, 0x1ff26, 0x1ff27};
// Limits the encoded text, and so the size of the stack buffer in ApplyAppData. Times 8 it is also
// the upper bound for the permission bits that a group may set.
constexpr unsigned PERMISSIONS_TEXT_MAX = 1024;

// Tells the guild's member ranks from other roles that the portal group may hold; a null role is
// none.
bool IsMembershipRole(const CPlRole* role) {
    return role && role->IsMemberRoleName();
}

}  // namespace

uint32_t GetRoleDefaultName(uint32_t index) {
    ASSERTMSG(index < ROLE_DEFAULTS, "roleDefault < ROLE_DEFAULTS");
    return index < ROLE_DEFAULTS ? s_defaultNames[index] : 0;
}

// ROLE_PERMISSION_APP_DATA is a marker, not a flag of the portal role. Callers compare with it
// first and must not pass it to the portal role as a mask.
uint32_t RolePermissionMask(uint32_t permission) {
    switch (permission) {
        case 0:
            return PORTAL_ROLE_FLAG_ADMIN;
        case PERMISSION_EDIT_ROLES:
            return PORTAL_ROLE_FLAG_DESIGN;
        case PERMISSION_FIXED_FOR_LEADER:
            return PORTAL_ROLE_FLAG_JOIN;
        default:
            return ROLE_PERMISSION_APP_DATA;
    }
}

// ---- CRole ----

CRole::CRole(CRoster* roster, CPlRole* portalRole) : m_roster(roster), m_portalRole(portalRole) {}

// An empty portal name becomes null here, so a caller needs one test only. Edit and SetPermission
// read the portal role's name directly, since they send it as it is.
const char16_t* CRole::GetName() const {
    const char16_t* name = m_portalRole->GetName();
    return name && *name ? name : nullptr;
}

// The argument is a permission's number, while m_permissionBits is indexed by the content's bit
// index. The two differ, so each set bit is looked up in the content and its number compared.
// Without content, permissions kept in app data count as not held; those kept in the portal flags
// are still answered.
bool CRole::HasPermission(uint32_t permission) const {
    const uint32_t mask = RolePermissionMask(permission);
    if (mask != ROLE_PERMISSION_APP_DATA)
        return m_portalRole->HasFlags(mask);
    const IGuildContent* content = GldGetContent();
    if (!content)
        return false;
    for (int bit = m_permissionBits.FindNextSet(0); bit >= 0; bit = m_permissionBits.FindNextSet(bit + 1)) {
        const PermissionDef* def = content->PermissionByBit(static_cast<uint32_t>(bit));
        if (def && def->number == permission)
            return true;
    }
    return false;
}

// Needs both the portal's word that the local role may design this one and permission 19 on the
// local role. Roles that are not member ranks, and a guild where the local player has no rank,
// give false.
bool CRole::CanEdit() const {
    const CRole* local = m_roster->Owner()->GetLocalRole();
    return local && local->m_portalRole->CanDesign(*m_portalRole) && IsMembershipRole(m_portalRole) &&
           local->HasPermission(PERMISSION_EDIT_ROLES);
}

// Wider than CanEdit in that the top rank's permissions may be changed too. It does not know
// whether the permission is to be given or taken, so the same limits hold both ways.
bool CRole::CanSetPermission(uint32_t permission) const {
    const CRole* local = m_roster->Owner()->GetLocalRole();
    if (!local || !local->m_portalRole->CanDesign(*m_portalRole))
        return false;
    if (!IsMembershipRole(m_portalRole) && !m_portalRole->IsTopRank())
        return false;
    // For a permission kept in the portal flags, the role itself must also allow that flag.
    const uint32_t mask = RolePermissionMask(permission);
    if (mask != ROLE_PERMISSION_APP_DATA && !m_portalRole->Allows(mask))
        return false;
    if (!local->HasPermission(PERMISSION_EDIT_ROLES))
        return false;
    // A rank can hand on only what it holds itself; permission 28 is the one exception.
    return permission == PERMISSION_FIXED_FOR_LEADER || local->HasPermission(permission);
}

// Asks the server for a new name and icon; nothing in this object changes here. The icon travels
// as one byte, so only values up to 255 arrive whole.
bool CRole::Edit(const char16_t* name, uint32_t icon) {
    if (!CanEdit())
        return false;
    GuildRequest request;
    request.id = GUILD_REQUEST_ROLE;
    request.groupId = m_roster->Owner()->GetGroupId();
    request.icon = static_cast<uint8_t>(icon);
    request.texts[0] = name ? name : u"";
    // The role's present name serves as the key that tells the server which role is meant.
    request.texts[1] = m_portalRole->GetName();
    return GldSendRequest(request);
}

// Takes the content's bit index, not the permission's number, and checks the right by number.
// Portal flags go out through the portal's role requests, all others as guild request 212. The
// bits held here stay as they are until ApplyAppData receives the role's new entry.
bool CRole::SetPermission(uint32_t bitIndex, bool enable) {
    const IGuildContent* content = GldGetContent();
    const PermissionDef* def = content ? content->PermissionByBit(bitIndex) : nullptr;
    if (!def || !CanSetPermission(def->number))
        return false;
    const uint32_t mask = RolePermissionMask(def->number);
    if (mask != ROLE_PERMISSION_APP_DATA) {
        PortalClient::CContext* portal = m_roster->Portal();
        if (!portal)
            return false;
        // The request carries the whole flag word, so the role's other flags are copied from its
        // present ones and only this bit is set or cleared.
        const uint32_t flags = enable ? (m_portalRole->GetFlags() | mask) : (m_portalRole->GetFlags() & ~mask);
        return m_portalRole->RequestChange(portal->RoleRequests(), m_roster->Owner()->GetGroupId(), flags, nullptr,
                                           0) != 0;
    }
    GuildRequest request;
    request.id = GUILD_REQUEST_ROLE_PERMISSION;
    request.groupId = m_roster->Owner()->GetGroupId();
    request.enable = enable ? 1 : 0;
    request.permissionIndex = bitIndex;
    request.texts[0] = m_portalRole->GetName();
    return GldSendRequest(request);
}

// True means that the move was allowed. Renumber reports nothing back, and without a portal
// context it sends no rank.
bool CRole::MoveTo(uint32_t order, bool shift) {
    if (!CanEdit())
        return false;
    m_roster->Renumber(nullptr, this, order, shift);
    return true;
}

// Handles one entry for each call, so at most one bit of the result is set. An unpacked entry of
// another type, or with a key that is neither icon nor permissions, leaves the role untouched and
// gives 0.
uint32_t CRole::ApplyAppData(const uint8_t* bytes, uint32_t count) {
    TArray<uint8_t> buffer;
    Guild::AppDataEntry entry;
    if (!Guild::GldUnpackAppDataEntry(bytes, count, &buffer, &entry) || entry.type != Guild::APP_DATA_ENTRY_PLAIN)
        return 0;
    DATA_CHECK(entry.key < 32, 0, "guild role app data key %u", unsigned{entry.key});
    if (entry.key == Guild::ROLE_APP_DATA_KEY_ICON) {
        const char* end = nullptr;
        uint32_t icon = StrToUnsigned(entry.value, &end, 10);
        // The whole text must be a number: "12" gives 12, but "12x" stops at the x and gives icon
        // 0.
        if (!end || *end)
            icon = 0;
        const bool changed = icon != m_icon;
        m_icon = icon;
        return changed ? 1u << Guild::ROLE_APP_DATA_KEY_ICON : 0;
    }
    if (entry.key != Guild::ROLE_APP_DATA_KEY_PERMISSIONS)
        return 0;
    // Only the text decides whether a change is reported. The bits below are rebuilt even for an
    // equal text, because the content that resolves groups may not have been there the last time.
    const bool changed = !(m_permissionsText == entry.value);
    m_permissionsText = entry.value;
    uint8_t decoded[Base64DecodeSize(PERMISSIONS_TEXT_MAX)] = {};
    const unsigned length = StrLen(entry.value);
    const unsigned bytesOut =
        length <= PERMISSIONS_TEXT_MAX ? Base64Decode(length, entry.value, sizeof decoded, decoded) : 0;
    // For a text that is too long the bits from before stay, while the new text is already kept
    // and reported; 2 is the mask bit of the permissions key.
    DATA_CHECK(length <= PERMISSIONS_TEXT_MAX, changed ? 2u : 0u, "guild role permissions of %u characters", length);
    m_permissionBits = TBitArray{};
    // Within each byte the lowest bit comes first: bit 10 is byte 1, mask 1 << 2.
    for (unsigned bit = 0; bit < bytesOut * 8; ++bit)
        if (decoded[bit / 8] & (1u << (bit % 8)))
            m_permissionBits.Set(bit);
    // A permission that stands for a group gives way to its members; members
    // that are groups themselves are met later in the same walk.
    if (const IGuildContent* content = GldGetContent()) {
        for (int bit = m_permissionBits.FindNextSet(0); bit >= 0; bit = m_permissionBits.FindNextSet(bit + 1)) {
            const PermissionDef* def = content->PermissionByBit(static_cast<uint32_t>(bit));
            if (!def || !def->memberBits.Count())
                continue;
            // The group's own bit goes, so HasPermission finds the members and not the group.
            // Member bits from 8192 on are left out, which bounds the growth of the array.
            m_permissionBits.Clear(static_cast<unsigned>(bit));
            for (uint32_t member : def->memberBits)
                if (member < PERMISSIONS_TEXT_MAX * 8)
                    m_permissionBits.Set(member);
        }
    }
    return changed ? 1u << Guild::ROLE_APP_DATA_KEY_PERMISSIONS : 0;
}

// ---- CRoster ----

CRoster::CRoster(IRosterOwner* owner) : m_owner(owner) {}

// The roster owns its CRole objects; the portal roles they point to are not freed here.
CRoster::~CRoster() {
    for (auto& entry : m_roles)
        MemDelete(entry.value);
}

PortalClient::CContext* CRoster::Portal() const { return PortalClientContextGet(); }

// Takes over the roles the group has already; later ones come through AddRole. A second call would
// run into AddRole's check for roles added twice.
void CRoster::Initialize() {
    PortalClient::CGroup* group = m_owner->GetGroup();
    if (!group)
        return;
    for (unsigned i = 0; i < group->RoleCount(); ++i)
        AddRole(group->RoleAt(i));
}

void CRoster::AddRole(CPlRole* role) {
    DATA_CHECK_VOID(role, "guild roster: a null role added");
    // A second add would replace the pointer to the first CRole, which then nobody could free.
    DATA_CHECK_VOID(!m_roles.Get(role), "guild roster: role '%ls' added twice", role->GetName());
    m_roles.Add(role, MemNew<CRole>(WldMemCategory(), this, role));
}

void CRoster::RemoveRole(CPlRole* role) {
    CRole** found = role ? m_roles.Get(role) : nullptr;
    DATA_CHECK_VOID(found, "guild roster: a role it does not have removed");
    // The pointer is copied out because found points into the dictionary's entry, which the
    // removal ends. Pointers obtained from FindRole for this role are invalid afterwards.
    CRole* gone = *found;
    m_roles.Remove(role);
    MemDelete(gone);
}

CRole* CRoster::FindRole(const CPlRole* role) const {
    CRole* const* found = role ? m_roles.Get(role) : nullptr;
    return found ? *found : nullptr;
}

// There is no target role to ask the portal about yet, so permission 19 alone decides.
bool CRoster::CanCreateRoles() const {
    const CRole* local = m_owner->GetLocalRole();
    return local && local->HasPermission(PERMISSION_EDIT_ROLES);
}

// The name of the user's role in the group decides, not the roster's table. A user without a role
// name there is no member.
bool CRoster::IsMember(const PortalClient::CUser* user) const {
    if (!user)
        return false;
    PortalClient::CGroup* group = m_owner->GetGroup();
    if (!group)
        return false;
    const char16_t* roleName = user->GetGroupRole(group);
    if (!roleName || !*roleName)
        return false;
    // The length passed includes the terminating zero.
    return PortalConstIsMemberRoleText(roleName, StrLen(roleName) + 1);
}

bool CRoster::CreateRole(const char16_t* name, uint32_t icon) {
    if (!CanCreateRoles())
        return false;
    GuildRequest request;
    request.id = GUILD_REQUEST_ROLE;
    request.groupId = m_owner->GetGroupId();
    request.icon = static_cast<uint8_t>(icon);
    request.texts[0] = name ? name : u"";
    // Edit puts the role's present name here; a role still to be made has none.
    request.texts[1] = u"";
    return GldSendRequest(request);
}

// Gives the ranks anew without gaps. With A 2, B 3, C 4, moving C to 2 with shift makes A 3 and B
// 4, hence C 2, A 3, B 4. Without shift A and C share 2 and B stays 3. The role in left gets no
// request, and its place closes up: without B, C becomes 3.
void CRoster::Renumber(const CRole* left, const CRole* moved, uint32_t order, bool shift) {
    struct Entry {
        uint32_t order;
        CRole* role;
    };
    // In the portal's order of the roles, so that equal orders keep it.
    TArray<Entry> entries;
    PortalClient::CGroup* group = m_owner->GetGroup();
    for (unsigned i = 0; group && i < group->RoleCount(); ++i) {
        CRole* role = FindRole(group->RoleAt(i));
        if (!role)
            continue;
        CPlRole* portal = role->GetPortalRole();
        if (role == left || portal->IsPendingRole() || portal->IsTopRank())
            continue;
        uint32_t roleOrder = portal->GetRank();
        if (role == moved)
            roleOrder = order;
        else if (moved && shift && roleOrder >= order)
            ++roleOrder;
        entries.Add({roleOrder, role});
    }
    std::stable_sort(entries.Data(), entries.Data() + entries.Count(),
                     [](const Entry& a, const Entry& b) { return a.order < b.order; });
    PortalClient::CContext* portal = Portal();
    // The rank rises only when the order differs from the one before, so equal orders share a
    // rank: 2, 3, 3, 5 become 2, 3, 3, 4. The first order other than 0 gets rank 2.
    uint32_t rank = 1;
    uint32_t previous = 0;
    for (const Entry& entry : entries) {
        if (entry.order != previous)
            ++rank;
        previous = entry.order;
        if (portal)
            entry.role->GetPortalRole()->RequestRank(portal->RoleRequests(), m_owner->GetGroupId(), rank);
    }
}

}  // namespace GuildClient
