// The character, gadget and boss target frames.

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBang.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBreakBar.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBuff.h"
#include "Vara/Ui/Widgets/AgentStatus/AsEnv.h"
#include "Vara/Ui/Widgets/AgentStatus/AsHealth.h"
#include "Vara/Ui/Widgets/AgentStatus/AsInt.h"
#include "Vara/Ui/Widgets/AgentStatus/AsName.h"
#include "Vara/Ui/Widgets/AgentStatus/AsPortrait.h"
#include "Vara/Ui/Widgets/AgentStatus/AsProfessionIcon.h"
#include "Vara/Ui/Widgets/AgentStatus/AsTarget.h"

namespace Ui::AgentStatus {

namespace {

constexpr uint32_t AS_TARGET_BUFF_STYLE = 0x1430;
constexpr uint32_t AS_TARGET_TEXT_COLOR = 0xFFC0C0C0;
constexpr uint32_t AS_TARGET_GADGET_ART = 197762, AS_TARGET_BOSS_ART = 197799;
constexpr uint32_t AS_TEXT_LEVEL = 49780;

// A frame id of 0 measures as zero, so a child that was not built takes no room in the sums below
// and needs no case of its own.
Coord2f Native(uint32_t frame) { return frame ? FrameGetNativeSizeOrZero(frame) : Coord2f{0, 0}; }
// The height limit of 1e6 is as good as none: the width is what bounds the child, and the height
// comes back as whatever its content needs at that width.
Coord2f MeasureAt(uint32_t frame, float width) {
    return frame ? FrameMeasureOrZero(frame, Coord2f{width, 1e6f}) : Coord2f{0, 0};
}
// Skips id 0, which lets the arrange methods place optional children without asking whether Build
// made them.
void Place(uint32_t frame, float x, float y, Coord2f size) {
    if (frame)
        FrameSetPosSize(frame, Coord2f{x, y}, size);
}
void PlaceCentred(uint32_t frame, float cx, float cy, Coord2f size) {
    Place(frame, cx - size.x / 2, cy - size.y / 2, size);
}

// The content rectangle is given in texels and divided by the texture's dimensions into fractions.
// The gadget's 28..228 of 256 becomes about 0.109..0.891, its 12..76 of 128 about 0.094..0.594.
// The model rectangle stays in the frame's own units.
void DrawFrameArt(uint32_t frameId, const Rect2f& model, const Rect2f& content, Coord2f dims, uint32_t art) {
    AsDrawArt(frameId, 0, model, Rect2f{content.x0 / dims.x, content.y0 / dims.y, content.x1 / dims.x,
                                        content.y1 / dims.y},
              0xFFFFFFFF, art, dims);
}

}  // namespace

// The order of the tests is the priority when several flags are set: 0x802 gives 197764, since
// 0x800 is asked before 2. No matching flag gives 197760.
uint32_t AsTargetRingArt(uint32_t rankFlags) {
    if (rankFlags & 0x800)
        return 197764;
    if (rankFlags & 2)
        return 197759;
    if (rankFlags & 0x20)
        return 197761;
    return rankFlags & (1u << 29) ? 197763 : 197760;
}

// ---- the shared part ----

void CAsTargetFrame::OnCreate(void* createParam) {
    // The create param is the agent's id itself, not a pointer to one. It has to be stored before
    // Build, because the Make methods hand m_agent to the children they create.
    m_agent = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(createParam));
    ASSERTMSG(m_agent, "m_agent");
    Build();
}

void CAsTargetFrame::OnDestroy() {
    m_agent = 0;
    CtlArtForget(m_frameId);
}

uint32_t CAsTargetFrame::Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }

uint32_t CAsTargetFrame::MakeHealth(uint32_t code, uint32_t style, int depth) {
    const uint32_t health = FrameCreate(m_frameId, style, code, AsHealthProc, nullptr);
    FrameSetDepth(health, depth);
    // The id travels as the value of the message's in pointer, so the receiver must read it as a
    // number and not dereference it.
    FrameSendMsg(health, AS_HEALTH_MSG_SET_AGENT, reinterpret_cast<void*>(uintptr_t{m_agent}), nullptr);
    return health;
}

uint32_t CAsTargetFrame::MakeName(uint32_t code, uint32_t style, int depth) {
    const uint32_t name = FrameCreate(m_frameId, style, code, AsNameProc, nullptr);
    FrameSetDepth(name, depth);
    // Without an instance the plate is still returned, but no agent is bound to it; the buffs and
    // the break bar are treated the same way.
    if (auto* plate = static_cast<CAsName*>(FrameGetInstance(name)))
        plate->SetAgent(m_agent);
    return name;
}

uint32_t CAsTargetFrame::MakeBuffs(uint32_t code, int depth) {
    const uint32_t buffs = FrameCreate(m_frameId, AS_TARGET_BUFF_STYLE, code, AsBuffProc, nullptr);
    FrameSetDepth(buffs, depth);
    if (auto* bar = static_cast<CAsBuff*>(FrameGetInstance(buffs)))
        bar->SetAgent(m_agent);
    return buffs;
}

uint32_t CAsTargetFrame::MakeBreakBar(uint32_t code, uint32_t style, int depth) {
    // This lives on the stack, so nothing may hold its address once the method has returned.
    CtlCreateParam param{this, 0};
    const uint32_t bar = FrameCreate(m_frameId, style, code, AsBreakBarProc, &param);
    FrameSetDepth(bar, depth);
    if (auto* breakBar = static_cast<CAsBreakBar*>(FrameGetInstance(bar)))
        breakBar->SetAgent(m_agent);
    return bar;
}

uint32_t CAsTargetFrame::MakePortrait(uint32_t code, uint32_t style, int depth) {
    const uint32_t portrait = FrameCreate(m_frameId, style, code, AsPortraitProc, nullptr);
    FrameSetDepth(portrait, depth);
    FrameSendMsg(portrait, AS_PORTRAIT_MSG_SET_AGENT, reinterpret_cast<void*>(uintptr_t{m_agent}), nullptr);
    return portrait;
}

void CAsTargetFrame::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    // The content pass is opened before DrawArt adds to it. The rectangle is passed on, but the
    // three frames here ignore it and draw at fixed coordinates.
    if (msgId == FRAME_MSG_CONTENT) {
        CtlArtBeginContent(m_frameId);
        DrawArt(static_cast<const FrameContentRecord*>(in)->rect);
    }
}

// ---- the character's frame ----

void CAsTargetCharacter::Build() {
    AsAgentFacts facts;
    const bool known = AsEnv().Facts(m_agent, &facts);
    ASSERTMSG(known && facts.type == AS_AGENT_CHAR, "m_agent->GetType() == AGENT_TYPE_CHAR");
    FrameSetMouseInput(m_frameId, 0x11F);
    MakePortrait(PORTRAIT, 0x5400, 0);
    MakeBuffs(BUFFS, 1);
    MakeHealth(HEALTH, 0x230, 2);
    MakeBreakBar(BREAK_BAR, 0x130, 2);
    // A second name plate for the same agent, set apart from NAME by its style; OnArrange hangs it
    // off the left edge.
    MakeName(VIP, 0x2030, 2);
    MakeName(NAME, 0x8C30, 3);
    // The title, else the species' name; a character whose species the
    // content lacks (the server's, not ours to assert on) shows neither.
    const TextCoded line = !facts.title.IsEmpty() ? facts.title : facts.species;
    // With no line to show there is no TEXT child at all, and OnArrange then counts its height as
    // zero.
    if (known && !line.IsEmpty()) {
        const uint32_t text = FrameCreate(m_frameId, 0x30, TEXT, CtlTextProc, nullptr);
        FrameSetDepth(text, 4);
        FrameSetMouseInput(text, 0);
        CtlTextSetColor(text, AS_TARGET_TEXT_COLOR);
        CtlTextSetDrawFlags(text, 16);
        AsSetText(text, line);
    }
    const uint32_t icon = FrameCreate(m_frameId, 0x30, PROFESSION, AsProfessionIconProc, nullptr);
    FrameSetDepth(icon, 5);
    FrameSendMsg(icon, AS_PROFESSION_ICON_MSG_SET_AGENT, reinterpret_cast<void*>(uintptr_t{m_agent}), nullptr);
}

void CAsTargetCharacter::DrawArt(const Rect2f& rect) {
    (void)rect;
    // The facts are read at each draw rather than kept from Build, so the ring matches the flags
    // at that moment; an agent that can't be read gets the ring for no flags.
    AsAgentFacts facts;
    const uint32_t rank = AsEnv().Facts(m_agent, &facts) ? facts.rankFlags : 0;
    // The 512 by 256 texture is drawn at 400 by 200, the same 2:1 shape, so it isn't distorted. It
    // reaches 10 above the frame and, at 412, past the measured width of 360.
    DrawFrameArt(m_frameId, Rect2f{12, -10, 412, 190}, Rect2f{0, 0, 512, 256}, Coord2f{512, 256},
                 AsTargetRingArt(rank));
}

void CAsTargetCharacter::OnMeasure(FrameMeasureRecord* record) {
    IAsEnv& env = AsEnv();
    // All three conditions must hold for the extra 30 units of height; the width never changes.
    const bool tall = env.MapNonDefaultMode() && env.PvpGameRunning() && env.MapGameKind() == 10;
    *record->nativeSize = Coord2f{360, tall ? 170.0f : 140.0f};
}

void CAsTargetCharacter::OnArrange(FrameArrangeRecord* record) {
    (void)record;
    if (const uint32_t health = Child(HEALTH)) {
        // Scales to a width of 256 and keeps the proportions: a native 320 by 40 becomes 256 by
        // 32. A zero width yields height 0 instead of a division by zero.
        const Coord2f n = Native(health);
        Place(health, 0, 38, Coord2f{256, n.x > 0 ? 256 * n.y / n.x : 0});
    }
    const uint32_t name = Child(NAME);
    Place(name, 0, 53, Coord2f{250, MeasureAt(name, 250).y});
    const uint32_t vip = Child(VIP);
    const Coord2f v = Native(vip);
    // Placed at minus its own width, so its right edge meets the frame's left edge however wide it
    // is.
    Place(vip, -v.x, 13, v);
    Place(Child(PORTRAIT), 254, 19, Coord2f{70, 70});
    const uint32_t breakBar = Child(BREAK_BAR);
    const Coord2f b = MeasureAt(breakBar, 256);
    Place(breakBar, 0, 18, b);
    const uint32_t text = Child(TEXT);
    const Coord2f t = MeasureAt(text, 265);
    const float textTop = 30 - (b.y + t.y);
    Place(text, 127 - t.x / 2, textTop - t.y, t);
    const uint32_t buffs = Child(BUFFS);
    const Coord2f f = Native(buffs);
    // The buffs' bottom edge rises with the break bar and the line: for heights of 20 and 16 it
    // sits at -48, and the row grows upward from there, centred on x 160.
    Place(buffs, 160 - f.x / 2, -12 - (b.y + t.y) - f.y, f);
    Place(Child(PROFESSION), 250, 70, Native(Child(PROFESSION)));
}

// ---- the gadget's frame ----

void CAsTargetGadget::Build() {
    AsAgentFacts facts;
    const bool known = AsEnv().Facts(m_agent, &facts);
    // Only a gadget record can suppress the health or the name. Without one both are made, so
    // either child may be missing later only when the record says so.
    const bool record = known && facts.gadgetRecord;
    if (!record || facts.gadgetHealth)
        MakeHealth(HEALTH, 0x30, 0);
    if (!record || facts.gadgetName)
        MakeName(NAME, 0x30, 1);
    MakeBuffs(BUFFS, 3);
    MakeBreakBar(BREAK_BAR, 0x130, 2);
}

void CAsTargetGadget::DrawArt(const Rect2f& rect) {
    (void)rect;
    DrawFrameArt(m_frameId, Rect2f{0, 0, 200, 64}, Rect2f{28, 12, 228, 76}, Coord2f{256, 128}, AS_TARGET_GADGET_ART);
}

void CAsTargetGadget::OnMeasure(FrameMeasureRecord* record) {
    const Coord2f h = Native(Child(HEALTH));
    const Coord2f n = MeasureAt(Child(NAME), 191);
    const Coord2f f = Native(Child(BUFFS));
    // Both sides are multiplied by h.x / 190, so a native 228 by 50 becomes 273.6 by 60. OnArrange
    // repeats this formula and the two must stay in step.
    const float scaledH = h.x * h.x / 190, scaledHH = h.y * h.x / 190;
    // The 34, 60 and 40 taken off here and below are the offsets at which OnArrange puts the
    // children left of and above the origin, so only what extends right or down enlarges the
    // frame. A health of 273.6 asks for a width of 239.6.
    const float width = std::max({200.0f, n.x, scaledH - 34});
    const float height = std::max({64.0f, n.y - 40, scaledHH - 60, scaledHH - 60 + f.y});
    *record->nativeSize = Coord2f{width, height};
}

void CAsTargetGadget::OnArrange(FrameArrangeRecord* record) {
    (void)record;
    const uint32_t health = Child(HEALTH);
    const Coord2f h = Native(health);
    Place(health, -34, -60, Coord2f{h.x * h.x / 190, h.y * h.x / 190});
    const uint32_t name = Child(NAME);
    const Coord2f n = MeasureAt(name, 191);
    Place(name, 0, -40, n);
    const uint32_t breakBar = Child(BREAK_BAR);
    Place(breakBar, 0, -120, Coord2f{256, MeasureAt(breakBar, 256).y});
    const uint32_t buffs = Child(BUFFS);
    // Directly under the name, whose top is at -40: a name 24 high puts the buffs at -16.
    Place(buffs, 0, name ? -40 + n.y : -40, Native(buffs));
}

// ---- the boss's frame ----

void CAsTargetPropBoss::Build() {
    AsAgentFacts facts;
    const bool known = AsEnv().Facts(m_agent, &facts);
    MakePortrait(PORTRAIT, 0x4400, 0);
    MakeHealth(HEALTH, 0x30, 1);
    MakeName(NAME, 0x30, 2);
    uint32_t level = 0;
    // A gadget or attack target without a record shows level 1. An unknown agent or another type
    // goes to the assert and leaves the level at 0.
    if (known && (facts.type == AS_AGENT_GADGET || facts.type == AS_AGENT_ATTACK_TARGET))
        level = facts.gadgetRecord ? facts.level : 1;
    else
        ASSERTMSG(false, "Only accepts GadgetAttackTarget or Gadget");
    const uint32_t text = FrameCreate(m_frameId, 0x30, LEVEL, CtlTextProc, nullptr);
    FrameSetDepth(text, 3);
    FrameSetMouseInput(text, 0);
    AsSetText(text, TextEncodeStrWithParams(AS_TEXT_LEVEL, {TextParam::Number(1, level)}));
    MakeBuffs(BUFFS, 5);
    MakeBreakBar(BREAK_BAR, 0x130, 4);
}

void CAsTargetPropBoss::DrawArt(const Rect2f& rect) {
    (void)rect;
    // Model and content are both 244 by 116, so the art is drawn at one unit per texel.
    DrawFrameArt(m_frameId, Rect2f{0, 0, 244, 116}, Rect2f{6, 12, 250, 128}, Coord2f{256, 128}, AS_TARGET_BOSS_ART);
}

void CAsTargetPropBoss::OnMeasure(FrameMeasureRecord* record) {
    const Coord2f h = Native(Child(HEALTH));
    const float scaled = h.x > 0 ? h.y * 350 / h.x : 0;
    // The bottom edge of the health bar, which OnArrange centres on y 16.75 at a width of 350. A
    // native 700 by 60 scales to a height of 30 and ends at 31.75.
    const float t = 16.75f + scaled / 2;
    const float name = 19.5f + MeasureAt(Child(NAME), 225).y;
    const float height = std::max({128.0f, 116.0f, name, t, t + Native(Child(BUFFS)).y});
    *record->nativeSize = Coord2f{256, height};
}

void CAsTargetPropBoss::OnArrange(FrameArrangeRecord* record) {
    const float w = record->width;
    const uint32_t health = Child(HEALTH);
    const Coord2f h = Native(health);
    // At the measured width of 256 the centre is 121, so the bar spans -54 to 296 and overhangs
    // the frame on both sides.
    PlaceCentred(health, w / 2 - 7, 16.75f, Coord2f{350, h.x > 0 ? h.y * 350 / h.x : 0});
    const uint32_t name = Child(NAME);
    // The width must match the 225 used in OnMeasure, or the name could wrap differently and take
    // a height the frame didn't allow for.
    const Coord2f n = MeasureAt(name, 225);
    Place(name, 12, 19.5f, n);
    // Centred on the top edge, so its upper half lies above the frame.
    PlaceCentred(Child(BREAK_BAR), w / 2, 0, Native(Child(BREAK_BAR)));
    PlaceCentred(Child(LEVEL), 228, 27, Native(Child(LEVEL)));
    Place(Child(PORTRAIT), 0, 0, Coord2f{256, 128});
    Place(Child(BUFFS), 0, 19.5f + n.y, Native(Child(BUFFS)));
}

// Each of these procs must name the class whose FRAME_PROC points back at it, as the proc decides
// which class handles the frame's messages.
void AsTargetCharacterProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CAsTargetCharacter>::Proc(hdr, in, out);
}
void AsTargetGadgetProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CAsTargetGadget>::Proc(hdr, in, out);
}
void AsTargetPropBossProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CAsTargetPropBoss>::Proc(hdr, in, out);
}

}  // namespace Ui::AgentStatus
