#pragma once
// The instance removal dialog (dialog 38, slot 53): the player is about to
// leave, or has to leave, the instance they are in. It offers the return
// to the last public map, travel elsewhere while the exit is pending, and
// Close once the removal notice came without a pending exit. It follows
// the instance context's two removal states, rebuilding whenever they may
// have changed, and closes when neither is set. While the generic vote
// dialog (19) or the blocking dialog (88) is open it fades out, and back in
// when they close; a quest-instance removal vote (type 1) that fails
// (result 0) takes it away. Client context thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"

constexpr uint32_t DLG_INSTANCE_KICK_SLOT = 53;
constexpr uint32_t DLG_INSTANCE_KICK_DIALOG = 38;

enum DlgInstanceKickChild : uint32_t {
    DLG_INSTANCE_KICK_CHILD_CLOSE = 0,
    DLG_INSTANCE_KICK_CHILD_RETURN = 1,
    DLG_INSTANCE_KICK_CHILD_TRAVEL = 2,
    DLG_INSTANCE_KICK_CHILD_TEXT = 3,
};

constexpr uint32_t DLG_INSTANCE_KICK_TEXT_CLOSE = 47251;
constexpr uint32_t DLG_INSTANCE_KICK_TEXT_TRAVEL = 48829;
constexpr uint32_t DLG_INSTANCE_KICK_TEXT_RETURN_TO = 47788;  // with the last public map's name
constexpr uint32_t DLG_INSTANCE_KICK_TEXT_RETURN = 47921;
constexpr uint32_t DLG_INSTANCE_KICK_TEXT_RETURN_CUSTOM = 216749;
constexpr uint32_t DLG_INSTANCE_KICK_TEXT_EXIT_PENDING = 48819;
constexpr uint32_t DLG_INSTANCE_KICK_TEXT_NOTICE = 18132;  // with the last public map's name

// The removal vote's type; the dialogs whose opening fades this one out.
constexpr uint32_t DLG_INSTANCE_KICK_VOTE_TYPE = 1;
constexpr uint32_t DLG_INSTANCE_KICK_FADE_DIALOG_VOTE = 19, DLG_INSTANCE_KICK_FADE_DIALOG_BLOCKING = 88;
constexpr float DLG_INSTANCE_KICK_FADE_SECONDS = 0.5f;

// What the dialog reads of the map and the world map, and what it asks of
// them; the defaults read the mission context's map and leave the instance
// through the instance context (there is no world-map travel to offer yet).
// Tests install their own.
struct DlgInstanceKickSources {
    // The instance context's exit-pending state (the leave predicate,
    // which needs an instance map).
    bool (*exitPending)() = nullptr;
    bool (*mapFlag11)() = nullptr;
    // The world map offers travel from here: button 2 opens it in place of
    // leaving.
    bool (*worldMapTravel)() = nullptr;
    void (*openWorldMap)() = nullptr;
};
void DlgInstanceKickSetSources(const DlgInstanceKickSources& sources);

void DlgInstanceKickProc(const FrameMsgHeader* hdr, void* in, void* out);
