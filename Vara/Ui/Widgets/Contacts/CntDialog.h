#pragma once
// The contacts dialog (dialog 9): the page of a game dialog whose tabs show
// the friends, group finding, the followers and the blocked users. The
// friend, follower and block tabs share one body, the header above a
// contact list of that filter; the group-finding tab hosts the group-finding
// panel the game hands in. The dialog manager opens it with CntDialogProc
// and reaches it through CntDialogPageOp.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"

namespace Ui {

enum CntDialogTab : uint32_t {
    CNT_TAB_FRIENDS = 0,
    CNT_TAB_GROUP_FINDING = 1,
    CNT_TAB_FOLLOWERS = 2,
    CNT_TAB_BLOCKED = 3,
    CONTACTS_DIALOG_TABS = 4,
};
enum CntDialogChild : uint32_t {
    CNT_DIALOG_CHILD_HEADER = 0,
    CNT_DIALOG_CHILD_BODY = 1,  // the contact list, or the group-finding host
};
constexpr uint32_t CNT_DIALOG_ID = 9;
constexpr uint32_t CNT_LEVEL_RESTRICTION_LFG = 20;
constexpr float CNT_DIALOG_MIN_WIDTH = 600, CNT_DIALOG_MIN_HEIGHT = 500;
constexpr float CNT_DIALOG_WIDTH = 900, CNT_DIALOG_HEIGHT = 500;

// What the game tells the dialog; each unset reads as false or none.
struct CntDialogHooks {
    // The controlled character is below the level of restriction 20.
    bool (*levelRestricted)() = nullptr;
    // Group finding is available, and the controlled character may use it.
    bool (*groupFindingAllowed)() = nullptr;
    // The group-finding panel and its first operation (a value handed on).
    FrameProc groupFindingPanel = nullptr;
    void (*groupFindingValue)(uint32_t panel, uint64_t value) = nullptr;
};
void CntDialogSetHooks(const CntDialogHooks& hooks);

void CntDialogProc(const FrameMsgHeader* hdr, void* in, void* out);
// The dialog's operations: 1 opens the group-finding tab (when allowed),
// 2 hands the value to the group-finding panel.
uint64_t CntDialogPageOp(uint32_t page, uint32_t op, uint64_t a, uint64_t b);

// The selected tab (CONTACTS_DIALOG_TABS: none, or not a contacts page).
uint32_t CntDialogGetTab(uint32_t page);
// Re-reads the restriction and group finding (the character's level or the
// account's features changed).
void CntDialogRefresh(uint32_t page);

}  // namespace Ui
