// The cast bar in the middle of the play screen.

#include "Vara/Ui/Widgets/SkillProgress/SkpRoot.h"

#include "Core/Basics/Assert.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/Ui/Widgets/SkillProgress/SkpSegment.h"

namespace Ui {

namespace {

constexpr uint32_t SKP_BAR_CODE = 3;  // the warm-up bar's kind
constexpr uint32_t SKP_BAR_TIMER_END = 0;
constexpr uint32_t SKP_WARMUP_SCHEME = 5;

}  // namespace

// ---- the warm-up bar ----

void CSkillProgressWarmup::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, 0);
}

void CSkillProgressWarmup::Start(uint32_t skillId, float seconds) {
    if (m_tracking)
        return;
    m_skillId = skillId;
    const uint32_t segment = FrameCreate(m_frameId, 0, SKP_BAR_SEGMENT, SkpSegmentProc, nullptr);
    FrameSendMsg(segment, SKP_SEGMENT_MSG_SET_SCHEME, reinterpret_cast<void*>(uintptr_t{SKP_WARMUP_SCHEME}), nullptr);
    float range[3] = {0, seconds, seconds};
    FrameSendMsg(segment, SKP_SEGMENT_MSG_SET_RANGE, range, nullptr);
    float speed = 1;
    FrameSendMsg(segment, SKP_SEGMENT_MSG_SET_SPEED, &speed, nullptr);
    FrameSendMsg(segment, SKP_SEGMENT_MSG_START, nullptr, nullptr);
    FrameTweenOpacity(m_frameId, 0, 1, SKP_BAR_FADE_IN, 4);
    m_tracking = true;
}

void CSkillProgressWarmup::End(bool completed) {
    if (!m_tracking)
        return;
    if (const uint32_t segment = FrameGetChild(m_frameId, SKP_BAR_SEGMENT))
        FrameSendMsg(segment, completed ? SKP_SEGMENT_MSG_COMPLETE : SKP_SEGMENT_MSG_STOP, nullptr, nullptr);
    m_tracking = false;
    FrameSetTimer(m_frameId, SKP_BAR_TIMER_END, SKP_BAR_END_WAIT);
}

void CSkillProgressWarmup::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = Coord2f{200, 50}; }

void CSkillProgressWarmup::OnArrange(FrameArrangeRecord* record) {
    if (const uint32_t segment = FrameGetChild(m_frameId, SKP_BAR_SEGMENT))
        FrameSetRect(segment, record->content);
}

void CSkillProgressWarmup::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)in, (void)out;
    // The end's wait is over: fade out and go.
    if (msgId == FRAME_MSG_TIMER)
        FrameTweenOpacity(m_frameId, 1, 0, SKP_BAR_FADE_OUT, 1);
}

void SkpWarmupProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CSkillProgressWarmup>::Proc(hdr, in, out);
}

// ---- the root ----

CSkillProgressWarmup* CSkillProgressRoot::GetBar() const {
    const uint32_t bar = FrameGetChild(m_frameId, SKP_BAR_CODE);
    return bar ? static_cast<CSkillProgressWarmup*>(FrameGetInstance(bar)) : nullptr;
}

void CSkillProgressRoot::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, 0);
    Follow();
}

void CSkillProgressRoot::OnDestroy() { SetCharacter(nullptr); }

void CSkillProgressRoot::Follow() {
    CharClient::CContext* context = CharClientContext();
    SetCharacter(context ? context->GetControlledCharacter() : nullptr);
}

void CSkillProgressRoot::SetCharacter(CharClient::CCharacter* character) {
    if (character == m_character)
        return;
    if (m_character) {
        if (const uint32_t bar = FrameGetChild(m_frameId, SKP_BAR_CODE))
            FrameDestroy(bar);
        m_character->RemoveNotify(this);
    }
    m_character = character;
    if (m_character)
        m_character->AddNotify(this);
}

void CSkillProgressRoot::OnCharacterEvent116(CharClient::CCharacter* character, uint32_t target, uint32_t skill,
                                             uint32_t slot, uint32_t phase, uint32_t durationMs) {
    (void)target, (void)slot;
    if (character != m_character || phase != 0)
        return;
    const float seconds = static_cast<float>(durationMs) / 1000;
    // A use too quick to read shows no bar; before the interface runs there
    // is no art to draw one with.
    if (!(seconds >= SKP_WARMUP_MIN_SECONDS) || !MaterialCacheGet()->IsInitialized())
        return;
    // A bar still fading makes way for the new use.
    if (const uint32_t old = FrameGetChild(m_frameId, SKP_BAR_CODE))
        FrameDestroy(old);
    const uint32_t bar = FrameCreate(m_frameId, FRAME_STYLE_PARENT_ARRANGES, SKP_BAR_CODE, SkpWarmupProc, nullptr);
    FrameSetDepth(bar, static_cast<int32_t>(m_barCount++));
    if (auto* warmup = static_cast<CSkillProgressWarmup*>(FrameGetInstance(bar)))
        warmup->Start(skill, seconds);
    FrameInvalidateArrange(m_frameId);
}

void CSkillProgressRoot::OnCharacterEvent108(CharClient::CCharacter* character, uint32_t target, uint32_t skill,
                                             uint32_t, uint32_t) {
    (void)target;
    CSkillProgressWarmup* bar = GetBar();
    // The end of another skill's use leaves the bar as it is.
    if (character == m_character && bar && bar->IsTracking() && bar->GetSkillId() == skill)
        bar->End(true);
}

void CSkillProgressRoot::OnCharacterEvent102(CharClient::CCharacter* character, uint32_t target, uint32_t skill) {
    (void)target;
    CSkillProgressWarmup* bar = GetBar();
    if (character == m_character && bar && bar->IsTracking() && bar->GetSkillId() == skill)
        bar->End(false);
}

void CSkillProgressRoot::OnCharacterDestroyed(CharClient::CCharacter* character) {
    ASSERTMSG(character == m_character, "character == m_character");
    if (character == m_character)
        SetCharacter(nullptr);
}

void CSkillProgressRoot::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = Coord2f{100, 100}; }

void CSkillProgressRoot::OnArrange(FrameArrangeRecord* record) {
    const float W = record->width, H = record->height;
    if (const uint32_t bar = FrameGetChild(m_frameId, SKP_BAR_CODE)) {
        const Coord2f n = FrameGetNativeSizeOrZero(bar);
        FrameSetPosSize(bar, Coord2f{W / 2 - n.x / 2, H / 2 - n.y / 2}, n);
    }
}

void CSkillProgressRoot::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    (void)in, (void)out;
    // The scene tells of a change of the controlled player.
    if (hdr->msgId == FRAME_MSG_EX)
        Follow();
}

void CSkillProgressRoot::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)in, (void)out;
    if (msgId == FRAME_MSG_UPDATE)
        Follow();
}

void SkpRootProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CSkillProgressRoot>::Proc(hdr, in, out);
}

}  // namespace Ui
