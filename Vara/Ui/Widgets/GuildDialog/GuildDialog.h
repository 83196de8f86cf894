#pragma once
// The guild window (dialog 25) and the guild vault (dialog 22).
//
// The guild window is the tabbed dialog in which the player sees the guild
// that the controlled player represents: the tray's guild button, the guild
// key and the invitation notice open it through the dialog manager (slot
// 42). It shows one page at a time; the pages find the player and the
// player's guild themselves. Tabs that need a guild are dimmed while the
// player has none.
//
// The guild vault opens while the guild server holds a bank session with
// the player (slot 39, opened by the gameplay scene once the session is
// complete). It shows the session's bags with their coins and the log, and
// sends the player's coin deposits and withdrawals through the session,
// which checks them first (the rights, the wallet, the account's weekly
// limit). It closes itself when the session ends; closed by the player it
// ends the session. Client context thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"

namespace Ui {

constexpr uint32_t GUILD_DIALOG_ID = 25, GUILD_DIALOG_SLOT = 42;
constexpr uint32_t GUILD_BANK_DIALOG_ID = 22, GUILD_BANK_DIALOG_SLOT = 39;

enum GuildDialogTab : uint32_t {
    GUILD_DIALOG_TAB_JOIN = 0,
    GUILD_DIALOG_TAB_ROSTER = 1,
    GUILD_DIALOG_TAB_MISSIONS = 2,
    GUILD_DIALOG_TAB_TEAMS = 3,
    GUILD_DIALOG_TAB_STORAGE = 4,
    GUILD_DIALOG_TAB_MAIN = 5,
    GUILD_DIALOG_TAB_RANKS = 6,
    GUILD_DIALOG_TAB_INFLUENCE = 7,
    GUILD_DIALOG_TABS = 8,
    GUILD_DIALOG_TAB_NONE = 8,
};
// The window's page holds the shown tab's page as child 0.
constexpr uint32_t GUILD_CHILD_PAGE = 0;
constexpr uint32_t GUILD_TEXT_TITLE = 46688;
constexpr int32_t GUILD_TITLE_ICON = 51;
constexpr float GUILD_DIALOG_WIDTH = 950, GUILD_DIALOG_HEIGHT = 700;

// The main page's children.
enum GdmMainChild : uint32_t {
    GDM_CHILD_EDIT_MOTD = 0,
    GDM_CHILD_NAME = 1,
    GDM_CHILD_TAG = 2,
    GDM_CHILD_MOTD = 3,
    GDM_CHILD_MOTD_EDITOR = 4,  // the message editor's dialog, over the page
};
constexpr uint32_t GDM_TEXT_TAG = 189995, GDM_TEXT_EDIT_MOTD = 48320, GDM_TEXT_LITERAL = 49787;

void GuildDialogProc(const FrameMsgHeader* hdr, void* in, void* out);
void GdmMainPageProc(const FrameMsgHeader* hdr, void* in, void* out);
// The tab whose page a guild window page shows (GUILD_DIALOG_TAB_NONE for
// another frame or before the first).
uint32_t GuildDialogGetActiveTab(uint32_t page);

// Pieces the guild's pages and dialogs are made of: the dialog a page
// stands in (0 outside one), a text line that takes no mouse input (coded
// text, or empty), and a place that never gets a negative size (a frame of
// 0 is left alone).
uint32_t GuildPageDialog(uint32_t page);
uint32_t GuildCreateText(uint32_t parent, uint32_t code, const char16_t* coded);
void GuildPlace(uint32_t frame, float x, float y, float w, float h);

// ---- the guild vault ----
enum GuildBankTab : uint32_t { GUILD_BANK_TAB_VAULT = 0, GUILD_BANK_TAB_LOG = 1, GUILD_BANK_TABS = 2 };
// The vault page's own children, then four per bag row: name, coins, the
// deposit and the withdrawal button.
enum GdbVaultChild : uint32_t {
    GDB_CHILD_STATUS = 0,
    GDB_CHILD_ROW_FIRST = 10,
    GDB_ROW_NAME = 0,
    GDB_ROW_COINS = 1,
    GDB_ROW_DEPOSIT = 2,
    GDB_ROW_WITHDRAW = 3,
    GDB_ROW_CHILDREN = 4,
};
constexpr uint32_t GdbRowChild(uint32_t row, uint32_t which) { return GDB_CHILD_ROW_FIRST + row * GDB_ROW_CHILDREN + which; }
// The coins one click moves.
constexpr uint64_t GDB_COIN_STEP = 100;
constexpr uint32_t GDB_TEXT_TITLE = 176291, GDB_TEXT_TAB_VAULT = 176888, GDB_TEXT_TAB_LOG = 177111;
constexpr uint32_t GDB_TEXT_BAG = 176307, GDB_TEXT_COINS = 176303, GDB_TEXT_DEPOSIT = 176301, GDB_TEXT_WITHDRAW = 176302;
// The status line after a click: sent, or why the session refused.
constexpr uint32_t GDB_TEXT_SENT = 176304, GDB_TEXT_REFUSED = 176305, GDB_TEXT_WEEKLY_LIMIT = 176306;
// The log's lines by event type 0 to 4; other types are not listed.
constexpr uint32_t GDB_TEXT_EVENT_FIRST = 190815, GDB_LOG_EVENT_TYPES = 5;
constexpr uint32_t GDB_TEXT_NONE = 49789, GDB_TEXT_UNKNOWN_USER = 349243;

void GuildBankProc(const FrameMsgHeader* hdr, void* in, void* out);
void GdbVaultTabProc(const FrameMsgHeader* hdr, void* in, void* out);
void GdbLogTabProc(const FrameMsgHeader* hdr, void* in, void* out);
// The bag a vault row shows (0 past the rows), the rows and log lines shown.
uint32_t GdbVaultRowBag(uint32_t vaultPage, uint32_t row);
uint32_t GdbVaultRowCount(uint32_t vaultPage);
uint32_t GdbLogLineCount(uint32_t logPage);

// ---- the teams page (tab 3) ----
// The create button and the team count, the status line, the create form
// (the name, a button per team type, the accept button), then three
// children per team: its name, its type and members, its delete button.
enum GltChild : uint32_t {
    GLT_CHILD_CREATE = 0,
    GLT_CHILD_COUNT = 1,
    GLT_CHILD_STATUS = 2,
    GLT_CHILD_FORM_NAME = 3,
    GLT_CHILD_FORM_ACCEPT = 4,
    GLT_CHILD_FORM_TYPE_FIRST = 5,
    GLT_CHILD_ROW_FIRST = 10,
    GLT_ROW_NAME = 0,
    GLT_ROW_TYPE = 1,
    GLT_ROW_DELETE = 2,
    GLT_ROW_MEMBERS = 3,
    GLT_ROW_CHILDREN = 4,
};
constexpr uint32_t GltRowChild(uint32_t row, uint32_t which) { return GLT_CHILD_ROW_FIRST + row * GLT_ROW_CHILDREN + which; }
constexpr uint32_t GLT_TEAMS_MAX = 10, GLT_TEAM_TYPES = 2;
constexpr uint32_t GLT_TEXT_CREATE = 615404, GLT_TEXT_COUNT = 46678, GLT_TEXT_DELETE = 82284;
// The type names (types 0 and 1), "%str1%, %num1% members", the form's
// accept button, and the status lines.
constexpr uint32_t GLT_TEXT_TYPE_FIRST = 176320, GLT_TEXT_TYPE_MEMBERS = 176322, GLT_TEXT_ACCEPT = 176323;
constexpr uint32_t GLT_TEXT_CREATE_SENT = 176324, GLT_TEXT_DELETE_ASK = 176325, GLT_TEXT_DELETE_SENT = 176326;
constexpr uint32_t GLT_TEXT_REFUSED = 176327;
// A team's members button opens its members below it, each with its role and a
// button that makes a member captain or a captain member again (216), for
// those who manage the team.
constexpr uint32_t GLT_CHILD_MEMBER_FIRST = 60, GLT_MEMBER_CHILDREN = 2, GLT_MEMBERS_MAX = 10;
constexpr uint32_t GLT_MEMBER_TEXT = 0, GLT_MEMBER_ROLE = 1;
constexpr uint32_t GltMemberChild(uint32_t member, uint32_t which) {
    return GLT_CHILD_MEMBER_FIRST + member * GLT_MEMBER_CHILDREN + which;
}
// "%str1%, captain" / "%str1%, member"; "Make captain" / "Make member";
// "Members".
constexpr uint32_t GLT_TEXT_MEMBERS = 176357, GLT_TEXT_MEMBER_CAPTAIN = 176350, GLT_TEXT_MEMBER_MEMBER = 176351;
constexpr uint32_t GLT_TEXT_MAKE_CAPTAIN = 176352, GLT_TEXT_MAKE_MEMBER = 176353, GLT_TEXT_ROLE_SENT = 176354;

void GltPageProc(const FrameMsgHeader* hdr, void* in, void* out);
// The teams a teams page lists, and the number of the team of a row.
uint32_t GltRowCount(uint32_t page);
uint32_t GltRowTeam(uint32_t page, uint32_t row);
// The team whose members are open (0: none) and the member rows shown.
uint32_t GltOpenTeam(uint32_t page);
uint32_t GltMemberCount(uint32_t page);

// ---- the join page (tab 0) ----
// The form that founds a new guild: its name and tag, and the button that
// asks the guild server for it (199, once the three default rank names are
// read from the game's texts); the status line says it went.
enum GljChild : uint32_t {
    GLJ_CHILD_TITLE = 0,
    GLJ_CHILD_NAME = 1,
    GLJ_CHILD_TAG = 2,
    GLJ_CHILD_CREATE = 3,
    GLJ_CHILD_STATUS = 4,
};
constexpr uint32_t GLJ_TEXT_TITLE = 176360, GLJ_TEXT_CREATE = 176361, GLJ_TEXT_SENT = 176362;

void GljPageProc(const FrameMsgHeader* hdr, void* in, void* out);

// ---- the missions page (tab 2) ----
// The mission slots the guild server offers in the guild's current
// category, each with what holds it and three buttons: start a mission in
// it (202), stop the one running there (203) and select it (204). The
// guild's mission rules decide what is sent; the status line says.
enum GlmChild : uint32_t {
    GLM_CHILD_STATUS = 0,
    GLM_CHILD_TITLE = 1,
    GLM_CHILD_ROW_FIRST = 10,
    GLM_ROW_TEXT = 0,
    GLM_ROW_START = 1,
    GLM_ROW_STOP = 2,
    GLM_ROW_SELECT = 3,
    GLM_ROW_CHILDREN = 4,
};
constexpr uint32_t GlmRowChild(uint32_t row, uint32_t which) { return GLM_CHILD_ROW_FIRST + row * GLM_ROW_CHILDREN + which; }
constexpr uint32_t GLM_ROWS_MAX = 12;
// "Category %num1%: %num2% slots offered"; "Slot %num1%: %num2% targets";
// the same with a mission running; the buttons; the status lines.
constexpr uint32_t GLM_TEXT_TITLE = 176340, GLM_TEXT_SLOT = 176341, GLM_TEXT_SLOT_RUNNING = 176342;
constexpr uint32_t GLM_TEXT_START = 176343, GLM_TEXT_STOP = 176344, GLM_TEXT_SELECT = 176345, GLM_TEXT_SENT = 176346;

void GlmPageProc(const FrameMsgHeader* hdr, void* in, void* out);
uint32_t GlmRowCount(uint32_t page);

// ---- the guild's donation dialog and the guild hall's upgrade dialog ----
// The guild server asks for them (the scene's kinds 43 and 44); page
// operation 1 takes the guild's Guid (donation) or the server's request
// record (upgrade). The donation dialog lists what the common pool still
// needs and the items staged in the guild's escrow; its button sends them.
constexpr uint32_t GUILD_DONATION_DIALOG_ID = 26, GUILD_DONATION_DIALOG_SLOT = 43;
constexpr uint32_t GUILD_UPGRADE_DIALOG_ID = 29, GUILD_UPGRADE_DIALOG_SLOT = 44;
enum GddChild : uint32_t {
    GDD_CHILD_NEEDED_TITLE = 0,
    GDD_CHILD_STAGED_TITLE = 1,
    GDD_CHILD_CONFIRM = 2,
    GDD_CHILD_CARRIED_TITLE = 3,
    GDD_CHILD_NEEDED_FIRST = 10,
    GDD_CHILD_STAGED_FIRST = 40,
};
constexpr uint32_t GDD_ROWS_MAX = 30;
constexpr uint32_t GDD_TEXT_TITLE = 176310, GDD_TEXT_NEEDED = 176311, GDD_TEXT_STAGED = 176312;
// "Item %num1%: %num2% of %num3%"; "%num1% of item %num2%".
constexpr uint32_t GDD_TEXT_NEEDED_ITEM = 176313, GDD_TEXT_STAGED_ITEM = 176314;
constexpr uint32_t GDU_TEXT_TITLE = 176315, GDU_TEXT_UPGRADE = 176316, GDU_TEXT_COINS = 176317, GDU_TEXT_ITEM = 176318;

// The upgrade dialog's lines are its children 0 on; below them the actions
// the guild may take on the upgrade: buy it (209), craft it by its recipe
// (208), activate it as a tech item (194), boost its queued build (196),
// each enabled when the guild's test allows it, and the status line.
enum GduChild : uint32_t {
    GDU_CHILD_BUY = 50,
    GDU_CHILD_CRAFT = 51,
    GDU_CHILD_ACTIVATE = 52,
    GDU_CHILD_BOOST = 53,
    GDU_CHILD_STATUS = 54,
};
constexpr uint32_t GDU_TEXT_BUY = 176330, GDU_TEXT_CRAFT = 176331, GDU_TEXT_ACTIVATE = 176332,
                   GDU_TEXT_BOOST = 176333, GDU_TEXT_SENT = 176334;
// The donation dialog's stage buttons: one per item of the hero's that
// the treasury needs ("Give %num1% of item %num2%").
constexpr uint32_t GDD_CHILD_STAGE_FIRST = 70, GDD_STAGE_ROWS_MAX = 10;
constexpr uint32_t GDD_TEXT_STAGE = 176355, GDD_TEXT_CARRIED = 176356;

void GuildDonationDialogProc(const FrameMsgHeader* hdr, void* in, void* out);
uint64_t GuildDonationPageOp(uint32_t pageFrame, uint32_t op, uint64_t a, uint64_t b);
void GuildUpgradeDialogProc(const FrameMsgHeader* hdr, void* in, void* out);
uint64_t GuildUpgradePageOp(uint32_t pageFrame, uint32_t op, uint64_t a, uint64_t b);
// What a donation page lists; the upgrade an upgrade page shows (0: none)
// and its lines.
uint32_t GddNeededCount(uint32_t page);
uint32_t GddStagedCount(uint32_t page);
// The hero's items the donation page offers to stage.
uint32_t GddCarriedCount(uint32_t page);
uint32_t GduShownUpgrade(uint32_t page);
uint32_t GduLineCount(uint32_t page);

}  // namespace Ui
