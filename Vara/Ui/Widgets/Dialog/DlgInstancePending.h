#pragma once
// The instance entry vote dialog (dialog 40, slot 54): a party member
// started a vote to enter an instance (vote type 5, 15 seconds). It names
// who started it, the map and the level (red when the player's character
// is below it), counts down, lists the voters with an icon for each
// answer, and lets the player accept or decline; the player who started
// it may cancel it instead. It closes when the countdown ends, when the
// player declines, when the vote goes, and when the starter's player
// object goes. Opened by the dialog manager when the instance context
// reports the vote. Client context thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"

constexpr uint32_t DLG_INSTANCE_PENDING_SLOT = 54;
constexpr uint32_t DLG_INSTANCE_PENDING_DIALOG = 40;

enum DlgInstancePendingChild : uint32_t {
    DLG_INSTANCE_PENDING_CHILD_CANCEL = 0,
    DLG_INSTANCE_PENDING_CHILD_DECLINE = 1,
    DLG_INSTANCE_PENDING_CHILD_ACCEPT = 2,
    DLG_INSTANCE_PENDING_CHILD_EMBLEM = 3,
    DLG_INSTANCE_PENDING_CHILD_MEMBERS = 4,
    DLG_INSTANCE_PENDING_CHILD_OWNER = 5,
    DLG_INSTANCE_PENDING_CHILD_CLOCK_ICON = 6,
    DLG_INSTANCE_PENDING_CHILD_BAR = 7,
    DLG_INSTANCE_PENDING_CHILD_TIME = 8,
    DLG_INSTANCE_PENDING_CHILD_REQUEST = 9,
};
// A member row's children.
enum DlgInstancePendingMemberChild : uint32_t {
    DLG_INSTANCE_PENDING_MEMBER_ICON = 0,
    DLG_INSTANCE_PENDING_MEMBER_NAME = 1,
};

constexpr uint32_t DLG_INSTANCE_PENDING_TEXT_REQUEST_OWN = 49630;  // (map, level)
constexpr uint32_t DLG_INSTANCE_PENDING_TEXT_REQUEST = 49618;      // (map, owner's name, level)
constexpr uint32_t DLG_INSTANCE_PENDING_TEXT_OWNER = 49623;        // (owner's name)
constexpr uint32_t DLG_INSTANCE_PENDING_TEXT_LEVEL = 47773;        // (colour, level)
constexpr uint32_t DLG_INSTANCE_PENDING_TEXT_CANCEL = 49022;
constexpr uint32_t DLG_INSTANCE_PENDING_TEXT_ACCEPT = 47921;
constexpr uint32_t DLG_INSTANCE_PENDING_TEXT_DECLINE = 49370;
constexpr uint32_t DLG_INSTANCE_PENDING_ART_CLOCK = 196293, DLG_INSTANCE_PENDING_ART_EMBLEM = 129962;
// The icon of each answer: accepted, declined, none yet.
constexpr uint32_t DLG_INSTANCE_PENDING_ART_ACCEPTED = 196261, DLG_INSTANCE_PENDING_ART_DECLINED = 196264;
constexpr uint32_t DLG_INSTANCE_PENDING_ART_NO_ANSWER = 196304;
// The level's colour: above the character's level, and otherwise.
constexpr uint32_t DLG_INSTANCE_PENDING_LEVEL_ABOVE = 0xE94040, DLG_INSTANCE_PENDING_LEVEL_WITHIN = 0xEBEBEB;

// The icon (art file id) and its side of an answer (0 accepted, 1
// declined, 2 none yet); any other value shows as none yet.
uint32_t DlgInstancePendingSelectionArt(uint32_t selection, float* side);
// The level text's colour ("#rrggbb") for a level against the character's.
uint32_t DlgInstancePendingLevelColor(uint32_t level, uint32_t characterLevel);

// The local character's level the level text compares with; the default
// reads the controlled character's core stats. Tests install their own.
void DlgInstancePendingSetCharacterLevel(uint32_t (*characterLevel)());

void DlgInstancePendingProc(const FrameMsgHeader* hdr, void* in, void* out);
