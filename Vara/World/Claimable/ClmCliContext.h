#pragma once
// The claimable context: the guild claimables the game server has
// announced (message 528 creates a record the first time it names a
// claimable definition on a map; 524-534 update them), found by id, by
// definition and map, or by owning guild; and the client's claimable with
// its listeners, the guild panels' checks and the requests 167, 168, 169.
//
//   ClaimableClient::CClaimableGuild* claim = ClaimableClientContext()->FindOnCurrentMap(def);
//   if (claim && claim->IsClaimAllowed()) claim->RequestClaim();
//
// The checks reach the player's guild, its permissions and upgrades and
// the guild request numbers through IGuildAccess, which the guild context
// installs (ClmSetGuildAccess); without one every guild check fails.
// A slot index above 74 in a message drops the message.
// One context per client context thread, in property slot 21; no locks.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Dictionary.h"
#include "Engine/Text/TextFormat.h"
#include "Vara/World/Claimable/ClmGuild.h"
#include "Vara/World/Frame/WldContext.h"

namespace ClaimableClient {

using ClaimableCommon::ClaimableId;
using ClaimableCommon::UpgradeSlotId;

// What the claimable checks ask of the guilds.
class IGuildAccess {
public:
    // Whether a controlled character exists.
    virtual bool HasControlledCharacter() = 0;
    // The controlled character's guild (false: none).
    virtual bool GetCharacterGuild(Guid* guild) = 0;
    // The id of the controlled character's team record (type 320), 0 none.
    virtual uint32_t GetCharacterTeamId() = 0;
    // Whether the player's guild grants the player the permission.
    virtual bool HasPermission(uint32_t permission) = 0;
    // Whether the guild context knows the guild.
    virtual bool IsGuildKnown(const Guid& guild) = 0;
    // Whether the guild holds the guild upgrade.
    virtual bool GuildHasUpgrade(const Guid& guild, uint32_t upgradeId) = 0;
    virtual uint32_t NextRequestNumber() = 0;

protected:
    ~IGuildAccess() = default;
};
void ClmSetGuildAccess(IGuildAccess* access);
IGuildAccess* ClmGetGuildAccess();

class CClaimableGuild;

// A claimable's name: the name of the sector of the WvW objective that
// names the claimable on its map, which the WvW context supplies; empty
// when it knows none (the name is then CLAIMABLE_TEXT_NO_NAME).
constexpr uint32_t CLAIMABLE_TEXT_NO_NAME = 179817;
using ClaimableNameProc = TextCoded (*)(const void* claimableDef, const void* mapDef);
void ClmSetNameProc(ClaimableNameProc proc);

class IClaimableGuildNotify {
public:
    virtual void OnProgressChanged(CClaimableGuild*) {}
    virtual void OnClaimTimeChanged(CClaimableGuild*) {}
    // Sent as the record goes: the listener must unregister now.
    virtual void OnDestroyed(CClaimableGuild*) = 0;
    // The guilds' Guids (zero for none).
    virtual void OnOwnerChanged(CClaimableGuild*, const Guid& previous, const Guid& current) { (void)previous, (void)current; }
    virtual void OnScheduleChanged(CClaimableGuild*) {}
    virtual void OnFlagsChanged(CClaimableGuild*) {}
    virtual void OnSlotRechargeChanged(CClaimableGuild*, UpgradeSlotId) {}
    virtual void OnSlotUpgradeChanged(CClaimableGuild*, const void* previous, const void* current, UpgradeSlotId) {
        (void)previous, (void)current;
    }

protected:
    ~IClaimableGuildNotify() = default;
};

// Claim results.
constexpr uint32_t CLAIM_OWNED = 0;
constexpr uint32_t CLAIM_FEATURE_OFF = 2;
constexpr uint32_t CLAIM_NO_GUILD = 3;
constexpr uint32_t CLAIM_NO_PERMISSION = 4;
constexpr uint32_t CLAIM_PREREQUISITE = 5;
constexpr uint32_t CLAIM_SCHEDULED = 6;
constexpr uint32_t CLAIM_OTHER_MAP = 12;
constexpr uint32_t CLAIM_OTHER_TEAM = 13;
constexpr uint32_t CLAIM_ALLOWED = 14;

class CClaimableGuild final : public ClaimableCommon::CClaimableGuild {
public:
    CClaimableGuild(const ClaimableId& id, const void* claimableDef, const void* mapDef)
        : ClaimableCommon::CClaimableGuild(id, claimableDef, mapDef) {}
    ~CClaimableGuild() override;

    bool IsClaimAllowed() const { return GetClaimResult() == CLAIM_ALLOWED; }
    bool CanManage() const;
    bool CanSlotUpgrade(const void* upgradeDef, UpgradeSlotId slot) const;
    bool CanEditSlot(UpgradeSlotId slot) const;
    uint32_t GetClaimResult() const;
    bool HasOwnerGuild() const;
    TextCoded GetName() const;
    uint32_t GetSlotBusySeconds(UpgradeSlotId slot) const;
    uint32_t GetSlotPhaseDuration(UpgradeSlotId slot) const;
    void RequestClaim() const;
    void RequestOptionFlag(bool wanted) const;
    void RequestSlotUpgrade(UpgradeSlotId slot, const void* upgradeDef) const;
    void RegisterNotify(IClaimableGuildNotify* notify);
    void UnregisterNotify(IClaimableGuildNotify* notify);

private:
    bool TeamMatches(IGuildAccess* guilds) const;
    void OnProgressChanged() override;
    void OnClaimTimeChanged() override;
    void OnFlagsChanged() override;
    void OnScheduleChanged() override;
    void OnOwnerChanged(const Guid& previous) override;
    void OnSlotRechargeChanged(UpgradeSlotId slot) override;
    void OnSlotUpgradeChanged(UpgradeSlotId slot, const void* previous) override;

    TWorldListeners<IClaimableGuildNotify> m_notifier;
};

class IContextNotify {
public:
    virtual void OnClaimableUpdated(CClaimableGuild* claimable) = 0;

protected:
    ~IContextNotify() = default;
};

class CContext {
public:
    CContext() = default;
    ~CContext() { ClearAll(); }
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    CClaimableGuild* FindOrCreate(const void* claimableDef, const void* mapDef);
    CClaimableGuild* FindOrCreateOnCurrentMap(const void* claimableDef);
    CClaimableGuild* Find(const void* claimableDef, const void* mapDef) const;
    CClaimableGuild* FindOnCurrentMap(const void* claimableDef) const;
    CClaimableGuild* FindById(const ClaimableId& id) const;
    CClaimableGuild* FindOwnedOnCurrentMap(const Guid& guild) const;
    void RegisterNotify(IContextNotify* notify) { m_notifier.Add(notify); }
    void UnregisterNotify(IContextNotify* notify) { m_notifier.Remove(notify); }
    // Every record goes (each tells its listeners first).
    void ClearAll();
    void NotifyUpdated(CClaimableGuild* claimable) { m_notifier.Notify(&IContextNotify::OnClaimableUpdated, claimable); }
    unsigned Count() const { return m_claimables.Count(); }

private:
    TDictionary<ClaimableId, CClaimableGuild*> m_claimables{8};
    TWorldListeners<IContextNotify> m_notifier;
};

}  // namespace ClaimableClient

constexpr unsigned PROP_SLOT_CLAIMABLE_CLIENT = 21;
using CClaimableContextSlot = TWorldContextSlot<ClaimableClient::CContext, PROP_SLOT_CLAIMABLE_CLIENT>;
inline ClaimableClient::CContext* ClaimableClientContext() { return CClaimableContextSlot::Get(); }
void ClmCliContextStartup();

// Module 10: server messages 524-534, the requests 167-169.
constexpr uint32_t CLAIMABLE_MSG_MODULE = 10;
constexpr uint16_t CLAIMABLE_MSG_CLAIM = 167;
constexpr uint16_t CLAIMABLE_MSG_SET_FLAG = 168;
constexpr uint16_t CLAIMABLE_MSG_SLOT_UPGRADE = 169;
void ClmCliMsgStartup();
