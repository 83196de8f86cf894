/*
 * Builds its key tables at compile time, so lookups work on constant data and need no start-up
 * step. BuildPairs lists the pairs, and Sorted orders them once by engine key and once by virtual
 * key. The US scan table feeds the SDL table and, joined with the pairs sorted by virtual key, the
 * table from scan code to engine key, so the tables must stay defined in that order. Forward
 * lookups index a table directly, while the reverse ones walk a table and take the first match.
 */
#include "Engine/Input/InputKeys.h"

#include <SDL2/SDL_scancode.h>

#include "Engine/Input/Input.h"

namespace {

constexpr uint32_t EXT = VK_EXTENDED;

constexpr InputKeyPair MakePair(uint32_t virtualKey, uint32_t key) { return InputKeyPair{virtualKey, key}; }

struct KeyTable {
    InputKeyPair pairs[INPUT_KEY_PAIRS];
};

// Adds 54 listed pairs and runs of 12, 10, 26 and 10, which makes 112. Engine keys are neither
// unique nor gapless: 92, 93 and 95 to 104 have two virtual keys each, and 16 has none. A virtual
// key together with its prefix bit occurs once and must stay unique, or the lookup in
// BuildScanKeys becomes ambiguous.
consteval KeyTable BuildPairs() {
    KeyTable t = {};
    unsigned n = 0;
    const InputKeyPair fixed[] = {
        MakePair(0x12, 0),          MakePair(0x11, 1),          MakePair(0x10, 2),          MakePair(0xDE, 3),
        MakePair(0xDC, 4),          MakePair(0x14, 5),          MakePair(0xBC, 6),          MakePair(0xBD, 7),
        MakePair(0xBB, 8),          MakePair(0x1B, 9),          MakePair(0xDB, 10),         MakePair(0x90 | EXT, 11),
        MakePair(0xBE, 12),         MakePair(0xDD, 13),         MakePair(0xBA, 14),         MakePair(0xBF, 15),
        MakePair(0xC0, 17),         MakePair(0x08, 18),         MakePair(0x2E | EXT, 19),   MakePair(0x0D, 20),
        MakePair(0x20, 21),         MakePair(0x09, 22),         MakePair(0x23 | EXT, 23),   MakePair(0x24 | EXT, 24),
        MakePair(0x2D | EXT, 25),   MakePair(0x22 | EXT, 26),   MakePair(0x21 | EXT, 27),   MakePair(0x28 | EXT, 28),
        MakePair(0x25 | EXT, 29),   MakePair(0x27 | EXT, 30),   MakePair(0x26 | EXT, 31),   MakePair(0x6B, 91),
        MakePair(0x6E, 92),         MakePair(0x2E, 92),         MakePair(0xBF | EXT, 93),   MakePair(0x6F, 93),
        MakePair(0x6A, 94),         MakePair(0x0D | EXT, 105),  MakePair(0x6D, 106),        MakePair(0x15, 107),
        MakePair(0x19, 108),        MakePair(0x12 | EXT, 109),  MakePair(0x11 | EXT, 110),  MakePair(0xE2, 111),
        // The keypad digits without Num Lock: the navigation keys' virtual
        // keys without the extended prefix.
        MakePair(0x2D, 95),         MakePair(0x23, 96),         MakePair(0x28, 97),         MakePair(0x22, 98),
        MakePair(0x25, 99),         MakePair(0x0C, 100),        MakePair(0x27, 101),        MakePair(0x24, 102),
        MakePair(0x26, 103),        MakePair(0x21, 104),
    };
    for (const InputKeyPair& pair : fixed)
        t.pairs[n++] = pair;
    // F1 to F12, 0x70 to 0x7B, become engine keys 32 to 43.
    for (uint32_t i = 0; i < 12; ++i)
        t.pairs[n++] = MakePair(0x70 + i, 32 + i);
    // Digits keep their own number as engine key, 0x30 being 48, and so do the letters below, 0x41
    // being 65.
    for (uint32_t i = 0; i < 10; ++i)
        t.pairs[n++] = MakePair(0x30 + i, 48 + i);
    for (uint32_t i = 0; i < 26; ++i)
        t.pairs[n++] = MakePair(0x41 + i, 65 + i);
    // With Num Lock the keypad digits share engine keys 95 to 104 with the navigation pairs above:
    // 0x61 and 0x23 both give 96.
    for (uint32_t i = 0; i < 10; ++i)
        t.pairs[n++] = MakePair(0x60 + i, 95 + i);
    // A throw reached during constant evaluation is a compile error, so a pair removed without
    // changing INPUT_KEY_PAIRS stops the build. One pair too many stops it earlier, at the write
    // past the array.
    if (n != INPUT_KEY_PAIRS)
        throw "the key table must hold 112 pairs";
    return t;
}

// An insertion sort on the field that byKey picks. The position in the result is not the engine
// key: as 16 is missing, key 17 stands at index 16.
template <bool byKey>
consteval KeyTable Sorted() {
    KeyTable t = BuildPairs();
    for (unsigned i = 1; i < INPUT_KEY_PAIRS; ++i) {
        for (unsigned j = i; j > 0; --j) {
            const uint32_t a = byKey ? t.pairs[j - 1].key : t.pairs[j - 1].virtualKey;
            const uint32_t b = byKey ? t.pairs[j].key : t.pairs[j].virtualKey;
            // Stopping on equal values keeps the sort stable, so pairs with the same engine key
            // stay in BuildPairs order: for 92, 0x6E comes before 0x2E.
            if (a <= b)
                break;
            const InputKeyPair swap = t.pairs[j];
            t.pairs[j] = t.pairs[j - 1];
            t.pairs[j - 1] = swap;
        }
    }
    return t;
}

constexpr KeyTable s_byKey = Sorted<true>();
constexpr KeyTable s_byVirtualKey = Sorted<false>();

struct ScanTable {
    uint8_t vk[256];
};

consteval ScanTable BuildScanTable() {
    // Codes not filled below stay 0. No pair has virtual key 0, so BuildScanKeys turns them into
    // INPUT_KEY_NONE.
    ScanTable t = {};
    // The row runs from 1 to 9 and then 0, so scan 0x02 gives 0x31 and 0x0B gives 0x30. Digits and
    // letters have their ASCII codes as virtual keys.
    const char* digits = "1234567890";
    for (unsigned i = 0; i < 10; ++i)
        t.vk[0x02 + i] = static_cast<uint8_t>(digits[i]);
    const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    // The scan code of each row's first letter; the codes run on along the row, so W gets 0x11.
    const unsigned starts[] = {0x10, 0x1E, 0x2C};
    for (unsigned r = 0; r < 3; ++r) {
        for (unsigned i = 0; rows[r][i]; ++i)
            t.vk[starts[r] + i] = static_cast<uint8_t>(rows[r][i]);
    }
    // Only F1 to F10 have consecutive scan codes; F11 and F12 are in the list below at 0x57 and
    // 0x58.
    for (unsigned i = 0; i < 10; ++i)
        t.vk[0x3B + i] = static_cast<uint8_t>(0x70 + i);
    // Scan code, then virtual key. The keypad digits get their navigation keys here, as without
    // Num Lock. Two virtual keys occur twice, 0x10 at 0x2A and 0x36, and 0x15 at 0x70 and 0xF2.
    const uint8_t fixed[][2] = {
        {0x01, 0x1B}, {0x0C, 0xBD}, {0x0D, 0xBB}, {0x0E, 0x08}, {0x0F, 0x09}, {0x1A, 0xDB}, {0x1B, 0xDD},
        {0x1C, 0x0D}, {0x1D, 0x11}, {0x27, 0xBA}, {0x28, 0xDE}, {0x29, 0xC0}, {0x2A, 0x10}, {0x2B, 0xDC},
        {0x33, 0xBC}, {0x34, 0xBE}, {0x35, 0xBF}, {0x36, 0x10}, {0x37, 0x6A}, {0x38, 0x12}, {0x39, 0x20},
        {0x3A, 0x14}, {0x45, 0x90}, {0x46, 0x91}, {0x47, 0x24}, {0x48, 0x26}, {0x49, 0x21}, {0x4A, 0x6D},
        {0x4B, 0x25}, {0x4C, 0x0C}, {0x4D, 0x27}, {0x4E, 0x6B}, {0x4F, 0x23}, {0x50, 0x28}, {0x51, 0x22},
        {0x52, 0x2D}, {0x53, 0x2E}, {0x56, 0xE2}, {0x57, 0x7A}, {0x58, 0x7B}, {0x5B, 0x5B}, {0x5C, 0x5C},
        {0x5D, 0x5D}, {0x70, 0x15}, {0xF1, 0x19}, {0xF2, 0x15},
    };
    for (const auto& row : fixed)
        t.vk[row[0]] = row[1];
    return t;
}

constexpr ScanTable s_usScan = BuildScanTable();

struct SdlTable {
    InputScanKey keys[SDL_NUM_SCANCODES];
};

consteval SdlTable BuildSdlTable() {
    SdlTable t = {};
    // The scan table knows nothing of the prefix, so two extended codes need their own virtual
    // key: 0x35 would give the slash's 0xBF and 0x37 the keypad multiply's 0x6A. Other extended
    // keys share the plain code's value, as right Ctrl does with 0x11.
    auto set = [&t](int sdl, uint8_t scan, bool extended) {
        uint8_t vk = s_usScan.vk[scan];
        if (extended && scan == 0x35)
            vk = 0x6F;  // the keypad's divide
        if (extended && scan == 0x37)
            vk = static_cast<uint8_t>(VK_SNAPSHOT);
        t.keys[sdl] = InputScanKey{scan, static_cast<uint8_t>(extended ? 1 : 0), vk};
    };
    // In alphabetical order, as SDL numbers its letters: A is 0x1E, B is 0x30.
    const uint8_t letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                 0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    for (int i = 0; i < 26; ++i)
        set(SDL_SCANCODE_A + i, letters[i], false);
    for (int i = 0; i < 10; ++i)
        set(SDL_SCANCODE_1 + i, static_cast<uint8_t>(0x02 + i), false);
    for (int i = 0; i < 10; ++i)
        set(SDL_SCANCODE_F1 + i, static_cast<uint8_t>(0x3B + i), false);
    // SDL numbers the keypad digits 1 to 9 and then 0, hence 0x52 at the end.
    const uint8_t keypad[10] = {0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49, 0x52};
    for (int i = 0; i < 10; ++i)
        set(SDL_SCANCODE_KP_1 + i, keypad[i], false);
    struct Row {
        int sdl;
        uint8_t scan;
        bool extended;
    };
    // The prefix alone separates navigation keys from keypad digits: 0x47 is Home with it and
    // keypad 7 without. Backslash and the non-US hash share 0x2B with no such difference.
    const Row rows[] = {
        {SDL_SCANCODE_RETURN, 0x1C, false},       {SDL_SCANCODE_ESCAPE, 0x01, false},
        {SDL_SCANCODE_BACKSPACE, 0x0E, false},    {SDL_SCANCODE_TAB, 0x0F, false},
        {SDL_SCANCODE_SPACE, 0x39, false},        {SDL_SCANCODE_MINUS, 0x0C, false},
        {SDL_SCANCODE_EQUALS, 0x0D, false},       {SDL_SCANCODE_LEFTBRACKET, 0x1A, false},
        {SDL_SCANCODE_RIGHTBRACKET, 0x1B, false}, {SDL_SCANCODE_BACKSLASH, 0x2B, false},
        {SDL_SCANCODE_NONUSHASH, 0x2B, false},    {SDL_SCANCODE_SEMICOLON, 0x27, false},
        {SDL_SCANCODE_APOSTROPHE, 0x28, false},   {SDL_SCANCODE_GRAVE, 0x29, false},
        {SDL_SCANCODE_COMMA, 0x33, false},        {SDL_SCANCODE_PERIOD, 0x34, false},
        {SDL_SCANCODE_SLASH, 0x35, false},        {SDL_SCANCODE_CAPSLOCK, 0x3A, false},
        {SDL_SCANCODE_F11, 0x57, false},          {SDL_SCANCODE_F12, 0x58, false},
        {SDL_SCANCODE_PRINTSCREEN, 0x37, true},   {SDL_SCANCODE_SCROLLLOCK, 0x46, false},
        {SDL_SCANCODE_INSERT, 0x52, true},        {SDL_SCANCODE_HOME, 0x47, true},
        {SDL_SCANCODE_PAGEUP, 0x49, true},        {SDL_SCANCODE_DELETE, 0x53, true},
        {SDL_SCANCODE_END, 0x4F, true},           {SDL_SCANCODE_PAGEDOWN, 0x51, true},
        {SDL_SCANCODE_RIGHT, 0x4D, true},         {SDL_SCANCODE_LEFT, 0x4B, true},
        {SDL_SCANCODE_DOWN, 0x50, true},          {SDL_SCANCODE_UP, 0x48, true},
        {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, true},  {SDL_SCANCODE_KP_DIVIDE, 0x35, true},
        {SDL_SCANCODE_KP_MULTIPLY, 0x37, false},  {SDL_SCANCODE_KP_MINUS, 0x4A, false},
        {SDL_SCANCODE_KP_PLUS, 0x4E, false},      {SDL_SCANCODE_KP_ENTER, 0x1C, true},
        {SDL_SCANCODE_KP_PERIOD, 0x53, false},    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, false},
        {SDL_SCANCODE_APPLICATION, 0x5D, true},   {SDL_SCANCODE_LCTRL, 0x1D, false},
        {SDL_SCANCODE_LSHIFT, 0x2A, false},       {SDL_SCANCODE_LALT, 0x38, false},
        {SDL_SCANCODE_LGUI, 0x5B, true},          {SDL_SCANCODE_RCTRL, 0x1D, true},
        {SDL_SCANCODE_RSHIFT, 0x36, false},       {SDL_SCANCODE_RALT, 0x38, true},
        {SDL_SCANCODE_RGUI, 0x5C, true},          {SDL_SCANCODE_INTERNATIONAL2, 0x70, false},
        {SDL_SCANCODE_LANG1, 0xF2, false},        {SDL_SCANCODE_LANG2, 0xF1, false},
    };
    // Pause is not among the rows because set would give its scan code 0x45 the virtual key of Num
    // Lock, 0x90.
    for (const Row& row : rows)
        set(row.sdl, row.scan, row.extended);
    // Pause sends the scan code of Num Lock without the prefix.
    t.keys[SDL_SCANCODE_PAUSE] = InputScanKey{0x45, 0, 0x13};
    return t;
}

constexpr SdlTable s_sdl = BuildSdlTable();

// The engine key of every scan code, without and with the extended prefix:
// the US layout's virtual key looked up in the pairs, ahead of time.
struct ScanKeyTable {
    uint8_t key[2][256];
};

consteval ScanKeyTable BuildScanKeys() {
    ScanKeyTable t = {};
    for (unsigned extended = 0; extended < 2; ++extended) {
        for (unsigned scan = 0; scan < 256; ++scan) {
            // Scan 0x1C becomes 0x0D, which is engine key 20 plain and 105 with the prefix.
            // Extended 0x35 is looked up as 0xBF with the prefix bit, not as 0x6F, and reaches 93
            // through a pair of its own.
            const uint32_t virtualKey = s_usScan.vk[scan] | (extended ? EXT : 0);
            uint8_t key = static_cast<uint8_t>(INPUT_KEY_NONE);
            for (const InputKeyPair& pair : s_byVirtualKey.pairs) {
                if (pair.virtualKey == virtualKey) {
                    key = static_cast<uint8_t>(pair.key);
                    break;
                }
            }
            t.key[extended][scan] = key;
        }
    }
    return t;
}

constexpr ScanKeyTable s_scanKeys = BuildScanKeys();

}  // namespace

// Only the low byte of scan counts, which keeps the index in range: 0x11C reads as 0x1C. The
// prefix has to come through extended.
uint32_t InputKeyOfScan(uint32_t scan, bool extended) { return s_scanKeys.key[extended ? 1 : 0][scan & 0xFF]; }

// Both functions point at INPUT_KEY_PAIRS constant entries that live as long as the program.
const InputKeyPair* InputKeysByKey() { return s_byKey.pairs; }
const InputKeyPair* InputKeysByVirtualKey() { return s_byVirtualKey.pairs; }

// A code above 255 gives 0 here instead of being cut to its low byte as in InputKeyOfScan.
uint32_t InputUsScanToVirtualKey(uint32_t scan) { return scan < 256 ? s_usScan.vk[scan] : 0; }

uint32_t InputUsVirtualKeyToScan(uint32_t virtualKey) {
    // The keypad's own virtual keys, which the layout gives only with Num Lock.
    constexpr uint8_t keypad[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
    // The scan table does not contain these virtual keys, nor 0x6E and 0x6F, so the search below
    // would miss them. 0x60 gives 0x52 and 0x61 gives 0x4F.
    if (virtualKey >= 0x60 && virtualKey <= 0x69)
        return keypad[virtualKey - 0x60];
    if (virtualKey == 0x6E)
        return 0x53;
    if (virtualKey == 0x6F)
        return 0x35;
    // The lowest scan code wins: 0x10 gives 0x2A, not 0x36. The result does not tell whether a
    // prefix belongs to it, as 0x24 gives 0x47 for Home and keypad 7 alike.
    for (uint32_t scan = 1; scan < 256; ++scan) {
        if (s_usScan.vk[scan] == virtualKey)
            return scan;
    }
    return 0;
}

// Zero, negative and too large scancodes give an entry of zeros, the same as a key the table
// leaves unset.
InputScanKey InputScanKeyFromSdl(int sdlScancode) {
    if (sdlScancode <= 0 || sdlScancode >= SDL_NUM_SCANCODES)
        return InputScanKey{};
    return s_sdl.keys[sdlScancode];
}

// Passing over Pause makes 0x45 without the prefix give 0, while with it the result is Num Lock.
// Passing over the non-US hash makes 0x2B give the backslash.
int InputSdlFromScanKey(uint32_t scan, bool extended) {
    for (int i = 1; i < SDL_NUM_SCANCODES; ++i) {
        const InputScanKey& key = s_sdl.keys[i];
        if (key.scan == scan && (key.extended != 0) == extended && i != SDL_SCANCODE_PAUSE &&
            i != SDL_SCANCODE_NONUSHASH)
            return i;
    }
    return 0;
}
