#pragma once
// The small right-click menus built on the context-menu base:
// - the commander menu a squad commander's marker opens (join the
//   commander's squad);
// - the pet menu the pet's portrait opens (the pet kennel);
// - CmItemDef, on an item definition the player need not own (preview);
// - CmCrafting, on a recipe's item in the crafting panel (notifications 3,
//   4 and 5 from the menu's own frame to the opening panel);
// - CmSubgroup, on a squad subgroup (the subgroup's and every subgroup's
//   squad flag).
//
// Client context thread only.

#include <cstdint>

#include "Vara/Ui/Widgets/ContextMenu/CmInt.h"

namespace Ui {

// ---- commander ----

constexpr uint32_t CM_COMMANDER_TEXT = 29863, CM_COMMANDER_TOOLTIP = 690583;
constexpr uint32_t CM_COMMANDER_STYLE = 0x35;

void CmCommanderProc(const FrameMsgHeader* hdr, void* in, void* out);

// What the commander menu asks of the game: whether the commander's squad
// refuses the player (the commander's character is known and its squad
// test fails), and the request to join it. Each may be null: nothing
// refuses, and the choice is only logged.
struct CmCommanderServices {
    bool (*refuses)(uint32_t agentId) = nullptr;
    void (*joinSquad)(uint32_t agentId) = nullptr;
};
void CmCommanderSetServices(const CmCommanderServices& services);

class CmCommander final : public CtlInstanceBase, private IContextMenuEntryNotify {
public:
    static constexpr FrameProc FRAME_PROC = CmCommanderProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    // The commander's agent (not 0). Shows the entry unless the player is
    // in a squad, greyed with its tooltip when the squad refuses.
    void SetCommander(uint32_t agentId);
    uint32_t GetCommander() const { return m_agentId; }

    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override { ContextMenuMeasureEntries(m_frameId, record); }
    void OnArrange(FrameArrangeRecord* record) override { ContextMenuArrangeEntries(m_frameId, record); }
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void OnEntryHover(uint32_t, bool) override {}
    void OnEntryClick(uint32_t entryId) override;

    uint32_t m_agentId = 0;
};

// Closes an older menu of that code, opens one on the commander and places it.
uint32_t CmCommanderOpen(uint32_t parentId, uint32_t childCode, uint32_t agentId, Coord2f point);
CmCommander* CmCommanderGet(uint32_t frameId);

// ---- pet ----

constexpr uint32_t CM_PET_TEXT = 46311;
// The kennel dialog and the dialog manager's request that opens it.
constexpr uint32_t CM_PET_KENNEL_DIALOG = 49, CM_PET_KENNEL_SLOT = 63;
// The create parameter word.
constexpr uint32_t CM_PET_SHOW = 0x1, CM_PET_DISABLED = 0x2;

void CmRangerPetProc(const FrameMsgHeader* hdr, void* in, void* out);
// Closes an older menu of that code, opens the pet menu with its one entry
// (the kennel, asked of the dialog manager) and places it at the point.
uint32_t CmRangerPetOpen(uint32_t parentId, uint32_t childCode, Coord2f point);

// ---- item definition ----

constexpr uint32_t CM_ITEM_DEF_TEXT = 101928;
// The definitions the preview takes: items and skins.
constexpr uint32_t CM_ITEM_DEF_TYPE_ITEM = 25, CM_ITEM_DEF_TYPE_OTHER = 49;
// The dialog manager's preview of each in the item preview window.
constexpr uint32_t CM_ITEM_DEF_SLOT_ITEM = 59, CM_ITEM_DEF_SLOT_SKIN = 57;

void CmItemDefProc(const FrameMsgHeader* hdr, void* in, void* out);
// The definition's record and content type. A record of another type gets
// no entry (the menu then shows nothing and goes).
uint32_t CmItemDefOpen(uint32_t parentId, uint32_t childCode, Coord2f point, const void* definition,
                       uint32_t contentType);

// ---- crafting ----

constexpr uint32_t CM_CRAFTING_TEXT_0 = 48217, CM_CRAFTING_TEXT_1 = 222892, CM_CRAFTING_TEXT_2 = 101928;
// What decides the entries, as the crafting panel knows them.
struct CmCraftingFacts {
    bool definitionCraftable = false;  // the item module's definition check
    bool levelAllows = false;          // level restriction 31 met
    bool usable = false;               // the controlled character can use it
    bool withEntry0 = false;           // the opener asks for entry 0
};
void CmCraftingProc(const FrameMsgHeader* hdr, void* in, void* out);
uint32_t CmCraftingOpen(uint32_t parentId, uint32_t childCode, Coord2f point, const CmCraftingFacts& facts);

// The embedded entry list of the item and crafting menus.
constexpr uint32_t CM_ITEM_CHILD_LIST = 0;

// ---- subgroup ----

constexpr uint32_t CM_SUBGROUP_TEXTS[4] = {637097, 638138, 638313, 637144};
constexpr uint32_t CM_SUBGROUP_ALL = 15;
constexpr uint32_t CM_SUBGROUP_ACCOUNT_FLAG = 32;

void CmSubgroupProc(const FrameMsgHeader* hdr, void* in, void* out);

class CmSubgroup final : public CtlInstanceBase, private IContextMenuEntryNotify {
public:
    static constexpr FrameProc FRAME_PROC = CmSubgroupProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    // −1: no subgroup (only the every-subgroup entries). The menu goes at
    // once when no entry qualifies.
    void SetSubgroup(int32_t subgroup);
    int32_t GetSubgroup() const { return m_subgroup; }

    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override { ContextMenuMeasureEntries(m_frameId, record); }
    void OnArrange(FrameArrangeRecord* record) override { ContextMenuArrangeEntries(m_frameId, record); }
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void OnEntryHover(uint32_t, bool) override {}
    void OnEntryClick(uint32_t entryId) override;

    int32_t m_subgroup = -1;
};

// Which subgroup entries qualify (bit per entry 0-3) for the base
// condition and the two flags.
uint32_t CmSubgroupEntries(bool base, int32_t subgroup, bool subgroupFlag, bool allFlag);
CmSubgroup* CmSubgroupGet(uint32_t frameId);

}  // namespace Ui
