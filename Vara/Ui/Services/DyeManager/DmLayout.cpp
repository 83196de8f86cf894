/*
 * Holds two tables of dye ids per slot and colour, one edited by the panel and one mirroring what
 * was last sent or reported, and moves dyes between them. Painting writes the working table,
 * applying sends the differences and copies them to the applied table, and reverting copies back.
 * Equipment and wardrobe notifications come in through ReadSlot, which decides whether an edit
 * survives the new dyes. A single preview may sit on top of the working table, with the covered
 * dye kept aside. StartSession must supply the source before slots can be read, and EndSession
 * takes the listeners off again.
 */
#include "Vara/Ui/Services/DyeManager/DmLayout.h"

#include <algorithm>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/Ui/Services/DyeManager/DmInt.h"
#include "Vara/Ui/Services/DyeManager/DmManager.h"

namespace Ui {
namespace {

constexpr uint32_t ARMOR_SLOTS = 6;  // dyeable slots 0-5, the six armour pieces

}  // namespace

// ---- Reading ----

uint32_t CDyeLayout::SlotKind(uint32_t dyeableSlot) {
    // The numbers are those SetMode takes. A slot that is neither outfit nor wardrobe skin counts
    // as 0, even one out of range, so painting tests the range before it compares the kind with
    // the mode.
    return dyeableSlot == CHAR_DYEABLE_SLOT_OUTFIT ? 1 : dyeableSlot == CHAR_DYEABLE_SLOT_WARDROBE_SKIN ? 2 : 0;
}

CharClient::CInvItem* CDyeLayout::SlotItem(uint32_t dyeableSlot) const {
    const uint32_t equipSlot = DyeDyeableSlotToEquipSlot(dyeableSlot);
    // A slot that maps to no equipment slot gives null, as does a layout without an inventory, so
    // callers need only the one test.
    return m_inventory && equipSlot < CHAR_EQUIP_SLOTS ? m_inventory->GetEquippedItem(equipSlot) : nullptr;
}

// The skin's own dye; the default dye for the outfit and without a skin.
uint32_t CDyeLayout::SkinDye(uint32_t dyeableSlot, uint32_t colorSlot) const {
    CharClient::CInvItem* item = SlotItem(dyeableSlot);
    // A source answer of 0 means the skin has no dye of its own, and the default dye stands in.
    const uint32_t own = item && m_source ? m_source->GetSkinDye(item, colorSlot) : 0;
    return own ? own : DmIntGetDefaultDyeId();
}

uint32_t CDyeLayout::Brush(uint32_t dyeableSlot, uint32_t colorSlot) const {
    const CDyeManager* manager = DyeManagerGet();
    // Erasing is painting with the dye a slot would have by itself: the skin's own on armour, the
    // default dye on the outfit and the wardrobe skin. The dye picked in the manager plays no part
    // then.
    if (manager->IsEraseMode())
        return SlotKind(dyeableSlot) == 0 ? SkinDye(dyeableSlot, colorSlot) : DmIntGetDefaultDyeId();
    return DyeGetId(manager->GetCurrentDye());
}

uint32_t CDyeLayout::GetDye(uint32_t dyeableSlot, uint32_t colorSlot) const {
    ASSERTMSG(dyeableSlot < CHAR_DYEABLE_SLOTS, "dyeableSlot < CHAR_DYEABLE_SLOTS");
    ASSERTMSG(colorSlot < DYE_COLOR_SLOTS, "colorSlot < ConstItem::COLOR_SLOTS");
    return m_working[dyeableSlot][colorSlot];
}

uint32_t CDyeLayout::GetAppliedDye(uint32_t dyeableSlot, uint32_t colorSlot) const {
    ASSERTMSG(dyeableSlot < CHAR_DYEABLE_SLOTS, "dyeableSlot < CHAR_DYEABLE_SLOTS");
    ASSERTMSG(colorSlot < DYE_COLOR_SLOTS, "colorSlot < ConstItem::COLOR_SLOTS");
    return m_applied[dyeableSlot][colorSlot];
}

uint32_t CDyeLayout::GetPreviewDye(uint32_t dyeableSlot, uint32_t colorSlot) const {
    // Without a preview the stored position lies past both tables, so no valid position matches it
    // and the answer is 0.
    return dyeableSlot == m_previewSlot && colorSlot == m_previewColor ? m_previewDye : 0;
}

bool CDyeLayout::SlotDiffers(uint32_t dyeableSlot) const {
    // Compares the raw tables, a previewed brush dye included, where IsSlotChanged looks beneath
    // the preview.
    return std::memcmp(m_working[dyeableSlot], m_applied[dyeableSlot], sizeof m_working[dyeableSlot]) != 0;
}

// A previewed position compares with the dye it held before the preview.
bool CDyeLayout::IsSlotChanged(uint32_t dyeableSlot) const {
    ASSERTMSG(dyeableSlot < CHAR_DYEABLE_SLOTS, "dyeableSlot < CHAR_DYEABLE_SLOTS");
    for (uint32_t color = 0; color < DYE_COLOR_SLOTS; ++color) {
        // With 5 in both tables, previewing dye 9 puts 9 in the working table and 5 in
        // m_previewDye. The comparison is then 5 with 5, and hovering a dye does not count as a
        // change.
        const uint32_t working =
            dyeableSlot == m_previewSlot && color == m_previewColor ? m_previewDye : m_working[dyeableSlot][color];
        if (working != m_applied[dyeableSlot][color])
            return true;
    }
    return false;
}

bool CDyeLayout::HasArmorChanges() const {
    for (uint32_t slot = 0; slot < CHAR_DYEABLE_SLOT_OUTFIT; ++slot)
        if (IsSlotChanged(slot))
            return true;
    return false;
}

bool CDyeLayout::IsOutfitChanged() const {
    uint32_t dyes[DYE_COLOR_SLOTS];
    // Only the yes or no of OutfitDyes matters here, the dyes it fills in are not used. Without an
    // outfit there is nothing to apply, whatever the tables hold.
    return OutfitDyes(dyes) && IsSlotChanged(CHAR_DYEABLE_SLOT_OUTFIT);
}

bool CDyeLayout::IsWardrobeSkinChanged() const {
    uint32_t dyes[DYE_COLOR_SLOTS];
    return WardrobeSkinDyes(dyes) && IsSlotChanged(CHAR_DYEABLE_SLOT_WARDROBE_SKIN);
}

// ---- Editing ----

void CDyeLayout::Paint(uint32_t dyeableSlot, uint32_t colorSlot) {
    // The range tests guard the table writes below, and the kind test keeps the brush to the slots
    // of the panel's current mode.
    if (!DyeManagerGet()->IsActive() || m_locked || dyeableSlot >= CHAR_DYEABLE_SLOTS ||
        SlotKind(dyeableSlot) != m_mode || colorSlot >= DYE_COLOR_SLOTS)
        return;
    // An armour slot with nothing worn has no dyes to edit. The outfit and wardrobe skin have no
    // such test here, their change queries ask the wardrobe instead.
    if (dyeableSlot < CHAR_DYEABLE_SLOT_OUTFIT && !SlotItem(dyeableSlot))
        return;
    // The preview is forgotten rather than ended, because restoring its dye later would undo the
    // paint. An EndPreview that arrives afterwards finds no preview and leaves the painted dye
    // alone.
    if (dyeableSlot == m_previewSlot)
        m_previewSlot = NO_SLOT, m_previewColor = NO_COLOR, m_previewDye = 0;
    m_working[dyeableSlot][colorSlot] = Brush(dyeableSlot, colorSlot);
    m_notify.Notify(&IDyeLayoutNotify::OnLayoutChanged);
}

void CDyeLayout::PreviewPaint(uint32_t dyeableSlot, uint32_t colorSlot) {
    if (!DyeManagerGet()->IsActive() || m_locked || dyeableSlot >= CHAR_DYEABLE_SLOTS ||
        SlotKind(dyeableSlot) != m_mode || colorSlot >= DYE_COLOR_SLOTS)
        return;
    if (dyeableSlot < CHAR_DYEABLE_SLOT_OUTFIT && !SlotItem(dyeableSlot))
        return;
    // There is one preview at a time, and the old one must end before the covered dye is saved.
    // Previewing dye 9 twice over a 5 first puts the 5 back and then saves it; without this step
    // the second call would save the 9 and the 5 would be lost.
    if (IsPreviewing())
        EndPreview(m_previewSlot, m_previewColor);
    m_previewDye = m_working[dyeableSlot][colorSlot];
    m_working[dyeableSlot][colorSlot] = Brush(dyeableSlot, colorSlot);
    m_previewSlot = dyeableSlot;
    m_previewColor = colorSlot;
}

void CDyeLayout::EndPreview(uint32_t dyeableSlot, uint32_t colorSlot) {
    // Without a preview its position is (NO_SLOT, NO_COLOR), past the tables.
    if (m_locked || !IsPreviewing() || dyeableSlot != m_previewSlot || colorSlot != m_previewColor)
        return;
    m_working[dyeableSlot][colorSlot] = m_previewDye;
    m_previewSlot = NO_SLOT, m_previewColor = NO_COLOR, m_previewDye = 0;
    m_notify.Notify(&IDyeLayoutNotify::OnLayoutChanged);
}

void CDyeLayout::SetLocked(bool on) {
    // The lock stops Paint, PreviewPaint and EndPreview. Revert and the updates from equipment and
    // wardrobe do not look at it.
    m_locked = on;
    m_notify.Notify(on ? &IDyeLayoutNotify::OnLayoutLocked : &IDyeLayoutNotify::OnLayoutUnlocked);
}

// ---- Apply and revert ----

// A dye the player does not own, chosen in this session, goes back to the
// one the server has; the default dye and the skin's own dye are free.
void CDyeLayout::RefreshWorking() {
    const CDyeManager* manager = DyeManagerGet();
    const uint32_t defaultDye = DmIntGetDefaultDyeId();
    for (uint32_t slot = 0; slot <= CHAR_DYEABLE_SLOT_OUTFIT; ++slot) {
        // An empty armour slot has no item whose skin dye could be compared, so it is passed over.
        // The outfit, the last slot of this loop, is always looked at.
        if (slot < CHAR_DYEABLE_SLOT_OUTFIT && !SlotItem(slot))
            continue;
        for (uint32_t color = 0; color < DYE_COLOR_SLOTS; ++color) {
            uint32_t& working = m_working[slot][color];
            // Left alone are dyes that equal the applied one, 0 for no dye known, the default dye
            // and, on armour, the skin's own dye. Only what remains needs to be unlocked.
            if (working == m_applied[slot][color] || !working || working == defaultDye ||
                (slot < CHAR_DYEABLE_SLOT_OUTFIT && working == SkinDye(slot, color)))
                continue;
            const void* dye = DyeFind(working);
            // An id without a record counts as not owned. With 7 applied and a locked 12 chosen,
            // the working dye becomes 7 again and the position no longer differs.
            if (!dye || !manager->IsDyeUnlocked(dye))
                working = m_applied[slot][color];
        }
    }
    // The wardrobe skin's two colour slots, its own dyes kept as they are.
    if (m_wardrobeMgr) {
        const uint32_t skin = m_wardrobeMgr->GetEquippedGliderSkin();
        for (uint32_t color = 0; color < 2; ++color) {
            uint32_t& working = m_working[CHAR_DYEABLE_SLOT_WARDROBE_SKIN][color];
            // Both branches come to the default dye at present, since a skin's own dye is answered
            // with the default one.
            const uint32_t own = skin ? DmIntGetWardrobeSkinDefaultDyeId(skin, color) : defaultDye;
            if (working == m_applied[CHAR_DYEABLE_SLOT_WARDROBE_SKIN][color] || !working || working == own)
                continue;
            const void* dye = DyeFind(working);
            if (!dye || !manager->IsDyeUnlocked(dye))
                working = m_applied[CHAR_DYEABLE_SLOT_WARDROBE_SKIN][color];
        }
    }
    m_notify.Notify(&IDyeLayoutNotify::OnLayoutChanged);
}

void CDyeLayout::ApplyArmor() {
    if (!m_inventory || !DATA_CHECK_OK(m_source, "inventory"))
        return;
    // A previewed dye is no choice yet. This has to come before the refresh and the comparison,
    // which would otherwise take the brush dye for an edit to send.
    if (IsPreviewing())
        EndPreview(m_previewSlot, m_previewColor);
    // Refreshing before the comparison means a slot whose only edits were locked dyes matches the
    // applied table again and sends no request.
    RefreshWorking();
    const uint32_t defaultDye = DmIntGetDefaultDyeId();
    // A piece whose dyes were not sent (it has none to dye, or the request
    // was refused) keeps its edit as a change.
    bool unsent[ARMOR_SLOTS] = {};
    for (uint32_t slot = 0; slot < ARMOR_SLOTS; ++slot) {
        if (!SlotDiffers(slot))
            continue;
        CharClient::CInvItem* item = SlotItem(slot);
        uint32_t own[DYE_COLOR_SLOTS];
        // The dyes read here are not used, the call only tells whether the item can be dyed at
        // all.
        if (!item || !m_source->GetItemDyes(item, own)) {
            unsent[slot] = true;
            continue;
        }
        uint32_t dyes[DYE_COLOR_SLOTS];
        for (uint32_t color = 0; color < DYE_COLOR_SLOTS; ++color) {
            const uint32_t dye = m_working[slot][color];
            // The skin's own dye travels as the default one. With an own dye of 40 and a default
            // of 1, a working 40 is sent as 1 while the tables keep 40, so the panel goes on
            // showing the skin's dye.
            dyes[color] = dye == SkinDye(slot, color) ? defaultDye : dye;
        }
        unsent[slot] = !m_inventory->RequestApplyDyes(dyes, item);
        // The item waits for the server's new dyes, which it tells its
        // listeners of.
        ItemClient::CItem* world = unsent[slot] ? nullptr : m_source->GetWorldItem(item);
        // An item applied again before the server has answered is already in the list, and the
        // test keeps it from being registered and listed twice. It matches the inventory item's id
        // against the ids of the world items, so the two must agree.
        if (world && !IsPending(item->GetId())) {
            world->RegisterNotify(this);
            m_pending.push_back(world);
        }
    }
    // The applied table takes the sent dyes at once, without waiting for the server; m_pending
    // tracks the outstanding answer. The slot test comes first because unsent has entries for the
    // first six slots only.
    for (uint32_t slot = 0; slot < CHAR_DYEABLE_SLOT_OUTFIT; ++slot)
        if (slot >= ARMOR_SLOTS || !unsent[slot])
            std::memcpy(m_applied[slot], m_working[slot], sizeof m_applied[slot]);
    // Told even when no slot differed or some requests were refused, so listeners must ask
    // HasArmorChanges to learn whether edits remain.
    m_notify.Notify(&IDyeLayoutNotify::OnLayoutApplied);
}

void CDyeLayout::ApplyOutfit() {
    uint32_t current[DYE_COLOR_SLOTS];
    // Past this point either the wardrobe or the source is set, because OutfitDyes can succeed
    // only through one of them. The request below relies on that when it uses m_source.
    if (!OutfitDyes(current))
        return;
    RefreshWorking();
    const uint32_t (&working)[DYE_COLOR_SLOTS] = m_working[CHAR_DYEABLE_SLOT_OUTFIT];
    // An outfit without differences sends no request but is still announced as applied.
    if (SlotDiffers(CHAR_DYEABLE_SLOT_OUTFIT) &&
        !(m_wardrobeMgr ? m_wardrobeMgr->SetOutfitDyes(working) : m_source->RequestOutfitDyes(working)))
        return;  // not sent: the outfit keeps its edit
    std::memcpy(m_applied[CHAR_DYEABLE_SLOT_OUTFIT], m_working[CHAR_DYEABLE_SLOT_OUTFIT],
                sizeof m_applied[CHAR_DYEABLE_SLOT_OUTFIT]);
    m_notify.Notify(&IDyeLayoutNotify::OnLayoutApplied);
}

void CDyeLayout::ApplyWardrobeSkin() {
    if (!m_wardrobeMgr)
        return;
    RefreshWorking();
    const uint32_t (&working)[DYE_COLOR_SLOTS] = m_working[CHAR_DYEABLE_SLOT_WARDROBE_SKIN];
    // As with the outfit, the request goes out only for a difference, and a refusal returns before
    // the applied table is touched, so the edit still shows as a change.
    if (SlotDiffers(CHAR_DYEABLE_SLOT_WARDROBE_SKIN) && !m_wardrobeMgr->SetGliderDyes(working))
        return;  // not sent: the skin keeps its edit
    std::memcpy(m_applied[CHAR_DYEABLE_SLOT_WARDROBE_SKIN], working, sizeof m_applied[CHAR_DYEABLE_SLOT_WARDROBE_SKIN]);
    m_notify.Notify(&IDyeLayoutNotify::OnLayoutApplied);
}

void CDyeLayout::Revert() {
    // The covered dye need not be put back, since the copy below overwrites the whole working
    // table, previewed position included.
    m_previewSlot = NO_SLOT, m_previewColor = NO_COLOR, m_previewDye = 0;
    std::memcpy(m_working, m_applied, sizeof m_working);
    m_notify.Notify(&IDyeLayoutNotify::OnLayoutReverted);
}

// ---- The equipment ----

void CDyeLayout::ClearSlot(uint32_t dyeableSlot) {
    // Both copies become 0, no dye known, so the slot counts as unchanged. A preview on it is
    // dropped too, as its saved dye belonged to the thing that left.
    std::memset(m_working[dyeableSlot], 0, sizeof m_working[dyeableSlot]);
    std::memset(m_applied[dyeableSlot], 0, sizeof m_applied[dyeableSlot]);
    if (dyeableSlot == m_previewSlot)
        m_previewSlot = NO_SLOT, m_previewColor = NO_COLOR, m_previewDye = 0;
}

// The current outfit's dyes: the wardrobe's, else the source's own.
bool CDyeLayout::OutfitDyes(uint32_t (&dyes)[DYE_COLOR_SLOTS]) const {
    // Once a wardrobe is set it alone decides; the source is not asked even when the wardrobe has
    // no outfit.
    if (!m_wardrobeMgr)
        return m_source && m_source->GetOutfitDyes(dyes);
    if (!m_wardrobeMgr->GetEquippedOutfit())
        return false;
    m_wardrobeMgr->GetOutfitDyes(dyes);
    return true;
}

// The wardrobe skin is the equipped glider skin; false without one.
bool CDyeLayout::WardrobeSkinDyes(uint32_t (&dyes)[DYE_COLOR_SLOTS]) const {
    if (!m_wardrobeMgr || !m_wardrobeMgr->GetEquippedGliderSkin())
        return false;
    m_wardrobeMgr->GetGliderDyes(dyes);
    return true;
}

void CDyeLayout::ReadSlot(uint32_t dyeableSlot, bool replaced) {
    uint32_t dyes[DYE_COLOR_SLOTS] = {};
    bool known;
    if (dyeableSlot == CHAR_DYEABLE_SLOT_OUTFIT)
        known = OutfitDyes(dyes);
    else if (dyeableSlot == CHAR_DYEABLE_SLOT_WARDROBE_SKIN)
        known = WardrobeSkinDyes(dyes);
    else
        known = SlotItem(dyeableSlot) && m_source && m_source->GetItemDyes(SlotItem(dyeableSlot), dyes);
    // A slot with nothing to dye is emptied, edits included, so taking something off needs no
    // separate path.
    if (!known) {
        ClearSlot(dyeableSlot);
        return;
    }
    // This must be worked out before the applied row is overwritten, as it compares with the old
    // dyes. With 5 applied and 9 edited, a reported 7 leaves 7 applied and 9 working; without the
    // edit both become 7. A replaced thing never keeps the edit.
    const bool changed = !replaced && IsSlotChanged(dyeableSlot);
    if (replaced && dyeableSlot == m_previewSlot)
        m_previewSlot = NO_SLOT, m_previewColor = NO_COLOR, m_previewDye = 0;
    std::memcpy(m_applied[dyeableSlot], dyes, sizeof dyes);
    if (!changed)
        std::memcpy(m_working[dyeableSlot], dyes, sizeof dyes);
}

void CDyeLayout::OnItemEquipped(CharClient::CCharacter*, uint32_t equipSlot) {
    const uint32_t slot = DyeEquipSlotToDyeableSlot(equipSlot);
    if (slot >= CHAR_DYEABLE_SLOT_OUTFIT)
        return;
    // After OnItemUnequipped has cleared the slot its copies match, so the new item's dyes go into
    // both.
    ReadSlot(slot);
    m_notify.Notify(&IDyeLayoutNotify::OnLayoutChanged);
    DyeManagerGet()->NotifyEquipSlot(equipSlot, true);
}

// An unequipped item takes its dyes and any preview on it along; the
// inventory lets go of it, so it waits for nothing more.
void CDyeLayout::OnItemUnequipped(CharClient::CCharacter*, CharClient::CInvItem* item, uint32_t equipSlot) {
    // Done before the slot test, so the item stops being waited for whichever slot it leaves.
    if (item)
        DropPending(item->GetId());
    const uint32_t slot = DyeEquipSlotToDyeableSlot(equipSlot);
    if (slot >= CHAR_DYEABLE_SLOT_OUTFIT)
        return;
    ClearSlot(slot);
    m_notify.Notify(&IDyeLayoutNotify::OnLayoutChanged);
    DyeManagerGet()->NotifyEquipSlot(equipSlot, false);
}

bool CDyeLayout::IsPending(uint32_t itemId) const {
    return std::any_of(m_pending.begin(), m_pending.end(),
                       [itemId](const ItemClient::CItem* item) { return item->GetId() == itemId; });
}

// A sent item whose new dyes the server reports is no longer pending.
void CDyeLayout::OnItemColorsChanged(ItemClient::CItem* item) {
    // Only the waiting ends here. The applied table already took these dyes when they were sent,
    // so nothing is read again.
    if (DropPending(item->GetId()))
        m_notify.Notify(&IDyeLayoutNotify::OnLayoutChanged);
}

// An item that goes away waits for nothing more.
void CDyeLayout::OnItemDestroyed(ItemClient::CItem* item) { DropPending(item->GetId()); }

// An item that leaves the inventory waits for nothing more.
void CDyeLayout::OnItemRemoved(CharClient::CCharacter*, CharClient::CInvItem* item, uint32_t, uint32_t) {
    if (item)
        DropPending(item->GetId());
}

bool CDyeLayout::DropPending(uint32_t itemId) {
    const auto found = std::find_if(m_pending.begin(), m_pending.end(),
                                    [itemId](const ItemClient::CItem* item) { return item->GetId() == itemId; });
    if (found == m_pending.end())
        return false;
    (*found)->UnregisterNotify(this);
    // The listener comes off before the entry is erased, since the iterator is no longer valid
    // afterwards.
    m_pending.erase(found);
    return true;
}

void CDyeLayout::DropAllPending() {
    for (ItemClient::CItem* item : m_pending)
        item->UnregisterNotify(this);
    m_pending.clear();
}

// ---- The wardrobe ----

bool CDyeLayout::IsOwnWardrobe(const CharClient::CWardrobeMgr* wardrobe) const {
    // After ForgetWardrobe the member is null, and a null wardrobe fails as well, so a
    // notification arriving late changes nothing.
    return DATA_CHECK_OK(wardrobe && wardrobe == m_wardrobeMgr, "m_wardrobeMgr == wardrobeMgr");
}

void CDyeLayout::ForgetWardrobe() {
    // A second call finds null and does nothing, so the several teardown paths may each call it.
    if (m_wardrobeMgr)
        m_wardrobeMgr->UnregisterNotify(this);
    m_wardrobeMgr = nullptr;
}

// A wardrobe slot read again; replaced: it holds another thing now (an
// outfit or glider skin equipped or taken off), so both copies are its.
void CDyeLayout::ReadWardrobeSlot(const CharClient::CWardrobeMgr* wardrobe, uint32_t dyeableSlot, bool replaced) {
    if (!IsOwnWardrobe(wardrobe))
        return;
    ReadSlot(dyeableSlot, replaced);
    m_notify.Notify(&IDyeLayoutNotify::OnLayoutChanged);
}

void CDyeLayout::OnOutfitEquipped(CharClient::CWardrobeMgr* wardrobe, uint32_t) {
    ReadWardrobeSlot(wardrobe, CHAR_DYEABLE_SLOT_OUTFIT, true);
}

void CDyeLayout::OnOutfitUnequipped(CharClient::CWardrobeMgr* wardrobe, uint32_t, bool) {
    // Whether another outfit followed need not be looked at: ReadSlot asks the wardrobe what is
    // worn now and clears the slot if that is nothing.
    ReadWardrobeSlot(wardrobe, CHAR_DYEABLE_SLOT_OUTFIT, true);
}

// The server's new dyes of the same outfit keep the panel's edits.
void CDyeLayout::OnOutfitDyesChanged(CharClient::CWardrobeMgr* wardrobe) {
    ReadWardrobeSlot(wardrobe, CHAR_DYEABLE_SLOT_OUTFIT, false);
}

void CDyeLayout::OnGliderSkinEquipped(CharClient::CWardrobeMgr* wardrobe, uint32_t) {
    ReadWardrobeSlot(wardrobe, CHAR_DYEABLE_SLOT_WARDROBE_SKIN, true);
}

void CDyeLayout::OnGliderDyesChanged(CharClient::CWardrobeMgr* wardrobe) {
    ReadWardrobeSlot(wardrobe, CHAR_DYEABLE_SLOT_WARDROBE_SKIN, false);
}

// The wardrobe goes with its character: the outfit and the wardrobe skin
// it told of go with it.
void CDyeLayout::OnWardrobeMgrDestroyed(CharClient::CWardrobeMgr* wardrobe) {
    if (!IsOwnWardrobe(wardrobe))
        return;
    // Forgotten before the listeners are told, so a change query made from their handler no longer
    // reaches the wardrobe that is going away.
    ForgetWardrobe();
    ClearSlot(CHAR_DYEABLE_SLOT_OUTFIT);
    ClearSlot(CHAR_DYEABLE_SLOT_WARDROBE_SKIN);
    m_notify.Notify(&IDyeLayoutNotify::OnLayoutChanged);
}

void CDyeLayout::OnInventoryDestroyed(CharClient::CCharacter*) {
    // Cleared first, so an EndSession that follows does not unregister from an inventory that is
    // being destroyed.
    m_inventory = nullptr;
    DyeManagerGet()->Deactivate();
}

// ---- Life ----

void CDyeLayout::Reset() {
    // EndSession leaves the tables, lock, preview and mode as they were; this puts them back to
    // their starting values and tells no layout listener.
    std::memset(m_working, 0, sizeof m_working);
    std::memset(m_applied, 0, sizeof m_applied);
    m_locked = false;
    m_previewSlot = NO_SLOT, m_previewColor = NO_COLOR, m_previewDye = 0;
    m_mode = 0;
    ForgetWardrobe();
    DropAllPending();
    m_source = nullptr;
    m_inventory = nullptr;
}

void CDyeLayout::StartSession(IDyeLayoutSource* source) {
    // Sessions do not nest: the previous one must have let go of its inventory first.
    ASSERTMSG(!m_inventory, "!m_flags.TestBit(FLAG_INVENTORY_REGD)");
    m_source = source;
    m_inventory = source ? source->GetInventory() : nullptr;
    if (m_inventory)
        m_inventory->RegisterNotify(this, u"DyeLayout");
    m_wardrobeMgr = source ? source->GetWardrobeMgr() : nullptr;
    if (m_wardrobeMgr)
        m_wardrobeMgr->RegisterNotify(this);
    // Reading every slot as replaced overwrites edits and any preview left from an earlier
    // session. With a null source nothing is known and all slots are cleared.
    for (uint32_t slot = 0; slot < CHAR_DYEABLE_SLOTS; ++slot)
        ReadSlot(slot, true);
    m_notify.Notify(&IDyeLayoutNotify::OnLayoutChanged);
}

void CDyeLayout::EndSession() {
    if (m_inventory)
        m_inventory->UnregisterNotify(this, u"DyeLayout");
    ForgetWardrobe();
    DropAllPending();
    m_inventory = nullptr;
    m_source = nullptr;
}

void CDyeLayout::Shutdown() {
    // Listeners are told while the session is still up and must remove themselves during the call,
    // which the assertion checks.
    m_notify.Notify(&IDyeLayoutNotify::OnLayoutShutdown);
    ASSERTMSG(m_notify.IsEmpty(), "m_notify.IsEmpty()");
    EndSession();
}

void CDyeLayout::AddNotify(IDyeLayoutNotify* notify) {
    // Adding the same listener twice keeps one registration, so one RemoveNotify is enough.
    if (!m_notify.IsRegistered(notify))
        m_notify.Add(notify);
}

void CDyeLayout::RemoveNotify(IDyeLayoutNotify* notify) { m_notify.Remove(notify); }

}  // namespace Ui
