#pragma once
// The map instance redirect dialog (dialog 58): the player is moved out of
// the map instance when its countdown ends. It shows the time left, posts
// warnings into the chat as the time runs out (600, 300, 60, 30 and 10 s
// left), shows the buff the player holds meanwhile with its tooltip, and
// offers two buttons: leave now (request 305) and hide the dialog. Page
// style 0x200 is the guild-hall form: its own texts and no buff. The scene
// dialog manager makes it for slots 73 and 75 and sets it through
// MapInstanceRedirectPageOp. Client context thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"

namespace Ui::MapInstanceRedirect {

constexpr uint32_t MIR_DIALOG = 58;
// The scene dialog manager's slots: the guild-hall form, the normal form.
constexpr uint32_t MIR_SLOT_GUILD_HALL = 73, MIR_SLOT = 75;
constexpr uint32_t MIR_STYLE_GUILD_HALL = 0x200;

enum MirChild : uint32_t {
    MIR_CHILD_TITLE = 0,
    MIR_CHILD_TIME = 2,
    MIR_CHILD_LEAVE = 3,
    MIR_CHILD_HIDE = 4,
    MIR_CHILD_BUFF_CAPTION = 5,
    MIR_CHILD_BUFF = 6,
    MIR_CHILD_BUFF_TOOLTIP = 7,
};

constexpr uint32_t MIR_TEXT_TITLE = 303043, MIR_TEXT_TITLE_HALL = 575825;
constexpr uint32_t MIR_TEXT_TIME = 303047, MIR_TEXT_TIME_HALL = 567474;
constexpr uint32_t MIR_TEXT_LEAVE = 303045, MIR_TEXT_HIDE = 303046, MIR_TEXT_BUFF = 303044;
constexpr uint32_t MIR_TIME_COLOR = 0xFFFFDEB5;
// The chat line of a warning: the feedback channel, error display.
constexpr uint32_t MIR_CHAT_CHANNEL = 14, MIR_CHAT_DISPLAY = 8;

// The times left that are announced in the chat; the last ends them.
constexpr uint32_t MIR_WARNING_SECONDS[] = {600, 300, 60, 30, 10, 0};
constexpr uint32_t MIR_WARNINGS = sizeof MIR_WARNING_SECONDS / sizeof MIR_WARNING_SECONDS[0];
// The first warning a redirect of the given seconds gives: those for times
// already past are skipped.
uint32_t MirFirstWarning(uint32_t seconds);

// What the dialog does to the game; the defaults send request 305, post to
// the chat context and hide the interface through the animation
// controller. Tests install their own.
struct MirSinks {
    bool (*leave)() = nullptr;
    void (*chatLine)(const char16_t* coded) = nullptr;
    void (*interfaceHidden)(bool hidden) = nullptr;
    // The buff's skill record of a skill reference; null: none in content.
    const void* (*skillDef)(uint32_t skill) = nullptr;
};
void MirSetSinks(const MirSinks& sinks);

void MapInstanceRedirectProc(const FrameMsgHeader* hdr, void* in, void* out);
// Page operations of the scene dialog manager: 1 the buff (skill, seconds),
// 2 the redirect time (seconds from now).
uint64_t MapInstanceRedirectPageOp(uint32_t pageFrame, uint32_t op, uint64_t a, uint64_t b);

// For tests and tools: the page's state.
struct MirState {
    uint32_t endTime;
    uint32_t nextWarning;
    const void* skillDef;
    uint32_t buffMs;
};
bool MirGetState(uint32_t pageFrame, MirState* out);

}  // namespace Ui::MapInstanceRedirect
