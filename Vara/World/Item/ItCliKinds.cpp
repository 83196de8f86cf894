// The item kinds: which parts each type builds, their full-state messages
// and the change messages they take.

#include "Vara/World/Item/ItCliKinds.h"

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"

namespace ItemClient {

namespace {

// Builds the item object for a definition's type and carries out what its class adds: use checks,
// and server messages that change stacks, uses, upgrades, skins, dyes and animation indices. A
// full-state message has to pass its checks before the kind's own fields are stored, while a
// change message touches one part of an item that exists. The use checks ask about the controlled
// player through two installable hooks, a level procedure and a use host, and both have defaults
// so that the checks work before either is installed.
ItemCliCharacterLevelProc s_characterLevel = nullptr;
// Until a context answers: a player's character, unrestricted, owning nothing.
class CNoUseHost final : public IItemUseHost {};
CNoUseHost s_noUseHost;
// Never null: it starts at the default host and ItemCliSetUseHost turns null back into it, so
// callers use it unchecked. The host is not owned here and must outlive its installation.
IItemUseHost* s_useHost = &s_noUseHost;

// The chat line of an item a restricted player may not use.
constexpr uint32_t TEXT_RESTRICTED_USE = 705412;
constexpr uint32_t USE_FLAG_UNRESTRICTED = 0x2;
constexpr uint32_t CONSUMABLE_TYPE_UNLOCK = 10;
// An exclusive bound: unlock types 0 to 9 pass. It is unrelated to the consumable type above,
// which has the same number.
constexpr uint32_t UNLOCK_TYPES = 10;

// Refused for a restricted player unless the kind flags allow it; the
// player is told.
bool RestrictionAllows(const ItemConstDef& def) {
    // Only bit 1 counts: kind flags 3 pass for a restricted player, kind flags 1 do not. As a
    // refusal prints a chat line, callers ask this after their silent checks.
    if (!s_useHost->IsRestricted() || (def.kindFlags & USE_FLAG_UNRESTRICTED))
        return true;
    s_useHost->ShowChatLine(TextEncodeStr(TEXT_RESTRICTED_USE));
    return false;
}

// The first slot of the definition's kind data: the default skin of
// armour, back items and weapons, a gathering tool's appearance record.
const void* KindRecord(const void* itemDef) {
    using namespace ContentSchema;
    if (!itemDef)
        return nullptr;
    // Two arena offsets are followed: the definition's type data slot leads to the kind data, and
    // the skin slot there leads to the record. An offset of 0 or a null range at either step ends
    // in null.
    const uint8_t* slot = ContentArenaRange(ContentArenaOffsetOf(itemDef) + ITEM_TYPE_DATA, 4);
    const uint32_t data = slot ? BytesLoadLe32(slot) : 0;
    const uint8_t* first = data ? ContentArenaRange(data + ITEM_DATA_SKIN, 4) : nullptr;
    const uint32_t target = first ? BytesLoadLe32(first) : 0;
    return target ? ContentArenaRange(target, RECORD_HEADER_BYTES) : nullptr;
}

// A failed read must not yield 0, because armour is item type 0 and the skin would then pass as an
// armour skin. UINT32_MAX matches no item type.
uint32_t SkinType(const void* skin) {
    const uint8_t* field = ContentArenaRange(ContentArenaOffsetOf(skin) + ContentSchema::SKIN_TYPE, 4);
    return field ? BytesLoadLe32(field) : UINT32_MAX;
}

ItMsgUpgrades Upgrades(uint32_t stat, uint32_t primary, uint32_t secondary, const ItMsgInfusions& infusions) {
    return {stat, primary, secondary, infusions};
}

}  // namespace

void ItemCliSetUseHost(IItemUseHost* host) { s_useHost = host ? host : &s_noUseHost; }
// The default host is reported as null, so a caller can save this result and later hand it back to
// ItemCliSetUseHost to restore the same state.
IItemUseHost* ItemCliGetUseHost() { return s_useHost == &s_noUseHost ? nullptr : s_useHost; }

void ItemCliSetCharacterLevelProc(ItemCliCharacterLevelProc proc) { s_characterLevel = proc; }
uint32_t ItemCliGetCharacterLevel() { return s_characterLevel ? s_characterLevel() : 0; }

// Only the kinds with upgrades take the default stats, which their CUpgradeable part is built
// with. A new item type needs a case here, and callers must expect null for one without.
CItem* ItemCliMakeKind(uint32_t itemId, const CharClient::CInvItemDef* invDef, const ItemConstDef& def) {
    using namespace ConstItem;
    const int category = WldMemCategory();
    switch (def.itemType) {
    case ITEM_TYPE_ARMOR:
        return MemNew<CItemArmor>(category, itemId, invDef, def.defaultStats);
    case ITEM_TYPE_BACK:
        return MemNew<CItemBack>(category, itemId, invDef, def.defaultStats);
    case ITEM_TYPE_BAG:
        return MemNew<CItemBag>(category, itemId, invDef);
    case ITEM_TYPE_CONSUMABLE:
        return MemNew<CItemConsumable>(category, itemId, invDef);
    case ITEM_TYPE_CONTAINER:
        return MemNew<CItemContainer>(category, itemId, invDef);
    case 5:
    case 8:
    case ITEM_TYPE_TROPHY:
    case ITEM_TYPE_UPGRADE_COMPONENT:
        return MemNew<CItemStackable>(category, itemId, invDef);
    case ITEM_TYPE_GATHERING:
        return MemNew<CItemGathering>(category, itemId, invDef, def.defaultStats);
    case ITEM_TYPE_GIZMO:
        return MemNew<CItemGizmo>(category, itemId, invDef);
    case ITEM_TYPE_MINI_PET:
        return MemNew<CItemMiniPet>(category, itemId, invDef);
    case 12:
    case ITEM_TYPE_TRAIT_GUIDE:
        return MemNew<CItem>(category, itemId, invDef);
    case ITEM_TYPE_TOOL:
        return MemNew<CItemTool>(category, itemId, invDef);
    case ITEM_TYPE_TRINKET:
        return MemNew<CItemTrinket>(category, itemId, invDef, def.defaultStats);
    case ITEM_TYPE_WEAPON:
        return MemNew<CItemWeapon>(category, itemId, invDef, def.defaultStats);
    default:
        LogPrintfA(LOG_ERROR, "Item %u: No valid case for switch variable 'itemDef->GetItemType()' (%u)", itemId,
                   def.itemType);
        return nullptr;
    }
}

// ---- Stacks ----

void CItemStackable::OnQuantityMsg(const ItMsgSrv710& msg) {
    // Asked through the virtual call, because a container or gizmo whose kind flags lack bit 0
    // answers null. Its quantity message then goes to the base handler.
    if (CStackable* stack = GetStackable())
        stack->ApplyQuantity(msg);
    else
        CItem::OnQuantityMsg(msg);
}

void CItemStackable::OnStackableMsg(const ItMsgSrv721& msg) {
    // Checked before the quantity is stored, so a refused state leaves the old quantity alone. The
    // member is used directly below, so a container or gizmo that does not stack still stores its
    // quantity.
    const ItMsgFullState state{msg.msgId, msg.itemId, msg.itemDefId, msg.flags, msg.guid};
    if (!CheckFullState(state))
        return;
    // The quantity first, as the stack reads its field before the base step;
    // a quantity above the maximum drops the whole message.
    if (!m_stackable.ApplyFullState(msg.msgId, msg.quantity))
        return;
    (void)ApplyFullState(state);
}

bool CItemConsumable::CanUse() const {
    const ItemConstDef& def = GetDef();
    // The level comes first, so a player who is too low gets no chat line about the restriction.
    if (IsLevelTooLow(ItemCliGetCharacterLevel()) || !RestrictionAllows(def))
        return false;
    if (def.consumableType != CONSUMABLE_TYPE_UNLOCK)
        return true;
    // The unlock data comes from content: without it, or of a type no one
    // answers for, the item is not usable.
    if (!DATA_CHECK_OK(def.unlocked, "item %u: unlock", GetId()) ||
        !DATA_CHECK_OK(def.unlockType < UNLOCK_TYPES, "item %u: No valid case for switch variable 'EItemUnlockType': %u",
                       GetId(), def.unlockType))
        return false;
    // Types 0, 3 and 4 are open to other characters too. For one that is not a player's, type 4
    // goes on to the ownership question, while type 7 is refused here.
    const bool playerOnly = def.unlockType != 0 && def.unlockType != 3 && def.unlockType != 4;
    if (playerOnly && !s_useHost->IsPlayerCharacter())
        return false;
    // The checks above ensure that the host is asked only about types 0 to 9 and with a record
    // that is not null.
    return !s_useHost->IsUnlockOwned(def.unlockType, def.unlocked);
}

bool CItemGizmo::CanUse() const {
    // The restriction is asked last, so a gizmo held by its timer or by level is refused without a
    // chat line.
    return IsTimerReleased() && !IsLevelTooLow(ItemCliGetCharacterLevel()) && RestrictionAllows(GetDef());
}

// ---- Bags and tools ----

void CItemBag::OnBagMsg(const ItMsgSrv715& msg) {
    (void)ApplyFullState({msg.msgId, msg.itemId, msg.itemDefId, msg.flags, msg.guid});
}

bool CItemTool::CanUse() const {
    // Unlike consumables and gizmos, a tool does not ask the use host, so the player's restriction
    // plays no part here.
    if (IsBindingRequired(Const::BINDING_TRIGGER_ON_USE) || IsSoulboundWithoutFlag0())
        return false;
    return !IsLevelTooLow(ItemCliGetCharacterLevel());
}

void CItemTool::OnToolMsg(const ItMsgSrv723& msg) {
    if (ApplyFullState({msg.msgId, msg.itemId, msg.itemDefId, msg.flags, msg.guid}))
        m_uses.SetSilently(msg.usesLeft);
}

void CItemTool::OnUsesMsg(const ItMsgSrv729& msg) { m_uses.Apply(msg.usesLeft); }

// ---- Upgradeable kinds ----

void CItemUpgradeable::OnUpgradesMsg(const ItMsgSrv727& msg) {
    (void)m_upgradeable.ApplyUpgradesMsg(
        msg.msgId, Upgrades(msg.statId, msg.upgradePrimary, msg.upgradeSecondary, msg.infusions));
}

void CItemTrinket::OnTrinketMsg(const ItMsgSrv722& msg) {
    const ItMsgFullState state{msg.msgId, msg.itemId, msg.itemDefId, msg.flags, msg.guid};
    if (!CheckFullState(state))
        return;
    // The upgrades go before the base step: if they are refused, the base state is not applied,
    // and RecvFullState destroys an item left without a definition.
    if (m_upgradeable.ApplyFullState(msg.msgId,
                                     Upgrades(msg.statId, msg.upgradePrimary, msg.upgradeSecondary, msg.infusions)))
        (void)ApplyFullState(state);
}

const void* CItemSkinned::GetDefaultSkinDef() const { return KindRecord(GetDefRecord()); }

const void* CItemSkinned::GetSkinDef() const {
    if (const void* skin = GetOverrideSkin())
        return skin;
    return m_skinDef ? m_skinDef : GetDefaultSkinDef();
}

bool CItemSkinned::SetTransmuted(uint32_t msgId, uint32_t skinId) {
    const void* skin = ItemCliFindSkin(skinId);
    // Id 0 is valid and needs no record: the null skin stored then makes GetSkinDef fall back to
    // the default. Any other id without a record is refused and the old skin stays.
    if (!WLD_MSG_CHECK(skin || !skinId, msgId, "skinDef") || !TakesSkin(msgId, skin))
        return false;
    m_skinDef = skin;
    return true;
}

void CItemSkinned::OnTransmuteMsg(const ItMsgSrv726& msg) {
    if (!SetTransmuted(msg.msgId, msg.skinId))
        return;
    // Sent for each accepted message, even when the skin is the one already held, as nothing is
    // compared first.
    Notify(&IItemNotify::OnItemSkinChanged);
    RaiseNotify(8, GetId());
}

bool CItemArmor::TakesSkin(uint32_t msgId, const void* skin) const {
    // A null skin passes, or armour could never drop its transmuted skin. The candidate is tested
    // before it is stored, so a refusal keeps the old one.
    return WLD_MSG_CHECK(!skin || SkinType(skin) == ConstItem::ITEM_TYPE_ARMOR, msgId,
                         "!m_skinDef || m_skinDef->GetType() == Content::ITEM_TYPE_ARMOR");
}

const void* CItemArmor::GetSkinDef() const { return m_skinDef ? m_skinDef : GetDefaultSkinDef(); }

void CItemArmor::OnColorsMsg(const ItMsgSrv707& msg) {
    bool changed = false;
    for (unsigned i = 0; i < ITEM_CLI_DYES; ++i) {
        // The flag gathers over all slots and the loop does not stop early, since later slots must
        // still be stored. Going from 5, 0, 0, 0 to 5, 9, 0, 0 sets it at slot 1 and gives one
        // round of notifications.
        changed |= m_dyes[i] != msg.dyes[i];
        m_dyes[i] = msg.dyes[i];
    }
    if (!changed)
        return;
    Notify(&IItemNotify::OnItemColorsChanged);
    // The inventory tells its listeners: a worn item's colours show.
    RaiseNotify(CharClient::INV_ITEM_NOTIFY_COLORS, GetId());
}

bool CItemSkinned::ApplySkinnedState(const ItMsgFullState& state, uint32_t skinId, const ItMsgUpgrades& upgrades) {
    const void* skin = ItemCliFindSkin(skinId);
    // All of this is tested up front because the result of the base step below is ignored.
    // SetTransmuted would not do here, as it stores the skin before the upgrades are accepted.
    if (!CheckFullState(state) || !WLD_MSG_CHECK(skin || !skinId, state.msgId, "skinDef") ||
        !TakesSkin(state.msgId, skin))
        return false;
    // The upgrades are checked whole before anything is stored.
    if (!m_upgradeable.ApplyFullState(state.msgId, upgrades))
        return false;
    (void)ApplyFullState(state);
    // Stored without the skin notifications that OnTransmuteMsg sends.
    m_skinDef = skin;
    return true;
}

void CItemArmor::OnArmorMsg(const ItMsgSrv713& msg) {
    if (!ApplySkinnedState({msg.msgId, msg.itemId, msg.itemDefId, msg.flags, msg.guid}, msg.skinId,
                           Upgrades(msg.statId, msg.upgradePrimary, msg.upgradeSecondary, msg.infusions)))
        return;
    // Reached only once the shared state is accepted, so a dropped message leaves the dyes as they
    // were.
    for (unsigned i = 0; i < ITEM_CLI_DYES; ++i)
        m_dyes[i] = msg.dyes[i];
}

void CItemBack::OnBackMsg(const ItMsgSrv714& msg) {
    (void)ApplySkinnedState({msg.msgId, msg.itemId, msg.itemDefId, msg.flags, msg.guid}, msg.skinId,
                            Upgrades(msg.statId, msg.upgradePrimary, msg.upgradeSecondary, msg.infusions));
}

void CItemWeapon::OnAnimationIndexMsg(const ItMsgSrv706& msg) {
    if (msg.animationIndex == m_animationIndex)
        return;
    // Stored before the notification, so a listener that reads the index back gets the new value.
    m_animationIndex = msg.animationIndex;
    Notify(&IItemNotify::OnItemAnimationIndexChanged, m_animationIndex);
}

void CItemWeapon::OnWeaponMsg(const ItMsgSrv724& msg) {
    if (!ApplySkinnedState({msg.msgId, msg.itemId, msg.itemDefId, msg.flags, msg.guid}, msg.skinId,
                           Upgrades(msg.statId, msg.upgradePrimary, msg.upgradeSecondary, msg.infusions)))
        return;
    m_animationIndex = msg.animationIndex;
    m_team = msg.team;
}

// ---- Gathering tools ----

const void* CItemGathering::GetDefaultSkinDef() const { return KindRecord(GetDefRecord()); }

void CItemGathering::OnAnimationIndexMsg(const ItMsgSrv706& msg) {
    if (msg.animationIndex == m_animationIndex)
        return;
    m_animationIndex = msg.animationIndex;
    Notify(&IItemNotify::OnItemAnimationIndexChanged, m_animationIndex);
}

void CItemGathering::OnGatheringMsg(const ItMsgSrv716& msg) {
    // The message carries no upgrades, so the upgrade part is left untouched here.
    if (!ApplyFullState({msg.msgId, msg.itemId, msg.itemDefId, msg.flags, msg.guid}))
        return;
    m_uses.SetSilently(msg.usesLeft);
    m_animationIndex = msg.animationIndex;
}

void CItemGathering::OnUsesMsg(const ItMsgSrv729& msg) {
    // A tool with unlimited uses answers null, so its change message goes to the base handler and
    // the stored count stays.
    if (CUses* uses = GetUses())
        uses->Apply(msg.usesLeft);
    else
        CItem::OnUsesMsg(msg);
}

}  // namespace ItemClient
