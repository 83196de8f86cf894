// Handlers of the inventory, core stats, endurance, health and death-penalty
// messages: each finds the character and its component (a missing one drops
// the message with its check text), then hands the record to the
// component's apply function. Creation and destruction rows act on the
// character itself.

#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliInvApply.h"
#include "Vara/Char/Cli/CharCliMsgInt.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliPlayer.h"

using namespace CharClient;

namespace {

// A component's refusal has been logged by its check; the message is
// counted as dropped.
bool InvApplied(uint32_t msgId, bool applied) {
    // The return value is true whether or not the change was applied, so it carries no outcome; a
    // refusal shows only in the drop report.
    if (!applied)
        CharMsgDrop(msgId, "refused by the component");
    return true;
}

// A null character passes through without a report, because the caller's lookup has already logged
// it or left it out on purpose. One lookup therefore yields at most one report, either for the
// character or for the inventory.
CInventory* InventoryOf(uint32_t msgId, CCharacter* character) {
    if (!character)
        return nullptr;
    CInventory* inventory = character->GetInventory();
    if (!inventory)
        CharMsgDrop(msgId, "inventory");
    return inventory;
}

// The inventory of the character of an agent id; silent: an absent
// character is dropped without a report.
CInventory* InvTarget(uint32_t msgId, uint32_t agentId, bool silent = false) {
    // The silent flag covers the character lookup alone. A character that exists but has no
    // inventory is still reported by InventoryOf, even on a silent row.
    CCharacter* character =
        silent ? CharClientContext()->CharacterGet(agentId) : CharMsgCharacter(msgId, agentId);
    return InventoryOf(msgId, character);
}

// Finds the target of messages that act on the controlled character instead of one named by agent
// id. With finalized set, a character whose creation is not finalized counts as missing and is
// reported with the same text, "character".
CInventory* ControlledInventory(uint32_t msgId, bool finalized = false) {
    CCharacter* character = CharClientContext()->GetControlledCharacter();
    // The null test has to come first, since IsFinalized is called through the pointer.
    if (!character || (finalized && !character->IsFinalized())) {
        CharMsgDrop(msgId, "character");
        return nullptr;
    }
    return InventoryOf(msgId, character);
}

IItemContext& Items() {
    // An inventory exists only with an item context.
    IItemContext* items = CharCliGetItemContext();
    // The assertion relies on callers asking for the items only after an inventory was found, as
    // the handlers below do; calling this ahead of the lookup would break that rule.
    ASSERT(items);
    return *items;
}

// The lookup has two steps with a check text for each: CharMsgCharacter reports a missing
// character, and only a character without core stats is reported here. Callers get null in both
// cases and need no report of their own.
CCoreStats* CoreStatsOf(uint32_t msgId, uint32_t agentId) {
    CCharacter* character = CharMsgCharacter(msgId, agentId);
    if (!character)
        return nullptr;
    CCoreStats* stats = character->GetCoreStats();
    if (!stats)
        CharMsgDrop(msgId, "coreStats");
    return stats;
}

// Works like CoreStatsOf for the endurance component. The component exists only between its create
// and destroy messages (173 and 174), so null is a normal answer that callers have to test.
CEndurance* EnduranceOf(uint32_t msgId, uint32_t agentId) {
    CCharacter* character = CharMsgCharacter(msgId, agentId);
    if (!character)
        return nullptr;
    CEndurance* endurance = character->GetEndurance();
    if (!endurance)
        CharMsgDrop(msgId, "endurance");
    return endurance;
}

// The text "m_health" is also what the destroy handler 189 reports, so only the message id in the
// log tells the two apart.
CHealth* HealthOf(uint32_t msgId, uint32_t agentId) {
    CCharacter* character = CharMsgCharacter(msgId, agentId);
    if (!character)
        return nullptr;
    CHealth* health = character->GetHealth();
    if (!health)
        CharMsgDrop(msgId, "m_health");
    return health;
}

// ---- Inventory rows ----

// The row of a message whose target is the inventory of the character it
// names; the body sees m (the record) and inv.
#define INV_ROW(id, silent, body)                                     \
    bool RecvInv##id(void*, const void* record) {                     \
        const auto& m = CharMsgRecord<CharMsgSrv##id>(record);        \
        if (CInventory* inv = InvTarget(id, m.agentId, silent)) {     \
            body;                                                     \
        }                                                             \
        return true;                                                  \
    }

// The number of a row becomes the function name, the record type and the id in the drop reports,
// so all three stay in step. Rows wrapped in InvApplied report a refusal; the bare ones (216, 217,
// 219, 220 and 232) have no result that is looked at. Row 218 only looks up its target, and the
// cast to void keeps inv from counting as unused. A new row also needs its entry in the table at
// the end, or the function is never reached.
INV_ROW(202, false, InvApplied(202, ApplyAddToInventory(*inv, Items(), m)))
INV_ROW(204, false, InvApplied(204, ApplyAddToOverflow(*inv, Items(), m)))
INV_ROW(205, false, InvApplied(205, ApplyAddToQuickslot(*inv, Items(), m)))
INV_ROW(211, false, InvApplied(211, ApplyRemoveBag(*inv, Items(), m)))
INV_ROW(214, false, InvApplied(214, ApplyAddToEquipment(*inv, Items(), m)))
INV_ROW(215, false, InvApplied(215, ApplyPlaceItem(*inv, Items(), m)))
INV_ROW(216, true, ApplyServerValueA(*inv, m))
INV_ROW(217, true, ApplyInventoryTimerPeriod(*inv, m))
INV_ROW(218, true, (void)inv)
INV_ROW(219, true, ApplyToggleInventoryTimer(*inv, m))
INV_ROW(220, true, ApplyToggleLootEffect(*inv, m))
INV_ROW(221, false, InvApplied(221, ApplyRemoveItem(*inv, Items(), m)))
INV_ROW(222, true, InvApplied(222, ApplyAccountSlotCount(*inv, m)))
INV_ROW(223, false, InvApplied(223, ApplyActiveOutfit(*inv, m)))
INV_ROW(224, false, InvApplied(224, ApplyGatheringSlot(*inv, m)))
INV_ROW(225, false, InvApplied(225, ApplyActiveWeaponSet(*inv, m)))
INV_ROW(226, false, InvApplied(226, ApplySetBag(*inv, Items(), m)))
INV_ROW(227, false, InvApplied(227, ApplyBagSlotCount(*inv, m)))
INV_ROW(228, false, InvApplied(228, ApplyUnlockBits(*inv, m)))
INV_ROW(229, false, InvApplied(229, ApplySelectedWeaponSet(*inv, m)))
INV_ROW(230, false, InvApplied(230, ApplySharedSlotCount(*inv, m)))
INV_ROW(231, false, InvApplied(231, ApplyInventorySlotCount(*inv, m)))
INV_ROW(232, false, ApplyServerValueC(*inv, m))
INV_ROW(233, false, InvApplied(233, ApplyContainerItem(*inv, Items(), m)))
INV_ROW(234, false, InvApplied(234, ApplyEquipBag(*inv, Items(), m)))
INV_ROW(235, false, InvApplied(235, ApplySwapItems(*inv, Items(), m)))
INV_ROW(236, false, InvApplied(236, ApplyRemoveFromEquipment(*inv, Items(), m)))
INV_ROW(237, false, InvApplied(237, ApplyUnequipBag(*inv, m)))
INV_ROW(238, false, InvApplied(238, ApplyItemDefReceived(*inv, Items(), m)))

#undef INV_ROW

bool RecvInv203(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv203>(record);
    // The signal goes to the controlled character, which need not be finalized here.
    if (CInventory* inv = ControlledInventory(203))
        InvApplied(203, ApplyItemSignal(*inv, Items(), m));
    return true;
}

bool RecvInv206(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv206>(record);
    // The player is only a gate: its pointer is not used, but without a controlled player the item
    // is dropped with a report. The item itself goes to the character named by the record.
    if (!CharMsgControlledPlayer(206, true))
        return true;
    if (CInventory* inv = InvTarget(206, m.agentId))
        ApplyItemReceived(*inv, Items(), m);
    return true;
}

bool RecvInv207(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv207>(record);
    // The list goes to the character the controlled player owns, reached through the player and
    // not through the context's controlled character. Player, character and inventory are tested
    // in that order, and the first one missing is the one reported.
    CPlayer* player = CharMsgControlledPlayer(207, true);
    if (!player)
        return true;
    CCharacter* owned = player->GetCharOwned();
    if (!owned)
        return CharMsgDrop(207, "character");
    if (CInventory* inv = InventoryOf(207, owned))
        InvApplied(207, ApplyItemList(*inv, Items(), m));
    return true;
}

bool RecvInv208(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv208>(record);
    // The test for a character comes first in the condition, so a missing one, already reported by
    // the lookup, does not get a second report as a failed creation.
    if (CCharacter* character = CharMsgCharacter(208, m.agentId); character && !character->CreateInventory())
        CharMsgDrop(208, "inventory");
    return true;
}

bool RecvInv209(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv209>(record);
    if (CCharacter* character = CharMsgCharacter(209, m.agentId)) {
        // The listeners are told that the inventory is ready, so one has to exist by now. Message
        // 208 must therefore come before this one; otherwise nobody is notified.
        if (!character->GetInventory())
            return CharMsgDrop(209, "m_inventory");
        character->Notify(&ICharacterNotify::OnInventoryReady);
    }
    return true;
}

bool RecvInv210(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv210>(record);
    // Destroying an inventory that cannot be destroyed is reported under "m_inventory", the same
    // text message 209 uses for a missing one.
    if (CCharacter* character = CharMsgCharacter(210, m.agentId); character && !character->DestroyInventory())
        CharMsgDrop(210, "m_inventory");
    return true;
}

bool RecvInv212(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv212>(record);
    // This is the one handler here that asks for a finalized character, so a container opened
    // before message 136 has finalized the character is dropped.
    if (CInventory* inv = ControlledInventory(212, true))
        InvApplied(212, ApplyOpenContainer(*inv, Items(), m));
    return true;
}

bool RecvInv213(void*, const void*) {
    // The record is not read: the arrival of the message is all it says.
    if (CInventory* inv = ControlledInventory(213))
        ApplyInventoryAck(*inv);
    return true;
}

bool RecvInv438(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv438>(record);
    if (CInventory* inv = ControlledInventory(438))
        InvApplied(438, ApplyStoreItemDialog(*inv, Items(), m));
    return true;
}

// ---- Core stats ----

bool RecvStats146(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv146>(record);
    CCharacter* character = CharMsgCharacter(146, m.agentId);
    if (!character)
        return true;
    // A null result means the stats could not be created. The handler stops there, so values
    // already held are not overwritten by this message.
    CCoreStats* stats = character->CreateCoreStats();
    if (!stats)
        return CharMsgDrop(146, "!m_coreStats");
    // The values go in before the notification, so listeners that read the stats from
    // OnCoreStatsReady find them filled. Swapping the two lines would show them the state from
    // before the message.
    ApplyFullCoreStats(*stats, m);
    character->Notify(&ICharacterNotify::OnCoreStatsReady);
    return true;
}

bool RecvStats147(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv147>(record);
    CCharacter* character = CharMsgCharacter(147, m.agentId);
    if (!character)
        return true;
    // Message 147 creates the component just as 146 does and differs only in the record it is
    // filled from. A character gets its stats from one or the other: whichever finds creation
    // refused is dropped.
    CCoreStats* stats = character->CreateCoreStats();
    if (!stats)
        return CharMsgDrop(147, "!m_coreStats");
    ApplyShortCoreStats(*stats, m);
    character->Notify(&ICharacterNotify::OnCoreStatsReady);
    return true;
}

bool RecvStats148(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv148>(record);
    // After this, rows 149 to 157 are dropped with "coreStats" until message 146 or 147 creates
    // the component again.
    if (CCharacter* character = CharMsgCharacter(148, m.agentId); character && !character->DestroyCoreStats())
        CharMsgDrop(148, "m_coreStats");
    return true;
}

// The second argument is the name of an apply function that takes the stats and the record and
// whose result converts to bool; false is reported as a refusal. These rows have no silent form,
// so a missing character is always logged.
#define STATS_ROW(id, apply)                                   \
    bool RecvStats##id(void*, const void* record) {            \
        const auto& m = CharMsgRecord<CharMsgSrv##id>(record); \
        if (CCoreStats* stats = CoreStatsOf(id, m.agentId))    \
            InvApplied(id, apply(*stats, m));                  \
        return true;                                           \
    }

STATS_ROW(149, ApplyAppearance)
STATS_ROW(150, ApplyBonusExperience)
STATS_ROW(151, ApplyEarnedAttribute)
STATS_ROW(152, ApplyLevel)
STATS_ROW(153, ApplyEffectiveAttribute)
STATS_ROW(154, ApplySidekickLevel)
STATS_ROW(155, ApplyExperience)
STATS_ROW(156, ApplyCoreFloats)
STATS_ROW(157, ApplyProfession)

#undef STATS_ROW

// ---- Death penalty, endurance, health ----

bool RecvStats168(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv168>(record);
    // The death penalty has no create or destroy message in this table, so it is taken from the
    // character directly, and the apply function gives no result to report.
    if (CCharacter* character = CharMsgCharacter(168, m.agentId))
        ApplyDeathPenalty(character->GetDeathPenalty(), m);
    return true;
}

bool RecvStats173(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv173>(record);
    // Unlike the inventory, endurance is created with its starting values, so no separate message
    // has to fill it first.
    if (CCharacter* character = CharMsgCharacter(173, m.agentId);
        character && !character->CreateEndurance(m.a, m.b, m.c))
        CharMsgDrop(173, "!m_endurance");
    return true;
}

bool RecvStats174(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv174>(record);
    if (CCharacter* character = CharMsgCharacter(174, m.agentId); character && !character->DestroyEndurance())
        CharMsgDrop(174, "m_endurance");
    return true;
}

bool RecvStats175(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv175>(record);
    // A change of points can be refused and is then reported, while the maximums in message 176
    // are applied without a result.
    if (CEndurance* endurance = EnduranceOf(175, m.agentId))
        InvApplied(175, ApplyEndurancePoints(*endurance, m));
    return true;
}

bool RecvStats176(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv176>(record);
    if (CEndurance* endurance = EnduranceOf(176, m.agentId))
        ApplyEnduranceMaximums(*endurance, m);
    return true;
}

bool RecvStats186(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv186>(record);
    // The target's health is looked up before the source agent, so when both are missing the log
    // names the target.
    CHealth* health = HealthOf(186, m.agentId);
    if (!health)
        return true;
    // A source id of 0 means the change has no source and passes. Any other id must belong to a
    // known agent: with id 57 and no such agent, the message is dropped and the health stays as it
    // was.
    if (m.sourceAgentId && !AgentGet(m.sourceAgentId))
        return CharMsgDrop(186, "sourceAgent");
    InvApplied(186, ApplyHealthChange(*health, m));
    return true;
}

bool RecvStats187(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv187>(record);
    // HealthOf is not used here because missing health is no error for this message: the character
    // creates the component or updates the one it has.
    if (CCharacter* character = CharMsgCharacter(187, m.agentId))
        InvApplied(187, character->CreateOrUpdateHealth(HealthValuesOf(m), m.lifeState));
    return true;
}

bool RecvStats188(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv188>(record);
    // In contrast to 187, the health must already exist; this message does not create it.
    if (CHealth* health = HealthOf(188, m.agentId))
        InvApplied(188, ApplyHealthValues(*health, m));
    return true;
}

bool RecvStats189(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv189>(record);
    if (CCharacter* character = CharMsgCharacter(189, m.agentId); character && !character->DestroyHealth())
        CharMsgDrop(189, "m_health");
    return true;
}

bool RecvStats190(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv190>(record);
    if (CHealth* health = HealthOf(190, m.agentId))
        InvApplied(190, ApplyHealthMaximums(*health, m));
    return true;
}

bool RecvStats191(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv191>(record);
    if (CHealth* health = HealthOf(191, m.agentId))
        InvApplied(191, ApplyHealthRegen(*health, m));
    return true;
}

}  // namespace

// The id beside each function must be the one the function was written for. The handlers cast the
// untyped record to their own type without a check, so a wrong pairing would read one message's
// bytes as another's.
const CharMsgHandlerEntry g_charMsgInvHandlers[] = {
    {146, &RecvStats146}, {147, &RecvStats147}, {148, &RecvStats148}, {149, &RecvStats149},
    {150, &RecvStats150}, {151, &RecvStats151}, {152, &RecvStats152}, {153, &RecvStats153},
    {154, &RecvStats154}, {155, &RecvStats155}, {156, &RecvStats156}, {157, &RecvStats157},
    {168, &RecvStats168}, {173, &RecvStats173}, {174, &RecvStats174}, {175, &RecvStats175},
    {176, &RecvStats176}, {186, &RecvStats186}, {187, &RecvStats187}, {188, &RecvStats188},
    {189, &RecvStats189}, {190, &RecvStats190}, {191, &RecvStats191},
    {202, &RecvInv202},   {203, &RecvInv203},   {204, &RecvInv204},   {205, &RecvInv205},
    {206, &RecvInv206},   {207, &RecvInv207},   {208, &RecvInv208},   {209, &RecvInv209},
    {210, &RecvInv210},   {211, &RecvInv211},   {212, &RecvInv212},   {213, &RecvInv213},
    {214, &RecvInv214},   {215, &RecvInv215},   {216, &RecvInv216},   {217, &RecvInv217},
    {218, &RecvInv218},   {219, &RecvInv219},   {220, &RecvInv220},   {221, &RecvInv221},
    {222, &RecvInv222},   {223, &RecvInv223},   {224, &RecvInv224},   {225, &RecvInv225},
    {226, &RecvInv226},   {227, &RecvInv227},   {228, &RecvInv228},   {229, &RecvInv229},
    {230, &RecvInv230},   {231, &RecvInv231},   {232, &RecvInv232},   {233, &RecvInv233},
    {234, &RecvInv234},   {235, &RecvInv235},   {236, &RecvInv236},   {237, &RecvInv237},
    {238, &RecvInv238},   {438, &RecvInv438},
};
// The count follows the array by itself, 61 entries at present. It has to be computed here,
// because the header declares the array without a size and sizeof would not compile there.
const unsigned g_charMsgInvHandlerCount = sizeof g_charMsgInvHandlers / sizeof g_charMsgInvHandlers[0];
