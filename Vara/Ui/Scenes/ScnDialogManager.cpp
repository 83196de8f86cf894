// The scene dialog manager: the child-code scheme, the dialog area, the
// dynamic dialogs, the generic operations and the open slots.

#include "Vara/Ui/Scenes/ScnDialogManager.h"

#include <algorithm>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Common/Random.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlDialogMessageBox.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"

namespace {

// Style bits shared by the message boxes OpenSlot makes from MESSAGE_BOXES.
constexpr uint32_t MESSAGE_BOX_STYLES = 0x10000;
// Binding given to CtlDialogSetTitle for a title that comes from a KINDS row; the match result
// dialog passes MATCH_RESULT_BINDING instead.
constexpr int32_t TITLE_BINDING = 145;
// The one anchor point whose change makes the scene frame arrange again; OnAnchorPointChanged
// ignores other ids.
constexpr uint32_t ANCHOR_DIALOG_AREA = 35;
// When the contentType hook answers this for slot 104, the request goes to slot 86's dialog
// instead of the unlock notice.
constexpr uint32_t PVP_CONTENT_TYPE = 280;

// The one live manager. The constructor sets it and the destructor clears it, so it is null while
// no manager exists.
ScnDialogManager* s_command = nullptr;
// Indexed by open slot, not by dialog id. KINDS holds how a slot's dialog is opened, this holds
// what fills it; a slot may have a row here before or without a panel being registered.
ScnDialogPanel s_panels[SCN_DIALOG_SLOTS];
// Slots 18 and 19 choose from these by mode and do not look at their own entries in s_panels.
ScnDialogPanel s_appearancePanels[SCN_APPEARANCE_PANELS];
// Slot 52 chooses from these by entry type and falls back to s_panels[52] when the chosen member
// has no proc.
ScnDialogPanel s_instanceJoinPanels[SCN_INSTANCE_JOIN_MEMBERS];
// Each hook is tested for null before it is called, so an unset hook counts as no answer: slot 85
// then refuses to open, while slot 44 goes on to make its own dialog.
ScnDialogHooks s_hooks;

// What happens when a frame already stands at the dialog's child code. OpenKind acts on every
// value; the message boxes tell only IF_CLOSED from the rest.
enum Rule : uint8_t {
    ASSERT_NEW,  // the dialog manager opens it only when closed
    REUSE,       // an open one is kept
    REPLACE,     // an open one is destroyed first
    RECLOSE,     // an open one that is closing turns back; an open one is kept
    IF_CLOSED,   // when open, nothing
    ALWAYS_NEW,  // another at the same id on every call
    OR_TOGGLE,   // an open one closes, or reopens while closing
    NEW_OR_DYING,  // none open, or the open one is going
};
// Applied by OpenKind to a frame it has just created. The exception is CENTRE together with REUSE,
// which centres the kept frame again; CENTRE_NEW exists to leave a kept frame where it is.
enum Place : uint8_t { NONE, CENTRE, CENTRE_NEW, LEFT_MIDDLE, TOP_RIGHT, RANDOM_OFFSET, KENNEL, BY_AREA };
// The hand-over that follows opening. It also runs for a frame that was kept by REUSE, which is
// how an open dialog receives new arguments; steps that must happen once test the created flag in
// OpenKind.
enum After : uint8_t {
    AFTER_NONE,
    AFTER_OP1_AB,
    AFTER_OP1_A,
    AFTER_OP2_A,
    AFTER_OP2_IF_A,
    AFTER_MSG77_A,
    AFTER_MASKS_0,
    AFTER_LAYOUT_13,
    AFTER_LAYOUT_8,
    AFTER_OP8_PLAYER,
    AFTER_MSG77_OWNED,
    AFTER_MATCH_RESULT,
};

// One row per open slot. Slots and dialog ids are separate numberings: slot 39 opens dialog 22,
// whose frame then has child code m_childCodeFirst + 22.
struct Kind {
    uint8_t slot;
    uint8_t dialogId;
    uint32_t frameStyles, pageStyles;
    Rule rule;
    Place place;
    After after;
    // Text id of the title; 0 means OpenKind sets no title.
    uint32_t titleText;
};

// The open slots that only create, place and hand over.
constexpr Kind KINDS[] = {
    {14, 0, 4, 0, ASSERT_NEW, CENTRE, AFTER_NONE, 0},
    {15, 1, 0x1204, 0, ASSERT_NEW, CENTRE, AFTER_NONE, 0},
    {16, 3, 0x1214, 0, REPLACE, NONE, AFTER_OP2_A, 0},
    {20, 5, 0x34, 0x30, REPLACE, LEFT_MIDDLE, AFTER_NONE, 0},
    {21, 6, 0x1204, 0, ASSERT_NEW, NONE, AFTER_NONE, 0},
    {22, 7, 4, 0, REUSE, CENTRE_NEW, AFTER_MSG77_A, 0},
    {29, 11, 0x1204, 0, ASSERT_NEW, CENTRE, AFTER_OP1_AB, 0},
    {31, 12, 0x1214, 0, REUSE, NONE, AFTER_NONE, 0},
    {32, 13, 0x1204, 0, ASSERT_NEW, CENTRE, AFTER_NONE, 0},
    {33, 14, 0x86, 0, ASSERT_NEW, CENTRE, AFTER_NONE, 0},
    {35, 17, 0x1204, 0, ASSERT_NEW, CENTRE, AFTER_NONE, 0},
    {36, 18, 0x1214, 0, REUSE, NONE, AFTER_NONE, 0},
    {39, 22, 0x1214, 0, ASSERT_NEW, CENTRE, AFTER_NONE, 0},  // the guild vault
    {41, 24, 0x14, 0, NEW_OR_DYING, CENTRE, AFTER_NONE, 0},
    {42, 25, 0x1214, 0, ASSERT_NEW, NONE, AFTER_MASKS_0, 0},
    {43, 26, 0x1214, 0, ASSERT_NEW, NONE, AFTER_OP1_A, 0},
    {45, 30, 0x1204, 0, REUSE, NONE, AFTER_OP2_IF_A, 0},
    {47, 31, 0x1204, 0, REUSE, CENTRE, AFTER_NONE, 0},  // the hints dialog
    {48, 32, 0x1214, 0, REUSE, NONE, AFTER_NONE, 0},
    {49, 34, 0x14, 0x30, REUSE, NONE, AFTER_NONE, 0},
    {50, 35, 0x14, 0, ASSERT_NEW, NONE, AFTER_NONE, 0},
    {51, 36, 0x14, 0, ASSERT_NEW, NONE, AFTER_NONE, 0},
    {53, 38, 0x14, 0, REPLACE, NONE, AFTER_NONE, 0},
    {54, 40, 0x14, 0, ASSERT_NEW, NONE, AFTER_NONE, 0},
    {55, 42, 0x1214, 0, REUSE, NONE, AFTER_NONE, 0},
    {62, 48, 0x96, 0, RECLOSE, NONE, AFTER_NONE, 0},
    {64, 50, 0x14, 0, REPLACE, NONE, AFTER_NONE, 0},
    {70, 54, 0x1234, 0x30, REUSE, NONE, AFTER_NONE, 0},
    {71, 55, 0x1214, 0, ASSERT_NEW, NONE, AFTER_NONE, 0},
    {72, 56, 0x1214, 0, REUSE, NONE, AFTER_NONE, 0},
    {78, 60, 0x1214, 0, IF_CLOSED, CENTRE, AFTER_NONE, 0},
    {79, 61, 0x1204, 0, ASSERT_NEW, CENTRE, AFTER_NONE, 334686},
    {81, 63, 0x1014, 0, ASSERT_NEW, CENTRE, AFTER_NONE, 48922},
    {83, 66, 0x14, 0, REPLACE, NONE, AFTER_NONE, 0},
    {84, 65, 0x1204, 0, IF_CLOSED, CENTRE, AFTER_NONE, 0},
    {85, 68, 0x1204, 0x30, RECLOSE, CENTRE, AFTER_NONE, 0},
    {86, 67, 0x1204, 0, IF_CLOSED, CENTRE, AFTER_NONE, 0},
    {87, 69, 0x1204, 0, RECLOSE, CENTRE, AFTER_NONE, 0},
    {88, 70, 0x16, 0, RECLOSE, CENTRE, AFTER_NONE, 0},
    {90, 72, 0x14, 0, REPLACE, NONE, AFTER_NONE, 0},
    {91, 73, 0x14, 0, REPLACE, NONE, AFTER_NONE, 0},
    {92, 74, 0x2014, 0, REPLACE, NONE, AFTER_NONE, 0},
    {95, 75, 0x1214, 0, RECLOSE, NONE, AFTER_LAYOUT_13, 0},
    {96, 76, 0x1214, 0, ALWAYS_NEW, RANDOM_OFFSET, AFTER_NONE, 0},
    {98, 77, 0x1204, 0, IF_CLOSED, CENTRE, AFTER_NONE, 285095},
    {100, 79, 0x34, 0x30, REPLACE, TOP_RIGHT, AFTER_OP1_AB, 0},
    {103, 47, 0x1214, 0, OR_TOGGLE, NONE, AFTER_LAYOUT_8, 0},
    {106, 85, 0x1204, 0, REPLACE, NONE, AFTER_NONE, 0},
    {108, 2, 0x1A04, 0, OR_TOGGLE, CENTRE, AFTER_NONE, 0},
    {18, 4, 0x1204, 0, REPLACE, CENTRE, AFTER_NONE, 0},
    {23, 8, 0x1286, 0, IF_CLOSED, CENTRE, AFTER_NONE, 88034},
    {27, 9, 0x1A04, 0, REUSE, NONE, AFTER_NONE, 0},
    {37, 19, 0x1014, 0, NEW_OR_DYING, CENTRE, AFTER_OP1_A, 0},
    {56, 44, 0x1004, 0, IF_CLOSED, CENTRE, AFTER_NONE, 0},
    {61, 45, 0x1204, 0, IF_CLOSED, CENTRE, AFTER_OP8_PLAYER, 0},
    {63, 49, 0x1204, 0, ASSERT_NEW, KENNEL, AFTER_MSG77_OWNED, 0},
    {82, 64, 0x1214, 0, REPLACE, CENTRE, AFTER_NONE, 47612},
    {89, 71, 0x7214, 0x30, RECLOSE, CENTRE, AFTER_MATCH_RESULT, 0},
    {99, 78, 4, 0, REUSE, CENTRE_NEW, AFTER_MSG77_A, 0},
    {107, 87, 0x14, 0, ASSERT_NEW, NONE, AFTER_OP1_A, 0},
    {109, 92, 0x1204, 0, REUSE, BY_AREA, AFTER_OP1_AB, 0},
    {111, 89, 0x1204, 0, IF_CLOSED, BY_AREA, AFTER_NONE, 0},
};

// Dialogs that are plain frames of their panel, without a game dialog.
struct PlainKind {
    // The slot is matched in OpenSpecial; the dialog id gives the child code, as it does for the
    // rows of KINDS.
    uint8_t slot, dialogId;
    uint32_t frameStyles;
};
// These go through FrameCreate, not CtlDialogCreate, so they have no separate page frame and the
// CtlDialog calls do not apply to them.
constexpr PlainKind PLAIN[] = {{69, 53, 0xB4}, {77, 57, 0}, {93, 46, 0}};

// The page-controller getters' dialogs, slots 0 to 5.
constexpr uint32_t CONTROLLER_DIALOGS[6] = {6, 30, 56, 45, 25, 67};

// The item preview requests: the page operation of slots 57 to 60.
constexpr uint32_t PREVIEW_OPS[4] = {4, 3, 2, 1};

// Gap kept between the right edge of the dialog and that of the dialog area. With the area ending
// at x 1000 and a dialog 300 wide, the left edge lands at 1000 - 200 - 300 = 500.
constexpr uint32_t KENNEL_MARGIN = 200;
constexpr uint32_t RANGER_PET_EQUIP_SLOTS = 4;
constexpr int32_t MATCH_RESULT_BINDING = 61;
constexpr uint32_t MATCH_RESULT_TITLE = 46525;
// Slot 46 passes this as both arguments of the setDialogValue hook.
constexpr uint32_t HERO_VALUE = 5;
// Kind handed to createPrompt for slot 65. Slots 66 to 68 pass slot - 65, that is 1, 2 and 3, so
// the number 2 also occurs for slot 67; the two are told apart by their panels and dialog ids.
constexpr uint32_t ADVENTURE_PROMPT_KIND = 2;

// A slot that opens a stock message box. It needs no registered panel, since its content is just
// two text ids.
struct MessageBoxKind {
    uint8_t slot, dialogId;
    Rule rule;
    bool secondButton;
    uint32_t text, caption;
};
// Searched first in OpenSlot, so a slot listed here never reaches the panel lookup or KINDS.
constexpr MessageBoxKind MESSAGE_BOXES[] = {
    {28, 10, REPLACE, true, 54724, 49022},
    {97, SCN_DIALOG_MESSAGE_BOX, IF_CLOSED, false, 57771, 48058},
    {112, 90, REPLACE, false, 104240, 48058},
    {113, 91, REPLACE, false, 291427, 48058},
};

// Offsets of SetDialogArea.
constexpr uint32_t CENTRED[] = {97, 32, 34, 35, 36, 37, 38, 40, 48, 50, 66, 72, 73, 74, 87, 29};
// Dialogs that SetDialogArea fixes at their present position and native size.
constexpr uint32_t PINNED[] = {19, 33, 44, 55, 60, 70, 71, 63, 75, 80, 47, 3, 54};
// Both ids are in PINNED too. The first SetDialogArea pins them and then centres them, and later
// calls only pin them.
constexpr uint32_t CENTRED_ONCE[] = {19, 63};

// Linear search by slot. Null is a normal answer for slots that are opened by code in OpenSlot or
// OpenSpecial, such as 52 or 104, and have no row.
const Kind* FindKind(uint32_t slot) {
    for (const Kind& k : KINDS)
        if (k.slot == slot)
            return &k;
    return nullptr;
}

// Sends an operation to a dialog's page through the panel's handler. The result is 0 when there is
// no handler, no dialog or no page, which a caller cannot tell from a handler that answered 0.
uint64_t PageOp(const ScnDialogPanel& panel, uint32_t dialogFrame, uint32_t op, uint64_t a, uint64_t b) {
    if (!panel.pageOp || !dialogFrame)
        return 0;
    // A CtlDialog frame wraps its page, so the page has to be fetched; a frame of another class is
    // taken to be the page itself.
    const uint32_t page = FrameHasClass(dialogFrame, CtlDialogProc) ? CtlDialogGetPageFrame(dialogFrame) : dialogFrame;
    return page ? panel.pageOp(page, op, a, b) : 0;
}

}  // namespace

// Replaces whatever the slot had. Passing a default ScnDialogPanel takes the registration away
// again.
void ScnDialogKindSetPanel(uint32_t slot, const ScnDialogPanel& panel) {
    ASSERTMSG(slot < SCN_DIALOG_SLOTS, "slot < SCN_DIALOG_SLOTS");
    s_panels[slot] = panel;
}

// Either member counts, because slots 65 to 68 open through createPrompt and the others through
// proc. A false answer does not mean that the slot cannot open: the message boxes and slot 38, for
// example, work without a panel.
bool ScnDialogKindHasPanel(uint32_t slot) {
    return slot < SCN_DIALOG_SLOTS && (s_panels[slot].proc || s_panels[slot].createPrompt);
}

// Empties all three panel tables but leaves the hooks as they are.
void ScnDialogKindClearPanels() {
    for (ScnDialogPanel& panel : s_panels)
        panel = ScnDialogPanel{};
    for (ScnDialogPanel& panel : s_appearancePanels)
        panel = ScnDialogPanel{};
    for (ScnDialogPanel& panel : s_instanceJoinPanels)
        panel = ScnDialogPanel{};
}

void ScnDialogKindSetInstanceJoinPanel(uint32_t member, const ScnDialogPanel& panel) {
    ASSERTMSG(member < SCN_INSTANCE_JOIN_MEMBERS, "member < SCN_INSTANCE_JOIN_MEMBERS");
    // Tests the range again, so that nothing is written outside the table if execution goes on
    // after the assertion.
    if (member < SCN_INSTANCE_JOIN_MEMBERS)
        s_instanceJoinPanels[member] = panel;
}

void ScnDialogKindSetAppearancePanel(uint32_t which, const ScnDialogPanel& panel) {
    ASSERTMSG(which < SCN_APPEARANCE_PANELS, "which < SCN_APPEARANCE_PANELS");
    // Same double check as for the instance join panels: the assertion reports, this test prevents
    // the write.
    if (which < SCN_APPEARANCE_PANELS)
        s_appearancePanels[which] = panel;
}

// Replaces the whole set, so a hook left null in the new one is switched off even if it was set
// before.
void ScnDialogSetHooks(const ScnDialogHooks& hooks) { s_hooks = hooks; }

ScnDialogManager* ScnDialogManagerGetCommand() { return s_command; }

// ---- life ----

ScnDialogManager::ScnDialogManager() {
    // There is a single command slot, so a second manager may only be made after the first is
    // gone.
    ASSERTMSG(!s_command, "!s_command");
    s_command = this;
    // From here on calls can arrive before Initialize has run. m_sceneFrameId is still 0 then,
    // which OnAnchorPointChanged and GetDialogFrame test for.
    Ui::DialogManagerGet()->SetCommand(this);
    Ui::AnchorPointRegister(this);
}

ScnDialogManager::~ScnDialogManager() {
    // Unregistered first, so that no anchor change reaches the object while it is being taken
    // down.
    Ui::AnchorPointUnregister(this);
    // Dialogs the scene took with it are closed.
    for (uint32_t id = 0; id < SCN_DIALOGS; ++id)
        if (m_held[id])
            Ui::DialogManagerGet()->ReleaseDialog(id);
    // Cleared only while it still names this object, so that destroying one manager does not
    // unhook another. It comes after the releases above, which still run with the command set.
    if (s_command == this) {
        s_command = nullptr;
        Ui::DialogManagerGet()->SetCommand(nullptr);
    }
}

// Gives the manager its scene frame and the half-open range of child codes, first up to but not
// including term, that it may use there. It must run once, before any dialog is opened.
void ScnDialogManager::Initialize(uint32_t sceneFrameId, uint32_t first, uint32_t term, uint32_t depth) {
    ASSERTMSG(!m_sceneFrameId, "!m_sceneFrameId");
    ASSERTMSG(sceneFrameId, "sceneFrameId");
    ASSERTMSG(first < term, "allocatedChildCodesFirst < allocatedChildCodesTerm");
    // The range has to hold the fixed and the dynamic codes; with a shorter one dialog codes would
    // run into those the scene uses for other children.
    ASSERTMSG(CHILD_DIALOGS <= term - first, "CHILD_DIALOGS <= (allocatedChildCodesTerm - allocatedChildCodesFirst)");
    m_childCodeFirst = first;
    m_childCodeTerm = term;
    m_nextDynamicId = first + CHILD_DIALOG_DYNAMIC_FIRST;
    m_depth = depth;
    // A non-zero value here is also the sign that the manager has been initialized.
    m_sceneFrameId = sceneFrameId;
}

// The record is not needed; only the id decides, in the overload below.
void ScnDialogManager::OnAnchorPointChanged(const Ui::AnchorPointRecord&, uint32_t anchorPointId) {
    OnAnchorPointChanged(anchorPointId);
}

void ScnDialogManager::OnAnchorPointChanged(uint32_t anchorPointId) {
    // Only asks for a new arrangement. The dialogs themselves move when SetDialogArea is called
    // with the new rectangle.
    if (anchorPointId == ANCHOR_DIALOG_AREA && m_sceneFrameId)
        FrameInvalidateArrange(m_sceneFrameId);
}

// Looks the frame up by child code on each call and stores nothing, so a dialog that has gone
// gives 0 and no stale id. With m_childCodeFirst at 1000, dialog 22 is child 1022. The id is not
// range checked here.
uint32_t ScnDialogManager::GetDialogFrame(uint32_t dialogId) const {
    return m_sceneFrameId ? FrameGetChild(m_sceneFrameId, m_childCodeFirst + dialogId) : 0;
}

// Despite the name, the flags decide the side: LEFT with CENTER puts the frame at the middle of
// the left edge. The call works on a local copy, so m_dialogArea keeps its value.
void ScnDialogManager::Centre(uint32_t frameId, uint32_t flags) {
    Rect2f area = m_dialogArea;
    FrameMarginsParams params{};
    FrameSetMargins(frameId, flags, &area, &params);
}

// Stores the area for dialogs opened later and places the open ones again, by group. Dialogs that
// are in none of the groups stay untouched.
void ScnDialogManager::SetDialogArea(const Rect2f& rect) {
    m_dialogArea = rect;
    for (uint32_t id : CENTRED)
        if (const uint32_t frame = GetDialogFrame(id))
            Centre(frame);
    // The notice has its own rule, since the notice area also limits where it may stand.
    if (const uint32_t frame = GetDialogFrame(24))
        PlaceNotice(frame);
    // Dialog 5 repeats the LEFT_MIDDLE placement of its row. Dialog 58 is created by slots 73 and
    // 75 without any placement, so it gets its position here.
    for (uint32_t id : {58u, 5u})
        if (const uint32_t frame = GetDialogFrame(id))
            Centre(frame, FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_PLACE_CENTER);
    // Matches the TOP_RIGHT placement of slot 100, whose dialog this is.
    if (const uint32_t frame = GetDialogFrame(79))
        Centre(frame, FRAME_MARGINS_PLACE_RIGHT | FRAME_MARGINS_PLACE_TOP);
    // Pinned where they stand, so that a later area does not move them; one
    // not placed yet (no rectangle before its first arrangement) keeps the
    // placement it was opened with.
    for (uint32_t id : PINNED)
        if (const uint32_t frame = GetDialogFrame(id)) {
            const uint32_t parent = FrameGetParent(frame);
            const Rect2f screen = FrameGetScreenRect(frame);
            // An empty rectangle has no position worth keeping, and pinning it would fix the
            // dialog at a wrong place.
            if (screen.x1 <= screen.x0 || screen.y1 <= screen.y0)
                continue;
            // The rectangle is in screen coordinates while the position is set relative to the
            // parent, so the top left corner has to be converted first.
            const Coord2f pos = FrameScreenToLocal(parent, Coord2f{screen.x0, screen.y0});
            FrameSetPosSize(frame, pos, FrameGetNativeSize(frame));
        }
    // Bit 0 records that the first area has been handled. It is set even when neither dialog was
    // open, so one opened afterwards does not get this centring.
    if (!(m_areaPlacedOnce & 1)) {
        for (uint32_t id : CENTRED_ONCE)
            if (const uint32_t frame = GetDialogFrame(id))
                Centre(frame);
        m_areaPlacedOnce |= 1;
    }
}

// Once this has been called, PlaceNotice keeps using the notice area, also after later changes of
// the dialog area.
void ScnDialogManager::SetNoticeArea(const Rect2f& rect) {
    m_noticeArea = rect;
    m_noticeAreaSet = true;
    if (const uint32_t frame = GetDialogFrame(24))
        PlaceNotice(frame);
}

// 30 in from the left and the top of the notice area.
void ScnDialogManager::PlaceNotice(uint32_t frame) {
    // Starts from the whole dialog area, which is also the result while no notice area has been
    // set.
    Rect2f area = m_dialogArea;
    if (m_noticeAreaSet) {
        // Only the y1 and x0 edges come from the notice area, each clamped into the dialog area.
        // With a dialog area from x 0 to 800, a notice x0 of -50 becomes 0 and one of 900 becomes
        // 800. std::clamp needs the dialog area's edges in ascending order.
        area.y1 = std::clamp(m_noticeArea.y1, m_dialogArea.y0, m_dialogArea.y1);
        area.x0 = std::clamp(m_noticeArea.x0, m_dialogArea.x0, m_dialogArea.x1);
    }
    FrameMarginsInset(FRAME_MARGINS_PLACE_LEFT, &area, 30);
    FrameMarginsInset(FRAME_MARGINS_PLACE_TOP, &area, 30);
    FrameMarginsParams params{};
    FrameSetMargins(frame, FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_PLACE_TOP, &area, &params);
}

// ---- dynamic dialogs ----

uint32_t ScnDialogManager::AllocDynamicId() {
    // The search goes round the dynamic range from where the last one stopped, so a code that was
    // just freed is not handed out again until the counter comes back to it.
    const uint32_t start = m_nextDynamicId;
    for (;;) {
        const uint32_t candidate = m_nextDynamicId;
        m_nextDynamicId = candidate + 1;
        // The last dynamic code is still usable: the counter wraps only when it would step past
        // it, or when it would reach the end of the allocated range.
        if (m_nextDynamicId > m_childCodeFirst + CHILD_DIALOG_DYNAMIC_LAST || m_nextDynamicId >= m_childCodeTerm)
            m_nextDynamicId = m_childCodeFirst + CHILD_DIALOG_DYNAMIC_FIRST;
        // Meeting the starting point again means that the whole range has been walked.
        ASSERTFMT(m_nextDynamicId != start, "Out of dynamic dialog IDs");
        // A code is free when the scene has no child under it; there is no separate list of used
        // codes.
        if (!FrameGetChild(m_sceneFrameId, candidate))
            return candidate;
    }
}

// Dynamic dialogs are named by their full child code, fixed ones by a dialog id. This check
// catches a fixed dialog's id or code passed to a dynamic operation.
void ScnDialogManager::CheckDynamic(uint32_t childCode) const {
    ASSERTMSG(childCode >= m_childCodeFirst + CHILD_DIALOG_DYNAMIC_FIRST,
              "id >= m_childCodeFirst + CHILD_DIALOG_DYNAMIC_FIRST");
    ASSERTMSG(childCode <= m_childCodeFirst + CHILD_DIALOG_DYNAMIC_LAST,
              "id <= m_childCodeFirst + CHILD_DIALOG_DYNAMIC_LAST");
}

// Gives 0 when the dialog has already gone, which the show, hide and toggle methods treat as
// nothing to do.
uint32_t ScnDialogManager::DynamicFrame(uint32_t childCode) const {
    CheckDynamic(childCode);
    return FrameGetChild(m_sceneFrameId, childCode);
}

// The returned child code is the handle for the other dynamic dialog methods. It stays meaningful
// only while the dialog lives, because AllocDynamicId may give it out again afterwards.
uint32_t ScnDialogManager::CreateDynamicDialog(const ScnDynamicDialog& record) {
    const uint32_t code = AllocDynamicId();
    const uint32_t frame = CtlDialogCreate(m_sceneFrameId, record.frameStyles, code, 0, record.proc, record.createParam);
    ASSERTMSG(frame, "frameId");
    Centre(frame);
    // Taken back in OnDialogDestroyed, so that the count also follows dialogs which close by
    // themselves.
    ++m_dynamicDialogCount;
    return code;
}

uint32_t ScnDialogManager::GetDynamicDialogPage(uint32_t childCode) const {
    const uint32_t frame = DynamicFrame(childCode);
    return frame ? CtlDialogGetPageFrame(frame) : 0;
}

// Leaves the count alone; that is settled when OnDialogDestroyed is called for the frame.
void ScnDialogManager::DestroyDynamicDialog(uint32_t childCode) { FrameDestroyIfValid(DynamicFrame(childCode)); }

void ScnDialogManager::HideDynamicDialog(uint32_t childCode) {
    if (const uint32_t frame = DynamicFrame(childCode))
        FrameShow(frame, false);
}

void ScnDialogManager::ShowDynamicDialog(uint32_t childCode) {
    if (const uint32_t frame = DynamicFrame(childCode))
        FrameShow(frame, true);
}

void ScnDialogManager::ToggleDynamicDialog(uint32_t childCode) {
    if (const uint32_t frame = DynamicFrame(childCode))
        FrameShow(frame, !FrameIsShown(frame));
}

// Has to be called for fixed and dynamic dialogs alike, with the full child code. A fixed dialog
// gives up its hold in the dialog manager, a dynamic one lowers the count.
void ScnDialogManager::OnDialogDestroyed(uint32_t childCode, uint32_t frameId) {
    (void)frameId;
    // A fixed dialog's frame holds its id in the dialog manager's open set
    // until it goes.
    if (childCode >= m_childCodeFirst && childCode < m_childCodeFirst + SCN_DIALOGS &&
        m_held[childCode - m_childCodeFirst]) {
        // Cleared before the release, so that a nested call for the same dialog finds nothing left
        // to release.
        m_held[childCode - m_childCodeFirst] = false;
        Ui::DialogManagerGet()->ReleaseDialog(childCode - m_childCodeFirst);
    }
    if (childCode >= m_childCodeFirst + CHILD_DIALOG_DYNAMIC_FIRST &&
        childCode <= m_childCodeFirst + CHILD_DIALOG_DYNAMIC_LAST)
        --m_dynamicDialogCount;
}

// ---- fixed dialogs ----

void ScnDialogManager::CloseDialog(uint32_t dialogId) {
    ASSERTMSG(dialogId < SCN_DIALOGS, "dialog < DIALOGS");
    // The dialog manager settles dialog 62 through its listeners.
    if (dialogId == 62)
        return;
    const uint32_t frame = GetDialogFrame(dialogId);
    ASSERTMSG(frame, "frameId");
    // For these five ids a second request while the dialog is closing opens it again; the others
    // simply close.
    switch (dialogId) {
    case 0:
    case 30:
    case 31:
    case 42:
    case 49: CtlDialogToggleClose(frame); break;
    default: FrameClose(frame); break;
    }
}

// The flag is the reverse of what the name suggests: true hides the dialog, false shows it. The
// dialog must be open.
void ScnDialogManager::ShowDialog(uint32_t dialogId, bool hidden) {
    ASSERTMSG(dialogId < SCN_DIALOGS, "dialog < DIALOGS");
    const uint32_t frame = GetDialogFrame(dialogId);
    ASSERTMSG(frame, "frameId");
    FrameShow(frame, !hidden);
}

// The hold on the dialog is not dropped here but in OnDialogDestroyed.
void ScnDialogManager::DestroyDialog(uint32_t dialogId) {
    ASSERTMSG(dialogId < SCN_DIALOGS, "dialog < DIALOGS");
    const uint32_t frame = GetDialogFrame(dialogId);
    ASSERTMSG(frame, "frameId");
    FrameDestroy(frame);
}

// Slot 34 passes this object to CtlPromptCreate as the owner of the prompt. No button needs an
// action from the manager.
void ScnDialogManager::OnPromptButton(uint32_t promptChildCode, uint32_t buttonId) {
    (void)promptChildCode, (void)buttonId;
}

// ---- open slots ----

bool ScnDialogManager::Refused(uint32_t dialogId) {
    // A panel may refuse to open: the dialog manager hears that it is closed.
    LogPrintfA(LOG_ERROR, "dialog %u did not open", dialogId);
    if (s_hooks.reportClosed)
        s_hooks.reportClosed(dialogId);
    // The constant result lets callers write the report and the failure as one return statement.
    return false;
}

// Styles are found by slot, so the slot must be the one whose KINDS row applies: the report slots
// 24 to 26 come here as 23.
uint32_t ScnDialogManager::CreateDialog(uint32_t slot, uint32_t dialogId, const ScnDialogPanel& panel, void* param) {
    const Kind* kind = FindKind(slot);
    const uint32_t frameStyles = kind ? kind->frameStyles : 0x1214;
    const uint32_t pageStyles = kind ? kind->pageStyles : 0;
    const uint32_t frame =
        CtlDialogCreate(m_sceneFrameId, frameStyles, m_childCodeFirst + dialogId, pageStyles, panel.proc, param);
    // The panel's procedure runs during creation and may take the dialog down again, so a non-zero
    // id alone does not prove that it opened.
    if (!frame || !FrameIsValid(frame) || FrameIsDestroying(frame) || !CtlDialogGetPageFrame(frame))
        return 0;
    return frame;
}

// Entry point for requests, also used by slots that open another slot first. Such a nested call
// scans for holds twice, and the second scan finds them already set.
bool ScnDialogManager::Open(uint32_t slot, const ScnDialogArgs& args) {
    const bool opened = OpenSlot(slot, args);
    // Runs whatever the result, since a request that failed in the end may still have opened a
    // dialog on the way.
    HoldNewDialogs();
    return opened;
}

// Looks at every dialog id instead of the requested one, because a slot can open a dialog that
// belongs to another: slot 57 opens dialog 45 of slot 61. Each dialog is held once, until
// OnDialogDestroyed or the destructor releases it.
void ScnDialogManager::HoldNewDialogs() {
    for (uint32_t id = 0; id < SCN_DIALOGS; ++id) {
        if (m_held[id])
            continue;
        const uint32_t frame = GetDialogFrame(id);
        // A frame on its way out must not be held, or its id would count as open again.
        if (!frame || FrameIsDestroying(frame))
            continue;
        m_held[id] = true;
        Ui::DialogManagerGet()->HoldDialog(id);
    }
}

// Tries the message boxes, then the slots handled in the switch, then OpenSpecial, and last the
// KINDS table. True means that the request was dealt with, which includes keeping, showing or
// closing a dialog that was already there.
bool ScnDialogManager::OpenSlot(uint32_t slot, const ScnDialogArgs& args) {
    ASSERTMSG(m_sceneFrameId, "m_sceneFrameId");
    // Covers slots 14 to 113. The slot is also the index into s_panels further down.
    ASSERTMSG(slot >= 14 && slot < 114, "slot");
    void* param = const_cast<void*>(args.record);

    for (const MessageBoxKind& box : MESSAGE_BOXES) {
        if (box.slot != slot)
            continue;
        const uint32_t existing = GetDialogFrame(box.dialogId);
        if (existing && box.rule == IF_CLOSED)
            return true;
        // The new box takes the same child code, so the old one has to go first.
        FrameDestroyIfValid(existing);
        TArray<char16_t> text, caption;
        TextSetBufferStr(&text, box.text);
        TextSetBufferStr(&caption, box.caption);
        const uint32_t code = m_childCodeFirst + box.dialogId;
        const uint32_t frame =
            box.secondButton ? CtlMessageBoxCreateSecondButton(m_sceneFrameId, MESSAGE_BOX_STYLES, code, text.begin(),
                                                               caption.begin())
                             : CtlMessageBoxCreate(m_sceneFrameId, MESSAGE_BOX_STYLES, code, text.begin(),
                                                   caption.begin());
        return frame ? true : Refused(box.dialogId);
    }

    const ScnDialogPanel& panel = s_panels[slot];
    switch (slot) {
    case 17: {
        // The same value closes the gear dialog; another replaces it.
        const uint32_t gear = GetDialogFrame(3);
        // Operation 1 asks the open gear dialog for its present value. If it holds 7, a request
        // with 7 closes it, while one with 9 goes on to slot 16, whose REPLACE rule makes a new
        // dialog and hands it the 9.
        if (gear && PageOp(s_panels[16], gear, 1, 0, 0) == args.a) {
            FrameClose(gear);
            return true;
        }
        return Open(16, args);
    }
    case 44: {
        if (s_hooks.webViewAvailable && s_hooks.webViewAvailable())
            return true;  // the web view shows it
        // Without a panel this is a plain false; Refused and its closed report are kept for
        // dialogs that failed while being created.
        if (!panel.proc)
            return false;
        ASSERTMSG(!GetDialogFrame(29), "!frameId");
        const uint32_t frame =
            CtlDialogCreate(m_sceneFrameId, 0x1214, m_childCodeFirst + 29, 0, panel.proc, nullptr);
        if (!frame || !FrameIsValid(frame))
            return Refused(29);
        PageOp(panel, frame, 1, args.a, args.b);
        return true;
    }
    case 52: {
        const auto* join = static_cast<const ScnInstanceJoin*>(args.record);
        ASSERTMSG(join, "instanceJoinable");
        // These dialogs exclude each other, so any that is open goes before the new one is made.
        for (uint32_t id : {33u, 37u, 41u})
            FrameDestroyIfValid(GetDialogFrame(id));
        ASSERTMSG(join->validEntries, "instanceJoinable.validInstanceEntries.Count()");
        bool launcher = false;
        // The launcher needs entry type 4 with all options zero. Options of 0, 0 and 3 clear the
        // flag, and the request gets dialog 37 instead.
        if (join->entryType == 4) {
            launcher = true;
            for (uint32_t option : join->options)
                launcher = launcher && option == 0;
        }
        // The launcher is slot 52's own panel at dialog 33; the family's
        // members stand at dialog 37.
        const uint32_t dialogId = launcher ? 33 : 37;
        uint32_t member = SCN_INSTANCE_JOIN_DEFAULT;
        // Entry types 0, 1 and 4 use the dungeon member, 5 the guild hall and 6 the copies;
        // others, such as 2 and 3, keep the default.
        if (join->entryType <= 1 || join->entryType == 4)
            member = SCN_INSTANCE_JOIN_DUNGEON;
        else if (join->entryType == 5)
            member = SCN_INSTANCE_JOIN_GUILD_HALL;
        else if (join->entryType == 6)
            member = SCN_INSTANCE_JOIN_COPIES;
        const FrameProc proc =
            !launcher && s_instanceJoinPanels[member].proc ? s_instanceJoinPanels[member].proc : panel.proc;
        if (!proc)
            return false;
        const uint32_t frame = CtlDialogCreate(m_sceneFrameId, launcher ? 0x1214 : 0x14,
                                               m_childCodeFirst + dialogId, 0, proc, param);
        if (!frame || !FrameIsValid(frame))
            return Refused(dialogId);
        // Dialog 37 is not placed here. It is listed in CENTRED, so SetDialogArea centres it.
        if (launcher)
            Centre(frame);
        return true;
    }
    case 85:
        // Only a gate: on a PvP map the slot goes on to its KINDS row below.
        if (!(s_hooks.isPvpMap && s_hooks.isPvpMap()))
            return false;
        break;
    case 104: {
        // PvP content has no notice of its own. Slot 86's dialog 67 is opened or kept, and its
        // page is then sent operation 2 with the value 2.
        if (s_hooks.contentType && s_hooks.contentType(args.a) == PVP_CONTENT_TYPE) {
            if (!Open(86, {}))
                return false;
            PageOp(s_panels[86], GetDialogFrame(67), 2, 2, 0);
            return true;
        }
        if (!(s_hooks.hasUnlockNotice && s_hooks.hasUnlockNotice(args.a)) || !panel.proc)
            return false;
        // A notice for another unlock may still be open under the same code, so it is replaced.
        FrameDestroyIfValid(GetDialogFrame(82));
        const uint32_t frame = CtlDialogCreate(m_sceneFrameId, 0x14, m_childCodeFirst + 82, 0, panel.proc, nullptr);
        if (!frame || !FrameIsValid(frame))
            return Refused(82);
        Centre(frame);
        PageOp(panel, frame, 1, args.a, 0);
        return true;
    }
    default: break;
    }
    // Separates a slot that OpenSpecial dealt with, even if it failed, from one that it left to
    // the table.
    bool handled = false;
    const bool opened = OpenSpecial(slot, args, &handled);
    if (handled)
        return opened;
    return OpenKind(slot, panel, args, param);
}

// The slots that build their own record, run another slot first or make a
// plain frame.
bool ScnDialogManager::OpenSpecial(uint32_t slot, const ScnDialogArgs& args, bool* handled) {
    *handled = true;
    const ScnDialogPanel& panel = s_panels[slot];
    // All four slots use the KINDS row of slot 23 and dialog 8, but each brings its own panel. The
    // report is a local passed as the creation parameter, so the panel has to take what it needs
    // while it is being created.
    if (slot >= 23 && slot <= 26) {
        // One report dialog; each slot names its target by kind.
        ScnConductReport report{};
        switch (slot) {
        case 23:
            report.kind = SCN_REPORT_PARCEL;
            report.number = static_cast<uint32_t>(args.a);
            break;
        case 24:
        case 26:
            report.kind = slot == 24 ? SCN_REPORT_GUID : SCN_REPORT_USER;
            // The record must hold at least as many bytes as the guid field. Without a record the
            // guid stays zero.
            if (args.record)
                std::memcpy(report.guid, args.record, sizeof report.guid);
            break;
        default:
            report.kind = SCN_REPORT_CHANNEL;
            StrCopy(report.channel, args.record ? static_cast<const char*>(args.record) : "", sizeof report.channel);
            break;
        }
        // Remembered before opening, because the IF_CLOSED rule also succeeds for a dialog that
        // was already there, and its margins are not to be set again.
        const uint32_t open = GetDialogFrame(8);
        if (!OpenKind(23, s_panels[slot], args, &report))
            return false;
        if (!open)
            CtlDialogSetContentMargins(GetDialogFrame(8), Rect2f{5, 5, 5, 5});
        return true;
    }
    if (slot == 18 || slot == 19) {
        // Slot 18 by mode without an item (a); slot 19 for an item (a) with
        // the mode its appearance-change record names (b).
        const uint64_t item = slot == 19 ? args.a : 0;
        // The two slots carry the mode in different arguments. Slot 18 with a = 4 gives mode 4 and
        // item 0; slot 19 with a = 500 and b = 4 gives mode 4 and item 500.
        const uint64_t mode = slot == 19 ? args.b : args.a;
        if (slot == 19 && !item) {
            LogPrintfA(LOG_ERROR, "appearance dialog: slot 19 without its item");
            return false;
        }
        // Modes 2 and 3 share one panel, 4 has its own, and any other value falls to the plain
        // change panel.
        const uint32_t which = mode == 2 || mode == 3 ? SCN_APPEARANCE_RANDOM
                               : mode == 4            ? SCN_APPEARANCE_NAME_CHANGE
                                                      : SCN_APPEARANCE_CHANGE;
        const ScnDialogPanel& chosen = s_appearancePanels[which];
        // Both slots go through the row of slot 18, which replaces an open dialog, so changing the
        // mode also changes the panel.
        if (!OpenKind(18, chosen, args, nullptr))
            return false;
        PageOp(chosen, GetDialogFrame(4), 1, item, mode);
        return true;
    }
    if (slot == 56) {
        // The reward dialog reads the reward from the last of six words.
        uint64_t record[6] = {0, 0, 0, 0, 0, args.a};
        return OpenKind(slot, panel, args, record);
    }
    if (slot >= 57 && slot <= 60) {
        // An open preview is kept, so a further request only sends the new operation to its page.
        if (!Open(61, {}))
            return false;
        // The operations run against the slot order: slot 57 sends 4 and slot 60 sends 1.
        PageOp(s_panels[61], GetDialogFrame(45), PREVIEW_OPS[slot - 57], args.a, 0);
        return true;
    }
    for (const PlainKind& plain : PLAIN) {
        if (plain.slot != slot)
            continue;
        // Asked before looking for an open dialog, so the inventory can take the item even while
        // the question is on screen.
        if (slot == 93 && s_hooks.inventoryTakesItem && s_hooks.inventoryTakesItem(args.a))
            return true;  // the inventory took it: nothing to ask
        if (GetDialogFrame(plain.dialogId))
            return true;
        if (!panel.proc)
            return false;
        // Only slot 93 receives these four words, the other plain frames get null. The array ends
        // with this call, so the frame must copy what it wants to keep.
        const uint64_t record[4] = {args.a, args.b, args.c, args.d};
        const uint32_t frame = FrameCreate(m_sceneFrameId, plain.frameStyles, m_childCodeFirst + plain.dialogId,
                                           panel.proc, slot == 93 ? const_cast<uint64_t*>(record) : nullptr);
        return frame && FrameIsValid(frame) ? true : Refused(plain.dialogId);
    }
    switch (slot) {
    case 27: {
        // Contacts and group finding.
        uint64_t page = args.a;
        // A restricted player still gets the dialog, but none of the page operations below are
        // sent.
        if (page && s_hooks.levelRestricted20 && s_hooks.levelRestricted20())
            page = 0;
        if (!OpenKind(27, panel, args, nullptr))
            return false;
        const uint32_t frame = GetDialogFrame(9);
        if (page) {
            PageOp(panel, frame, 1, 0, 0);
            // Operation 2 follows only after operation 1, and only when there is a b and the group
            // finding hook has not answered it.
            if (args.b && !(s_hooks.groupFindingAnswer && s_hooks.groupFindingAnswer()))
                PageOp(panel, frame, 2, args.b, 0);
        }
        return true;
    }
    case 34: {
        // The economy-restriction prompt with its panel as the body.
        if (GetDialogFrame(16))
            return true;
        if (!panel.proc)
            return false;
        CtlPrompt* prompt = CtlPromptCreate(m_sceneFrameId, m_childCodeFirst + 16, this);
        if (!prompt)
            return Refused(16);
        prompt->SetBodyProcCustom(panel.proc);
        // The page here is the prompt's background frame, not that of a CtlDialog. The content
        // goes in before the prompt is centred, so that its final size counts.
        PageOp(panel, prompt->GetBackground(), 1, args.a, 0);
        Centre(prompt->m_frameId);
        return true;
    }
    // Opens nothing: the value goes to the inventory, and the request counts as done even without
    // the hook.
    case 38:
        if (s_hooks.inventoryHandOver)
            s_hooks.inventoryHandOver(args.a);
        return true;
    case 46:
        // Dialog 30 belongs to slot 45, which is opened first if it is not there, so the value
        // below has a dialog to act on.
        if (!GetDialogFrame(30) && !Open(45, {}))
            return false;
        if (s_hooks.setDialogValue)
            s_hooks.setDialogValue(HERO_VALUE, HERO_VALUE);
        return true;
    case 73:
    case 75: {
        // Both slots share dialog 58, and whichever comes first creates it with its own page
        // style; a later request from the other slot keeps that style.
        const bool first = slot == 75;
        uint32_t frame = GetDialogFrame(58);
        if (!frame) {
            if (!panel.proc)
                return false;
            frame = CtlDialogCreate(m_sceneFrameId, 0x14, m_childCodeFirst + 58, first ? 0 : 0x200, panel.proc,
                                    nullptr);
            if (!frame || !FrameIsValid(frame))
                return Refused(58);
        }
        // The dialog may be open but hidden, and a new request brings it back.
        FrameShow(frame, true);
        // Slot 75 sends b and c first, then a through operation 2 as slot 73 does. This happens
        // for a kept dialog too.
        if (first)
            PageOp(panel, frame, 1, args.b, args.c);
        PageOp(panel, frame, 2, args.a, 0);
        return true;
    }
    case 65:
    case 66:
    case 67:
    case 68: {
        // The adventure prompt replaces an open one; the level-boost
        // prompts share dialog 52 and keep an open one.
        const uint32_t dialogId = slot == 65 ? 51 : 52;
        const uint32_t open = GetDialogFrame(dialogId);
        if (open && slot != 65)
            return true;
        FrameDestroyIfValid(open);
        // These slots build their frame through the panel's own function, so a panel that has only
        // a proc does not open them.
        if (!panel.createPrompt)
            return false;
        // Slots 66, 67 and 68 give kinds 1, 2 and 3; slot 65 gives ADVENTURE_PROMPT_KIND.
        const uint32_t frame = panel.createPrompt(m_sceneFrameId, m_childCodeFirst + dialogId,
                                                  slot == 65 ? ADVENTURE_PROMPT_KIND : slot - 65, args.a);
        return frame && FrameIsValid(frame) ? true : Refused(dialogId);
    }
    case 76:
        // Only brings back a hidden dialog 58. If it is not open nothing is created, and the
        // request still counts as done.
        if (const uint32_t frame = GetDialogFrame(58))
            FrameShow(frame, true);
        return true;
    case 82:
        ASSERTMSG(args.a != RANGER_PET_EQUIP_SLOTS, "equipSlot != CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS");
        if (args.a == RANGER_PET_EQUIP_SLOTS)
            return false;
        {
            // The panel gets the address of this local, so the value has to be read during
            // creation.
            uint32_t equipSlot = static_cast<uint32_t>(args.a);
            return OpenKind(slot, panel, args, &equipSlot);
        }
    // Only the argument is checked here; a valid request leaves the switch and is opened from its
    // KINDS row.
    case 107:
        ASSERTMSG(args.a, "poiDef");
        if (!args.a)
            return false;
        break;
    case 110: {
        // An open dialog is kept and told through operation 1; placement, background and icon are
        // set only on a new one.
        if (const uint32_t frame = GetDialogFrame(93)) {
            PageOp(panel, frame, 1, 0, 0);
            return true;
        }
        if (!panel.proc)
            return false;
        const uint32_t frame = CtlDialogCreate(m_sceneFrameId, 0x1204, m_childCodeFirst + 93, 0, panel.proc, nullptr);
        if (!frame || !FrameIsValid(frame))
            return Refused(93);
        PlaceByArea(frame);
        CtlDialogSetBackgroundBase(frame, 41);
        CtlDialogSetCornerIcon(frame, 29);
        return true;
    }
    default: break;
    }
    *handled = false;
    // The value is not used when handled is false.
    return false;
}

// Centres by an explicit position and the measured size, where Centre uses margins. In an area of
// 1000 by 600 starting at 0, a frame measured at 400 by 200 lands at 300, 200.
void ScnDialogManager::PlaceByArea(uint32_t frame) {
    const Coord2f area{m_dialogArea.x1 - m_dialogArea.x0, m_dialogArea.y1 - m_dialogArea.y0};
    const Coord2f size = FrameMeasure(frame, area);
    FrameSetPosSize(frame,
                    Coord2f{m_dialogArea.x0 + (area.x - size.x) / 2, m_dialogArea.y0 + (area.y - size.y) / 2}, size);
}

// The slot is an index into CONTROLLER_DIALOGS, unrelated to the open slots: 0 stands for dialog
// 6. The result is null while the dialog is closed, and the pointer is only good as long as its
// page lives.
void* ScnDialogManager::GetPageController(uint32_t slot) const {
    ASSERTMSG(slot < 6, "slot");
    if (slot >= 6)
        return nullptr;
    const uint32_t frame = GetDialogFrame(CONTROLLER_DIALOGS[slot]);
    const uint32_t page = frame ? CtlDialogGetPageFrame(frame) : 0;
    return page ? FrameGetInstance(page) : nullptr;
}

// Works in four steps: the rule for an open frame, creation and placement, the hand-over, and last
// corrections. The parameter reaches only a frame that is created now; a kept one learns of the
// request through the hand-over alone.
bool ScnDialogManager::OpenKind(uint32_t slot, const ScnDialogPanel& panel, const ScnDialogArgs& args, void* param) {
    const Kind* kind = FindKind(slot);
    if (!kind || !panel.proc)
        return false;  // no panel for the slot yet
    uint32_t frame = GetDialogFrame(kind->dialogId);
    bool created = false;
    switch (kind->rule) {
    case ASSERT_NEW:
        ASSERTMSG(!frame, "!frameId");
        break;
    case REUSE:
        break;
    case REPLACE:
        FrameDestroyIfValid(frame);
        // A zero frame is what leads to the creation below, so the rules that want a new dialog
        // clear it.
        frame = 0;
        break;
    case RECLOSE:
        if (frame) {
            CtlDialogState state{};
            // Only a dialog that is wiping shut is turned back. In both cases the request ends
            // here, without any hand-over.
            if (CtlDialogGetState(frame, &state) && state.wipeState == CTL_DIALOG_WIPE_CLOSING)
                CtlDialogReopen(frame);
            return true;
        }
        break;
    case IF_CLOSED:
        if (frame)
            return true;
        break;
    case ALWAYS_NEW:
        // The open frame is left alone and another is added under the same child code.
        frame = 0;
        break;
    case NEW_OR_DYING:
        ASSERTMSG(!frame || FrameIsDestroying(frame),
                  "!FrameGetChild(m_sceneFrameId, childCode) || FrameIsDestroying(FrameGetChild(m_sceneFrameId, "
                  "childCode))");
        frame = 0;
        break;
    case OR_TOGGLE:
        if (frame) {
            // Slot 103 only closes, so a second request while it is closing does not bring it
            // back; slot 108 toggles.
            if (slot == 103) {
                FrameClose(frame);
                return true;
            }
            CtlDialogToggleClose(frame);
            return true;
        }
        break;
    }
    if (!frame) {
        frame = CreateDialog(slot, kind->dialogId, panel, param);
        if (!frame)
            return Refused(kind->dialogId);
        created = true;
        switch (kind->place) {
        case CENTRE:
        case CENTRE_NEW: Centre(frame); break;
        case LEFT_MIDDLE: Centre(frame, FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_PLACE_CENTER); break;
        case TOP_RIGHT: Centre(frame, FRAME_MARGINS_PLACE_RIGHT | FRAME_MARGINS_PLACE_TOP); break;
        case RANDOM_OFFSET: {
            const Coord2f size = FrameGetNativeSize(frame);
            // The offset keeps copies opened one after another from covering each other exactly.
            // In an area from x 0 to 1000 a dialog 400 wide would start at 300, and here starts
            // between 225 and 375.
            const float x = (m_dialogArea.x0 + m_dialogArea.x1) / 2 - size.x / 2 + RandomRangeFloat(-75, 75);
            const float y = (m_dialogArea.y0 + m_dialogArea.y1) / 2 - size.y / 2 + RandomRangeFloat(-75, 75);
            FrameSetPosSize(frame, Coord2f{x, y}, size);
            break;
        }
        case KENNEL: {
            const Coord2f size = FrameGetNativeSize(frame);
            // Held off the right edge by the margin and centred from top to bottom.
            FrameSetPosSize(frame,
                            Coord2f{m_dialogArea.x1 - KENNEL_MARGIN - size.x,
                                    (m_dialogArea.y0 + m_dialogArea.y1) / 2 - size.y / 2},
                            size);
            break;
        }
        case BY_AREA: PlaceByArea(frame); break;
        case NONE: break;
        }
        // Comes after the row's CENTRE placement and overrides it.
        if (kind->dialogId == 24)
            PlaceNotice(frame);
        if (kind->titleText) {
            TArray<char16_t> title;
            TextSetBufferStr(&title, kind->titleText);
            CtlDialogSetTitle(frame, TextCoded(title.begin()), TITLE_BINDING);
        }
    } else if (kind->place == CENTRE && kind->rule == REUSE) {
        // Of the rows only slot 47 has both CENTRE and REUSE, so the hints dialog returns to the
        // middle on each request.
        Centre(frame);
    }
    switch (kind->after) {
    case AFTER_OP1_AB: PageOp(panel, frame, 1, args.a, args.b); break;
    case AFTER_OP1_A: PageOp(panel, frame, 1, args.a, 0); break;
    case AFTER_OP2_A: PageOp(panel, frame, 2, args.a, 0); break;
    case AFTER_OP2_IF_A:
        if (args.a)
            PageOp(panel, frame, 2, args.a, 0);
        break;
    // The value itself travels in the pointer argument; the receiver must convert it back to a
    // number and not read through it.
    case AFTER_MSG77_A: FrameSendMsg(frame, FRAME_MSG_EX, reinterpret_cast<void*>(args.a), nullptr); break;
    case AFTER_MASKS_0:
        // Only at creation, so that a kept dialog's masks are not reset.
        if (created) {
            CtlDialogSetBackgroundMask(frame, 0);
            CtlDialogSetBackgroundMask2(frame, 0);
        }
        break;
    case AFTER_LAYOUT_13:
        if (created)
            CtlDialogSetLayoutSlot(frame, 13);
        break;
    case AFTER_LAYOUT_8:
        if (created)
            CtlDialogSetLayoutSlot(frame, 8);
        break;
    case AFTER_OP8_PLAYER:
        // The player is sent only to a new dialog, as 0 when no hook is set.
        if (created)
            PageOp(panel, frame, 8, s_hooks.controlledPlayer ? s_hooks.controlledPlayer() : 0, 0);
        break;
    case AFTER_MSG77_OWNED: {
        const uint64_t owned = s_hooks.ownedCharacter ? s_hooks.ownedCharacter() : 0;
        FrameSendMsg(frame, FRAME_MSG_EX, reinterpret_cast<void*>(owned), nullptr);
        break;
    }
    case AFTER_MATCH_RESULT:
        // The match's name or mode is the PvP game context's; without it
        // the result has no subtitle.
        if (created) {
            TArray<char16_t> title;
            TextSetBufferStr(&title, MATCH_RESULT_TITLE);
            CtlDialogSetTitle(frame, TextCoded(title.begin()), MATCH_RESULT_BINDING);
            CtlDialogSetBackgroundBase(frame, 31);
            CtlDialogSetBackgroundMask(frame, 1);
            CtlDialogSetBackgroundMask2(frame, 1);
        }
        break;
    case AFTER_NONE: break;
    }
    // A centred dialog whose content came with the hand-over is centred at
    // the size it has now (it was placed empty).
    if (created && (kind->after == AFTER_OP1_A || kind->after == AFTER_OP1_AB) &&
        (kind->place == CENTRE || kind->place == CENTRE_NEW))
        Centre(frame);
    // A null subtitle from the hook leaves the reward dialog without one.
    if (slot == 56 && created && s_hooks.rewardSubtitle)
        if (const char16_t* subtitle = s_hooks.rewardSubtitle(args.a))
            CtlDialogSetSubtitle(frame, TextCoded(subtitle));
    return true;
}
