/*
 * Keeps the dye session, its modes and the current dye, and tells the registered listeners when
 * they change. A session needs an attached composite and a controlled character; Activate then
 * hands the layout a source to read that character through, and Deactivate ends the session.
 * Initialize comes first and registers with the player's dye collection, whose callbacks feed the
 * new-dye marks; Shutdown undoes this. The mode and dye setters store their state before they
 * notify, so a listener that reads it back gets the new value.
 */
#include "Vara/Ui/Services/DyeManager/DmManager.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Char/Cli/CharCliWardrobe.h"
#include "Vara/World/Item/ItCliContext.h"
#include "Vara/World/Item/ItCliKinds.h"
#include "Vara/Ui/Services/DyeManager/DmInt.h"
#include "Vara/Ui/Services/DyeManager/DyeManager.h"

namespace Ui {
namespace {

CDyeManager s_dyeManager;

// The controlled character's inventory, its items' dyes and skins and, for
// a player, its wardrobe.
class CControlledSource final : public IDyeLayoutSource {
public:
    // The character is looked up on each call and not kept, so a change of the controlled
    // character shows at once. Null without a context or a character.
    CharClient::CInventory* GetInventory() override {
        CharClient::CCharacter* character = Character();
        return character ? character->GetInventory() : nullptr;
    }
    bool GetItemDyes(CharClient::CInvItem* item, uint32_t (&dyes)[DYE_COLOR_SLOTS]) override {
        ItemClient::CItemArmor* armor = Armor(item);
        // Each colour slot is written even when the item is no armour: the caller then gets zeros
        // along with the false result.
        for (uint32_t color = 0; color < DYE_COLOR_SLOTS; ++color)
            dyes[color] = armor ? armor->GetDye(color) : 0;
        return armor != nullptr;
    }
    // A skin that is not an armour skin has no dyes of its own to keep.
    uint32_t GetSkinDye(CharClient::CInvItem* item, uint32_t colorSlot) override {
        ItemClient::CItemArmor* armor = Armor(item);
        const void* skin = armor ? armor->GetSkinDef() : nullptr;
        CharClient::WardrobeSkinDef def{};
        if (!skin || colorSlot >= DYE_COLOR_SLOTS ||
            !CharClient::CharWardrobeContent().FindSkin(CharClient::ProgressContentId(skin), &def) || !def.armor)
            return 0;
        return def.defaultDyes[colorSlot];
    }
    ItemClient::CItem* GetWorldItem(CharClient::CInvItem* item) override {
        ItemClient::CContext* items = ItemClient::ItemClientContext();
        return item && items ? items->GetItem(item->GetId()) : nullptr;
    }
    // The manager is taken only after IsPlayer, so a controlled character that is no player gives
    // null here while its inventory is still served.
    CharClient::CWardrobeMgr* GetWardrobeMgr() override {
        CharClient::CCharacter* character = Character();
        return character && character->IsPlayer() ? &character->GetWardrobeMgr() : nullptr;
    }

private:
    static CharClient::CCharacter* Character() {
        CharClient::CContext* characters = CharClientContext();
        return characters ? characters->GetControlledCharacter() : nullptr;
    }
    ItemClient::CItemArmor* Armor(CharClient::CInvItem* item) {
        ItemClient::CItem* world = GetWorldItem(item);
        return world ? world->GetItemArmor() : nullptr;
    }
};
// Static, so the address that Activate passes to the layout stays valid for the whole session.
CControlledSource s_controlledSource;

CharClient::CDyeMgr* ControlledDyes() {
    CharClient::CContext* characters = CharClientContext();
    CharClient::CPlayer* player = characters ? characters->GetControlledPlayer() : nullptr;
    return player ? &player->GetDyeMgr() : nullptr;
}

}  // namespace

CDyeManager* DyeManagerGet() { return &s_dyeManager; }

unsigned CDyeManager::GetUnlockedDyes(const void** out, unsigned max) const {
    // While m_dyeMgr is unset, as before Initialize or after Shutdown, the controlled player's
    // collection answers instead.
    const CharClient::CDyeMgr* dyes = m_dyeMgr ? m_dyeMgr : ControlledDyes();
    if (!dyes)
        return 0;
    const uint32_t defaultId = DmIntGetDefaultDyeId();
    unsigned count = 0;
    // Id 0 ends the walk, and so does a full output. Skipped dyes take no place: with max 1 and
    // the default dye first in the collection, out[0] gets the next dye that the content has.
    for (uint32_t id = dyes->FirstUnlockedDye(); id && count < max; id = dyes->NextUnlockedDye(id)) {
        const void* dye = DyeFind(id);
        if (dye && id != defaultId)
            out[count++] = dye;
    }
    return count;
}

bool CDyeManager::IsDyeUnlocked(const void* dye) const {
    const CharClient::CDyeMgr* dyes = m_dyeMgr ? m_dyeMgr : ControlledDyes();
    if (!DATA_CHECK_OK(dye, "dye") || !DATA_CHECK_OK(dyes, "player"))
        return false;
    return dyes->IsDyeUnlocked(DyeGetId(dye));
}

bool CDyeManager::IsDyeNew(const void* dye) const {
    ASSERTMSG(dye, "dye");
    return m_newDyes.Test(DyeGetId(dye));
}

void CDyeManager::ClearDyeNew(const void* dye) {
    ASSERTMSG(dye, "dye");
    m_newDyes.Clear(DyeGetId(dye));
}

// ---- The session ----

void CDyeManager::Activate() {
    // A missing composite is no logged error: the call just does nothing, so SetPreviewComposite
    // has to come first. A call during a running session does not notify again.
    if (!m_composite || IsActive())
        return;
    CharClient::CContext* characters = CharClientContext();
    if (!DATA_CHECK_OK(characters && characters->GetControlledCharacter(), "character"))
        return;
    // The layout's session starts before the flag is set and listeners are told, so OnActivated
    // finds it running.
    m_layout.StartSession(m_source ? m_source : &s_controlledSource);
    m_flags |= FLAG_ACTIVE;
    m_notify.Notify(&IDyeManagerNotify::OnActivated);
}

void CDyeManager::Deactivate() {
    if (!IsActive())
        return;
    // Both modes are cleared while the session still counts as active, so listeners hear of them
    // before OnDeactivated.
    ClearEraseMode();
    SetViewFlagB(false);
    m_layout.EndSession();
    m_flags &= ~FLAG_ACTIVE;
    m_notify.Notify(&IDyeManagerNotify::OnDeactivated);
}

void CDyeManager::SetPreviewComposite(void* composite) {
    if (composite == m_composite)
        return;
    // Deactivate runs before m_composite is replaced, so the session ends with the old composite
    // still attached. It clears FLAG_ACTIVE, which makes the revert below skip this case.
    if (!composite && IsActive())
        Deactivate();
    // Exchanging one composite for another keeps the session, but the layout reverts first, while
    // the old composite is still the attached one.
    if (m_composite && IsActive())
        m_layout.Revert();
    m_composite = composite;
}

// ---- Modes ----

void CDyeManager::SetEraseMode() {
    if (IsEraseMode())
        return;
    // Flag B goes in the same write without OnViewFlagBChanged, so a listener that follows B has
    // to take OnEraseModeSet as its end too.
    m_flags = (m_flags & ~FLAG_VIEW_B) | FLAG_ERASE_MODE;
    m_notify.Notify(&IDyeManagerNotify::OnEraseModeSet);
}

void CDyeManager::ClearEraseMode() {
    if (!IsEraseMode())
        return;
    m_flags &= ~FLAG_ERASE_MODE;
    m_notify.Notify(&IDyeManagerNotify::OnEraseModeCleared);
}

void CDyeManager::SetCurrentDye(const void* dye) {
    // Listeners told by these two calls still read the old dye; the change of dye is stored and
    // announced after them.
    ClearEraseMode();
    SetViewFlagB(false);
    const void* old = m_currentDye;
    m_currentDye = dye;
    m_notify.Notify(&IDyeManagerNotify::OnCurrentDyeChanged, dye, old);
}

// Flag B and the erase mode exclude each other; setting B drops the erase
// mode without telling of it.
void CDyeManager::SetViewFlagB(bool on) {
    if (on == IsViewFlagB())
        return;
    if (on)
        m_flags = (m_flags & ~FLAG_ERASE_MODE) | FLAG_VIEW_B;
    else
        m_flags &= ~FLAG_VIEW_B;
    m_notify.Notify(&IDyeManagerNotify::OnViewFlagBChanged, on);
}

void CDyeManager::SetDyeListMode(uint32_t mode) {
    if (mode == m_listMode)
        return;
    m_listMode = mode;
    m_notify.Notify(&IDyeManagerNotify::OnDyeListModeChanged, mode);
}

void CDyeManager::BroadcastPageEvent(uint32_t value) { m_notify.Notify(&IDyeManagerNotify::OnPageEvent, value); }
void CDyeManager::BroadcastPairEvent(uint32_t a, uint32_t b) { m_notify.Notify(&IDyeManagerNotify::OnPairEvent, a, b); }
void CDyeManager::BroadcastValueEvent(uint32_t value) { m_notify.Notify(&IDyeManagerNotify::OnValueEvent, value); }

// ---- Life ----

void CDyeManager::Initialize() {
    if (!DATA_CHECK_OK(!IsInitialized(), "!m_flags.TestBit(FLAG_INITIALIZED)"))
        return;
    m_layout.Reset();
    const void* first = nullptr;
    m_dyeMgr = ControlledDyes();
    // The first unlocked dye other than the default becomes current. With none, or without a
    // player, the default dye does.
    m_currentDye = GetUnlockedDyes(&first, 1) ? first : DmIntGetDefaultDye();
    m_flags |= FLAG_INITIALIZED;
    if (m_dyeMgr) {
        m_dyeMgr->RegisterNotify(this);
        // Records that the registration exists, so that Shutdown and OnDyeMgrDestroyed each undo
        // it only when it is still there.
        m_flags |= FLAG_DYES_REGD;
    }
}

void CDyeManager::Shutdown() {
    if (!DATA_CHECK_OK(IsInitialized(), "m_flags.TestBit(FLAG_INITIALIZED)"))
        return;
    // Comes before the layout's Shutdown, because ending the session still works on the layout.
    Deactivate();
    m_favorites.Shutdown();
    m_layout.Shutdown();
    if (m_flags & FLAG_DYES_REGD) {
        m_dyeMgr->UnregisterNotify(this);
        m_flags &= ~FLAG_DYES_REGD;
    }
    m_dyeMgr = nullptr;
    // The new-dye marks and the modes belong to this play: the next player
    // or character starts without them.
    m_newDyes = TBitArray();
    // Deactivate clears the modes only in an active session; modes set outside one are cleared
    // here, without a notification.
    m_flags &= ~(FLAG_ERASE_MODE | FLAG_VIEW_B);
    m_notify.Notify(&IDyeManagerNotify::OnDyeManagerShutdown);
    // Listeners have to remove themselves by the end of OnDyeManagerShutdown; one that stays
    // registered trips this assert.
    ASSERTMSG(m_notify.IsEmpty(), "m_notify.IsEmpty()");
    m_flags &= ~FLAG_INITIALIZED;
}

// The server's dye ids are marked only when the content has the dye: an id
// past the content's dyes would grow the marks to any size.
void CDyeManager::OnDyeUnlocked(uint32_t dyeId) {
    const void* dye = DyeFind(dyeId);
    if (!DATA_CHECK_OK(dye, "dye %u unlocked that the content lacks", dyeId))
        return;
    // Marked before the notification, so a listener that asks IsDyeNew already gets true.
    m_newDyes.Set(dyeId);
    m_notify.Notify(&IDyeManagerNotify::OnDyeUnlocked, dye);
}

void CDyeManager::OnDyeRemoved(uint32_t dyeId) { m_notify.Notify(&IDyeManagerNotify::OnDyeUnlockChanged, dyeId); }

void CDyeManager::OnDyeMgrDestroyed(CharClient::CDyeMgr* manager) {
    if (manager != m_dyeMgr)
        return;
    if (m_flags & FLAG_DYES_REGD)
        m_dyeMgr->UnregisterNotify(this);
    // Flag and pointer are dropped before Deactivate, whose notifications can lead listeners back
    // into this class. A later Shutdown then finds nothing to unregister.
    m_flags &= ~FLAG_DYES_REGD;
    m_dyeMgr = nullptr;
    Deactivate();
}

void CDyeManager::ApplyArmorIfChanged() {
    if (m_composite && m_layout.HasArmorChanges())
        m_layout.ApplyArmor();
}

void CDyeManager::ApplyOutfitIfChanged() {
    if (m_composite && m_layout.IsOutfitChanged())
        m_layout.ApplyOutfit();
}

void CDyeManager::ApplyWardrobeSkinIfChanged() {
    if (m_composite && m_layout.IsWardrobeSkinChanged())
        m_layout.ApplyWardrobeSkin();
}

void CDyeManager::RevertIfChanged() {
    if (m_composite && m_layout.HasAnyChanges())
        m_layout.Revert();
}

void CDyeManager::NotifyEquipSlot(uint32_t equipSlot, bool read) {
    m_notify.Notify(read ? &IDyeManagerNotify::OnEquipSlotDyesRead : &IDyeManagerNotify::OnEquipSlotCleared, equipSlot);
}

void CDyeManager::AddNotify(IDyeManagerNotify* notify) {
    // A listener added twice is kept once, so it hears each event once.
    if (!m_notify.IsRegistered(notify))
        m_notify.Add(notify);
}

void CDyeManager::RemoveNotify(IDyeManagerNotify* notify) { m_notify.Remove(notify); }

}  // namespace Ui
