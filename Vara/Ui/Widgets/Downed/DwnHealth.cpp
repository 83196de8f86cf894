// The downed banner and the downed health bar.

#include "Vara/Ui/Widgets/Downed/DwnHealth.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBang.h"
#include "Vara/Ui/Widgets/AgentStatus/AsEnv.h"
#include "Vara/Ui/Widgets/AgentStatus/AsInt.h"
#include "Vara/Ui/Widgets/Common/AttentionAnimation/AttentionAnimation.h"
#include "Vara/Ui/Widgets/DeathBreakdown/DeathBreakdownMain.h"
#include "Vara/Ui/Widgets/Downed/DwnEnv.h"

namespace Ui {

namespace {

// Draws two notices for a downed character: a title plate that destroys its own frame when its
// time is up, and a health bar with a state title and a button for the defeated player. Both run
// on the frame's update message, which advances a wipe; the wipe's callbacks then set the text's
// opacity and invalidate the frame, and the content message draws the art with the fade of that
// moment. The plate's title is fixed when it is made, while the bar asks for the character's facts
// again on each update, so a change shows without a message of its own.
constexpr Coord2f DWN_ART_DIMS{512, 128};
// The bar's part of the 512 by 128 artwork, in pixels from its top left: 427 - 68 = 359 wide and
// 97 - 36 = 61 high, the same as DWN_HEALTH_WIDTH and DWN_HEALTH_HEIGHT. At its native size the
// bar is therefore drawn unscaled; changing one pair without the other stretches the art.
constexpr Rect2f DWN_ACTIVE{68, 36, 427, 97};
constexpr uint32_t DWN_TEXT_STYLE = FRAME_STYLE_PARENT_ARRANGES;
constexpr int32_t DWN_BANNER_FONT = 9, DWN_HEALTH_FONT = 11;
constexpr float DWN_HEALTH_WIPE_IN = 1.0f, DWN_HEALTH_WIPE_OUT = 0.25f;
constexpr float DWN_BANNER_WIPE = 0.5f;
constexpr uint32_t DWN_TIMER_HOLD = 0;
constexpr uint32_t DWN_LIFE_DEFEATED = 1;
constexpr uint32_t DWN_ATTENTION_PERSISTENT = 0x10000;

float UpdateSeconds(const void* in) { return in ? static_cast<const FrameUpdateRecord*>(in)->elapsed : 0.0f; }

}  // namespace

// Defeat wins over water: (1, true) gives the defeated title, (2, true) drowning and (2, false)
// downed. Any other life state, alive included, is titled like downed.
uint32_t DwnHealthStateText(uint32_t lifeState, bool inWater) {
    if (lifeState == 1)
        return DWN_TEXT_DEFEATED;
    return inWater ? DWN_TEXT_DROWNING : DWN_TEXT_DOWNED;
}

// ---- the notice plates ----

float CDwnNoticeBase::GetOpacity() const { return m_wipe.InTween() * (1 - m_wipe.OutTween()); }

// Called from a derived class's OnCreate. The look is stored first because measuring, arranging
// and drawing read it later, and the text child exists before the wipe starts so that the tween
// callback can find it.
void CDwnNoticeBase::Start(const Look& look) {
    m_look = look;
    FrameSetMouseInput(m_frameId, 0);
    m_wipe.Init(look.wipeIn, look.wipeOut, this);
    const uint32_t text = FrameCreate(m_frameId, DWN_TEXT_STYLE, DWN_BANNER_CHILD_TEXT, CtlTextProc, nullptr);
    CtlTextSetFont(text, look.font);
    CtlTextSetColor(text, 0xFFFFFFFF);
    AgentStatus::AsSetText(text, TextEncodeStr(look.text));
    // Transparent until OnWipeTweensChanged first sets the wipe's opacity; otherwise the title
    // could show at full strength ahead of its plate.
    FrameSetOpacity(text, 0);
    m_wipe.SetState(WIPE_STATE_IN);
}

void CDwnNoticeBase::OnDestroy() { CtlArtForget(m_frameId); }

void CDwnNoticeBase::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = m_look.size; }

void CDwnNoticeBase::OnArrange(FrameArrangeRecord* record) {
    if (const uint32_t text = FrameGetChild(m_frameId, DWN_BANNER_CHILD_TEXT)) {
        // The title in the plate's middle.
        const Coord2f size = FrameMeasure(text, Coord2f{record->width, 0});
        FrameSetPosSize(text, Coord2f{(record->width - size.x) / 2, (record->height - size.y) / 2}, size);
    }
}

// Carries the plate through its life: shown starts the hold timer, the timer message sets the wipe
// to out, and hidden marks the end. For the banner that is 0.5 seconds in, 1 held and 0.5 out.
void CDwnNoticeBase::OnWipeStateChanged(uint32_t prevState) {
    (void)prevState;
    switch (m_wipe.GetWipeState()) {
    case WIPE_STATE_SHOWN: FrameSetTimer(m_frameId, DWN_TIMER_HOLD, DWN_NOTICE_HOLD_SECONDS); break;
    // Only a mark: this runs inside the wipe's own call, and the wipe is a member of the object
    // that goes with the frame. The update handler destroys the frame once Advance has returned.
    case WIPE_STATE_HIDDEN: m_ended = true; break;
    default: break;
    }
}

void CDwnNoticeBase::OnWipeTweensChanged(float prevInTween, float prevOutTween) {
    (void)prevInTween, (void)prevOutTween;
    // The text is a child frame with an opacity of its own, so it is set here; the art takes its
    // alpha when the invalidated content is drawn again.
    if (const uint32_t text = FrameGetChild(m_frameId, DWN_BANNER_CHILD_TEXT))
        FrameSetOpacity(text, GetOpacity());
    FrameInvalidate(m_frameId);
}

void CDwnNoticeBase::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    switch (msgId) {
    case FRAME_MSG_CONTENT: {
        CtlArtBeginContent(m_frameId);
        // The plate's art at its own size in the middle of the frame (the
        // rally's notice is given the screen less a border), smaller only
        // where the frame is.
        const Rect2f frame = static_cast<const FrameContentRecord*>(in)->rect;
        // Width and height are limited separately. A frame of 800 by 200 at the origin gives the
        // plate 144 to 656 across and 36 to 164 up, its full 512 by 128; a frame of 400 by 200
        // squeezes only the width.
        const float w = std::min(m_look.size.x, frame.x1 - frame.x0), h = std::min(m_look.size.y, frame.y1 - frame.y0);
        const float cx = (frame.x0 + frame.x1) / 2, cy = (frame.y0 + frame.y1) / 2;
        const Rect2f rect{cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
        const float opacity = std::clamp(GetOpacity(), 0.0f, 1.0f);
        if (opacity > 0)
            AgentStatus::AsDrawArtWhole(m_frameId, 0, rect, AgentStatus::AsMulAlpha(0xFFFFFFFF, opacity), m_look.art,
                                        m_look.size);
        break;
    }
    case FRAME_MSG_UPDATE:
        m_wipe.Advance(UpdateSeconds(in));
        // Hidden again: the plate has had its time.
        if (m_ended)
            FrameDestroy(m_frameId);
        break;
    case FRAME_MSG_TIMER:
        if (in && static_cast<const FrameTimerRecord*>(in)->id == DWN_TIMER_HOLD)
            m_wipe.SetState(WIPE_STATE_OUT);
        break;
    default: break;  // a second downed event (FRAME_MSG_EX) leaves the banner as it is
    }
}

void CDwnHealthBanner::OnCreate(void* createParam) {
    (void)createParam;
    // The two styles are independent: water picks the title and alternate picks the art, so either
    // may be set without the other.
    const bool water = FrameTestStyles(m_frameId, DWN_STYLE_WATER) != 0;
    const bool alternate = FrameTestStyles(m_frameId, DWN_STYLE_ALTERNATE) != 0;
    Start(Look{DWN_BANNER_WIPE, DWN_BANNER_WIPE, Coord2f{DWN_BANNER_WIDTH, DWN_BANNER_HEIGHT},
               alternate ? DWN_BANNER_ART_ALTERNATE : DWN_BANNER_ART, water ? DWN_TEXT_DROWNING : DWN_TEXT_DOWNED,
               DWN_BANNER_FONT});
}

void DwnHealthBannerProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CDwnHealthBanner>::Proc(hdr, in, out);
}

// ---- the health bar ----

float CDwnHealth::GetFade() const { return std::min(m_wipe.InTween(), 1 - m_wipe.OutTween()); }

void CDwnHealth::OnCreate(void* createParam) {
    ASSERTMSG(createParam, "msg.createParam");
    // The id is copied out of the create parameter. With 0 in its place the bar draws nothing and
    // makes no button, and its title stays at downed.
    m_character = createParam ? *static_cast<const uint32_t*>(createParam) : 0;
    FrameSetMouseInput(m_frameId, 0);
    m_wipe.Init(DWN_HEALTH_WIPE_IN, DWN_HEALTH_WIPE_OUT, this);
    m_wipe.SetState(WIPE_STATE_IN);
    // The alternate style makes no text child; RefreshText, OnArrange and the tween callback each
    // look the child up and skip it when it is missing.
    if (!FrameTestStyles(m_frameId, DWN_STYLE_ALTERNATE)) {
        const uint32_t text = FrameCreate(m_frameId, DWN_TEXT_STYLE, DWN_HEALTH_CHILD_TEXT, CtlTextProc, nullptr);
        CtlTextSetFont(text, DWN_HEALTH_FONT);
        CtlTextSetColor(text, 0xFFFFFFFF);
        FrameSetOpacity(text, 0);
        RefreshText();
    }
    RefreshButton();
}

void CDwnHealth::OnDestroy() { CtlArtForget(m_frameId); }

void CDwnHealth::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = Coord2f{DWN_HEALTH_WIDTH, DWN_HEALTH_HEIGHT};
}

void CDwnHealth::OnArrange(FrameArrangeRecord* record) {
    if (const uint32_t text = FrameGetChild(m_frameId, DWN_HEALTH_CHILD_TEXT)) {
        // The state above the bar, centred.
        const Coord2f size = FrameMeasure(text, Coord2f{record->width, 0});
        // Y grows upward here, so a position at the record's height puts the title just over the
        // bar, outside the frame's own box.
        FrameSetPosSize(text, Coord2f{(record->width - size.x) / 2, record->height}, size);
    }
    // The button at the bar's right end, centred on its height, the
    // attention animation over its middle.
    if (const uint32_t button = GetButton()) {
        const Coord2f size = FrameMeasure(button, Coord2f{record->width, record->height});
        // With a bar of 359 by 61 and a button of 40 by 30, the button sits at (319, 15.5) and the
        // animation's centre at (339, 30.5).
        const Coord2f at{record->width - size.x, (record->height - size.y) / 2};
        FrameSetPosSize(button, at, size);
        AttentionAnimationSetPos(m_frameId, DWN_HEALTH_CHILD_ATTENTION, {at.x + size.x / 2, at.y + size.y / 2});
    }
}

// Polled on each update until the button is made. It is made at most once and stays afterwards,
// even if the character is no longer defeated.
void CDwnHealth::RefreshButton() {
    if (GetButton() || m_buttonShown || !m_character)
        return;
    // The facts are read only after Facts has returned true; the order of the tests below keeps it
    // so.
    DwnCharacterFacts facts;
    if (DwnEnv().MapDefaultMode() || !DwnEnv().Facts(m_character, &facts) || !facts.controlled ||
        facts.lifeState != DWN_LIFE_DEFEATED)
        return;
    // Set apart from GetButton so that the button and its animation are not made a second time,
    // even when no button child is found later.
    m_buttonShown = true;
    const uint32_t button = FrameCreate(m_frameId, 0, DWN_HEALTH_CHILD_BUTTON, CtlBtnNormalProc,
                                        const_cast<char16_t*>(TextEncodeStr(DWN_HEALTH_TEXT_BUTTON).words));
    if (button)
        FrameSetDepth(button, 1);
    AttentionAnimationCreate(m_frameId, DWN_HEALTH_CHILD_ATTENTION, DWN_ATTENTION_PERSISTENT, -1);
    FrameInvalidateArrange(m_frameId);
}

void CDwnHealth::RefreshText() {
    const uint32_t text = FrameGetChild(m_frameId, DWN_HEALTH_CHILD_TEXT);
    if (!text)
        return;
    DwnCharacterFacts facts;
    // A character that is 0 or unknown falls back to the downed title instead of reading unfilled
    // facts.
    const bool known = m_character && DwnEnv().Facts(m_character, &facts);
    const uint32_t id = known ? DwnHealthStateText(facts.lifeState, facts.inWater) : DWN_TEXT_DOWNED;
    // Called on each update, so an unchanged title ends here without a new layout. The stored id
    // starts at 0, which is none of the titles, so the first call sets the text.
    if (id == m_stateText)
        return;
    m_stateText = id;
    AgentStatus::AsSetText(text, TextEncodeStr(id));
    // The title is centred by its measured width, so a new text needs a new arrangement.
    FrameInvalidateArrange(m_frameId);
}

void CDwnHealth::OnWipeTweensChanged(float prevInTween, float prevOutTween) {
    (void)prevInTween, (void)prevOutTween;
    if (const uint32_t text = FrameGetChild(m_frameId, DWN_HEALTH_CHILD_TEXT))
        FrameSetOpacity(text, GetFade());
    FrameInvalidate(m_frameId);
}

void CDwnHealth::Draw(const Rect2f& rect) {
    CtlArtBeginContent(m_frameId);
    // Reset before the early return, so that GetDrawnFill tells a bar that was not drawn (-1) from
    // one drawn empty (0).
    m_drawnFill = -1;
    AgentStatus::AsAgentFacts facts;
    if (!m_character || !AgentStatus::AsEnv().Facts(m_character, &facts))
        return;
    const uint32_t white = AgentStatus::AsMulAlpha(0xFFFFFFFF, std::clamp(GetFade(), 0.0f, 1.0f));
    // The artwork placed so that its active area covers the content.
    const float sx = (rect.x1 - rect.x0) / (DWN_ACTIVE.x1 - DWN_ACTIVE.x0);
    const float sy = (rect.y1 - rect.y0) / (DWN_ACTIVE.y1 - DWN_ACTIVE.y0);
    // The art's rows count from the top while the frame's y grows upward, so the 31 rows below the
    // active area go under y0 and the 36 above it go over y1. At scale 1 the margins are 68 left
    // and 85 right, and the whole comes to 512 by 128 again.
    const Rect2f model{rect.x0 - DWN_ACTIVE.x0 * sx, rect.y0 - (DWN_ART_DIMS.y - DWN_ACTIVE.y1) * sy,
                       rect.x1 + (DWN_ART_DIMS.x - DWN_ACTIVE.x1) * sx, rect.y1 + DWN_ACTIVE.y0 * sy};
    const Rect2f texture{DWN_ACTIVE.x0 / DWN_ART_DIMS.x, DWN_ACTIVE.y0 / DWN_ART_DIMS.y,
                         DWN_ACTIVE.x1 / DWN_ART_DIMS.x, DWN_ACTIVE.y1 / DWN_ART_DIMS.y};
    AgentStatus::AsDrawArtWhole(m_frameId, 0, model, white, DWN_HEALTH_ART_FRAME, DWN_ART_DIMS);
    AgentStatus::AsDrawArt(m_frameId, 1, rect, texture, white, DWN_HEALTH_ART_GROOVE, DWN_ART_DIMS);
    // No health record: an empty bar (the fraction is the record's, never a
    // division by a maximum the server left at 0).
    const float fill = facts.hasHealth ? std::clamp(facts.health, 0.0f, 1.0f) : 0.0f;
    // Uses the groove's rectangle and texture area, so the fill lies exactly over it. The second
    // argument rises from frame to groove, fill and icon.
    AgentStatus::AsDrawMeterFill(m_frameId, 2, rect, texture, white, DWN_HEALTH_ART_FILL, DWN_ART_DIMS, fill);
    m_drawnFill = fill;
    // The icon keeps its size of 52 by 60 whatever the bar's, one texel to a unit, centred on the
    // height and reaching 20 past the left end. For a bar 61 high it starts 0.5 above the bottom.
    const float y0 = rect.y0 + (rect.y1 - rect.y0 - 60) / 2;
    AgentStatus::AsDrawArt(m_frameId, 3, Rect2f{rect.x0 - 20, y0, rect.x0 + 32, y0 + 60},
                           Rect2f{5.0f / 64, 3.0f / 64, 57.0f / 64, 63.0f / 64}, white, DWN_HEALTH_ART_ICON,
                           Coord2f{64, 64});
}

void CDwnHealth::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    switch (msgId) {
    case FRAME_MSG_CONTENT: Draw(static_cast<const FrameContentRecord*>(in)->rect); break;
    case FRAME_MSG_NOTIFY:
        if (const auto* notice = static_cast<const FrameNotifyRecord*>(in);
            notice && notice->childCode == DWN_HEALTH_CHILD_BUTTON && notice->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            DialogManagerGet()->Toggle(DeathBreakdown::DEATH_BREAKDOWN_DIALOG);
            // The animation has done its work at the first click. Later clicks still toggle the
            // dialog but find no such child, hence the call that checks for one.
            FrameDestroyIfValid(FrameGetChild(m_frameId, DWN_HEALTH_CHILD_ATTENTION));
        }
        break;
    case FRAME_MSG_UPDATE:
        m_wipe.Advance(UpdateSeconds(in));
        // The defeat (or the water) changes the state's title; the defeat
        // may bring the button.
        RefreshText();
        RefreshButton();
        // Health can change while the wipe stands still, so the bar is redrawn on each update and
        // not only when a tween moves.
        FrameInvalidate(m_frameId);
        break;
    default: break;
    }
}

// Reads only the header, so the message needs no payload. The character and the title are left as
// they are.
void CDwnHealth::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    (void)in, (void)out;
    // Downed again: the bar wipes in again.
    if (hdr->msgId == FRAME_MSG_EX)
        m_wipe.SetState(WIPE_STATE_IN);
}

void DwnHealthProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CDwnHealth>::Proc(hdr, in, out); }

}  // namespace Ui
