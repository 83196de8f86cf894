// The action table, the default key map and the display texts of binds.

#include "Vara/World/Input/IbConst.h"

#include <array>
#include <iterator>

#include "Core/Basics/Assert.h"

namespace InputBinding {
namespace {

// Turns actions, keys and binds into names, stored numbers and display text, and builds the
// default definitions at compile time. BuildDefaults gives each action id its group and category
// from fixed id ranges, then lays the listed default binds over the unbound ones; the result is
// the table IbDefaultActions hands out. The name table is indexed by the same ids, so its order,
// the ranges in GroupOf and CategoryOf and the ids in the default key map have to change together.
// Text is put together from pieces: modifiers first, then the button or key, with the separator
// chosen by the style.
struct ActionName {
    const char16_t* name;
    uint32_t stored;  // ACTION_PACKED_NONE when never saved
};

// By action id. The stored ids number the actions in the order they were
// introduced, so the packs of every client version agree on them.
constexpr ActionName s_actionNames[INPUT_ACTIONS] = {
    {u"MoveForward", 0},
    {u"MoveBackward", 1},
    {u"MoveLeft", 2},
    {u"MoveRight", 3},
    {u"MoveTurnLeft", 4},
    {u"MoveTurnRight", 5},
    {u"MoveDodge", 6},
    {u"MoveAutoRun", 7},
    {u"MoveWalk", 8},
    {u"MoveJump", 9},
    {u"MoveSwimUp", 10},
    {u"MoveSwimDown", 11},
    {u"MoveAboutFace", 12},
    {u"MoveDeployGlider", 77},
    {u"CameraFree", 13},
    {u"CameraZoomIn", 14},
    {u"CameraZoomOut", 15},
    {u"CameraReverse", 16},
    {u"CameraActionMode", 78},
    {u"CameraActionModeDisable", 114},
    {u"SkillWeaponSwap", 17},
    {u"SkillWeapon1", 18},
    {u"SkillWeapon2", 19},
    {u"SkillWeapon3", 20},
    {u"SkillWeapon4", 21},
    {u"SkillWeapon5", 22},
    {u"SkillHeal", 23},
    {u"SkillUtility1", 24},
    {u"SkillUtility2", 25},
    {u"SkillUtility3", 26},
    {u"SkillElite", 27},
    {u"SkillProfession1", 28},
    {u"SkillProfession2", 29},
    {u"SkillProfession3", 30},
    {u"SkillProfession4", 31},
    {u"SkillProfession5", 79},
    {u"TargetCall", 32},
    {u"TargetTake", 33},
    {u"TargetEnemyNearest", 34},
    {u"TargetEnemyNext", 35},
    {u"TargetEnemyPrev", 36},
    {u"TargetAllyNearest", 37},
    {u"TargetAllyNext", 38},
    {u"TargetAllyPrev", 39},
    {u"TargetLock", 40},
    {u"TargetSnapGroundTarget", 80},
    {u"TargetSnapGroundTargetToggle", 115},
    {u"TargetAutoTargetingDisable", 116},
    {u"TargetAutoTargetingToggle", 117},
    {u"UiCommerce", 41},
    {u"UiContacts", 42},
    {u"UiGuild", 43},
    {u"UiHero", 44},
    {u"UiInventory", 45},
    {u"UiKennel", 46},
    {u"UiLogout", 47},
    {u"UiMail", 71},
    {u"UiOptions", 48},
    {u"UiParty", 49},
    {u"UiPvp", 73},
    {u"UiPvpBuild", 75},
    {u"UiScoreboard", 50},
    {u"UiInformation", 51},
    {u"UiChatToggle", 70},
    {u"UiChatCommand", 52},
    {u"UiChatFocus", 53},
    {u"UiChatReply", 54},
    {u"UiToggle", 55},
    {u"ScreenshotNormal", 56},
    {u"ScreenshotStereoscopic", 57},
    {u"ScreenshotHigh", 58},
    {u"SpectatorNearestFixed", 102},
    {u"SpectatorNearestPlayer", 103},
    {u"SpectatorPlayerRed1", 104},
    {u"SpectatorPlayerRed2", 105},
    {u"SpectatorPlayerRed3", 106},
    {u"SpectatorPlayerRed4", 107},
    {u"SpectatorPlayerRed5", 108},
    {u"SpectatorPlayerBlue1", 109},
    {u"SpectatorPlayerBlue2", 110},
    {u"SpectatorPlayerBlue3", 111},
    {u"SpectatorPlayerBlue4", 112},
    {u"SpectatorPlayerBlue5", 113},
    {u"SpectatorFreeCamera", 120},
    {u"SpectatorFreeCameraMode", 127},
    {u"SpectatorFreeMoveForward", 121},
    {u"SpectatorFreeMoveBackward", 122},
    {u"SpectatorFreeMoveLeft", 123},
    {u"SpectatorFreeMoveRight", 124},
    {u"SpectatorFreeMoveUp", 125},
    {u"SpectatorFreeMoveDown", 126},
    {u"MapToggle", 59},
    {u"MapFocusPlayer", 60},
    {u"MapFloorDown", 61},
    {u"MapFloorUp", 62},
    {u"MapZoomIn", 63},
    {u"MapZoomOut", 64},
    {u"MiscAoELoot", 74},
    {u"MiscInteract", 65},
    {u"MiscShowEnemies", 66},
    {u"MiscShowAllies", 67},
    {u"MiscCombatStance", 68},
    {u"MiscToggleLanguage", 69},
    {u"MiscTogglePetCombat", 76},
    {u"MiscToggleTownClothes", 72},
    {u"DevWindowSize1920x1080", 128},
    {u"DevWindowSize1024x768", 128},
    {u"DevWindowSize800x600", 128},
    {u"DevWindowSizeConsole", 128},
    {u"DevVaraTweaker", 128},
    {u"DevShowPropIds", 128},
    {u"DevShowStringIds", 128},
    {u"DevDisableTextDecoding", 128},
    {u"DevTexelAlignment", 128},
    {u"DevReloadAssets", 128},
    {u"DevFontVisualization", 128},
    {u"DevFrameVisualization", 128},
    {u"DevAnchorVisualization", 128},
    {u"DevToggleAudioDebugActive", 128},
    {u"DevToggleAudioDebugUi", 128},
    {u"TestScriptMetrics", 128},
    {u"TestViewport", 128},
    {u"SquadMarkerToggle", 81},
    {u"SquadMarkerPlaceWorld1", 86},
    {u"SquadMarkerPlaceWorld2", 87},
    {u"SquadMarkerPlaceWorld3", 88},
    {u"SquadMarkerPlaceWorld4", 89},
    {u"SquadMarkerPlaceWorld5", 90},
    {u"SquadMarkerPlaceWorld6", 91},
    {u"SquadMarkerPlaceWorld7", 92},
    {u"SquadMarkerPlaceWorld8", 93},
    {u"SquadMarkerClearAllWorld", 119},
    {u"SquadMarkerSetAgent1", 94},
    {u"SquadMarkerSetAgent2", 95},
    {u"SquadMarkerSetAgent3", 96},
    {u"SquadMarkerSetAgent4", 97},
    {u"SquadMarkerSetAgent5", 98},
    {u"SquadMarkerSetAgent6", 99},
    {u"SquadMarkerSetAgent7", 100},
    {u"SquadMarkerSetAgent8", 101},
    {u"SquadMarkerClearAllAgent", 118},
    {u"SkillSpecialAction", 82},
    {u"UiSquadBroadcastChatToggle", 85},
    {u"UiSquadBroadcastChatCommand", 83},
    {u"UiSquadBroadcastChatFocus", 84},
};

// The input groups the client pushes: 0 always, 2 while the character can
// move, 4 while it can use skills, 6 while spectating.
constexpr uint32_t GROUP_ALWAYS = 0;
// The numbers also rank the groups: the context evaluates higher groups first, so with 2 and 6
// both pushed, a bind used in both goes to the action of group 6.
constexpr uint32_t GROUP_MOVEMENT = 2;
constexpr uint32_t GROUP_SKILLS = 4;
constexpr uint32_t GROUP_SPECTATOR = 6;

// For keys and mouse buttons value1 is the code and value2 the modifier set; gamepad binds use
// both values as buttons instead, so they need another helper.
constexpr BindDef Key(uint32_t key, uint32_t modifiers = 0) { return {INPUT_BIND_KEY, key, modifiers}; }
constexpr BindDef Mouse(uint32_t button, uint32_t modifiers = 0) { return {INPUT_BIND_MOUSE, button, modifiers}; }
constexpr BindDef UNBOUND = {INPUT_BIND_NONE, 0, 0};

// Key codes of the input layer: letters from 65, digits from 48, F1 from 32.
constexpr uint32_t Letter(char c) { return 65u + static_cast<uint32_t>(c - 'A'); }
constexpr uint32_t Digit(uint32_t d) { return 48u + d; }
// Counts from 1, unlike Digit: Fn(1) is 32 and Fn(11) is 42, the entry "F11" in the key name
// table.
constexpr uint32_t Fn(uint32_t n) { return 31u + n; }
constexpr uint32_t K_BACKQUOTE = 17, K_BACKSPACE = 18, K_ENTER = 20, K_SPACE = 21, K_TAB = 22, K_PAGE_DOWN = 26,
                   K_PAGE_UP = 27, K_DOWN = 28, K_LEFT = 29, K_RIGHT = 30, K_UP = 31, K_SLASH = 15,
                   K_PRINT_SCREEN = 16;

// One row of the key map. Both binds are given in full because BuildDefaults overwrites both slots
// of the action; UNBOUND fills a slot that has no default.
struct DefaultBind {
    uint32_t action;
    BindDef primary;
    BindDef secondary;
};

// The default key map: every action not listed starts unbound.
constexpr DefaultBind s_defaultBinds[] = {
    {0, Key(Letter('W')), Key(K_UP)},
    {1, Key(Letter('S')), Key(K_DOWN)},
    {2, Key(Letter('A')), UNBOUND},
    {3, Key(Letter('D')), UNBOUND},
    {4, Key(Letter('Q')), Key(K_LEFT)},
    {5, Key(Letter('E')), Key(K_RIGHT)},
    {6, Key(Letter('V')), UNBOUND},
    {7, Key(Letter('R')), Mouse(3)},
    {9, Key(K_SPACE), UNBOUND},
    {11, Key(Letter('X')), UNBOUND},
    {15, Key(K_PAGE_UP), UNBOUND},
    {16, Key(K_PAGE_DOWN), UNBOUND},
    {20, Key(K_BACKQUOTE), UNBOUND},
    {21, Key(Digit(1)), UNBOUND},
    {22, Key(Digit(2)), UNBOUND},
    {23, Key(Digit(3)), UNBOUND},
    {24, Key(Digit(4)), UNBOUND},
    {25, Key(Digit(5)), UNBOUND},
    {26, Key(Digit(6)), UNBOUND},
    {27, Key(Digit(7)), UNBOUND},
    {28, Key(Digit(8)), UNBOUND},
    {29, Key(Digit(9)), UNBOUND},
    {30, Key(Digit(0)), UNBOUND},
    {31, Key(Fn(1)), UNBOUND},
    {32, Key(Fn(2)), UNBOUND},
    {33, Key(Fn(3)), UNBOUND},
    {34, Key(Fn(4)), UNBOUND},
    {35, Key(Fn(5)), UNBOUND},
    {36, Key(Letter('T'), MODIFIER_CTRL), UNBOUND},
    {37, Key(Letter('T')), UNBOUND},
    {39, Key(K_TAB), UNBOUND},
    {40, Key(K_TAB, MODIFIER_SHIFT), UNBOUND},
    {49, Key(Letter('O')), UNBOUND},
    {50, Key(Letter('Y')), UNBOUND},
    {51, Key(Letter('G')), UNBOUND},
    {52, Key(Letter('H')), UNBOUND},
    {53, Key(Letter('I')), UNBOUND},
    {54, Key(Letter('K')), UNBOUND},
    {57, Key(Fn(11)), UNBOUND},
    {58, Key(Letter('P')), UNBOUND},
    {61, Key(Letter('B')), UNBOUND},
    {64, Key(K_SLASH), UNBOUND},
    {65, Key(K_ENTER), UNBOUND},
    {66, Key(K_BACKSPACE), UNBOUND},
    {67, Key(Letter('H'), MODIFIER_CTRL | MODIFIER_SHIFT), UNBOUND},
    {68, Key(K_PRINT_SCREEN), UNBOUND},
    {91, Key(Letter('M')), UNBOUND},
    {98, Key(Letter('F')), UNBOUND},
    {99, Key(KEY_CTRL), UNBOUND},
    {100, Key(KEY_ALT), UNBOUND},
    {141, Key(Letter('N')), UNBOUND},
};

// Ids in no listed range, such as the camera actions 14 to 19 and the targeting actions 36 to 48,
// fall through to the group that is pushed at all times. An action inserted in the middle of the
// table shifts these limits.
constexpr uint32_t GroupOf(uint32_t action) {
    if (action <= 13)
        return GROUP_MOVEMENT;
    // Action 141 was placed among the squad actions at the end of the table but works as a skill,
    // so it is picked out by number here and in CategoryOf.
    if ((action >= 20 && action <= 35) || action == 141)
        return GROUP_SKILLS;
    if (action >= 71 && action <= 90)
        return GROUP_SPECTATOR;
    return GROUP_ALWAYS;
}

// 0 movement, 1 camera, 2 combat, 3 targeting, 4 interface, 5 screenshots,
// 6 spectators, 7 map, 8 miscellaneous, 9 squad, 11 developer, 12 tests.
constexpr uint32_t CategoryOf(uint32_t action) {
    // The tests run upward and each relies on the ones before it having failed, so only upper
    // limits are written. Id 40, for example, fails the limits 13, 19 and 35 and stops at 48,
    // giving category 3.
    if (action <= 13)
        return 0;
    if (action <= 19)
        return 1;
    if (action <= 35 || action == 141)
        return 2;
    if (action <= 48)
        return 3;
    // The ids from 142 up are the squad chat actions, which belong with the interface. They have
    // to be caught here, before the final return would make them squad actions.
    if (action <= 67 || action >= 142)
        return 4;
    if (action <= 70)
        return 5;
    if (action <= 90)
        return 6;
    if (action <= 96)
        return 7;
    if (action <= 104)
        return 8;
    if (action <= 119)
        return 11;
    if (action <= 121)
        return 12;
    // What remains is 122 to 140, the squad markers. No id gets category 10, although it has a
    // name and a visibility rule.
    return 9;
}

// Runs only in the compiler, so a row of the key map with an action id of 145 or more stops the
// build instead of writing past the array.
consteval std::array<ActionDef, INPUT_ACTIONS> BuildDefaults() {
    std::array<ActionDef, INPUT_ACTIONS> defs = {};
    for (uint32_t id = 0; id < INPUT_ACTIONS; ++id)
        defs[id] = ActionDef{id, GroupOf(id), 0, CategoryOf(id), UNBOUND, UNBOUND};
    // The rows come second because the loop above has set both binds of every action to UNBOUND.
    // If two rows named the same action, the later one would win.
    for (const DefaultBind& bind : s_defaultBinds) {
        defs[bind.action].primary = bind.primary;
        defs[bind.action].secondary = bind.secondary;
    }
    return defs;
}

// Binds keep pointers to the definitions they were set up from, so this table has to have static
// lifetime.
constexpr std::array<ActionDef, INPUT_ACTIONS> s_defaults = BuildDefaults();

// Checks that the stored ids 0 to 127 are each used exactly once. Two actions sharing an id would
// make a saved bind load into whichever comes first in the table.
constexpr bool StoredIdsAreUnique() {
    bool seen[ACTION_PACKED_NONE] = {};
    unsigned count = 0;
    for (const ActionName& name : s_actionNames) {
        // The developer and test actions all carry 128, so this value may repeat and is not
        // counted.
        if (name.stored == ACTION_PACKED_NONE)
            continue;
        // The range test comes first because it guards the index into seen; with the operands
        // swapped, an id of 200 would read past the array.
        if (name.stored > ACTION_PACKED_NONE || seen[name.stored])
            return false;
        seen[name.stored] = true;
        ++count;
    }
    // With duplicates ruled out and every id below 128, a count of 128 means there are no gaps
    // either.
    return count == ACTION_PACKED_NONE;
}
static_assert(StoredIdsAreUnique(), "128 distinct stored ids below 128");

// The names of the key codes on a US keyboard; an empty name is a code
// no key produces.
constexpr const char* s_keyNames[KEYS] = {
    "Alt", "Ctrl", "Shift", "'", "\\", "Caps Lock", ",", "-", "=", "Esc", "[", "Num Lock", ".", "]", ";", "/",
    "Print Screen", "`", "Backspace", "Delete", "Enter", "Space", "Tab", "End", "Home", "Insert", "Page Down",
    "Page Up", "Down", "Left", "Right", "Up",
    // 32-43: the function keys.
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "", "", "", "",
    // 48-57: the digits.
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "", "", "", "", "", "", "",
    // 65-90: the letters.
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V",
    "W", "X", "Y", "Z",
    "Numpad +", "Numpad .", "Numpad /", "Numpad *",
    // 95-104: the keypad digits.
    "Numpad 0", "Numpad 1", "Numpad 2", "Numpad 3", "Numpad 4", "Numpad 5", "Numpad 6", "Numpad 7", "Numpad 8",
    "Numpad 9",
    "Numpad Enter", "Numpad -", "Kana", "Kanji", "Right Alt", "Right Ctrl", "\\", "",
};

// Indexed by the category numbers of CategoryOf; the order has to match them.
constexpr const char* s_categoryNames[ACTION_CATEGORIES] = {
    "Movement", "Camera",  "Combat",        "Targeting", "User Interface", "Screenshot", "Spectators",
    "Map",      "Miscellaneous", "Squad", "Game Master", "Dev",     "VlTest",
};

// Folds A to Z only and leaves other characters alone, which is enough for action names and does
// not depend on a locale.
constexpr char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// Appends a piece: " + " between pieces in the full style, "+" in the short.
void Join(std::string* text, const std::string& piece, uint32_t style) {
    // Skipping empty pieces keeps a separator from being left dangling, and the separator goes in
    // only when text is already there, so callers can join pieces without tracking which is first.
    if (piece.empty())
        return;
    if (!text->empty())
        *text += style == 0 ? " + " : "+";
    *text += piece;
}

// The order is fixed as Ctrl, Alt, Shift whatever the bit values are: a set of 3 (Shift 1 and Ctrl
// 2) reads "Ctrl + Shift". An empty set gives an empty string.
std::string ModifiersText(uint32_t modifiers, uint32_t style) {
    std::string text;
    if (modifiers & MODIFIER_CTRL)
        Join(&text, "Ctrl", style);
    if (modifiers & MODIFIER_ALT)
        Join(&text, "Alt", style);
    if (modifiers & MODIFIER_SHIFT)
        Join(&text, "Shift", style);
    return text;
}

// Codes 1 and 2 swap places in the shown numbers, and from 3 up the number is the code plus one:
// code 3 is "Mouse Button 4" in the full style and "M4" in the short one.
std::string MouseButtonText(uint32_t button, uint32_t style) {
    // The buttons are numbered as the player sees them: left, right, middle.
    const uint32_t number = button == 0 ? 1 : button == 1 ? 3 : button == 2 ? 2 : button + 1;
    return (style == 0 ? "Mouse Button " : "M") + std::to_string(number);
}

}  // namespace

const ActionDef* IbDefaultActions() { return s_defaults.data(); }

// A linear search that compares whole names, so a prefix does not match. An unknown or empty name
// gives INPUT_ACTIONS, which callers have to test before using the result as an index.
uint32_t IbActionFromName(std::u16string_view name) {
    for (uint32_t id = 0; id < INPUT_ACTIONS; ++id) {
        const std::u16string_view candidate = s_actionNames[id].name;
        // Equal lengths are also what lets the loop below index both strings with one counter.
        if (candidate.size() != name.size())
            continue;
        bool equal = true;
        for (size_t i = 0; i < name.size() && equal; ++i)
            equal = AsciiLower(candidate[i]) == AsciiLower(name[i]);
        if (equal)
            return id;
    }
    return INPUT_ACTIONS;
}

const char16_t* IbActionToName(uint32_t action) {
    return action < INPUT_ACTIONS ? s_actionNames[action].name : nullptr;
}

uint32_t IbActionToStored(uint32_t action) {
    return action < INPUT_ACTIONS ? s_actionNames[action].stored : ACTION_PACKED_NONE;
}

uint32_t IbActionFromStored(uint32_t stored) {
    // Without this test 128 would match the first developer action, because all unsaved actions
    // carry that number in the table.
    if (stored >= ACTION_PACKED_NONE)
        return INPUT_ACTIONS;
    for (uint32_t id = 0; id < INPUT_ACTIONS; ++id) {
        if (s_actionNames[id].stored == stored)
            return id;
    }
    return INPUT_ACTIONS;
}

// MATCH_SEARCHING also ends in the default branch, so it asserts and counts as not acceptable.
bool IbMatchIsAcceptable(uint32_t match) {
    switch (match) {
    case MATCH_NONE:
    case MATCH_UNUSED:
        return false;
    case MATCH_CONFLICT_GROUP:
    case MATCH_CONFLICT_OTHER:
    case MATCH_FREE:
        return true;
    default:
        ASSERTMSG(false, "No valid case for switch variable 'EMatch'");
        return false;
    }
}

std::string IbNumberText(int32_t number) {
    // The number is widened before it is negated because the lowest 32-bit value has no positive
    // counterpart: -2147483648 becomes 2147483648 and prints correctly.
    const int64_t magnitude = number < 0 ? -int64_t{number} : int64_t{number};
    return (number < 0 ? "-" : "") + std::to_string(magnitude);
}

std::string IbUnboundText() { return "Unbound"; }

std::string IbKeyText(uint32_t key) {
    // KEY_NONE equals KEYS and so fails this check; IbBindText filters it out before calling.
    ASSERTMSG(key < KEYS, "key < KEYS");
    if (key >= KEYS)
        return std::string();
    if (key >= 48 && key <= 57)
        return IbNumberText(static_cast<int32_t>(key - 48));
    return s_keyNames[key];
}

// Builds the text by kind, for example key 36 with modifiers 3 in style 0: the modifiers give
// "Ctrl + Shift", key 36 is F5, and Join makes "Ctrl + Shift + F5". An unbound bind gives an empty
// string, not the word "Unbound"; CAction::GetText adds that.
std::string IbBindText(uint32_t kind, uint32_t value1, uint32_t value2, uint32_t style) {
    std::string text;
    switch (kind) {
    case INPUT_BIND_NONE:
        break;
    case INPUT_BIND_MOUSE:
        text = ModifiersText(value2, style);
        if (value1 != MOUSE_BUTTON_NONE)
            Join(&text, MouseButtonText(value1, style), style);
        break;
    case INPUT_BIND_KEY:
        text = ModifiersText(value2, style);
        if (value1 != KEY_NONE && value1 < KEYS)
            Join(&text, IbKeyText(value1), style);
        break;
    case INPUT_BIND_GAMEPAD:
        // For a gamepad a zero value means an empty half, so button 1 is the first that can be
        // shown and reads "Pad 2". Either half may stand alone.
        if (value1 != 0)
            Join(&text, "Pad " + std::to_string(value1 + 1), style);
        if (value2 != 0)
            Join(&text, "Pad " + std::to_string(value2 + 1), style);
        break;
    default:
        ASSERTMSG(false, "No valid case for switch variable 'Content::EInputBind'");
        break;
    }
    return text;
}

std::string IbMouseBindText(uint32_t button, uint32_t modifiers) {
    return IbBindText(INPUT_BIND_MOUSE, button, modifiers, 0);
}

std::string IbCategoryText(uint32_t category) {
    ASSERTMSG(category < ACTION_CATEGORIES, "No valid case for switch variable 'group' of value %i");
    return category < ACTION_CATEGORIES ? s_categoryNames[category] : std::string();
}

// Only 10, 11 and 12 are restricted; a number past the last category also counts as visible, so
// callers have to stay within ACTION_CATEGORIES.
bool IbCategoryIsVisible(uint32_t category, bool gameMaster, bool developer) {
    switch (category) {
    case 10:
        return gameMaster;
    case 11:
        return developer;
    case 12:
        return false;
    default:
        return true;
    }
}

}  // namespace InputBinding
