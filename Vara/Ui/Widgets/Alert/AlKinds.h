#pragma once
// The kinds of the reward-progress card, one content frame per alert type:
// the achievement, the unlocks (achievement, dye, finisher, glider skin,
// mail carrier, minipet, outfit, reward track, skin) and the progress and
// award kinds (event completion, magic find, PvP award, point of interest,
// reward track progress, skill challenge, task). Each fills the card's
// title, caption and icon scale and its own two lines from the alert,
// looked up again by id on every use: a kind whose alert has gone leaves
// the card showing only its frame.
//
// What an alert carries for its kind (the alert context's sources):
//   0 achievement         the achievement record; its name; tier, extra
//   1 achievement unlock  the achievement record; its name
//   4 dye unlock          the dye record; its name
//   unlocks               the unlocked record (the collections' display
//                         fields, ContentSchema UNLOCK_*); its name
//   6 event               participation level (0-3), outcome flag, experience
//   15 magic find         the magic-find value
//   20 PvP award          the stat's name; reason (0-4), progress
//   22 point of interest  the point's record; its name
//   23 track progress     progress kind (6: an amount of it), amount
//   24 track unlock       the track's record; its name
//   27 skin unlock        the skin's record (laid out as an item); its name
//   29 task               the task's record; its name
//
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Widgets/Alert/AlRewardBase.h"

namespace Ui {

// The kind controller behind a kind frame, or null.
IAlAlertKind* AlKindOfFrame(uint32_t frameId);
// The experience reason a card of the alert releases (19: none).
uint32_t AlExperienceReasonOf(const Alert::CAlert& alert);

// Child codes of a kind's two lines.
constexpr uint32_t AL_KIND_CHILD_HEADER = 0, AL_KIND_CHILD_NAME = 1;
// An event completion's coins (a money meter).
constexpr uint32_t AL_KIND_CHILD_COINS = 2;

// Texts the kinds name.
constexpr uint32_t AL_TEXT_ACHIEVEMENT_DONE = 18943;
constexpr uint32_t AL_TEXT_UNLOCK_ITEM_SET = 302902, AL_TEXT_UNLOCK_ACHIEVEMENT = 302963;
constexpr uint32_t AL_TEXT_EVENT_NONE = 48028, AL_TEXT_EVENT_SUCCESS = 49515, AL_TEXT_EVENT_FAILURE = 49116;
constexpr uint32_t AL_TEXT_MAGIC_FIND = 278878;
constexpr uint32_t AL_TEXT_TRACK_PROGRESS = 697060;
constexpr uint32_t AL_TEXT_SKILL_CHALLENGE = 579853;
constexpr uint32_t AL_PVP_TITLES[] = {49888, 333314, 639617, 135675, 135673};

// The fixed icons of the progress and award kinds (128 x 128 art): magic
// find, PvP award, a point of interest of type 0, 1 and 3, skill challenge,
// reward track progress (kind 6 only) and task. The unlocks take their
// record's icon (64 x 64), an achievement the achievement manager's (its
// own or its category's), a dye the dye manager's swatch (32 x 32) tinted
// with the dye's colour; a minipet's and a finisher's name is that of the
// record they refer to, and minipets, outfits and skins colour it by rarity.
constexpr uint32_t AL_ICON_MAGIC_FIND = 197000, AL_ICON_PVP_AWARD = 197001;
constexpr uint32_t AL_ICON_POI[] = {197002, 197003, 197004};
constexpr uint32_t AL_ICON_SKILL_CHALLENGE = 197005, AL_ICON_TRACK_PROGRESS = 197006, AL_ICON_TASK = 197007;
constexpr uint32_t AL_TRACK_PROGRESS_AMOUNT = 6;
constexpr uint32_t AL_TEXT_TRACK_AMOUNT = 696289;
// Where a reward track's last tier names its reward (tiers of 28 bytes):
// a reward record at word 4, else word 1 (its icon at byte 48), or a
// content record at word 3 whose type gives its icon's place.
constexpr uint32_t AL_TRACK_TIER_REWARD = 16, AL_TRACK_TIER_REWARD_ALT = 4, AL_TRACK_TIER_CONTENT = 12;
constexpr uint32_t AL_TRACK_CONTENT_A = 47, AL_TRACK_CONTENT_A_ICON = 60;
constexpr uint32_t AL_TRACK_CONTENT_B = 60, AL_TRACK_CONTENT_B_ICON = 56;

// One kind's row: its header text (0: none or set by the kind), icon scale,
// whether the name goes to the card's title (else to the name line).
struct AlKindRow {
    uint32_t type;
    uint32_t headerText;
    float scale;
    bool nameIsTitle;
};
const AlKindRow* AlKindRowOf(uint32_t type);

}  // namespace Ui
