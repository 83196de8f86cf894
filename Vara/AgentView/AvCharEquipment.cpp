/*
 * Keeps a character's held, stowed and back items as models hung from sockets on the character's
 * view model. Equip slots map to entries that own a model and perhaps a bow string; Place picks a
 * socket from the item and the host's state, Link and Hook attach the model, and Unlink undoes
 * that. ShowSlot and HideSlotItem filter changes, tell the host about appearances and effects, and
 * fill or empty the entry, while armour and outfit skins go to the host alone. Attach gives the
 * sockets their model, and Advance then drives fades, fidgets, one-shot animations and bow
 * strings.
 */
#include "Vara/AgentView/AvCharEquipment.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Char/CharEquipSlots.h"

namespace AgentView {

// The index is the socket number used throughout, so the order must match SOCKET_BONES and the
// numbers in AvEquipStowedSocket and AvEquipDrawnSocket. UpdateHidden hides an item when the
// character model has no bone of its socket's name.
const Token64 g_avSocketNames[AV_EQUIP_SOCKETS] = {
    Token64{"back"}, Token64{"stowbig"}, Token64{"stowside"}, Token64{"lefthand"},
    Token64{"righthand"}, Token64{"shield"}, Token64{"hipright"}, Token64{"hipleft"},
};

// The first token of a pair is on the string, the second on the bow. UpdateBowString binds these
// three first in both states of the string.
const AvBonePair g_avBowStringBones[3] = {
    {Token64{"strtop"}, Token64{"bowtop"}},
    {Token64{"strmid"}, Token64{"bowmid"}},
    {Token64{"strbot"}, Token64{"bowbot"}},
};
// Laid over the middle pair above while the string is held: strmid then follows the hand instead
// of bowmid, and the two ends stay on the bow.
const AvBonePair g_avBowStringHandBone = {Token64{"strmid"}, Token64{"handbow"}};

namespace {

// The bone of the equipment model that hangs from each socket; socket 3
// takes its own only for weapons held in the bow hand.
const Token64 SOCKET_BONES[AV_EQUIP_SOCKETS] = {
    Token64{"attback"}, Token64{"attstow"}, Token64{"attstow"}, Token64{"attleft"},
    Token64{"attright"}, Token64{"attshield"}, Token64{"atthip"}, Token64{"atthip"},
};
// Indexed by animType, so the order must follow the AV_ITEM_ANIM_ values that PlayItemAnimation
// receives.
const Token64 ANIM_EVENTS[AV_ITEM_ANIM_TYPES] = {
    Token64{"drawnloop"}, Token64{"draw"}, Token64{"stowloop"},
    Token64{"stow"}, Token64{"fidget"}, Token64{"drawnchg"},
};
constexpr Token64 HAND_ACTION_EVENT{"handaction"};

constexpr uint32_t LINK_FLAGS = 0x7E0;
constexpr uint32_t STRING_LINK_FLAGS = 0x3E0;
constexpr uint32_t PLAY_FLAGS = 0x10;
constexpr uint32_t UNCONTROLLED_LOAD_FLAGS = 0x20;
// A back item with idle fidgets waits between 10 and 45 seconds for the next one.
constexpr uint32_t FIDGET_MIN_MS = 10000;
constexpr uint32_t FIDGET_MAX_MS = 45000;
// A fade restarted by OnItemChanged runs from 0.05 to 1 at 4 per second, so it lasts 0.95 / 4,
// about 0.24 seconds.
constexpr float FADE_IN_START = 0.05f;
constexpr float FADE_IN_RATE = 4.0f;
// These two indices must agree with AvEquipSlotEntry, which sends slot 1 to entry 11 and slots 34
// to 36 to entry 3.
constexpr uint32_t BACK_ENTRY = 11;
constexpr uint32_t TOOL_ENTRY = 3;
// One past the last slot, so it fails the bounds test in ReevaluateArmor and stands for nothing to
// show.
constexpr uint32_t NO_SLOT = AV_EQUIP_SLOTS;

// Flags of ShowSlot and HideSlotItem.
constexpr uint32_t SLOT_SKIP_ACTIVE = 0x1;
// Needed when the hidden state itself changes: once the host reports a slot as hidden,
// HideSlotItem would otherwise return before removing anything.
constexpr uint32_t SLOT_IGNORE_HIDDEN = 0x2;

// Must list the same types as the switch in Place, which cannot find a socket for others.
bool IsKnownEntryItem(const AvItemDef* def) {
    return def->itemType == AV_ITEM_TYPE_BACK || def->itemType == AV_ITEM_TYPE_GATHERING ||
           def->itemType == AV_ITEM_TYPE_WEAPON;
}

// The number of sets doubles as the answer for a slot that belongs to no weapon set.
bool IsWeaponSetSlot(uint32_t slot) { return ConstCharInventoryGetWeaponSetFromSlot(slot) != CHAR_WEAPON_SETS; }

class CPlainEquipModel final : public IAvEquipModel {
public:
    // There is no reference count: the first Release deletes the model, so its holder must call it
    // once and drop the pointer, as Clear does.
    void Release() override { MemDelete(this); }
    bool IsLoaded(uint32_t) override { return true; }
    void SetOpacity(float) override {}
    void SetVisible(bool) override {}
    void SetHidden(bool) override {}
    void SetScale(float) override {}
    void LinkTo(IAvModel*, Token64, Token64, uint32_t) override {}
    void LinkToEquipment(IAvEquipModel*, Token64, Token64, uint32_t) override {}
    void Unlink() override {}
    void PlayAnimation(Token64, uint32_t, float, uint32_t) override {}
    // Reports the end at once, so Advance turns a one-shot back into its loop on its next pass.
    bool PlaybackEnded() override { return true; }
    void ForwardToPlayback(uint32_t) override {}
    void RaiseAudioEvent(Token64) override {}
    bool HasAudioScript() override { return false; }
};

}  // namespace

namespace {
// Borrowed, not owned: the factory must outlive its use here. Null selects the plain fallback.
IAvEquipModels* s_equipModels = nullptr;
}  // namespace

void AvSetEquipModels(IAvEquipModels* models) { s_equipModels = models; }

// The fallback is a function static, built on first use, so callers get a non-null factory whether
// or not one was set.
IAvEquipModels* AvEquipModels() {
    static CAvPlainEquipModels plain;
    return s_equipModels ? s_equipModels : &plain;
}

IAvEquipModel* CAvPlainEquipModels::Create(const char16_t*, uint32_t, Token64) {
    return MemNew<CPlainEquipModel>(MemCategoryGetAgentView());
}

IAvEquipModel* CAvPlainEquipModels::CreateBowString(uint32_t) {
    return MemNew<CPlainEquipModel>(MemCategoryGetAgentView());
}

// Slots 27 to 33 become entries 4 to 10 by subtracting 23; slot 28, for example, is entry 5. The
// three gathering tool slots share entry 3, so one tool can be placed at a time. Place holds the
// reverse mapping and must change along with this one.
uint32_t AvEquipSlotEntry(uint32_t slot) {
    switch (slot) {
    case 24: return 0;
    case 25: return 1;
    case 26: return 2;
    case 34:
    case 35:
    case 36: return 3;
    case 1: return 11;
    default: return slot >= 27 && slot <= 33 ? slot - 23 : AV_EQUIP_NO_ENTRY;
    }
}

// The weapon type decides first and the entry is the fallback. Type 2 in entry 5 goes to socket 2,
// while type 4 in entry 5 matches no type case and goes to socket 7. Type 16 goes to socket 0,
// which it contends for with the back item.
uint32_t AvEquipStowedSocket(uint32_t entry, uint32_t weaponType) {
    switch (weaponType) {
    case 1: case 9: case 12: case 19: case 20: case 21: case 23: return 1;
    case 2: case 3: case 6: case 10: return 2;
    case 16: return 0;
    default: break;
    }
    switch (entry) {
    case 11: return 0;
    case 5: case 7: case 9: return 7;
    case 2: case 4: case 6: case 8: case 10: return 6;
    default: return AV_EQUIP_NO_SOCKET;  // aquatic weapons, tools, no entry
    }
}

// bowHand matters just for the first group of entries: entry 4 gives socket 3 with it and 4
// without. In entries 5, 7 and 9 a weapon of type 16 takes socket 5 and others take 3. Entry 3
// gets no socket here because Place puts gathering tools in socket 4 itself.
uint32_t AvEquipDrawnSocket(uint32_t entry, uint32_t weaponType, bool bowHand) {
    switch (entry) {
    case 0: case 1: case 2: case 4: case 6: case 8: case 10: return bowHand ? 3 : 4;
    case 5: case 7: case 9: return weaponType == 16 ? 5 : 3;
    case 11: return 0;
    default: return AV_EQUIP_NO_SOCKET;
    }
}

// Slots that are not armour, or whose piece number is 7 or more, count as active in any set. For
// the other pieces several slots compete, and the active one is the slot that the armour set and
// environment select.
bool AvEquipSlotIsActive(uint32_t slot, uint32_t armorSet, uint32_t environment) {
    if (!ConstCharEquipSlotIsArmor(slot))
        return true;
    const uint32_t piece = ConstCharEquipSlotPiece(slot);
    if (piece >= 7)
        return true;
    return ConstCharArmorSlot(armorSet, piece, environment == 1 ? 1 : 0) == slot;
}

// Covers the slots that have an entry (1 and 24 to 36) plus 50 to 53. These are still shown and
// hidden while the host suppresses armour.
bool AvEquipSlotSurvivesSuppression(uint32_t slot) {
    return slot == 1 || (slot >= 24 && slot <= 36) || (slot >= 50 && slot <= 53);
}

// Entries and sockets learn their own index here; Place, Hook and ApplyFade rely on it to choose
// slots, bones and exceptions.
CAvCharEquipment::CAvCharEquipment(IAvEquipHost* host, IAvEquipModels* models) : m_host(host), m_models(models) {
    for (uint32_t i = 0; i < AV_EQUIP_ENTRIES; ++i)
        m_entries[i].index = i;
    for (uint32_t i = 0; i < AV_EQUIP_SOCKETS; ++i) {
        m_sockets[i].index = i;
        m_sockets[i].name = g_avSocketNames[i];
    }
}

CAvCharEquipment::~CAvCharEquipment() {
    Detach();
    // Entries go before sockets: Unlink detaches the equipment model from the character model
    // while the socket still holds its reference to the latter.
    for (uint32_t i = AV_EQUIP_ENTRIES; i-- > 0;) {
        Unlink(m_entries[i]);
        Clear(m_entries[i]);
    }
    for (uint32_t i = AV_EQUIP_SOCKETS; i-- > 0;) {
        if (m_sockets[i].model)
            m_sockets[i].model->Release();
        m_sockets[i].model = nullptr;
    }
}

// ---- Slots, armour and outfits ----

bool CAvCharEquipment::IsActive(uint32_t slot) {
    return AvEquipSlotIsActive(slot, m_host->GetActiveArmorSet(), m_host->GetEnvironment());
}

// Must not run twice without a Detach between. FollowModel comes first so that items placed by the
// loop find a model to hang from.
void CAvCharEquipment::Attach() {
    ASSERT(!m_attached);
    m_attached = true;
    FollowModel();
    const bool worn = m_host->IsOutfitEquipped();
    for (uint32_t slot = 0; slot < AV_EQUIP_SLOTS; ++slot) {
        uint32_t use = slot;
        if (worn && (ConstCharEquipSlotIsAquaticHead(slot) || ConstCharEquipSlotIsOutfitSkin(slot))) {
            const bool aquaticHead = ConstCharEquipSlotIsAquaticHead(slot);
            // Under an outfit the aquatic head slot is dressed with the skin of slot 5, and the
            // aquatic argument tells ApplyOutfitSkin to skip its own active-slot test.
            use = aquaticHead ? 5 : slot;
            if (IsActive(use) && !m_host->IsSlotHidden(use)) {
                if (const AvItemDef* skin = m_host->GetOutfitSkin(use))
                    ApplyOutfitSkin(skin, aquaticHead);
            }
        }
        // For outfit slots OnEquipmentChanged returns without showing the item, so the skin
        // applied above is not covered by it.
        if (m_host->GetSlotItem(use))
            OnEquipmentChanged(use);
    }
}

// Changes the flag alone; entries, models and socket references stay until the destructor or a
// later change.
void CAvCharEquipment::Detach() { m_attached = false; }

// Dropping the effects first lets the loop below add them again without doubling them. It
// announces what is worn to the host anew, while entries keep their loaded models and are merely
// hooked to the new one.
void CAvCharEquipment::RefreshModel() {
    m_host->DropItemAndWeaponEffects();
    FollowModel();
    // Place may move an entry to another socket or unlink it, so the pointer is read from each
    // socket as the loop reaches it.
    for (CSocket& socket : m_sockets) {
        if (socket.linkedEquipment)
            Place(*socket.linkedEquipment);
    }
    const bool worn = m_host->IsOutfitEquipped();
    AvItem* main = m_host->GetMainHandItem();
    AvItem* off = m_host->GetOffHandItem();
    // The tests mirror those of ShowSlot, so that what was held back there is not announced here.
    for (uint32_t slot = 0; slot < AV_EQUIP_SLOTS; ++slot) {
        if (m_host->IsSlotHidden(slot) || !IsActive(slot))
            continue;
        if (m_host->SuppressesArmor() && !AvEquipSlotSurvivesSuppression(slot))
            continue;
        if (worn && ConstCharEquipSlotIsAquaticHead(slot))
            continue;
        if (worn && ConstCharEquipSlotIsOutfitSkin(slot)) {
            if (const AvItemDef* skin = m_host->GetOutfitSkin(slot))
                ApplyOutfitSkin(skin, false);
            continue;
        }
        AvItem* item = m_host->GetSlotItem(slot);
        if (!item)
            continue;
        m_host->OnItemEquipped(item);
        m_host->AddArmorEffect(item);
        if (item == main || item == off)
            m_host->AddWeaponEffects(item, item == main);
    }
}

// The armour set has not changed, so the same set is passed as the old one and pieces move just
// where the environment selects another slot.
void CAvCharEquipment::OnEnvironmentChanged(uint32_t oldEnvironment) {
    ReevaluateArmor(m_host->GetActiveArmorSet(), oldEnvironment);
}

// Unequipping first is what forces a rebuild: SetItem ignores an item that its entry already
// holds, so showing alone would keep the old model.
void CAvCharEquipment::RebuildWeapons() {
    for (uint32_t slot = 0; slot < AV_EQUIP_SLOTS; ++slot) {
        if (!AvEquipSlotSurvivesSuppression(slot))
            continue;
        if (AvItem* item = m_host->GetSlotItem(slot)) {
            OnUnequipped(item, slot);
            OnEquipmentChanged(slot);
        }
    }
}

// Passes a slot through the filters, announces its item to the host and puts it in its entry. It
// can be called again for the same item without reloading the model, because SetItem returns when
// nothing changed. The flags let callers skip the active or hidden test when that very state is
// changing.
void CAvCharEquipment::ShowSlot(uint32_t slot, uint32_t flags) {
    if (slot >= AV_EQUIP_SLOTS)
        return;
    // The tool slots share one entry, so a tool that is not the active one must not get this far.
    if (ConstCharEquipSlotIsGatheringTool(slot) && slot != m_host->GetActiveToolSlot())
        return;
    if (!(flags & SLOT_SKIP_ACTIVE) && !IsActive(slot))
        return;
    if (!(flags & SLOT_IGNORE_HIDDEN) && m_host->IsSlotHidden(slot))
        return;
    if (m_host->SuppressesArmor() && !AvEquipSlotSurvivesSuppression(slot))
        return;
    AvItem* item = m_host->GetSlotItem(slot);
    if (!item || !item->def)
        return;
    const uint32_t entry = AvEquipSlotEntry(slot);
    // Items that the entries cannot place come from the server's data: they
    // are left out whole rather than shown half.
    if (entry != AV_EQUIP_NO_ENTRY &&
        !DATA_CHECK_OK(IsKnownEntryItem(item->def), "equipment: item %u of type %u in slot %u", item->def->id,
                       item->def->itemType, slot))
        return;
    if (!m_host->TransformationHasOwnAppearance() && item->visibleAppearance) {
        // A null result clears an earlier override, so the skin does not outlast the appearance
        // that set it.
        if (!m_host->IsTransformed())
            item->skinOverride = OverrideSkin(item->def);
        m_host->OnItemEquipped(item);
        m_host->ResetSelectionEffect();
        m_host->AddArmorEffect(item);
        m_host->AddWeaponEffects(item, item == m_host->GetMainHandItem());
    }
    // Slots without an entry, such as armour, end with the host calls above.
    if (entry != AV_EQUIP_NO_ENTRY)
        SetItem(m_entries[entry], item);
}

// Returns null when the override has no skin for this item. For weapons the first skin in the list
// with the same weapon type wins.
const AvItemDef* CAvCharEquipment::OverrideSkin(const AvItemDef* def) {
    const AvAppearanceOverride* dress = m_host->GetAppearanceOverride();
    if (!dress)
        return nullptr;
    if (def->itemType == AV_ITEM_TYPE_BACK)
        return dress->backSkin;
    if (def->itemType != AV_ITEM_TYPE_WEAPON)
        return nullptr;
    for (uint32_t i = 0; dress->weaponSkins && i < dress->weaponSkinCount; ++i) {
        const AvItemDef* skin = dress->weaponSkins[i];
        if (skin && skin->itemType == AV_ITEM_TYPE_WEAPON && skin->weaponType == def->weaponType)
            return skin;
    }
    return nullptr;
}

// Undoes ShowSlot with the same filters. The item comes from the caller because the slot may
// already be empty or hold its successor.
void CAvCharEquipment::HideSlotItem(AvItem* item, uint32_t slot, uint32_t flags) {
    if (!item || slot >= AV_EQUIP_SLOTS)
        return;
    if (m_host->SuppressesArmor() && !AvEquipSlotSurvivesSuppression(slot))
        return;
    const uint32_t entry = AvEquipSlotEntry(slot);
    // Entry 3 serves three slots; if it holds another tool, this one is not on display and there
    // is nothing to take down.
    if (ConstCharEquipSlotIsGatheringTool(slot) && m_entries[TOOL_ENTRY].item && m_entries[TOOL_ENTRY].item != item)
        return;
    if (!(flags & SLOT_SKIP_ACTIVE) && !IsActive(slot))
        return;
    if (!(flags & SLOT_IGNORE_HIDDEN) && m_host->IsSlotHidden(slot))
        return;
    if (!m_host->TransformationHasOwnAppearance() && item->visibleAppearance)
        m_host->OnItemRemoved(item);
    // Effects go even when the item has no visible appearance now, since they may have been added
    // while it had one.
    m_host->RemoveArmorEffect(item);
    m_host->RemoveWeaponEffects(item);
    // The entry may already hold a different item, which must stay.
    if (entry != AV_EQUIP_NO_ENTRY && m_entries[entry].item == item) {
        Unlink(m_entries[entry]);
        Clear(m_entries[entry]);
    }
}

// Compares the slot selected per armour piece before the change (f) with the one selected now (g),
// then removes f and shows g. The caller passes the old values and the host must already report
// the new ones, or both sides would come out equal and nothing would happen.
void CAvCharEquipment::ReevaluateArmor(uint32_t oldSet, uint32_t oldEnvironment) {
    const uint32_t set = m_host->GetActiveArmorSet();
    const uint32_t environment = m_host->GetEnvironment();
    const bool worn = m_host->IsOutfitEquipped();
    // A case where the head must be redone even though f and g may be the same slot: an outfit is
    // worn, the environment is 1 before and after, and set 3 is being left.
    const bool helmSwap = worn && oldEnvironment == 1 && environment == 1 && oldSet != set && oldSet == 3;
    for (uint32_t kind = 0; kind < 7; ++kind) {
        uint32_t f = ConstCharArmorSlot(oldSet, kind, oldEnvironment == 1 ? 1 : 0);
        uint32_t g = ConstCharArmorSlot(set, kind, environment == 1 ? 1 : 0);
        const bool bothHelms = ConstCharEquipSlotIsHead(f) && ConstCharEquipSlotIsHead(g);
        if (f == g && !(helmSwap && bothHelms))
            continue;
        bool removeF = true;
        if (worn) {
            // From a head slot to the aquatic one under an outfit: a group 3 or set 3 helm is
            // removed with nothing shown in its place, a helm swap puts slot 5 on and leaves f
            // alone, and otherwise the head stays as it is.
            if (ConstCharEquipSlotIsHead(f) && ConstCharEquipSlotIsAquaticHead(g)) {
                if (ConstCharEquipSlotIsGroup3OrSet3(f)) {
                    g = NO_SLOT;
                } else if (helmSwap) {
                    g = 5;
                    removeF = false;
                } else {
                    continue;
                }
            } else if (ConstCharEquipSlotIsHead(g) && ConstCharEquipSlotIsAquaticHead(f)) {
                // The reverse move: a group 3 or set 3 helm is put on without removing the aquatic
                // slot's item; otherwise the head is left as it is.
                if (ConstCharEquipSlotIsGroup3OrSet3(g))
                    removeF = false;
                else
                    continue;
            }
        }
        if (removeF && f < AV_EQUIP_SLOTS) {
            if (worn && ConstCharEquipSlotIsOutfitSkin(f)) {
                if (!m_host->IsSlotHidden(f)) {
                    if (const AvItemDef* skin = m_host->GetOutfitSkin(f))
                        RemoveOutfitSkin(skin, true);
                }
            } else if (AvItem* item = m_host->GetSlotItem(f)) {
                // The old slot is no longer the active one, so without this flag HideSlotItem
                // would return early and leave the old piece on.
                HideSlotItem(item, f, SLOT_SKIP_ACTIVE);
            }
        }
        if (g < AV_EQUIP_SLOTS) {
            if (worn && ConstCharEquipSlotIsOutfitSkin(g)) {
                if (!m_host->IsSlotHidden(g)) {
                    if (const AvItemDef* skin = m_host->GetOutfitSkin(g))
                        ApplyOutfitSkin(skin, true);
                }
            } else if (m_host->GetSlotItem(g)) {
                ShowSlot(g, SLOT_SKIP_ACTIVE);
            }
        }
    }
}

// Applying needs a worn outfit, but removal does not ask, so skins can still be taken off after
// the host stops reporting the outfit as worn.
void CAvCharEquipment::ApplyOutfitSkin(const AvItemDef* skin, bool aquatic) {
    if (m_host->IsOutfitEquipped())
        ChangeOutfitSkin(skin, aquatic, true);
}

void CAvCharEquipment::RemoveOutfitSkin(const AvItemDef* skin, bool aquatic) { ChangeOutfitSkin(skin, aquatic, false); }

// The slot comes from the skin, not from the caller. An aquatic change skips the active test,
// because a head skin may stand in while another head slot is the active one.
void CAvCharEquipment::ChangeOutfitSkin(const AvItemDef* skin, bool aquatic, bool apply) {
    if (!skin || m_host->TransformationHasOwnAppearance())
        return;
    const uint32_t slot = skin->equipSlot;
    if (!aquatic && !IsActive(slot))
        return;
    if (m_host->SuppressesArmor() && !AvEquipSlotSurvivesSuppression(slot))
        return;
    if (apply) {
        m_host->OnSkinApplied(skin);
        m_host->ResetSelectionEffect();
        m_host->AddItemDefEffect(skin);
    } else {
        m_host->OnSkinRemoved(skin);
        m_host->ResetSelectionEffect();
        m_host->RemoveItemDefEffect(skin);
    }
}

// Finds the slot whose real item an outfit piece covers. In environment 1 the head piece, slot 5,
// covers slot 0, unless all transformation items are active; other pieces cover their own slot.
uint32_t CAvCharEquipment::OutfitRealSlot(uint32_t slot, bool* aquatic) {
    *aquatic = false;
    if (slot == 5 && m_host->GetEnvironment() == 1 && !m_host->AllTransformationItemsActive()) {
        *aquatic = true;
        return 0;
    }
    return slot;
}

// Takes the real item down before putting the skin on, piece by piece. In environment 1 the pass
// for slot 5 hides the item of slot 0 and applies the skin of slot 5.
void CAvCharEquipment::ApplyOutfit() {
    for (uint32_t i = 2; i <= 7; ++i) {
        bool aquatic;
        const uint32_t b = OutfitRealSlot(i, &aquatic);
        // The real item follows the hidden state of its own slot b, the skin that of outfit slot
        // i; the two can differ for the head.
        if (!m_host->IsSlotHidden(b)) {
            if (AvItem* item = m_host->GetSlotItem(b))
                HideSlotItem(item, b, 0);
        }
        if (!m_host->IsSlotHidden(i)) {
            if (const AvItemDef* skin = m_host->GetOutfitSkin(i))
                ApplyOutfitSkin(skin, aquatic);
        }
    }
}

// Runs ApplyOutfit backwards: skin off first, then the real item on.
void CAvCharEquipment::RemoveOutfit() {
    for (uint32_t i = 2; i <= 7; ++i) {
        bool aquatic;
        const uint32_t b = OutfitRealSlot(i, &aquatic);
        if (!m_host->IsSlotHidden(i)) {
            if (const AvItemDef* skin = m_host->GetOutfitSkin(i))
                RemoveOutfitSkin(skin, aquatic);
        }
        if (!m_host->IsSlotHidden(b) && m_host->GetSlotItem(b))
            ShowSlot(b, 0);
    }
}

// ---- Notifications ----

void CAvCharEquipment::OnEquipmentChanged(uint32_t slot) {
    // While an outfit is worn these slots display its skins. The real items come back through
    // RemoveOutfit.
    if (m_host->IsOutfitEquipped() && (ConstCharEquipSlotIsAquaticHead(slot) || ConstCharEquipSlotIsOutfitSkin(slot)))
        return;
    ShowSlot(slot, 0);
}

void CAvCharEquipment::OnActiveToolChanged(uint32_t slot) {
    // The entry is emptied here because the new active slot may hold no item; ShowSlot would then
    // return early and leave the old tool in place.
    if (slot < AV_EQUIP_SLOTS && AvEquipSlotEntry(slot) == TOOL_ENTRY && m_entries[TOOL_ENTRY].item) {
        AvItem* item = m_entries[TOOL_ENTRY].item;
        if (!m_host->TransformationHasOwnAppearance() && item->visibleAppearance)
            m_host->OnItemRemoved(item);
        Unlink(m_entries[TOOL_ENTRY]);
        Clear(m_entries[TOOL_ENTRY]);
    }
    const uint32_t active = m_host->GetActiveToolSlot();
    if (active < AV_EQUIP_SLOTS)
        OnEquipmentChanged(active);
}

void CAvCharEquipment::OnArmorSetChanged(uint32_t oldSet) { ReevaluateArmor(oldSet, m_host->GetEnvironment()); }

void CAvCharEquipment::OnHiddenChanged(uint32_t slot, bool hidden) {
    if (slot >= AV_EQUIP_SLOTS)
        return;
    if (m_host->IsOutfitEquipped() && ConstCharEquipSlotIsOutfitSkin(slot)) {
        const AvItemDef* skin = m_host->GetOutfitSkin(slot);
        bool aquatic = false;
        // An inactive slot has nothing on display, except a head slot in environment 1, where the
        // outfit's skin is shown in place of the aquatic head item.
        if (!IsActive(slot)) {
            if (!ConstCharEquipSlotIsHead(slot) || m_host->GetEnvironment() != 1)
                return;
            aquatic = true;
        }
        if (!skin || m_host->TransformationHasOwnAppearance())
            return;
        if (hidden)
            RemoveOutfitSkin(skin, aquatic);
        else
            ApplyOutfitSkin(skin, aquatic);
        return;
    }
    AvItem* item = m_host->GetSlotItem(slot);
    if (!item || (m_host->SuppressesArmor() && !AvEquipSlotSurvivesSuppression(slot)))
        return;
    // Both calls ignore the host's hidden state, as the argument already says which way the change
    // goes.
    if (hidden)
        HideSlotItem(item, slot, SLOT_IGNORE_HIDDEN);
    else
        ShowSlot(slot, SLOT_IGNORE_HIDDEN);
}

// Weapons of the two given slots are placed first so that those leaving the active set give up
// their sockets; the new hand items can then take them. In the other order Place would find the
// sockets taken and leave the new weapons unlinked.
void CAvCharEquipment::OnWeaponSetsSwapped(uint32_t slotA, uint32_t slotB) {
    for (uint32_t slot : {slotA, slotB}) {
        const uint32_t e = AvEquipSlotEntry(slot);
        if (e != AV_EQUIP_NO_ENTRY && m_entries[e].item) {
            m_host->RemoveWeaponEffects(m_entries[e].item);
            Place(m_entries[e]);
        }
    }
    AvItem* main = m_host->GetMainHandItem();
    AvItem* off = m_host->GetOffHandItem();
    if (main) {
        if (CEquipment* entry = EntryOfItem(main))
            Place(*entry);
        m_host->AddWeaponEffects(main, true);
    }
    // One item reported for both hands is handled once, as the main hand.
    if (off && off != main) {
        if (CEquipment* entry = EntryOfItem(off))
            Place(*entry);
        m_host->AddWeaponEffects(off, false);
    }
    if (m_entries[TOOL_ENTRY].item)
        Place(m_entries[TOOL_ENTRY]);
}

// Must be given the item that was removed, since HideSlotItem compares it with what the entry
// holds.
void CAvCharEquipment::OnUnequipped(AvItem* item, uint32_t slot) {
    if (!item)
        return;
    if (m_host->IsOutfitEquipped() && (ConstCharEquipSlotIsAquaticHead(slot) || ConstCharEquipSlotIsOutfitSkin(slot)))
        return;
    HideSlotItem(item, slot, 0);
}

void CAvCharEquipment::OnWeaponSlotChanged(uint32_t slot) {
    const uint32_t e = AvEquipSlotEntry(slot);
    if (e == AV_EQUIP_NO_ENTRY || !m_entries[e].item)
        return;
    // The effects come off as the weapon moves; they are not added again here.
    if (IsWeaponSetSlot(slot))
        m_host->RemoveWeaponEffects(m_entries[e].item);
    Place(m_entries[e]);
}

// Concerns the host's view of the item alone: entries and their models are untouched, unlike in
// ShowSlot and HideSlotItem.
void CAvCharEquipment::OnItemAppearanceChanged(AvItem* item) {
    if (!item || m_host->TransformationHasOwnAppearance())
        return;
    if (item->visibleAppearance) {
        m_host->OnItemEquipped(item);
        m_host->AddArmorEffect(item);
    } else {
        m_host->OnItemRemoved(item);
        m_host->RemoveArmorEffect(item);
    }
    m_host->ResetSelectionEffect();
}

void CAvCharEquipment::OnItemChanged(AvItem* item, uint32_t timing) {
    CEquipment* entry = EntryOfItem(item);
    if (!entry)
        return;
    // Restarts the fade that Advance runs; an unlinked entry is invisible and needs none.
    if (entry->linkedSocket)
        entry->fadeIn = FADE_IN_START;
    // A one-shot still playing is left to finish, and Advance starts the loop after it.
    if (!(entry->flags & EQUIPMENT_FLAG_ONE_SHOT))
        PlayCurrentLoop(*entry, timing);
}

void CAvCharEquipment::OnOutfitEquipped() { ApplyOutfit(); }
void CAvCharEquipment::OnOutfitRemoved() { RemoveOutfit(); }
void CAvCharEquipment::OnOutfitVisibilityChanged(bool hidden) {
    if (hidden)
        RemoveOutfit();
    else
        ApplyOutfit();
}

// ---- Entries ----

CAvCharEquipment::CEquipment* CAvCharEquipment::EntryOfItem(const AvItem* item) {
    // Empty entries hold a null item, so searching for null would return one of them as if it were
    // a match.
    if (!item)
        return nullptr;
    for (CEquipment& entry : m_entries) {
        if (entry.item == item)
            return &entry;
    }
    return nullptr;
}

// Replaces the content of an entry: old item out, model and bow string made, loop started, then
// placed. The weapon type and wield code come from the item's own definition, while model, audio
// script and fidgets come from its skin.
void CAvCharEquipment::SetItem(CEquipment& entry, AvItem* item) {
    if (m_host->SuppressesWeapons() || !item || !item->def)
        return;
    if (item == entry.item)
        return;
    // Unlink has to precede Clear: Clear resets linkedSocket, and the socket would go on pointing
    // at this entry with no way back to release it.
    Unlink(entry);
    Clear(entry);
    entry.item = item;
    const AvItemDef* def = item->def;
    // The model, its script and its fidgets are the skin's.
    const AvItemDef* skin = AvItemSkin(item);
    if (skin->skinKind == AV_SKIN_KIND_IDLE_FIDGETS)
        entry.flags |= EQUIPMENT_FLAG_IDLE_FIDGETS;
    const bool controlled = m_host->IsControlled();
    if (skin->modelFile && m_models)
        entry.model = m_models->Create(skin->modelFile, controlled ? 0 : UNCONTROLLED_LOAD_FLAGS, skin->audioScript);
    PlayCurrentLoop(entry, 0);
    if (entry.model && def->wieldCode == u'b' && m_models) {
        // A bow skin may bring its own string; the others share the built-in.
        entry.bowString = skin->bowStringFile && skin->bowStringFile[0]
                              ? m_models->Create(skin->bowStringFile, AV_BOW_STRING_LOAD_FLAGS, Token64{})
                              : m_models->CreateBowString(AV_BOW_STRING_FILE_ID);
        if (entry.bowString) {
            entry.bowString->LinkToEquipment(entry.model, AV_BOW_STRING_POINT, AV_BOW_STRING_ROOT, STRING_LINK_FLAGS);
            // Marks the string as if it were at the hand, so the first UpdateBowString with the
            // string not held sees a difference and binds its bones to the bow. That has to wait
            // until both models are loaded.
            entry.flags |= EQUIPMENT_FLAG_STRING_AT_HAND;
        }
    }
    // Clear removed the drawn flag, so an item placed as drawn plays its draw animation here.
    Place(entry);
    if (controlled)
        entry.flags |= EQUIPMENT_FLAG_CONTROLLED;
    else
        entry.flags &= ~EQUIPMENT_FLAG_CONTROLLED;
}

// Returns the entry to its empty state and gives up both models. The entry must be unlinked first.
// The bow string goes before the bow it hangs from.
void CAvCharEquipment::Clear(CEquipment& entry) {
    if (entry.bowString) {
        entry.bowString->Unlink();
        entry.bowString->Release();
        entry.bowString = nullptr;
    }
    if (entry.model) {
        entry.model->Unlink();
        entry.model->Release();
        entry.model = nullptr;
    }
    entry.item = nullptr;
    entry.animName = Token64{};
    // The shown flag belongs to the character rather than the item, so the next item inherits what
    // SetEquipmentShown last set.
    entry.flags &= EQUIPMENT_FLAG_SHOWN;
    entry.fidgetMs = 0;
    entry.fadeIn = 1.0f;
    entry.speciesScale = 0.0f;
    entry.hidden = false;
    entry.linkedSocket = nullptr;
}

// Central decision for an entry: works out from the host's current state whether the item is drawn
// and which socket it wants, then relinks and animates where that differs from now. Calling it
// again without a change in state does nothing visible, so notifications may call it freely.
void CAvCharEquipment::Place(CEquipment& entry) {
    AvItem* item = entry.item;
    if (!item || !item->def)
        return;
    const AvItemDef* def = item->def;
    bool drawn = false;
    uint32_t socket = AV_EQUIP_NO_SOCKET;
    switch (def->itemType) {
    case AV_ITEM_TYPE_BACK: {
        drawn = (entry.flags & EQUIPMENT_FLAG_IDLE_FIDGETS) && m_host->WeaponsDrawn();
        const CEquipment* holder = m_sockets[0].linkedEquipment;
        // A stowed weapon in socket 0 wins over the back item, which then gets no socket.
        const bool weaponHolds = holder && holder != &entry && holder->index != BACK_ENTRY;
        const bool transformHides =
            m_host->IsTransformed() && !(m_host->GetTransformationFlags() & AV_TRANSFORM_FLAG_KEEPS_BACK);
        socket = weaponHolds || transformHides ? AV_EQUIP_NO_SOCKET : 0;
        break;
    }
    case AV_ITEM_TYPE_GATHERING:
        drawn = m_host->ToolInUse();
        socket = drawn ? 4 : AV_EQUIP_NO_SOCKET;
        break;
    case AV_ITEM_TYPE_WEAPON: {
        const uint32_t weaponType = def->weaponType;
        entry.speciesScale = weaponType < AV_WEAPON_TYPES ? m_host->GetSpeciesWeaponScale(weaponType) : 0.0f;
        const bool wants = m_host->WeaponsDrawn();
        // Reverses AvEquipSlotEntry: entry 2 gives slot 26 and entry 5 gives slot 28. Entry 3
        // stands for three slots, so the host has to name the active one.
        const uint32_t slot = entry.index == TOOL_ENTRY ? m_host->GetActiveToolSlot()
                              : entry.index == BACK_ENTRY ? 1u
                              : entry.index <= 2          ? 24 + entry.index
                                                          : 23 + entry.index;
        const bool active = m_host->IsInActiveWeaponSet(slot);
        // While a tool is in use the weapons count as stowed, which frees socket 4 for the tool.
        drawn = active && wants && !m_host->ToolInUse();
        const bool stowedVisible = active && !def->hidesWhenStowed;
        if (drawn) {
            const bool bowHand = def->wieldCode == u'b' || (def->weaponFlags & AV_WEAPON_FLAG_BOW_HAND);
            socket = AvEquipDrawnSocket(entry.index, weaponType, bowHand);
            if (socket == AV_EQUIP_NO_SOCKET)
                (void)DATA_CHECK_OK(false, "equipment: weapon %u in slot %u has no hand", def->id, slot);
        } else if (stowedVisible) {
            socket = AvEquipStowedSocket(entry.index, weaponType);
            if (socket == AV_EQUIP_NO_SOCKET && entry.index <= 1 && !entry.hidden) {
                // A content gap: the weapon stays hidden rather than stopping
                // the program; said once per entry and item.
                entry.hidden = true;
                (void)DATA_CHECK_OK(false, "Aquatic weapons should always be handled by weapon-type: %s",
                                    def->name);
            }
            // The back item gives way to a weapon stowed in socket 0. Without this the check below
            // would refuse the weapon as finding its socket taken.
            if (socket == 0 && m_sockets[0].linkedEquipment && m_sockets[0].linkedEquipment->index == BACK_ENTRY)
                Unlink(*m_sockets[0].linkedEquipment);
        }
        break;
    }
    default:
        (void)DATA_CHECK_OK(false, "equipment: item %u of type %u cannot be placed", def->id, def->itemType);
        return;
    }
    // AV_EQUIP_NO_SOCKET fails this bounds test, so an item without a place gets a null target and
    // is unlinked below.
    CSocket* target = socket < AV_EQUIP_SOCKETS ? &m_sockets[socket] : nullptr;
    if (target && target->linkedEquipment && target->linkedEquipment != &entry) {
        // Two items of the server's choosing that want one socket: the one
        // there keeps it.
        (void)DATA_CHECK_OK(false, "equipment: socket %u is taken", socket);
        target = nullptr;
    }
    // An unchanged socket is left alone, which avoids hooking the model afresh.
    if (target != entry.linkedSocket) {
        Unlink(entry);
        if (target)
            Link(entry, *target);
    }
    // Animations play on a change of state alone. The draw or stow is a one-shot, after which
    // Advance returns to the loop that matches the flag, and the fidget timer starts over with
    // that loop.
    if (drawn != ((entry.flags & EQUIPMENT_FLAG_DRAWN) != 0)) {
        if (drawn)
            entry.flags |= EQUIPMENT_FLAG_DRAWN;
        else
            entry.flags &= ~EQUIPMENT_FLAG_DRAWN;
        PlayItemAnimation(entry, drawn ? AV_ITEM_ANIM_DRAW : AV_ITEM_ANIM_STOW, 0);
        entry.fidgetMs = 0;
    }
}

// Both sides must be free. The two pointers are a pair that Link sets and Unlink clears; they are
// set before UpdateVisibility because it reads linkedSocket.
void CAvCharEquipment::Link(CEquipment& entry, CSocket& socket) {
    ASSERT(!entry.linkedSocket);
    ASSERT(!socket.linkedEquipment);
    socket.linkedEquipment = &entry;
    entry.linkedSocket = &socket;
    UpdateVisibility(entry);
    Hook(entry, socket);
    // A bow that has just changed sockets starts with its string on the bow, whatever the hand was
    // doing before.
    if (entry.item->def->wieldCode == u'b')
        m_flags &= ~AVEQUIP_FLAG_BOW_STRING_HELD;
}

// Does nothing on an entry without a socket, so callers need not check. The model is kept and
// merely made invisible, ready for the next Link.
void CAvCharEquipment::Unlink(CEquipment& entry) {
    CSocket* socket = entry.linkedSocket;
    if (!socket)
        return;
    Unhook(entry, *socket);
    socket->linkedEquipment = nullptr;
    entry.linkedSocket = nullptr;
    if (entry.model)
        entry.model->SetOpacity(0.0f);
    UpdateVisibility(entry);
}

// Without a character model or an equipment model the link stays logical; FollowModel hooks the
// entry once a character model arrives.
void CAvCharEquipment::Hook(CEquipment& entry, CSocket& socket) {
    if (!socket.model || !entry.model)
        return;
    Token64 bone = SOCKET_BONES[socket.index];
    // A weapon in the left hand without the bow-hand flag hangs by the same bone as in the right
    // hand.
    if (socket.index == 3 && !(entry.item->def->weaponFlags & AV_WEAPON_FLAG_BOW_HAND))
        bone = SOCKET_BONES[4];
    // Transparency is stored on the socket, so an item linked during a fade takes it over at once:
    // 0.25 gives an opacity of 0.75.
    entry.model->SetOpacity(1.0f - socket.transparency);
    entry.model->LinkTo(socket.model, socket.name, bone, LINK_FLAGS);
    UpdateScale(entry, socket);
    UpdateHidden(entry, socket);
}

void CAvCharEquipment::Unhook(CEquipment& entry, CSocket&) {
    if (entry.model)
        entry.model->Unlink();
}

// Waits for the character model to load, as the scale is one of its properties; RefreshSockets
// repeats this later.
void CAvCharEquipment::UpdateScale(CEquipment& entry, CSocket& socket) {
    if (!entry.model || !socket.model || !m_models || !m_models->IsModelLoaded(socket.model))
        return;
    float scale = m_models->GetFloatProperty(socket.model, AV_SOCKET_SCALE_PROPERTY, 1.0f);
    // Zero means no species scale. Otherwise the two multiply: a socket scale of 1.2 and a species
    // scale of 0.5 give 0.6.
    if (entry.speciesScale != 0.0f)
        scale *= entry.speciesScale;
    entry.model->SetScale(scale);
}

// Hides an item whose attachment bone is not there, or not known yet because the model is still
// loading. This is separate from visibility and opacity, so the three can change without
// overwriting one another.
void CAvCharEquipment::UpdateHidden(CEquipment& entry, CSocket& socket) {
    if (!entry.model)
        return;
    const bool shown = socket.model && m_models && m_models->IsModelLoaded(socket.model) &&
                       m_models->HasBone(socket.model, socket.name);
    entry.model->SetHidden(!shown);
}

void CAvCharEquipment::UpdateVisibility(CEquipment& entry) {
    if (entry.model)
        entry.model->SetVisible(entry.linkedSocket && (entry.flags & EQUIPMENT_FLAG_SHOWN));
}

// Starts an animation by type and remembers its name. The one-shot flag is set here but not
// cleared for loops; Advance clears it when playback ends.
void CAvCharEquipment::PlayItemAnimation(CEquipment& entry, uint32_t animType, uint32_t timing) {
    if (!entry.item || animType >= AV_ITEM_ANIM_TYPES)
        return;
    const AvItemDef* def = entry.item->def;
    // Back items use index 0, and others are capped at 5, so an animIndex of 9 becomes 5.
    const uint32_t animIndex = def->itemType == AV_ITEM_TYPE_BACK ? 0 : std::min<uint32_t>(def->animIndex, 5);
    const Token64 name = m_host->GetItemAnimationToken(animType, animIndex);
    // A request for the name already playing is dropped, so a loop is not restarted.
    // PlayWeaponLoops clears the name to get round this.
    if (name == entry.animName)
        return;
    entry.animName = name;
    const bool oneShot = animType != AV_ITEM_ANIM_DRAWN_LOOP && animType != AV_ITEM_ANIM_STOWED_LOOP;
    if (oneShot)
        entry.flags |= EQUIPMENT_FLAG_ONE_SHOT;
    if (entry.model) {
        entry.model->PlayAnimation(name, PLAY_FLAGS, oneShot ? 0.0f : -1.0f, timing);
        if (entry.model->HasAudioScript())
            entry.model->RaiseAudioEvent(ANIM_EVENTS[animType]);
    }
}

// Chooses the loop from the drawn flag and resets the fidget timer: none while drawn, a new random
// wait for a stowed back item with idle fidgets.
void CAvCharEquipment::PlayCurrentLoop(CEquipment& entry, uint32_t timing) {
    const bool drawn = entry.flags & EQUIPMENT_FLAG_DRAWN;
    PlayItemAnimation(entry, drawn ? AV_ITEM_ANIM_DRAWN_LOOP : AV_ITEM_ANIM_STOWED_LOOP, timing);
    if (drawn)
        entry.fidgetMs = 0;
    else if ((entry.flags & EQUIPMENT_FLAG_IDLE_FIDGETS) && entry.item && entry.item->def->itemType == AV_ITEM_TYPE_BACK)
        entry.fidgetMs = m_host->Random(FIDGET_MIN_MS, FIDGET_MAX_MS);
}

// Moves the sockets to the host's current view model while the items stay linked. Each socket
// holds its own reference to the model.
void CAvCharEquipment::FollowModel() {
    IAvModel* model = m_host->GetViewModel();
    for (CSocket& socket : m_sockets) {
        if (socket.model == model)
            continue;
        CEquipment* entry = socket.linkedEquipment;
        if (entry)
            Unhook(*entry, socket);
        // The new reference is taken before the old one is released, and after the entry has let
        // go of the old model.
        if (model)
            model->AddRef();
        if (socket.model)
            socket.model->Release();
        socket.model = model;
        // With no new model there is nothing to hook to, so the entry is just hidden until one
        // arrives.
        if (entry) {
            if (model)
                Hook(*entry, socket);
            else
                UpdateHidden(*entry, socket);
        }
    }
}

// ---- Per frame, fades and hands ----

void CAvCharEquipment::UpdateBowString(CEquipment& entry) {
    // Moves the string between bow and hand when the held flag and the string's own flag disagree.
    // The caller must ensure that the entry has both a model and a string. Nothing happens until
    // both are loaded.
    IAvEquipModel* string = entry.bowString;
    if (!string->IsLoaded(0) || !entry.model->IsLoaded(0))
        return;
    CSocket* socket = entry.linkedSocket;
    if (!socket) {
        string->SetOpacity(0.0f);
        return;
    }
    const bool hiddenByCamera = (entry.flags & EQUIPMENT_FLAG_CONTROLLED) && m_host->CameraHidesBowString();
    string->SetOpacity(hiddenByCamera ? 0.0f : 1.0f - socket->transparency);
    const bool held = m_flags & AVEQUIP_FLAG_BOW_STRING_HELD;
    const bool atHand = entry.flags & EQUIPMENT_FLAG_STRING_AT_HAND;
    if (held == atHand)
        return;
    // The string's ends stay on the bow's tips wherever its middle hangs.
    string->BindBones(entry.model, AV_BOW_STRING_LINK, g_avBowStringBones, 3);
    if (held) {
        // Without the hand bone the string's flag stays unset, so the move is tried again on the
        // next frame.
        if (!socket->model || !m_models->HasBone(socket->model, AV_BOW_HAND_BONE))
            return;
        string->BindBonesToModel(socket->model, AV_BOW_STRING_LINK, &g_avBowStringHandBone, 1);
        // The string can hang from one parent at a time, so it leaves the bow before it is linked
        // to the hand.
        string->Unlink();
        string->LinkTo(socket->model, AV_BOW_HAND_BONE, AV_BOW_STRING_ROOT, 0);
        entry.flags |= EQUIPMENT_FLAG_STRING_AT_HAND;
    } else {
        string->Unlink();
        string->LinkToEquipment(entry.model, AV_BOW_STRING_POINT, AV_BOW_STRING_ROOT, 0);
        entry.flags &= ~EQUIPMENT_FLAG_STRING_AT_HAND;
    }
}

// Runs once per frame with dt in seconds. For each entry it counts down the fidget, updates the
// bow string, continues the fade and ends one-shots.
void CAvCharEquipment::Advance(float dt) {
    // Whole milliseconds: 0.0167 becomes 16 and the fraction is dropped. Zero or negative time
    // leaves the fidget timers alone.
    const uint32_t ms = dt > 0.0f ? static_cast<uint32_t>(dt * 1000.0f) : 0;
    for (CEquipment& entry : m_entries) {
        if (entry.fidgetMs) {
            // With 20 ms left and frames of 16 ms, the first frame leaves 4 and the second plays
            // the fidget. Zero means no timer, so the countdown must not reach it without playing.
            if (entry.fidgetMs > ms) {
                entry.fidgetMs -= ms;
            } else {
                entry.fidgetMs = 0;
                PlayItemAnimation(entry, AV_ITEM_ANIM_FIDGET, 0);
                if ((entry.flags & EQUIPMENT_FLAG_IDLE_FIDGETS) && entry.item &&
                    entry.item->def->itemType == AV_ITEM_TYPE_BACK)
                    entry.fidgetMs = m_host->Random(FIDGET_MIN_MS, FIDGET_MAX_MS);
            }
        }
        if (!entry.model)
            continue;
        if (entry.bowString)
            UpdateBowString(entry);
        if (entry.linkedSocket && entry.fadeIn < 1.0f) {
            entry.fadeIn = std::clamp(entry.fadeIn + FADE_IN_RATE * dt, 0.0f, 1.0f);
            entry.model->SetOpacity(entry.fadeIn);
        }
        // Goes back to the loop, which also starts a new fidget wait for a stowed back item.
        if ((entry.flags & EQUIPMENT_FLAG_ONE_SHOT) && entry.model->PlaybackEnded()) {
            entry.flags &= ~EQUIPMENT_FLAG_ONE_SHOT;
            PlayCurrentLoop(entry, 0);
        }
    }
}

// Repeats the two steps that need a loaded character model, for items that Hook attached before
// loading was done.
void CAvCharEquipment::RefreshSockets() {
    for (CSocket& socket : m_sockets) {
        if (socket.linkedEquipment) {
            UpdateScale(*socket.linkedEquipment, socket);
            UpdateHidden(*socket.linkedEquipment, socket);
        }
    }
}

// Sets the flag on empty entries too, so items equipped later follow it.
void CAvCharEquipment::SetEquipmentShown(bool shown) {
    for (CEquipment& entry : m_entries) {
        if (shown)
            entry.flags |= EQUIPMENT_FLAG_SHOWN;
        else
            entry.flags &= ~EQUIPMENT_FLAG_SHOWN;
        UpdateVisibility(entry);
    }
}

// The value is stored even when the socket is empty, and Hook applies it to the next item. 0 is
// opaque and 1 invisible.
void CAvCharEquipment::SetTransparency(CSocket& socket, float t) {
    if (t == socket.transparency)
        return;
    socket.transparency = t;
    if (socket.linkedEquipment && socket.linkedEquipment->model)
        socket.linkedEquipment->model->SetOpacity(1.0f - t);
}

// Lasts only until something sets the fade again; BeginHiddenEquipment adds the flag that holds
// off some of those callers.
void CAvCharEquipment::HideAllEquipment() {
    for (CSocket& socket : m_sockets)
        SetTransparency(socket, 1.0f);
}

// Sockets from 3 up take in the shield and both hips as well as the hands.
void CAvCharEquipment::HideHandEquipment() {
    for (uint32_t i = 3; i < AV_EQUIP_SOCKETS; ++i)
        SetTransparency(m_sockets[i], 1.0f);
}

// Sets transparency v combined with the character model's own opacity. With v = 0.5 and a model
// opacity of 0.8 the result is 1 - 0.5 * 0.8 = 0.6. A socket without a model takes v as it is.
void CAvCharEquipment::ApplyFade(uint32_t firstSocket, float v) {
    for (uint32_t i = firstSocket; i < AV_EQUIP_SOCKETS; ++i) {
        CSocket& socket = m_sockets[i];
        // Socket 0 stays transparent while an attach point holds it, and OnAttachPointEnd brings
        // it back.
        if (socket.index == 0 && m_socket0PinCount > 0)
            continue;
        const float t = socket.model ? 1.0f - (1.0f - v) * m_host->GetModelOpacity(socket.model) : v;
        SetTransparency(socket, t);
    }
}

void CAvCharEquipment::ApplyCharacterFade() { ApplyFade(0, 1.0f - m_host->GetViewFadeOpacity()); }

// Leaves the back and stow sockets 0 to 2 as they were and returns the transparency used, before
// model opacity is mixed in.
float CAvCharEquipment::ApplyViewFadeToHands() {
    const float v = 1.0f - m_host->GetViewFadeOpacity();
    ApplyFade(3, v);
    return v;
}

// The flag keeps EndHandAction and RefreshCharacterFade from fading the equipment back in before
// EndHiddenEquipment.
void CAvCharEquipment::BeginHiddenEquipment() {
    m_flags |= AVEQUIP_FLAG_HIDDEN;
    HideAllEquipment();
}

void CAvCharEquipment::EndHiddenEquipment() {
    m_flags &= ~AVEQUIP_FLAG_HIDDEN;
    ApplyCharacterFade();
}

// Flag 0x2000 hides sockets 3 and 5, the left hand and shield, and 0x4000 hides socket 4, the
// right hand. Unless quiet, models with an audio script are told as well.
void CAvCharEquipment::BeginHandAction(uint32_t contentFlags, bool quiet) {
    if (contentFlags & 0x2000) {
        SetTransparency(m_sockets[3], 1.0f);
        SetTransparency(m_sockets[5], 1.0f);
    }
    if (contentFlags & 0x4000)
        SetTransparency(m_sockets[4], 1.0f);
    if (!quiet) {
        for (CEquipment& entry : m_entries) {
            if (entry.model && entry.model->HasAudioScript())
                entry.model->RaiseAudioEvent(HAND_ACTION_EVENT);
        }
    }
    // OnModelEvent ignores the bow string events until this is set.
    m_flags |= AVEQUIP_FLAG_HAND_ACTION;
}

void CAvCharEquipment::EndHandAction() {
    // Equipment hidden by BeginHiddenEquipment must stay hidden when a hand action ends in the
    // meantime.
    if (!(m_flags & AVEQUIP_FLAG_HIDDEN))
        ApplyCharacterFade();
    // Dropping the held flag sends the string back to the bow on the next Advance, even if no
    // release event came.
    m_flags &= ~(AVEQUIP_FLAG_BOW_STRING_HELD | AVEQUIP_FLAG_HAND_ACTION);
}

// Concerns a back item with idle fidgets alone. The drawn flag is set here, so a later Place sees
// no change and does not play a draw or stow over this animation; the flag also picks the loop
// that follows.
void CAvCharEquipment::OnDrawnStateChanged() {
    CEquipment& back = m_entries[BACK_ENTRY];
    if (!back.item || !(back.flags & EQUIPMENT_FLAG_IDLE_FIDGETS))
        return;
    if (m_host->WeaponsDrawn())
        back.flags |= EQUIPMENT_FLAG_DRAWN;
    else
        back.flags &= ~EQUIPMENT_FLAG_DRAWN;
    PlayItemAnimation(back, AV_ITEM_ANIM_DRAWN_CHANGED, 0);
    back.fidgetMs = 0;
}

void CAvCharEquipment::RefreshActiveWeapons() {
    if (CEquipment* entry = EntryOfItem(m_host->GetMainHandItem()))
        Place(*entry);
    if (CEquipment* entry = EntryOfItem(m_host->GetOffHandItem()))
        Place(*entry);
    if (m_entries[TOOL_ENTRY].item)
        Place(m_entries[TOOL_ENTRY]);
}

void CAvCharEquipment::RefreshWeaponSet(bool swapped) {
    const uint32_t main = AvEquipSlotEntry(m_host->GetMainHandSlot());
    const uint32_t off = AvEquipSlotEntry(m_host->GetOffHandSlot());
    // Order matters because Place refuses a socket that another entry holds. Tool first lets a
    // tool that is put away free socket 4 for the main hand; weapons first lets them leave that
    // socket to a tool coming into use.
    const uint32_t order[3] = {swapped ? main : TOOL_ENTRY, swapped ? off : main, swapped ? TOOL_ENTRY : off};
    for (uint32_t entry : order) {
        if (entry != AV_EQUIP_NO_ENTRY && m_entries[entry].item)
            Place(m_entries[entry]);
    }
}

// Flag 0x1 keeps the equipment in view, and 0x2 keeps it while weapons are not drawn. With 0x2
// alone and weapons drawn, it is hidden.
void CAvCharEquipment::HideEquipmentFor(uint32_t contentFlags) {
    if ((contentFlags & 0x1) || ((contentFlags & 0x2) && !m_host->WeaponsDrawn()))
        return;
    HideAllEquipment();
}

void CAvCharEquipment::RefreshCharacterFade(bool healthStateZero) {
    if (healthStateZero && !(m_flags & AVEQUIP_FLAG_HIDDEN))
        ApplyCharacterFade();
}

void CAvCharEquipment::PlayWeaponLoops(uint32_t timing) {
    for (AvItem* item : {m_host->GetMainHandItem(), m_host->GetOffHandItem()}) {
        if (CEquipment* entry = EntryOfItem(item)) {
            // The same loop again: the name is forgotten so that it plays.
            entry->animName = Token64{};
            PlayCurrentLoop(*entry, timing);
        }
    }
}

// Plays the character's animation on the hand weapons, adding PLAY_FLAGS to the request's own
// flags.
void CAvCharEquipment::MirrorAnimation(const AvAnimPlay& request) {
    const Token64 name(request.token);
    for (AvItem* item : {m_host->GetMainHandItem(), m_host->GetOffHandItem()}) {
        CEquipment* entry = EntryOfItem(item);
        if (!entry || !entry->model)
            continue;
        entry->model->PlayAnimation(name, request.flags | PLAY_FLAGS, request.offset, 0);
        // Recording the name lets the weapon return to its former loop; with the old name kept,
        // PlayItemAnimation would take that loop for one already playing.
        entry->animName = name;
    }
}

void CAvCharEquipment::ForwardToWeaponAnimations(uint32_t value) {
    for (AvItem* item : {m_host->GetMainHandItem(), m_host->GetOffHandItem()}) {
        if (CEquipment* entry = EntryOfItem(item); entry && entry->model)
            entry->model->ForwardToPlayback(value);
    }
}

// Begins are counted, so overlapping uses of the attach point keep socket 0 transparent until the
// last one ends.
void CAvCharEquipment::OnAttachPointBegin(Token64 name) {
    if (name != m_sockets[0].name)
        return;
    ++m_socket0PinCount;
    SetTransparency(m_sockets[0], 1.0f);
}

void CAvCharEquipment::OnAttachPointEnd(Token64 name) {
    // An end without a begin is ignored, which keeps the unsigned count from wrapping below zero.
    if (name != m_sockets[0].name || m_socket0PinCount == 0)
        return;
    if (--m_socket0PinCount == 0) {
        CSocket& socket = m_sockets[0];
        SetTransparency(socket, socket.model ? 1.0f - m_host->GetModelOpacity(socket.model) : 0.0f);
    }
}

// Just records whether the hand has the string; the next UpdateBowString moves it.
void CAvCharEquipment::OnModelEvent(Token64 name) {
    if (!(m_flags & AVEQUIP_FLAG_HAND_ACTION))
        return;
    if (name == AV_EVENT_BOW_GRAB)
        m_flags |= AVEQUIP_FLAG_BOW_STRING_HELD;
    else if (name == AV_EVENT_BOW_RELEASE)
        m_flags &= ~AVEQUIP_FLAG_BOW_STRING_HELD;
}

// Returns an empty string rather than null when the hand, its definition or the name is missing.
const char16_t* CAvCharEquipment::GetHandItemName(bool offHand) const {
    const AvItem* item = offHand ? m_host->GetOffHandItem() : m_host->GetMainHandItem();
    return item && item->def && item->def->name ? item->def->name : u"";
}

// The entry keeps ownership: no reference is added, and the pointer is good until the entry is
// cleared.
IAvEquipModel* CAvCharEquipment::GetMainHandModel() const {
    if (m_host->SuppressesWeapons())
        return nullptr;
    // The cast is there because EntryOfItem is not const; it just searches and changes nothing.
    const CEquipment* entry = const_cast<CAvCharEquipment*>(this)->EntryOfItem(m_host->GetMainHandItem());
    return entry ? entry->model : nullptr;
}

IAvEquipModel* CAvCharEquipment::GetOffHandModel() const {
    if (m_host->SuppressesWeapons())
        return nullptr;
    const CEquipment* entry = const_cast<CAvCharEquipment*>(this)->EntryOfItem(m_host->GetOffHandItem());
    return entry ? entry->model : nullptr;
}

// Fills out with borrowed pointers and returns how many were written. Models beyond capacity are
// left out without notice, bow strings are not included, and entries without a socket still count.
uint32_t CAvCharEquipment::CollectModels(IAvEquipModel** out, uint32_t capacity) const {
    if (m_host->SuppressesWeapons())
        return 0;
    uint32_t count = 0;
    for (const CEquipment& entry : m_entries) {
        if (entry.model && count < capacity)
            out[count++] = entry.model;
    }
    return count;
}

}  // namespace AgentView
