#pragma once
// The vocabulary of key binding: the 145 input actions with their names,
// stored ids and default definitions (input group, category, flags and the
// two default binds), the bind kinds, the modifier keys and the display
// texts of binds and categories. All of it is compile-time data; the
// input-binding context (IbContext.h) builds its actions from it.

#include <cstdint>
#include <string>
#include <string_view>

namespace InputBinding {

// Both the number of actions and the id that means "no action".
constexpr uint32_t INPUT_ACTIONS = 145;
// Stored ids are below this; it stands for "not saved".
constexpr uint32_t ACTION_PACKED_NONE = 128;

enum EInputBind : uint32_t {
    INPUT_BIND_NONE = 0,
    INPUT_BIND_MOUSE = 1,
    INPUT_BIND_KEY = 2,
    INPUT_BIND_GAMEPAD = 3,
};

enum EBind : uint32_t {
    BIND_PRIMARY = 0,
    BIND_SECONDARY = 1,
    BINDS = 2,
};

enum EModifier : uint32_t {
    MODIFIER_SHIFT = 1,
    MODIFIER_CTRL = 2,
    MODIFIER_ALT = 4,
};

enum EMatch : uint32_t {
    MATCH_NONE = 0,
    MATCH_UNUSED = 1,
    MATCH_CONFLICT_GROUP = 2,
    MATCH_CONFLICT_OTHER = 3,
    MATCH_FREE = 4,
    MATCH_SEARCHING = 5,
};

// Key codes of the input layer that binding treats specially.
constexpr uint32_t KEY_ALT = 0;
constexpr uint32_t KEY_CTRL = 1;
constexpr uint32_t KEY_SHIFT = 2;
constexpr uint32_t KEY_ESCAPE = 9;
constexpr uint32_t KEY_RIGHT_ALT = 109;
constexpr uint32_t KEY_RIGHT_CTRL = 110;
constexpr uint32_t KEY_RESERVED = 112;
constexpr uint32_t KEYS = 113;
// A key bind with this key shows only its modifiers.
constexpr uint32_t KEY_NONE = 113;
// A mouse bind with this button shows only its modifiers.
constexpr uint32_t MOUSE_BUTTON_NONE = 20;
constexpr uint32_t MOUSE_BUTTON_LEFT = 0;
constexpr uint32_t MOUSE_BUTTON_RIGHT = 2;

// Flags of an action definition that take it out of use: it never
// activates, conflicts with nothing and GetAction does not return it.
constexpr uint32_t ACTION_FLAGS_NOT_IN_USE = 1u | 4u | 8u;

constexpr unsigned ACTION_CATEGORIES = 13;

// A bind as the definitions hold it.
struct BindDef {
    uint32_t kind;
    uint32_t value1;
    uint32_t value2;
};

// One action's definition.
struct ActionDef {
    uint32_t id;
    uint32_t group;
    uint32_t flags;
    uint32_t category;
    BindDef primary;
    BindDef secondary;
};

// The 145 default definitions, by action id.
const ActionDef* IbDefaultActions();

// The modifier bit of a modifier key, 0 for any other key.
constexpr uint32_t IbModifierOfKey(uint32_t key) {
    switch (key) {
    case KEY_SHIFT:
        return MODIFIER_SHIFT;
    case KEY_CTRL:
    case KEY_RIGHT_CTRL:
        return MODIFIER_CTRL;
    case KEY_ALT:
    case KEY_RIGHT_ALT:
        return MODIFIER_ALT;
    default:
        return 0;
    }
}

// The action id of a name, ignoring ASCII case; INPUT_ACTIONS when unknown.
uint32_t IbActionFromName(std::u16string_view name);
// The name of an action id, null past the last action.
const char16_t* IbActionToName(uint32_t action);
// The stored id of an action, ACTION_PACKED_NONE when it is never saved.
uint32_t IbActionToStored(uint32_t action);
// The action of a stored id, INPUT_ACTIONS when none has it.
uint32_t IbActionFromStored(uint32_t stored);

// False for MATCH_NONE and MATCH_UNUSED, true for the conflicts and
// MATCH_FREE; any other value is the caller's mistake (false).
bool IbMatchIsAcceptable(uint32_t match);
inline bool IbMatchIsConflict(uint32_t match) {
    return match == MATCH_CONFLICT_GROUP || match == MATCH_CONFLICT_OTHER;
}

// Display texts (UTF-8). Style 0 is the full form ("Ctrl + Shift + F5"),
// any other the short one ("Ctrl+Shift+F5").
std::string IbBindText(uint32_t kind, uint32_t value1, uint32_t value2, uint32_t style);
std::string IbMouseBindText(uint32_t button, uint32_t modifiers);
// The text of a key code below KEYS, from the US keyboard layout.
std::string IbKeyText(uint32_t key);
std::string IbNumberText(int32_t number);
// The text of an action without a bind.
std::string IbUnboundText();
// The name of a category 0-12; empty for any other.
std::string IbCategoryText(uint32_t category);
// Category 10 needs the game-master flag, 11 the developer flag; 12 is
// never shown.
bool IbCategoryIsVisible(uint32_t category, bool gameMaster, bool developer);

}  // namespace InputBinding
