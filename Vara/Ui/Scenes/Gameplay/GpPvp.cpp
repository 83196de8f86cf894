// The PvP match part: which panels a match map shows, the forced UI flags,
// the bindings, the finisher page and the placement of the panels.

#include "Vara/Ui/Scenes/Gameplay/GpPvp.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlDialogMessageBox.h"

namespace {

// Written into a slide member just before its tween starts. Arrange uses that member as the left
// edge of the dialog, so a new dialog begins at x = -250.
constexpr float SLIDE_FROM = -250.0f;
// A bit of m_flags: CreatePanelA sets it on creating the panel and Arrange clears it after the
// next layout.
constexpr uint32_t PLACE_PENDING = 0x20;  // panel A waits for its first placement

struct ForcedFlag {
    uint32_t flag;
    bool value;
};
// One table serves both entering and leaving, so a flag added here is forced and released without
// touching Notify.
constexpr ForcedFlag FORCED_FLAGS[] = {{5, true}, {4, false}, {32, true}, {19, true},
                                       {20, true}, {21, true}, {29, false}};

// Accepts frame 0 and does nothing, which lets Arrange pass the result of Child directly for
// panels that are not open.
void PvpPlace(uint32_t frame, uint32_t flags, Rect2f rect) {
    if (!frame)
        return;
    FrameMarginsParams params{};
    FrameSetMargins(frame, flags, &rect, &params);
}

}  // namespace

// Modes 14 and 8 are excluded and any other mode counts, so mode 0 is a match map too.
bool CGpPvp::MatchMap() const {
    const uint32_t mode = m_env->MapMode();
    return mode != GP_MODE_DEFAULT && mode != GP_MODE_PVP;
}

// Returns the open child if there is one, so repeated calls never create a second. A null panel
// proc leaves the child out and gives 0, and a negative rawLayer leaves the depth untouched.
uint32_t CGpPvp::Plain(uint32_t raw, uint32_t styles, int rawLayer) {
    if (const uint32_t existing = m_frame.Child(raw))
        return existing;
    const FrameProc proc = m_env->PanelProc(raw);
    if (!proc)
        return 0;
    const uint32_t frame = FrameCreate(m_frame.SceneFrame(), styles, m_frame.Code(raw), proc, nullptr);
    if (frame && rawLayer >= 0) {
        FrameSetDepth(frame, m_frame.Depth(uint32_t(rawLayer)));
    }
    return frame;
}

// Like Plain, but for a dialog frame with an optional slide. An open dialog is returned before the
// slide is touched, so a repeated Refresh does not restart the movement.
uint32_t CGpPvp::Dialog(uint32_t raw, uint32_t frameStyles, uint32_t dialogStyles, int rawLayer, float* slide) {
    if (const uint32_t existing = m_frame.Child(raw))
        return existing;
    const FrameProc proc = m_env->PanelProc(raw);
    if (!proc)
        return 0;
    const uint32_t frame =
        CtlDialogCreate(m_frame.SceneFrame(), dialogStyles, m_frame.Code(raw), frameStyles, proc, nullptr);
    if (!frame)
        return 0;
    // There is no test for a negative layer here as in Plain; callers must pass a real one.
    FrameSetDepth(frame, m_frame.Depth(uint32_t(rawLayer)));
    // The tween is handed the address of the caller's float, so slide must point to storage that
    // outlives it, such as the members the destructor stops.
    if (slide) {
        *slide = SLIDE_FROM;
        FrameTweenStart(m_frame.SceneFrame(), slide, 1.0f, 0.0f, 7, FRAME_TWEEN_FLAG_ARRANGE, nullptr, nullptr);
    }
    return frame;
}

// The slide tweens write into this part: none may outlive it.
CGpPvp::~CGpPvp() {
    if (!FrameIsInitialized())
        return;
    FrameTweenStop(&m_slide1);
    FrameTweenStop(&m_slide6);
    FrameTweenStop(&m_slide12);
}

void CGpPvp::Close(uint32_t raw) {
    if (const uint32_t frame = m_frame.Child(raw))
        FrameClose(frame);
}

void CGpPvp::Create(const GpFrameRanges& ranges) {
    m_frame.Init(ranges);
    // Needs the frame set up by Init, because Refresh looks up and creates children through
    // m_frame.
    Refresh();
    if (m_env->PlayerModeOk() && MatchMap()) {
        CreatePanelA();
        // Comes after CreatePanelA, which reads FirstRun to choose the panel's styles.
        m_env->SetFirstRun();
    }
}

void CGpPvp::CreatePanelA() {
    if (m_frame.Child(GP_PVP_PANEL_A) || !MatchMap())
        return;
    uint32_t field = 0;
    // A map without a definition has no PvP panel to show.
    if (!DATA_CHECK_OK(m_env->MapPvpPanelField(&field), "pvp: current map has no map definition"))
        return;
    if (!field)
        return;
    // The offer styles need all three conditions: the result is 0x1096 with an offer and 0x1214
    // without. The panel is created either way.
    const bool offer = !m_env->FirstRun() && m_env->ShowPanelA() && m_env->OwnTeamAccepted();
    if (Dialog(GP_PVP_PANEL_A, 0x1014u | (offer ? 0x82u : 0x200u), 0x30, 3, nullptr))
        m_flags |= PLACE_PENDING;
}

// Repeats the map and state tests because Notify also calls it directly, without going through
// Refresh.
void CGpPvp::CreatePanelB() {
    if (m_env->PlayerRecordFirstFlag() || !MatchMap() || m_env->GameState() != 1)
        return;
    Dialog(GP_PVP_PANEL_B, 0x10, 0, 8, &m_slide6);
}

void CGpPvp::CreatePanelD() {
    if (m_env->PlayerRecordFirstFlag() || !MatchMap() || m_env->GameState() != 6 || !m_env->ShowPanelD())
        return;
    Dialog(GP_PVP_PANEL_D, 0x10, 0, 8, &m_slide12);
}

// Brings the open panels in line with the environment and can be called at any time, since Plain
// and Dialog keep what is already open. On modes 8 and 14 the match block is skipped, so it
// neither creates nor closes match panels there.
void CGpPvp::Refresh() {
    if (m_env->MapMode() != GP_MODE_DEFAULT)
        Plain(GP_PVP_BANNER, 0x30, 5);
    if (MatchMap()) {
        Plain(GP_PVP_PANEL_C, 0x30, 7);
        // State 0 takes the else branch, where CreatePanelB does nothing because it wants state 1.
        // An open panel B is therefore kept in state 0 and closed from state 2 on.
        if (m_env->GameState() > 1 || m_env->PlayerRecordFirstFlag() || !m_env->GameSecondFlag())
            Close(GP_PVP_PANEL_B);
        else
            CreatePanelB();
        if (m_env->ShowKills())
            Plain(GP_PVP_KILLS, 0x30, 1);
        else
            FrameDestroyIfValid(m_frame.Child(GP_PVP_KILLS));
        if (!m_env->FirstRun())
            CreatePanelA();
        if (m_env->ShowAutobalance())
            Dialog(GP_PVP_AUTOBALANCE, 0x10, 0x30, 4, &m_slide1);
        else
            Close(GP_PVP_AUTOBALANCE);
        if (m_env->GameState() == 6)
            CreatePanelD();
        else
            Close(GP_PVP_PANEL_D);
    }
    // Runs last so that a panel C created above gets its opacity at once instead of waiting for
    // the next fade notice.
    Opacity();
}

void CGpPvp::Opacity() {
    float a = 0, b = 0;
    m_env->AnimFades(&a, &b);
    const float c = m_env->MapOtherMode() ? 1.0f : 0.0f;
    // The first fade hides and the second reveals; the stricter one wins. With a = 0.25 and b =
    // 0.9 the result is min(0.9, 0.75) = 0.75. The faded child gets the same value if MapOtherMode
    // holds, otherwise 0.
    const float shown = std::min(b, 1.0f - a);
    if (const uint32_t frame = m_frame.Child(GP_PVP_PANEL_C))
        FrameSetOpacity(frame, shown);
    if (const uint32_t frame = m_frame.Child(GP_PVP_FADED))
        FrameSetOpacity(frame, std::min(c, shown));
}

void CGpPvp::MatchEnd() {
    if (m_frame.Child(GP_PVP_VICTORY))
        return;
    uint64_t result = 0;
    if (!m_env->MatchResult(&result))
        return;
    const uint64_t team = m_env->PlayerTeam();
    // The splash needs the player's team to pass the own-team test or equal the result, and at
    // least two scores. Any other known result goes to the dialog operation instead.
    if ((m_env->TeamOwnTest(team) || team == result) && m_env->ScoreCount() >= 2)
        Plain(GP_PVP_VICTORY, 0x34, -1);
    else
        m_env->DialogOp(89, 71, 0);
}

// Counts down the time a used finisher has to unlock. With steps of 0.5 s, the fourth call reaches
// 0 and clears the id, and the fifth switches the updates off.
void CGpPvp::Update(float elapsedSeconds) {
    // Only a pending finisher counts down; an item use brings one.
    if (!m_pendingFinisher) {
        SetUpdates(false);
        return;
    }
    m_finisherLeft -= elapsedSeconds;
    if (m_finisherLeft <= 0)
        m_pendingFinisher = 0;
}

void CGpPvp::Notify(const GpPartNotice& notice) {
    // Without a scene frame there is no parent to create panels under, so the notice is dropped.
    if (!m_frame.SceneFrame())
        return;
    switch (notice.kind) {
    case GP_PVP_NOTICE_BINDING:
        if (notice.a == 60) {
            const uint32_t mode = m_env->MapMode();
            // Not the same test as MatchMap: mode 8 passes here and mode 0 does not.
            if (mode != GP_MODE_DEFAULT && mode != GP_MODE_ACTIVITY)
                m_env->DialogOp(17, 0, 0);
        } else if (notice.a == 62 && MatchMap()) {
            // The binding toggles panel A. PanelAClosed is reported only on this path, not by
            // Close.
            if (const uint32_t frame = m_frame.Child(GP_PVP_PANEL_A)) {
                FrameClose(frame);
                m_env->PanelAClosed();
            } else {
                CreatePanelA();
            }
        }
        return;
    case GP_PVP_NOTICE_LOCAL_ENTERED:
        for (const ForcedFlag& forced : FORCED_FLAGS)
            m_env->SetUiFlagOverride(forced.flag, forced.value);
        m_env->SetTeamColourOverride(0);
        return;
    case GP_PVP_NOTICE_LOCAL_LEFT:
        for (const ForcedFlag& forced : FORCED_FLAGS)
            m_env->ClearUiFlagOverride(forced.flag);
        m_env->SetTeamColourOverride(3);
        return;
    case GP_PVP_NOTICE_ANIM_FADE:
    case GP_PVP_NOTICE_OPACITY:
        Opacity();
        return;
    case GP_PVP_NOTICE_AUTOBALANCE_ENDED:
        Close(GP_PVP_AUTOBALANCE);
        return;
    case GP_PVP_NOTICE_MATCH_START:
        if (m_env->VersusIntroShouldShow())
            Plain(GP_PVP_VERSUS, 0x34, -1);
        return;
    case GP_PVP_NOTICE_REFRESH:
        Refresh();
        return;
    case GP_PVP_NOTICE_STATE:
        Refresh();
        // GP_PVP_NOTICE_MATCH_START can open the versus panel as well; whichever notice comes
        // second finds it open and Plain creates no other.
        if (notice.a == 2) {
            if (m_env->VersusIntroShouldShow())
                Plain(GP_PVP_VERSUS, 0x34, -1);
            m_env->FlashWindow();
            m_env->PlayCue(66);
        }
        return;
    case GP_PVP_NOTICE_MATCH_END:
        MatchEnd();
        return;
    case GP_PVP_NOTICE_PLAYER_RECORD:
        if (!notice.a)
            return;
        if (!notice.b)
            CreatePanelB();
        else
            Close(GP_PVP_PANEL_B);
        return;
    case GP_PVP_NOTICE_MANAGER_MESSAGE: {
        if (m_frame.Child(GP_PVP_MESSAGE))
            return;
        // The message box receives pointers into these two arrays, so both must stay alive across
        // the call.
        TArray<char16_t> text, caption;
        TextSetBufferStr(&text, 300397);
        TextSetBufferStr(&caption, 48707);
        CtlMessageBoxCreate(m_frame.SceneFrame(), 0, m_frame.Code(GP_PVP_MESSAGE), text.begin(), caption.begin());
        return;
    }
    case GP_PVP_NOTICE_UNLOCKED:
        // Accepts just the content that was used last, and only while its countdown runs. The id
        // is not cleared here; Update does that when the time is up.
        if (notice.b != 40 || !m_pendingFinisher || notice.a != m_pendingFinisher)
            return;
        if (m_env->FinisherUnlocked(m_pendingFinisher)) {
            m_env->SetDialogValue(5, 0);
            m_env->SetDialogValue(9, 6);
            m_env->DialogOp(45, 0, 0);
        }
        return;
    case GP_PVP_NOTICE_ITEM_USED: {
        // The record is untyped, so this cast relies on the sender attaching a GpPvpItemUse to
        // this notice kind. A null record is ignored.
        const auto* use = static_cast<const GpPvpItemUse*>(notice.record);
        if (!use || use->itemType != 3 || use->consumableKind != 10 || use->unlockKind != 3 ||
            use->contentType != 40 || !use->contentDef)
            return;
        // A newer use replaces the pending one and restarts the full time.
        m_pendingFinisher = use->contentDef;
        m_finisherLeft = GP_PVP_FINISHER_SECONDS;
        SetUpdates(true);
        return;
    }
    default:
        return;
    }
}

// Places whichever children exist. For the sliding dialogs the slide value replaces area.x0 rather
// than being added to it, so they move with each new layout.
void CGpPvp::Arrange(const Rect2f& area, const Rect2f& second) {
    PvpPlace(m_frame.Child(GP_PVP_AUTOBALANCE), 6, Rect2f{m_slide1, area.y0, area.x1, area.y1});
    float s = area.y0;
    if (const uint32_t frame = m_frame.Child(GP_PVP_PANEL_C)) {
        Rect2f rect = area;
        FrameMarginsInset(FRAME_MARGINS_PLACE_BOTTOM, &rect, 0);
        PvpPlace(frame, 0x103, rect);
        // Read after panel C is placed, because the faded child hangs below its actual top edge.
        // Without panel C the top of the area is used.
        s = FrameGetRect(frame).y0;
    }
    const float centre = (area.x0 + area.x1) * 0.5f;
    // A strip 350 wide around the centre: an area from x = 0 to 1000 gives 325 to 675. The min
    // keeps the top from passing area.y1 when panel C sits near the bottom.
    PvpPlace(m_frame.Child(GP_PVP_FADED), 3, Rect2f{centre - 175, std::min(s + 15, area.y1), centre + 175, area.y1});
    PvpPlace(m_frame.Child(GP_PVP_PANEL_B), 6, Rect2f{m_slide6, area.y0, area.x1, area.y1});
    PvpPlace(m_frame.Child(GP_PVP_BANNER), 0x12, area);
    if (const uint32_t frame = m_frame.Child(GP_PVP_PANEL_A)) {
        // Only the first layout positions panel A from the area. Later ones keep its current
        // position and refresh just its size.
        if (m_flags & PLACE_PENDING)
            PvpPlace(frame, 2, area);
        else
            FrameSetPosSize(frame, FrameGetPos(frame), FrameGetNativeSizeOrZero(frame));
        m_flags &= ~PLACE_PENDING;
    }
    if (const uint32_t frame = m_frame.Child(GP_PVP_BOTTOM)) {
        Rect2f rect = area;
        FrameMarginsInset(FRAME_MARGINS_PLACE_BOTTOM, &rect, 40);
        PvpPlace(frame, 3, rect);
    }
    PvpPlace(m_frame.Child(GP_PVP_KILLS), 0x109, second);
    // Leaves 250 free at the bottom, if there is room: y from 0 to 720 ends at 470, while 0 to 200
    // would give -50 and falls back to area.y0.
    const float t = area.y1 - 250 - area.y0 >= 0 ? area.y1 - 250 : area.y0;
    PvpPlace(m_frame.Child(GP_PVP_VERSUS), 0x12, Rect2f{area.x0, area.y0, area.x1, t});
    PvpPlace(m_frame.Child(GP_PVP_VICTORY), 2, area);
    PvpPlace(m_frame.Child(GP_PVP_PANEL_D), 6, Rect2f{m_slide12, area.y0, area.x1, area.y1});
}
