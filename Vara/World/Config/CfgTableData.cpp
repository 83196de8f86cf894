// The configuration mapping rows as data: id, the content type of the
// value and its compiled default. Each row's record Guid follows from its
// id (CfgTableRowGuid), so that the content tools write records the client
// finds. Rows left out here are not known to this build: they take the
// caller's content type and have no default.

#include "Vara/World/Config/CfgTableInt.h"

#include <bit>

namespace {

constexpr uint32_t INTEGER = Content::CONTENT_TYPE_INTEGER;
constexpr uint32_t NUMBER = Content::CONTENT_TYPE_NUMBER;
constexpr uint32_t SKILL = 47;
constexpr uint32_t TYPE96 = 96;
constexpr uint32_t ATTRIBUTE_LAYOUT = 203;
constexpr uint32_t MARKER = 241;
constexpr uint32_t HINT = 22;
constexpr uint32_t CHAR_CREATE_CONFIG = 115;
constexpr uint32_t SKILL_PALETTE = Content::CONTENT_TYPE_SKILL_PALETTE;

constexpr CfgRow Int(uint32_t config, int32_t value) {
    return {config, INTEGER, CFG_DEFAULT_INTEGER, static_cast<uint32_t>(value)};
}
constexpr CfgRow Num(uint32_t config, float value) {
    return {config, NUMBER, CFG_DEFAULT_NUMBER, std::bit_cast<uint32_t>(value)};
}
constexpr CfgRow Rec(uint32_t config, uint32_t type) { return {config, type, CFG_DEFAULT_NONE, 0}; }

}  // namespace

constinit const CfgRow g_cfgRows[] = {
    Int(1, 10000),
    Num(2, 1.2f),
    Rec(3, SKILL),
    Rec(4, SKILL),
    Int(5, 2),
    Rec(6, TYPE96),
    Rec(7, TYPE96),
    Rec(8, TYPE96),
    Rec(9, TYPE96),
    Rec(10, TYPE96),
    Rec(11, TYPE96),
    Rec(12, TYPE96),
    // The two boons whose combat text has an icon of its own (16 and 79)
    // and the conditions whose combat text shows their icons (75 to 78,
    // 81, 82, 84) (read by the combat text floaters).
    Rec(16, SKILL),
    Rec(75, SKILL),
    Rec(76, SKILL),
    Rec(77, SKILL),
    Rec(78, SKILL),
    Rec(79, SKILL),
    Rec(81, SKILL),
    Rec(82, SKILL),
    Rec(84, SKILL),
    // The character-creation configurations: the female and the male of
    // each race in turn (read by the character constants).
    Rec(40, CHAR_CREATE_CONFIG),
    Rec(41, CHAR_CREATE_CONFIG),
    Rec(42, CHAR_CREATE_CONFIG),
    Rec(43, CHAR_CREATE_CONFIG),
    Rec(44, CHAR_CREATE_CONFIG),
    Rec(45, CHAR_CREATE_CONFIG),
    Rec(46, CHAR_CREATE_CONFIG),
    Rec(47, CHAR_CREATE_CONFIG),
    Rec(48, CHAR_CREATE_CONFIG),
    Rec(49, CHAR_CREATE_CONFIG),
    // The wallet's currencies the interface shows (their ids; 0 for none):
    // coin, the portal's gems and karma.
    Int(101, 0),
    Int(109, 0),
    Int(113, 0),
    // The model effects' cost budgets of a world cell near the viewer, for
    // their levels of detail 0, 1 and 2 (read by the effect budget).
    Num(154, 60.0f),
    Num(155, 120.0f),
    Num(156, 240.0f),
    // The seconds before a regeneration starts to ramp up (read by the
    // combat helpers' regeneration ramp).
    Num(274, 4.0f),
    // The seconds over which a gadget's barrier decays once the delay has
    // passed (read by the gadget health meter).
    Num(275, 10.0f),
    // The movement hint, whose floating popup shows the movement keys (read
    // by the hint tray).
    Rec(277, HINT),
    // The attribute layout: the attribute budget of each level (read by the
    // character rules and the item rules' attributes).
    Rec(310, ATTRIBUTE_LAYOUT),
    // The interaction ranges, measured from the camera: items (287),
    // non-player characters (288), player characters (289) and the extended
    // reach (290) (read by the agent selection).
    Num(287, 650.0f),
    Num(288, 700.0f),
    Num(289, 700.0f),
    Num(290, 900.0f),
    // The god shrines' markers while usable (342) and while not (343).
    Rec(342, MARKER),
    Rec(343, MARKER),
    // The height missiles aim at on a character, as a fraction of its
    // height from the feet: most characters (399), and those with the
    // character flag 0x40 (400) (read by the missile client).
    Num(399, 0.8f),
    Num(400, 0.825f),
    // The profession mechanics' resource definitions, the palettes of their
    // profession slots: one per mechanic but the legends' (420 to 423, 425,
    // 426, 443, 444; no mechanic reads 424) and one per legend (431 to 436)
    // (read by the profession records and the skill bar).
    Rec(420, SKILL_PALETTE),
    Rec(421, SKILL_PALETTE),
    Rec(422, SKILL_PALETTE),
    Rec(423, SKILL_PALETTE),
    Rec(425, SKILL_PALETTE),
    Rec(426, SKILL_PALETTE),
    Rec(431, SKILL_PALETTE),
    Rec(432, SKILL_PALETTE),
    Rec(433, SKILL_PALETTE),
    Rec(434, SKILL_PALETTE),
    Rec(435, SKILL_PALETTE),
    Rec(436, SKILL_PALETTE),
    Rec(443, SKILL_PALETTE),
    Rec(444, SKILL_PALETTE),
    // The reward coordinator's second bar: the value its pending fill
    // reaches (read by the map info frame).
    Num(474, 100.0f),
    // The character levels from which rarer finds drop (read by the item
    // rules' rarity cap).
    Int(493, 0),
    Int(494, 0),
    Int(496, 0),
    Int(498, 0),
    Int(651, 180),
    Int(652, 1800),
};
constinit const unsigned g_cfgRowCount = sizeof g_cfgRows / sizeof *g_cfgRows;
