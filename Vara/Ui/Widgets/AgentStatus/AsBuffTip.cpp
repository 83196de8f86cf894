// The buff tooltip, the single buff icon and what they read of a buff skill.

#include <algorithm>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBang.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBuff.h"
#include "Vara/Ui/Widgets/AgentStatus/AsEnv.h"
#include "Vara/Ui/Widgets/AgentStatus/AsInt.h"
#include "Vara/Ui/Widgets/AgentStatus/AsName.h"
#include "Vara/Ui/Widgets/Common/SimpleTime/SimpleTime.h"
#include "Vara/World/Combat/CmbtCliBuff.h"
#include "Vara/World/Item/ItemConst.h"

namespace Ui::AgentStatus {

namespace {

// The codes name the children and say nothing of their place: OnMeasure and OnArrange list them in
// screen order themselves, name before description.
enum : uint32_t { TIP_DESCRIPTION = 0, TIP_NAME = 1, TIP_SOURCE = 2, TIP_TIMER = 3 };
constexpr uint32_t TIP_TEXT_STYLE = 48;
constexpr uint32_t TIP_TEXT_SOURCE = 74276, TIP_TEXT_COUNT_UP = 43, TIP_TEXT_COUNT_DOWN = 74280;
// Buffs of these two categories show no timer, even when SetBuff is given a time.
constexpr uint32_t TIP_CATEGORY_NO_TIMER_A = 6, TIP_CATEGORY_NO_TIMER_B = 7;
constexpr float TIP_GAP = 10;
constexpr uint32_t AS_BUFF_ICON_TOOLTIP_CHILD = 100;

// The plain text of a record's name (null: none).
const char16_t* RecordName(const void* record) {
    // The name is reached in two steps: the record holds an arena offset, and the four bytes there
    // hold the text's own offset. A zero at either step, or an offset the arena does not resolve,
    // means no name.
    uint32_t slot = 0;
    std::memcpy(&slot, static_cast<const uint8_t*>(record) + ContentSchema::RECORD_NAME, sizeof slot);
    if (const uint8_t* name = slot ? ContentArenaRange(slot, 4) : nullptr) {
        uint32_t text = 0;
        std::memcpy(&text, name, sizeof text);
        return text ? ContentArenaText(text) : nullptr;
    }
    return nullptr;
}

// No member keeps the returned id; SetBuff, OnMeasure and OnArrange find the child again by its
// code.
uint32_t MakeText(uint32_t parent, uint32_t code, int32_t font) {
    const uint32_t text = FrameCreate(parent, TIP_TEXT_STYLE, code, CtlTextProc, nullptr);
    CtlTextSetFont(text, font);
    FrameSetMouseInput(text, 0);
    return text;
}

}  // namespace

// On false nothing is written to out, so callers must test the result before they read it. On true
// the struct is reset first, so no field keeps a value from an earlier skill.
bool AsBuffSkillOf(const void* skillDef, AsBuffSkill* out) {
    CombatClient::BuffRecord buff;
    if (!skillDef || !CombatClient::CmbtSkillGetBuff(skillDef, &buff))
        return false;
    *out = AsBuffSkill{};
    out->skillDef = skillDef;
    out->skillId = CombatClient::CmbtSkillGetId(skillDef);
    out->category = buff.category;
    out->stacking = buff.stacking;
    // A missing or empty icon text leaves icon at 0, which CAsBuffIcon replaces by its default
    // art.
    if (const char16_t* icon = ItemConstRecordText(skillDef, ContentSchema::SKILL_ICON_FILE); icon && icon[0])
        out->icon = CtlArtFileId(icon);
    out->name = RecordName(skillDef);
    return true;
}

// ---- the tooltip ----

void CAsBuffTip::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, 0);
    MakeText(m_frameId, TIP_NAME, 21);
    MakeText(m_frameId, TIP_DESCRIPTION, 22);
    // The source line and the timer start hidden and take no room until SetBuff has something to
    // put in them.
    FrameShow(MakeText(m_frameId, TIP_SOURCE, 22), false);
    const uint32_t timer = FrameCreate(m_frameId, TIP_TEXT_STYLE, TIP_TIMER, SimpleTimeProc, nullptr);
    if (auto* time = static_cast<SimpleTime*>(FrameGetInstance(timer)))
        time->SetFont(22);
    FrameShow(timer, false);
}

// Fills the children that OnCreate made and decides anew for each optional line whether it shows,
// so one tip can be reused for another buff. A sourceAgent of 0 hides the source line and an ms of
// 0 the timer; fixed shows ms standing still instead of running.
void CAsBuffTip::SetBuff(const AsBuffSkill& skill, uint32_t sourceAgent, uint32_t ms, bool countUp, bool fixed) {
    ASSERTMSG(skill.skillDef || skill.skillId, "skillDef");
    AsSetText(FrameGetChild(m_frameId, TIP_NAME), AsNameText(skill.name, 2));
    const uint32_t description = FrameGetChild(m_frameId, TIP_DESCRIPTION);
    FrameShow(description, skill.description != nullptr);
    if (skill.description)
        AsSetText(description, AsNameText(skill.description, 2));
    // Who applied it: a character's owner, or the character; nothing for
    // the controlled character itself.
    const char16_t* sourceName = nullptr;
    IAsEnv& env = AsEnv();
    AsAgentFacts facts;
    // The name stays null when the agent's facts cannot be read, and the line is then hidden just
    // as for no source.
    if (sourceAgent && sourceAgent != env.ControlledAgent() && env.Facts(sourceAgent, &facts))
        sourceName = facts.name;
    const uint32_t source = FrameGetChild(m_frameId, TIP_SOURCE);
    FrameShow(source, sourceName && sourceName[0]);
    if (sourceName && sourceName[0])
        AsSetText(source, TextEncodeStrWithParams(TIP_TEXT_SOURCE, {TextParam::Coded(13, AsNameText(sourceName, 2))}));
    const uint32_t timer = FrameGetChild(m_frameId, TIP_TIMER);
    // The trailing ms is a test for nonzero: a buff without a time gets no timer rather than one
    // that stands at zero.
    const bool timed = skill.category != TIP_CATEGORY_NO_TIMER_A && skill.category != TIP_CATEGORY_NO_TIMER_B && ms;
    FrameShow(timer, timed);
    if (auto* time = timed ? static_cast<SimpleTime*>(FrameGetInstance(timer)) : nullptr) {
        if (countUp) {
            time->SetDisplayType(0);
            time->SetFormatText(TIP_TEXT_COUNT_UP);
            fixed ? time->SetFixed(ms) : time->StartCountUp(ms);
        } else {
            time->SetDisplayType(4);
            time->SetUnitStyle(1);
            time->SetFormatText(TIP_TEXT_COUNT_DOWN);
            fixed ? time->SetFixed(ms) : time->StartCountDown(ms);
        }
    }
    // Lines may have appeared, vanished or changed length, so both the tip's own size and the
    // places of its children are out of date.
    FrameInvalidateArrange(m_frameId);
    FrameInvalidateMeasure(m_frameId);
}

// As wide as the widest shown line and as high as all of them together, plus one gap for a shown
// description. With a name 20 high and a description 40 high the tip is 20 + 40 + 10 = 70 high.
void CAsBuffTip::OnMeasure(FrameMeasureRecord* record) {
    const Coord2f limit{record->maxWidth, record->maxHeight};
    float width = 0, height = 0;
    // The order, the test for shown children and the gap must match those in OnArrange, or the
    // lines no longer fill the measured height exactly.
    for (uint32_t code : {TIP_NAME, TIP_DESCRIPTION, TIP_SOURCE, TIP_TIMER}) {
        const uint32_t child = FrameGetChild(m_frameId, code);
        if (!child || !FrameIsShown(child))
            continue;
        const Coord2f size = FrameMeasureOrZero(child, limit);
        width = std::max(width, size.x);
        height += size.y + (code == TIP_DESCRIPTION ? TIP_GAP : 0);
    }
    *record->nativeSize = Coord2f{width, height};
}

void CAsBuffTip::OnArrange(FrameArrangeRecord* record) {
    // From the top down: name, description, source line, timer.
    float top = record->content.y1;
    for (uint32_t code : {TIP_NAME, TIP_DESCRIPTION, TIP_SOURCE, TIP_TIMER}) {
        const uint32_t child = FrameGetChild(m_frameId, code);
        if (!child || !FrameIsShown(child))
            continue;
        // The gap lies above the description. In a content 70 high, a name of 20 takes 50 to 70,
        // the gap 40 to 50 and a description of 40 the rest down to 0.
        if (code == TIP_DESCRIPTION)
            top -= TIP_GAP;
        const Coord2f size = FrameMeasureOrZero(child, Coord2f{record->width, record->height});
        FrameSetPosSize(child, Coord2f{record->content.x0, top - size.y}, Coord2f{record->width, size.y});
        top -= size.y;
    }
}

void AsBuffTipProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CAsBuffTip>::Proc(hdr, in, out); }

// ---- the single icon ----

void CAsBuffIcon::SetSkill(const void* skillDef) {
    // Only the pointer is kept; the skill is read again at each draw and each mouse-over, so the
    // record must outlive its use here.
    m_skillDef = skillDef;
    FrameInvalidate(m_frameId);
}

void CAsBuffIcon::OnMeasure(FrameMeasureRecord* record) {
    // Square, and never over 32: a limit of 40 x 24 gives 24 x 24.
    const float size = std::min({AS_BUFF_CELL, record->maxWidth, record->maxHeight});
    *record->nativeSize = Coord2f{size, size};
}

void CAsBuffIcon::OnDestroy() { CtlArtForget(m_frameId); }

void CAsBuffIcon::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    switch (msgId) {
    case FRAME_MSG_CONTENT: {
        CtlArtBeginContent(m_frameId);
        AsBuffSkill skill;
        // skill is filled only when known is true. No skill, or one without a buff block, still
        // draws, with the default icon.
        const bool known = m_skillDef && AsBuffSkillOf(m_skillDef, &skill);
        const uint32_t icon = known && skill.icon ? skill.icon : AS_BUFF_ICON_DEFAULT;
        AsDrawArtWhole(m_frameId, 7, static_cast<const FrameContentRecord*>(in)->rect, 0xFFFFFFFF, icon,
                       Coord2f{32, 32});
        break;
    }
    case FRAME_MSG_MOUSE_OVER: {
        AsBuffSkill skill;
        // Three cases take the tooltip down: a zero in the message, no skill set, and a skill that
        // names no buff.
        if (!CtlMsgUnsigned(in) || !m_skillDef || !AsBuffSkillOf(m_skillDef, &skill)) {
            FrameDestroyIfValid(FrameGetChild(m_frameId, AS_BUFF_ICON_TOOLTIP_CHILD));
            break;
        }
        // The page is made with the proc of CAsBuffTip, which is what makes the cast of its
        // instance below valid.
        const CtlTooltipContent content{0, AsBuffTipProc, nullptr};
        const uint32_t tooltip = CtlTooltipCreate(m_frameId, AS_BUFF_ICON_TOOLTIP_CHILD, content);
        const uint32_t page = tooltip ? CtlTooltipGetContentFrame(tooltip) : 0;
        // Either step may give nothing, and the tip is then left unfilled. No source and no time
        // are passed, as the icon stands for the skill and not for an instance on an agent.
        if (auto* tip = page ? static_cast<CAsBuffTip*>(FrameGetInstance(page)) : nullptr)
            tip->SetBuff(skill, 0, 0, false, false);
        break;
    }
    default: break;
    }
}

void AsBuffIconProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CAsBuffIcon>::Proc(hdr, in, out); }

}  // namespace Ui::AgentStatus
