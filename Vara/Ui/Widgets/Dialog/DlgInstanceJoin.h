#pragma once
// The instance join dialog: the default member of the instance join family
// (dialog 37, opened by slot 52 with the instance context's offer for
// plain, quest-step and other instances). One entry shows its text with
// Accept and Decline; several show a header over a clickable row per
// entry, the row of the player's current story step first, and Close. The
// choice goes back through the instance context (a join with the entry's
// values). The dialog closes itself once answered, when its group is
// withdrawn, when the controlled character is downed, defeated or gone,
// and when the story moves on past its last quest-step row. Client context
// thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/World/Instance/InsCliContext.h"

constexpr uint32_t DLG_INSTANCE_JOIN_DIALOG = 37;

enum DlgInstanceJoinChild : uint32_t {
    DLG_INSTANCE_JOIN_CHILD_HEADER = 0,
    // Rows from 1 on, in the order they are shown.
    DLG_INSTANCE_JOIN_CHILD_FIRST_ROW = 1,
    DLG_INSTANCE_JOIN_CHILD_ACCEPT = 102,
    DLG_INSTANCE_JOIN_CHILD_DECLINE = 103,
    DLG_INSTANCE_JOIN_CHILD_CLOSE = 104,
};
// A row's children: the plain row's text, the clickable row's button and
// its icon.
enum DlgInstanceJoinRowChild : uint32_t {
    DLG_INSTANCE_JOIN_ROW_BUTTON = 0,
    DLG_INSTANCE_JOIN_ROW_TEXT = 1,
    DLG_INSTANCE_JOIN_ROW_ICON = 2,
};

constexpr uint32_t DLG_INSTANCE_JOIN_TEXT_HEADER = 180314;
constexpr uint32_t DLG_INSTANCE_JOIN_TEXT_ACCEPT = 48630, DLG_INSTANCE_JOIN_TEXT_DECLINE = 49263;
constexpr uint32_t DLG_INSTANCE_JOIN_TEXT_CLOSE = 47251;
// The icons of quest-step rows: the current story step, a special entry.
constexpr uint32_t DLG_INSTANCE_JOIN_ICON_CURRENT_STEP = 129751, DLG_INSTANCE_JOIN_ICON_SPECIAL = 500167;

// What the dialog reads of the game and what it sends; the defaults read
// the controlled player's quests and send through the instance context.
// Tests install their own.
struct DlgInstanceJoinSources {
    // The entry's values name the player's current story step: the active
    // quest's id and the index of its active goal.
    bool (*isCurrentStep)(uint32_t entryValue, uint32_t entryByte) = nullptr;
    // The join with the entry's values (request 225); false when nothing was sent.
    bool (*join)(int groupIndex, uint32_t entryId, uint32_t entryValue, uint8_t entryByte) = nullptr;
};
void DlgInstanceJoinSetSources(const DlgInstanceJoinSources& sources);

// The page proc; create param: the ScnInstanceJoin record of slot 52.
void DlgInstanceJoinProc(const FrameMsgHeader* hdr, void* in, void* out);
// The player's story moved on: the quest-step rows go, and the dialog with
// its last row (the quest manager's listener calls this).
void DlgInstanceJoinStoryChanged(uint32_t pageFrame);
// The icon file a row shows (0: none), for tests and tools.
uint32_t DlgInstanceJoinRowIcon(uint32_t rowFrame);

// What the members of the instance join family share: the offer's group,
// and the listeners that close the member's page when the group is
// withdrawn or the controlled character is downed, defeated or gone.
class CDlgInstanceJoinRules : private CharClient::ICharacterNotify, private InstanceClient::IContextNotify {
public:
    void Listen(uint32_t pageFrame, int group);
    void Unlisten();
    int Group() const { return m_group; }
    CharClient::CCharacter* Character() const { return m_character; }

protected:
    ~CDlgInstanceJoinRules() = default;
    // The controlled character has gone: a member lets go of what it held
    // of it (its page closes a wipe later, after the character is freed).
    virtual void OnCharacterGone() {}

private:
    void OnDowned(CharClient::CCharacter* character, uint32_t) override { Leave(character, false); }
    void OnDied(CharClient::CCharacter* character, uint32_t) override { Leave(character, false); }
    void OnCharacterDestroyed(CharClient::CCharacter* character) override { Leave(character, true); }
    void Leave(CharClient::CCharacter* character, bool gone);
    void OnJoinableEnded(int groupIndex) override;

    uint32_t m_page = 0;
    int m_group = InstanceClient::JOINABLE_NONE;
    CharClient::CCharacter* m_character = nullptr;
    InstanceClient::CContext* m_instance = nullptr;
};
