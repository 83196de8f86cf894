/*
 * Shows a guild's ranks and permissions to a web page and turns the page's edits into calls on the
 * rank objects. The permission definitions and rank icons do not depend on the guild and are
 * published at Bind, while PublishRanks rebuilds the rank list when a guild is set, when role data
 * changes or when the portal listener reports a change in the guild's group. Most edits pass
 * through RankCall and RankArg, which turn the page's reference into a rank or reject the promise.
 * An edit resolves as soon as its call is made; the new state reaches the page by a later
 * PublishRanks.
 */
#include "Vara/Ui/Services/WebUi/Modules/WuModuleGuildPermissions.h"

#include "Core/Basics/Assert.h"
#include "Engine/TolmWeb/TwWebUtil.h"
#include "Vara/Guild/GldConst.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleView.h"

namespace Ui {

namespace {

// The user pointer is the `this` given to BindPromise in Bind.
WuModuleGuildPermissions* PermissionsSelf(void* user) { return static_cast<WuModuleGuildPermissions*>(user); }

// The content's permission of a number, or null.
const GuildClient::PermissionDef* PermissionOfNumber(uint32_t number) {
    // A linear search, since a permission's number need not be its position in the content.
    // Missing content and null entries are passed over and end in null.
    const GuildClient::IGuildContent* content = GuildClient::GldGetContent();
    for (unsigned i = 0; content && i < content->PermissionCount(); ++i)
        if (const GuildClient::PermissionDef* def = content->PermissionAt(i); def && def->number == number)
            return def;
    return nullptr;
}

// Reads a permission given either as a bare integer or as an object with a dataId, the same
// property PublishDefinitions puts in each entry, so the page can hand an entry straight back. On
// false the promise has been rejected and the caller must just return; on true *out is not null.
bool PermissionArg(TwWebArray* args, unsigned index, IWebPromise* promise, const GuildClient::PermissionDef** out) {
    const TRef<TwWebValue> value = args->Get(index);
    int32_t id = -1;
    if (value && value->IsObject()) {
        if (!value->GetObject()->GetInt(u"dataId", &id)) {
            WebUiRejectParam(promise, index, u"Expected dataId property");
            return false;
        }
    } else if (!value || !value->IsInt()) {
        WebUiRejectParam(promise, index, u"Expected object or integer type");
        return false;
    } else {
        id = value->GetInt();
    }
    *out = id >= 0 ? PermissionOfNumber(static_cast<uint32_t>(id)) : nullptr;
    // Negative ids were mapped to null instead of being cast, so -1 ends here as not found and is
    // never looked up as 4294967295.
    if (!*out)
        WebUiRejectParam(promise, index, u"permission not found");
    return *out != nullptr;
}

TRef<TwWebValue> PermissionsFileIcon(uint32_t fileId) {
    TRef<TwWebObject> icon = TwWebNewObject();
    icon->SetDouble(u"fileId", fileId);
    return TwWebNewObjectValue(icon.Get());
}

}  // namespace

WuModuleGuildPermissions::~WuModuleGuildPermissions() {
    // Covers destruction without a prior Unbind, which would have set m_listening to null. The
    // remembered context is compared with the current one before it is used, so a context that has
    // been replaced is not called through an old pointer.
    if (m_listening && m_listening == PortalClientContextGet()) {
        m_listening->UnregisterContextNotify(&m_listener);
        m_listening->UnregisterGroupNotify(&m_listener);
    }
}

void WuModuleGuildPermissions::Bind(TwWebBinder* binder) {
    // Must come before the registrations below: the listener's callbacks use owner without a null
    // check.
    m_listener.owner = this;
    BaseBind(binder);
    Attach();
    // Without a portal context the module still binds, but no role or member news arrives until
    // the next Bind.
    if ((m_listening = PortalClientContextGet()) != nullptr) {
        m_listening->RegisterGroupNotify(&m_listener);
        m_listening->RegisterContextNotify(&m_listener);
    }
    binder->BindPromise(u"addRank", DoAddRank, this);
    binder->BindPromise(u"removeRank", DoRemoveRank, this);
    binder->BindPromise(u"renameRank", DoRenameRank, this);
    binder->BindPromise(u"setRankIcon", DoSetRankIcon, this);
    binder->BindPromise(u"reorderRank", DoReorderRank, this);
    binder->BindPromise(u"setPermission", DoSetPermission, this);
    // Only the definitions are published here; the ranks need a guild and follow from OnGuildSet
    // or a change notification.
    PublishDefinitions();
}

void WuModuleGuildPermissions::Unbind(TwWebBinder* binder) {
    ASSERTMSG(m_binder == binder, "m_binder == binder");
    BaseUnbind();
    if (m_listening && m_listening == PortalClientContextGet()) {
        m_listening->UnregisterContextNotify(&m_listener);
        m_listening->UnregisterGroupNotify(&m_listener);
    }
    // Cleared so that the destructor does not unregister the same listener a second time.
    m_listening = nullptr;
    Detach();
}

// The listener hears of roles in whatever groups the portal tracks. The role's owner key is
// compared with the module guild's group, so changes elsewhere do not rebuild the list.
void WuModuleGuildPermissions::CPortalListener::Changed(const CPlRole* role) {
    const PortalClient::CGroup* group = owner->m_guild ? owner->m_guild->GetGroup() : nullptr;
    if (role && group && role->GetOwnerKey() == group)
        owner->PublishRanks();
}

// The counterpart of Changed for news that names the group itself: roles added or removed, and
// members who change role.
void WuModuleGuildPermissions::CPortalListener::ChangedGroup(const PortalClient::CGroup* group) {
    if (group && owner->m_guild && group == owner->m_guild->GetGroup())
        owner->PublishRanks();
}

void WuModuleGuildPermissions::PublishDefinitions() {
    const GuildClient::IGuildContent* content = GuildClient::GldGetContent();
    TRef<TwWebArray> permissions = TwWebNewArray();
    for (unsigned i = 0; content && i < content->PermissionCount(); ++i) {
        const GuildClient::PermissionDef* def = content->PermissionAt(i);
        // A null entry is skipped but still uses up its position: with entries at 0 and 2 and a
        // null at 1, the published sort keys are 0 and 2, which keeps the content's order.
        if (!def)
            continue;
        TRef<TwWebObject> entry = TwWebNewObject();
        entry->SetDouble(u"dataId", def->number);
        TRef<TwWebObject> name = TwWebNewObject();
        name->SetDouble(u"textId", def->nameText);
        entry->SetObject(u"textName", name.Get());
        entry->SetNull(u"textDescription");
        entry->SetDouble(u"sortKey", i);
        entry->SetDouble(u"isDeprecated", 0);
        permissions->InsertObject(entry.Get(), TW_WEB_END);
    }
    Publish(u"permissions", TwWebNewArrayValue(permissions.Get()));
    TRef<TwWebArray> icons = TwWebNewArray();
    for (uint32_t i = 0; i < GuildClient::GetRankIconCount(); ++i) {
        // Reset for each icon, so the id is 0 unless GetRankIcon fills it in. An entry is inserted
        // either way, because an icon's place in this array is the index that setRankIcon accepts
        // and iconId reports.
        uint32_t fileId = 0;
        GuildClient::GetRankIcon(i, &fileId);
        icons->Insert(PermissionsFileIcon(fileId), TW_WEB_END);
    }
    Publish(u"rankIcons", TwWebNewArrayValue(icons.Get()));
}

// Builds the page's view of one rank; PublishRanks uses it for the list entries and for the
// player's own rank. A null rank gives a null value, so a player without a rank needs no special
// case in the caller.
TRef<TwWebValue> WuModuleGuildPermissions::RankObject(const GuildClient::CRole* rank, unsigned index) const {
    if (!rank)
        return TwWebNewNull();
    const CPlRole* role = rank->GetPortalRole();
    TRef<TwWebObject> object = TwWebNewObject();
    object->Set(u"groupGuid", WebUiGuildGuidValue(m_guild));
    object->SetDouble(u"roleIndex", index);
    object->SetString(u"name", rank->GetName() ? rank->GetName() : u"");
    // These flags go out as numbers and not as web booleans, as do isSet and canSet below.
    object->SetDouble(u"isLeader", role->IsTopRank());
    object->SetDouble(u"isJoined", role->IsMemberRole());
    object->SetDouble(u"isProspect", role->IsPendingRole());
    object->SetDouble(u"isEditable", rank->CanEdit());
    object->SetDouble(u"iconId", rank->GetIcon());
    // Keyed by permission id: content ids past the count stay addressable.
    TRef<TwWebObject> permissions = TwWebNewObject();
    // Both states are asked for each permission of the content, not just for those the rank has,
    // so the page can draw a full table from this one object.
    const GuildClient::IGuildContent* content = GuildClient::GldGetContent();
    for (unsigned i = 0; content && i < content->PermissionCount(); ++i) {
        const GuildClient::PermissionDef* def = content->PermissionAt(i);
        if (!def)
            continue;
        TRef<TwWebObject> state = TwWebNewObject();
        state->SetDouble(u"isSet", rank->HasPermission(def->number));
        state->SetDouble(u"canSet", rank->CanSetPermission(def->number));
        // The largest 32-bit number, 4294967295, has 10 digits and needs 11 characters with its
        // terminator, so it fits.
        char16_t key[12];
        StrPrintf(key, 12, u"%u", def->number);
        permissions->SetObject(key, state.Get());
    }
    object->SetObject(u"permissions", permissions.Get());
    return TwWebNewObjectValue(object.Get());
}

void WuModuleGuildPermissions::PublishRanks() {
    // Role and guild notifications can arrive while no page is bound.
    if (!m_binder)
        return;
    TRef<TwWebArray> ranks = TwWebNewArray();
    const PortalClient::CGroup* group = m_guild ? m_guild->GetGroup() : nullptr;
    // Counts the published ranks, not the group's roles. With three roles of which the second is
    // pending, the published indexes are 0 and 1, without a gap.
    unsigned index = 0;
    for (unsigned i = 0; group && i < group->RoleCount(); ++i) {
        const CPlRole* role = group->RoleAt(i);
        // m_guild needs no check here, since the loop only runs with a group and the group was
        // taken from m_guild.
        GuildClient::CRole* rank = role ? m_guild->GetRoster().FindRole(role) : nullptr;
        if (!rank || role->IsPendingRole())
            continue;
        ranks->Insert(RankObject(rank, index++), TW_WEB_END);
    }
    Publish(u"ranks", TwWebNewArrayValue(ranks.Get()));
    // The player's own rank carries index 0 whatever its place in the list, so its roleIndex
    // cannot be used to find it there.
    Publish(u"clientRank", m_guild ? RankObject(m_guild->GetLocalMember(), 0) : TwWebNewNull());
    Raise(u"changed");
}

// Resolves a rank reference in steps: the object's groupGuid gives the portal group and the guild,
// then its name gives the portal role, and the guild's roster maps that role to the rank. Each
// step has its own rejection text. The reference has the groupGuid and name properties of a
// published rank, so the page can pass such an object back unchanged.
bool WuModuleGuildPermissions::RankArg(TwWebArray* args, unsigned index, IWebPromise* promise,
                                       GuildClient::CRole** out) const {
    const TRef<TwWebValue> value = args->Get(index);
    if (!value || !value->IsObject()) {
        WebUiRejectParam(promise, index, u"Expected object type");
        return false;
    }
    const TRef<TwWebObject> reference = value->GetObject();
    TString<char16_t> groupText, name;
    if (!reference->GetString(u"groupGuid", &groupText)) {
        WebUiRejectParam(promise, index, u"Expected groupGuid property");
        return false;
    }
    if (!reference->GetString(u"name", &name)) {
        WebUiRejectParam(promise, index, u"Expected name property");
        return false;
    }
    // Text that is not a guid and a missing portal context both leave the group null, so both are
    // reported as an unknown group.
    Guid groupId{};
    const PortalClient::CContext* portal = PortalClientContextGet();
    PortalClient::CGroup* group =
        GuidFromStr(groupText.Str(), &groupId) && portal ? portal->FindGroup(groupId) : nullptr;
    if (!group) {
        WebUiRejectParam(promise, index, u"unknown group");
        return false;
    }
    const GuildClient::CContext* guilds = GuildClientContext();
    GuildClient::CGuild* guild = guilds ? guilds->FindGuild(groupId) : nullptr;
    if (!guild) {
        WebUiRejectParam(promise, index, u"unknown guild");
        return false;
    }
    // An empty name is looked up as an empty string, so the lookup gets a real pointer whatever
    // Str() returns for it.
    const CPlRole* role = group->FindRole(name.Length() ? name.Str() : u"");
    *out = role ? guild->GetRoster().FindRole(role) : nullptr;
    if (!*out)
        promise->RejectText(u"Invalid rank");
    return *out != nullptr;
}

// ---- Page functions ----

bool WuModuleGuildPermissions::RankCall(TwWebArray* args, unsigned count, IWebPromise* promise,
                                        GuildClient::CRole** out) const {
    // The count is checked first, because RankArg reads argument 0. On false the caller returns
    // without touching the promise again.
    if (!WebUiCheckArgCount(args, count, promise))
        return false;
    if (!m_guild) {
        promise->RejectText(u"Guild not set");
        return false;
    }
    return RankArg(args, 0, promise, out);
}

void WuModuleGuildPermissions::DoAddRank(void* user, TwWebArray* args, IWebPromise* promise) {
    WuModuleGuildPermissions* self = PermissionsSelf(user);
    if (!WebUiCheckArgCount(args, 2, promise))
        return;
    TwWebText name, error;
    if (!WebValueToString(&name, &error, args->Get(0)))
        return WebUiRejectParam(promise, 0, error.Str());
    // The position is converted so that a wrong type is rejected, but its value is not handed on.
    int32_t position = 0;
    if (!WebValueToInt(&position, &error, args->Get(1)))
        return WebUiRejectParam(promise, 1, error.Str());
    if (!self->m_guild)
        return promise->RejectText(u"Guild not set");
    // A new rank comes last; the page moves it with "reorderRank".
    self->m_guild->GetRoster().CreateRole(name.Str(), 0);
    promise->Resolve(nullptr);
}

void WuModuleGuildPermissions::DoRemoveRank(void* user, TwWebArray* args, IWebPromise* promise) {
    // The reference is still resolved first, so a bad one gets its own error and only a valid rank
    // gets the refusal below.
    GuildClient::CRole* rank = nullptr;
    if (!PermissionsSelf(user)->RankCall(args, 1, promise, &rank))
        return;
    // The portal offers no request that deletes a rank.
    promise->RejectText(u"Ranks cannot be removed");
}

void WuModuleGuildPermissions::DoRenameRank(void* user, TwWebArray* args, IWebPromise* promise) {
    GuildClient::CRole* rank = nullptr;
    if (!PermissionsSelf(user)->RankCall(args, 2, promise, &rank))
        return;
    TwWebText name, error;
    if (!WebValueToString(&name, &error, args->Get(1)))
        return WebUiRejectParam(promise, 1, error.Str());
    // Edit sets name and icon together, so a rename passes the rank's present icon back in;
    // otherwise the icon would change too.
    rank->Edit(name.Str(), rank->GetIcon());
    promise->Resolve(nullptr);
}

void WuModuleGuildPermissions::DoSetRankIcon(void* user, TwWebArray* args, IWebPromise* promise) {
    GuildClient::CRole* rank = nullptr;
    if (!PermissionsSelf(user)->RankCall(args, 2, promise, &rank))
        return;
    int32_t icon = 0;
    TwWebText error;
    if (!WebValueToInt(&icon, &error, args->Get(1)))
        return WebUiRejectParam(promise, 1, error.Str());
    // Valid icons run from 0 to the count less one: with 20 icons, 19 is accepted and 20 rejected.
    // The sign is tested before the cast.
    if (icon < 0 || static_cast<uint32_t>(icon) >= GuildClient::GetRankIconCount())
        return WebUiRejectParam(promise, 1, u"Invalid icon");
    // The reverse of renaming: the present name is passed along with the new icon.
    rank->Edit(rank->GetName(), static_cast<uint32_t>(icon));
    promise->Resolve(nullptr);
}

void WuModuleGuildPermissions::DoReorderRank(void* user, TwWebArray* args, IWebPromise* promise) {
    GuildClient::CRole* rank = nullptr;
    if (!PermissionsSelf(user)->RankCall(args, 3, promise, &rank))
        return;
    int32_t order = 0, shift = 0;
    TwWebText error;
    if (!WebValueToInt(&order, &error, args->Get(1)))
        return WebUiRejectParam(promise, 1, error.Str());
    // The shift flag may be a boolean or an integer; any nonzero integer counts as true.
    if (!WebValueToIntOrBool(&shift, &error, args->Get(2)))
        return WebUiRejectParam(promise, 2, error.Str());
    // Only the lower bound is tested here, since a negative order would become a huge value in the
    // cast below. No upper bound is checked before MoveTo is called.
    if (order < 0)
        return WebUiRejectParam(promise, 1, u"Invalid order");
    rank->MoveTo(static_cast<uint32_t>(order), shift != 0);
    promise->Resolve(nullptr);
}

void WuModuleGuildPermissions::DoSetPermission(void* user, TwWebArray* args, IWebPromise* promise) {
    GuildClient::CRole* rank = nullptr;
    if (!PermissionsSelf(user)->RankCall(args, 3, promise, &rank))
        return;
    const GuildClient::PermissionDef* def = nullptr;
    // After success def is not null and can be used below without another check.
    if (!PermissionArg(args, 1, promise, &def))
        return;
    // The integer form is accepted too, which suits a page that reads isSet as a number and sends
    // it back.
    int32_t enable = 0;
    TwWebText error;
    if (!WebValueToIntOrBool(&enable, &error, args->Get(2)))
        return WebUiRejectParam(promise, 2, error.Str());
    rank->SetPermission(def->bitIndex, enable != 0);
    promise->Resolve(nullptr);
}

}  // namespace Ui
