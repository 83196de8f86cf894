#pragma once
// The item tooltip: the content frame a panel shows while the pointer
// rests on an item or an item definition. A vertical stack of sections
// (the name row with the icon, the equipped note, value, binding, durations,
// notes, the footer) around a numbered run of body lines (stats compared
// with what is equipped, upgrades, the type line, the description). It
// follows the item it shows and rebuilds when the item changes.
//
// Every panel fills one ItemToolTipCreateParams, hands it to TtItemProc
// (or to the comparison tooltip, TtItemComparisonProc, which puts the
// equipped items it would replace beside it) as the frame's create
// parameter, and releases it once the create call returned:
//
//   ItemToolTipCreateParams params;
//   params.Init(item, nullptr);
//   CtlTooltipCreate(parent, code, CtlTooltipContent{0, TtItemComparisonProc, &params});
//   params.Release();
//
// The character side (the controlled character, its equipment and what it
// may use) comes through ITtItemEnv; the game's reads the character
// context. Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/TextFormat.h"
#include "Vara/World/Item/ItemConst.h"

namespace ItemClient {
class CItem;
}

namespace Ui {
class IIsItemCharacter;
}

namespace ToolTip {

// Create flags; values not listed do nothing here.
enum : uint32_t {
    ITEM_TOOL_TIP_FLAG_CURRENTLY_EQUIPPED = 0x1,
    ITEM_TOOL_TIP_FLAG_COMPACT = 0x2,
    ITEM_TOOL_TIP_FLAG_NO_ICON = 0x4,
    ITEM_TOOL_TIP_FLAG_NO_VALUE = 0x8,
    ITEM_TOOL_TIP_FLAG_NO_NAME = 0x10,
    ITEM_TOOL_TIP_FLAG_NO_WEAPON_NOTE = 0x40,
    ITEM_TOOL_TIP_FLAG_NAME_ONLY = 0x80,
    ITEM_TOOL_TIP_FLAG_IGNORE_UPGRADES = 0x100,
    ITEM_TOOL_TIP_FLAG_NO_BINDING = 0x200,
    ITEM_TOOL_TIP_FLAG_PREVIEW = 0x400,
    ITEM_TOOL_TIP_FLAG_NO_COLLECTIBLE = 0x800,
    ITEM_TOOL_TIP_FLAG_NO_FLAG_NOTE = 0x1000,
    ITEM_TOOL_TIP_FLAG_NO_DESCRIPTION_DETAIL = 0x2000,
    ITEM_TOOL_TIP_FLAG_SHOW_BASE_NAME = 0x4000,
    ITEM_TOOL_TIP_FLAG_FOOTER_PLAIN = 0x10000,
};

}  // namespace ToolTip

// The create parameter of the item tooltip and of the comparison tooltip.
// Records are content records (item definitions, skins, stat sets); the
// three texts are coded text, empty for none.
struct ItemToolTipCreateParams {
    TArray<const void*> compareList;  // definitions the body compares against (at most 2 used)
    uint32_t count = 1;               // the stack count of a definition-only tooltip
    uint32_t flags = 0;
    ItemClient::CItem* item = nullptr;
    const void* itemDef = nullptr;  // shown when there is no item
    const void* skinDef = nullptr;  // applied skin when there is no item
    const void* statDef = nullptr;  // overrides the item's stat set
    const void* suffixUpgradePrimary = nullptr;
    const void* suffixUpgradeSecondary = nullptr;
    TArray<char16_t> nameText;
    TArray<char16_t> descriptionText;
    TArray<char16_t> noteText;
    uint32_t footerTextId = 0;
    const uint64_t* duration = nullptr;  // milliseconds, a time line when given

    // Empties the record and names the item (or, without one, the definition).
    void Init(ItemClient::CItem* shownItem, const void* shownDef);
    // A definition's tooltip with a time line: the definition, the skin it
    // wears, the duration (read when the tooltip is made) and the flags.
    void InitWithDuration(const void* shownDef, const void* shownSkin, const uint64_t* shownDuration,
                          uint32_t shownFlags);
    void Release();
    // A full copy (the texts and the compare list duplicated).
    void CopyFrom(const ItemToolTipCreateParams& other);
};

// Child codes of the item tooltip.
enum TtItemChild : uint32_t {
    TT_ITEM_CHILD_VALUE = 0,
    TT_ITEM_CHILD_APPEARANCE_HIDDEN = 1,
    TT_ITEM_CHILD_CONSUMABLE_FACT = 2,
    TT_ITEM_CHILD_CALLER_SECTION = 3,
    TT_ITEM_CHILD_STATE = 4,
    TT_ITEM_CHILD_MATERIAL_COUNTER = 5,
    TT_ITEM_CHILD_UNLOCK_COUNTER = 6,
    TT_ITEM_CHILD_EQUIPPED = 7,
    TT_ITEM_CHILD_BODY_FIRST = 8,
    TT_ITEM_CHILD_BASE_NAME = 1009,
    TT_ITEM_CHILD_NAME = 1010,
    TT_ITEM_CHILD_TIME_LEFT = 1011,
    TT_ITEM_CHILD_STAT_CHOICE = 1012,
    TT_ITEM_CHILD_BINDING = 1013,
    TT_ITEM_CHILD_CONSUMABLE_HINT = 1014,
    TT_ITEM_CHILD_FLAG_NOTE = 1015,
    TT_ITEM_CHILD_WEAPON_NOTE = 1016,
    TT_ITEM_CHILD_SALVAGE_TEXT = 1017,
    TT_ITEM_CHILD_SALVAGE_COST = 1018,
    TT_ITEM_CHILD_NOTE = 1019,
    TT_ITEM_CHILD_FOOTER = 1020,
    TT_ITEM_CHILD_DURATION = 1021,
};

enum TtItemMsg : uint32_t {
    TT_ITEM_MSG_GET_EQUIPPED_HEIGHT = 77,  // out: float, the equipped note's line height (0 without it)
    TT_ITEM_MSG_SET_COMPARE_ITEM = 78,     // in: the client item to compare with alone
};

constexpr float TT_ITEM_ICON_SIZE = 32;
constexpr float TT_ITEM_ICON_GAP = 5;
constexpr uint32_t TT_ITEM_ATTRIBUTES = 11;
constexpr uint32_t TT_ITEM_COMPARE_MAX = 2;
// The tooltip frame styles the sections test: no sell value (buy side), no
// preview note.
constexpr uint32_t TT_ITEM_STYLE_NO_VALUE = 512;
constexpr uint32_t TT_ITEM_STYLE_NO_PREVIEW_NOTE = 1024;

// Equipment slots the weapon rules name.
enum : uint32_t {
    TT_SLOT_AQUATIC_MAIN = 24,
    TT_SLOT_MAIN_A = 29,
    TT_SLOT_OFF_A = 30,
    TT_SLOT_MAIN_B = 31,
    TT_SLOT_OFF_B = 32,
    TT_EQUIP_SLOTS = 60,
};

// What the tooltips ask of the game about the controlled character.
class ITtItemEnv {
public:
    // The character's answers (level, usability); null without a
    // controlled player character.
    virtual const Ui::IIsItemCharacter* Character() = 0;
    virtual TextCoded CharacterName() = 0;
    // The item in equipment slot 0 to 59, null for none.
    virtual ItemClient::CItem* EquippedItem(uint32_t slot) = 0;
    // The equipment slot the item is in, TT_EQUIP_SLOTS when it is not
    // equipped by the controlled character.
    virtual uint32_t EquipSlotOf(const ItemClient::CItem* item) = 0;
    // Whether the definition may go into the slot (the equip rules say yes
    // or refuse only for the slot being taken).
    virtual bool Fits(const void* itemDef, uint32_t slot) = 0;
    // The main-hand and off-hand slots of the selected land set, and the
    // main-hand slot of the selected underwater set.
    virtual uint32_t SelectedMainSlot() = 0;
    virtual uint32_t SelectedOffSlot() = 0;
    virtual uint32_t SelectedAquaticSlot() = 0;
    // The owner name of a character-bound item, null when unknown.
    virtual const char16_t* BindingOwnerName(const ItemClient::CItem* item) = 0;

protected:
    ~ITtItemEnv() = default;
};
// The game's (null restores it).
void TtItemSetEnv(ITtItemEnv* env);
ITtItemEnv& TtItemEnv();

void TtItemProc(const FrameMsgHeader* hdr, void* in, void* out);
void TtItemComparisonProc(const FrameMsgHeader* hdr, void* in, void* out);
// An item chat link's tooltip content: create param the link's
// CtlDataLinkObject; the item tooltip of what it names, nothing without.
void TtItemLinkProc(const FrameMsgHeader* hdr, void* in, void* out);
// The upgrade slot line of the body: create param a TtItemUpgradeSlotParams.
void TtItemUpgradeSlotProc(const FrameMsgHeader* hdr, void* in, void* out);
struct TtItemUpgradeSlotParams {
    const void* upgradeDef;  // null: an empty slot
    uint32_t slotKind;
};

// The equipped items an item would replace: the item itself when it is
// equipped, else those of its definition.
void TtItemGetComparableEquippedItems(const ItemClient::CItem* item, TArray<ItemClient::CItem*>* outItems);
void TtItemGetComparableEquippedItemsForDef(const void* itemDef, TArray<ItemClient::CItem*>* outItems);

// The comparison tooltip's layouts, from where the pointer stands in the
// frame (local coordinates, y up): 0 left-bottom, 1 right-bottom, 2 left-top,
// 3 right-top. The column of equipped items stands on the other side.
enum : uint32_t { TT_COMPARE_LAYOUTS = 4 };
uint32_t TtItemComparisonLayout(Coord2f pointer, Coord2f frameSize);

// The body's attribute lines of an item of these values against the sum of
// the compared ones: one coded line per attribute this item has.
struct TtItemAttributeLine {
    uint32_t attribute;
    TextCoded text;
};
unsigned TtItemAttributeLines(const int32_t values[TT_ITEM_ATTRIBUTES], const int32_t* const* compared,
                              unsigned comparedCount, bool canEquip, TtItemAttributeLine out[TT_ITEM_ATTRIBUTES]);
// The duration line's literal ("%2i:%02i:%02i"; a year and more in days).
void TtItemFormatDuration(uint64_t milliseconds, char16_t* out, unsigned chars);
