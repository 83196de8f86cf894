// The name plate of an agent.

#include "Vara/Ui/Widgets/AgentStatus/AsName.h"

#include <algorithm>
#include <cmath>

#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/Ui/Widgets/AgentStatus/AsInt.h"

namespace Ui::AgentStatus {

namespace {

constexpr uint32_t AS_NAME_COLORS[] = {
    0xFFF0F0F0,  // 0 the controlled character
    0xFFFF00FF,  // 1 flagged
    0xFFFFBB66,  // 2 party
    0xFF2099F2,  // 3 squad
    0xFF06D9AE,  // 4 another player
    0xFF50E050,  // 5 friendly
    0xFF50E050,  // 6 neutral
    0xFFE95050,  // 7 hostile
    0xFFF1E630,  // 8 none
    0xFFF0F0F0,  // 9 special
    0xFFC642E6,  // 10 VIP
};
constexpr uint32_t AS_NAME_TEXT_STYLE = FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES;
constexpr uint32_t AS_NAME_DRAW_FLAGS = 8;
constexpr float AS_NAME_GAP = 2;
constexpr uint32_t AS_CONFIDENCE_EVEN = 6;
constexpr int32_t AS_NAME_TITLE_FONT = 6;

// The texts whose decoded size the plate follows.
constexpr uint32_t TEXT_CHILDREN[] = {AS_NAME_CHILD_NAME, AS_NAME_CHILD_GUILD_TAG, AS_NAME_CHILD_TITLE};

bool ChildShown(uint32_t frame, uint32_t child) {
    const uint32_t id = FrameGetChild(frame, child);
    return id && FrameIsShown(id);
}

}  // namespace

uint32_t AsNameColor(uint32_t visibleAttitude, bool keepsAttitude) {
    if (!keepsAttitude && (visibleAttitude == AS_VISIBLE_PARTY || visibleAttitude == AS_VISIBLE_SQUAD))
        visibleAttitude = AS_VISIBLE_PLAYER;
    return visibleAttitude < std::size(AS_NAME_COLORS) ? AS_NAME_COLORS[visibleAttitude]
                                                        : AS_NAME_COLORS[AS_VISIBLE_NONE];
}

float AsNameFade(float distance) {
    if (!std::isfinite(distance))
        return 0;
    return 0.6f - 0.6f * std::clamp((distance - 1000.0f) / 5500.0f, 0.0f, 1.0f);
}

TextCoded AsNameText(const char16_t* name, uint32_t sex) {
    TextCoded coded = TextEncodeStr(AS_TEXT_EMPTY);
    if (name && name[0])
        coded = TextAppendStrWithParams(coded, AS_TEXT_LITERAL, {TextParam::Literal(7, TextLiteral{name})});
    // The sex is the server's: a value beyond the three gets no mark.
    if (sex == 0)
        coded = TextAppendStr(coded, AS_TEXT_GENDER_0);
    else if (sex == 1)
        coded = TextAppendStr(coded, AS_TEXT_GENDER_1);
    return coded;
}

void CAsName::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, 0);
    const uint32_t style = FrameTestStyles(m_frameId, 0xFFFF00);
    const bool vip = (style & (AS_NAME_STYLE_VIP | AS_NAME_STYLE_VIP_SMALL)) != 0;
    if ((style & (AS_NAME_STYLE_LEVEL_ROW | AS_NAME_STYLE_LEVEL_ONLY)) && !vip) {
        const uint32_t level = FrameCreate(m_frameId, AS_NAME_TEXT_STYLE, AS_NAME_CHILD_LEVEL, CtlTextProc, nullptr);
        CtlTextSetDrawFlags(level, AS_NAME_DRAW_FLAGS);
    }
    if (!(style & (AS_NAME_STYLE_LEVEL_ONLY | AS_NAME_STYLE_VIP | AS_NAME_STYLE_VIP_SMALL))) {
        const uint32_t name = FrameCreate(m_frameId, AS_NAME_TEXT_STYLE, AS_NAME_CHILD_NAME, CtlTextProc, nullptr);
        CtlTextSetDrawFlags(name, AS_NAME_DRAW_FLAGS);
        const uint32_t tag = FrameCreate(m_frameId, AS_NAME_TEXT_STYLE, AS_NAME_CHILD_GUILD_TAG, CtlTextProc, nullptr);
        CtlTextSetDrawFlags(tag, AS_NAME_DRAW_FLAGS);
        FrameShow(tag, false);
    }
    // The title goes with the name: a level-only plate beside a named one
    // would show it twice.
    if (!(style & (AS_NAME_STYLE_TWO_LINES | AS_NAME_STYLE_VIP | AS_NAME_STYLE_VIP_SMALL | AS_NAME_STYLE_LEVEL_ONLY))) {
        const uint32_t title = FrameCreate(m_frameId, AS_NAME_TEXT_STYLE, AS_NAME_CHILD_TITLE, CtlTextProc, nullptr);
        CtlTextSetDrawFlags(title, AS_NAME_DRAW_FLAGS);
        CtlTextSetFont(title, AS_NAME_TITLE_FONT);
        FrameShow(title, false);
    }
    AsControllerGet()->AddNotify(this);
    Refresh();
}

void CAsName::OnDestroy() { AsControllerGet()->RemoveNotify(this); }

void CAsName::SetAgent(uint32_t agentId) {
    if (m_bound && agentId == m_agent)
        return;
    m_bound = true;
    m_agent = agentId;
    Recompute();
    Refresh();
}

void CAsName::SetNameFont(int32_t font) {
    if (const uint32_t name = FrameGetChild(m_frameId, AS_NAME_CHILD_NAME))
        CtlTextSetFont(name, font);
}

void CAsName::ShowName(bool show) {
    if (const uint32_t name = FrameGetChild(m_frameId, AS_NAME_CHILD_NAME))
        FrameShow(name, show);
    FrameInvalidateMeasure(m_frameId);
}

bool CAsName::Recompute() {
    IAsEnv& env = AsEnv();
    AsAgentFacts facts;
    const bool has = m_agent && env.Facts(m_agent, &facts);
    uint32_t attitude = m_visibleAttitude;
    if (!FrameTestStyles(m_frameId, AS_NAME_STYLE_LEVEL_ONLY) || !has)
        attitude = AsVisibleAttitude(has ? &facts : nullptr, env.ControlledAgent(), env.Target());
    const uint32_t level = has && facts.type == AS_AGENT_CHAR ? facts.level : 0;
    const uint32_t sex = has ? facts.sex : 2;
    const char16_t* name = has ? facts.name : nullptr;
    // The guild's tag and the title change with the player's guild and the
    // server's title message.
    const char16_t* tag = has ? facts.guildTag : nullptr;
    const char16_t* title = has ? facts.plateTitle : nullptr;
    const bool changed = attitude != m_visibleAttitude || level != m_level || sex != m_sex ||
                         !CtlSameText(m_name, name) || !CtlSameText(m_guildTag, tag) || !CtlSameText(m_title, title);
    m_visibleAttitude = attitude;
    m_level = level;
    m_sex = sex;
    if (!CtlSameText(m_name, name))
        CtlCopyText(&m_name, name);
    if (!CtlSameText(m_guildTag, tag))
        CtlCopyText(&m_guildTag, tag);
    if (!CtlSameText(m_title, title))
        CtlCopyText(&m_title, title);
    return changed;
}

void CAsName::Refresh() {
    CAsController* controller = AsControllerGet();
    IAsEnv& env = AsEnv();
    AsAgentFacts facts;
    const bool has = m_agent && env.Facts(m_agent, &facts);
    uint32_t color = AsNameColor(m_visibleAttitude, controller->GetFloaterKeepsAttitude());
    uint32_t team = 0;
    if (has && controller->GetFloaterShowsTeamColor(m_agent) && AsGetTeamColor(m_agent, &team))
        color = team;
    m_nameColor = color;
    const uint32_t style = FrameTestStyles(m_frameId, 0xFFFF00);
    if (const uint32_t level = FrameGetChild(m_frameId, AS_NAME_CHILD_LEVEL)) {
        const bool shown = m_level > 0 && !(has && !facts.isPlayer && facts.hiddenFloater) &&
                           (style & (AS_NAME_STYLE_LEVEL_ROW | AS_NAME_STYLE_LEVEL_ONLY));
        AsSetText(level, shown ? TextEncodeStrWithParams(AS_TEXT_NUMBER, {TextParam::Number(1, m_level)})
                               : TextEncodeStr(AS_TEXT_EMPTY));
        // The level compares with the controlled character's as even.
        CtlTextSetColor(level, ConfidenceGetColor(AS_CONFIDENCE_EVEN));
        FrameShow(level, shown);
    }
    if (const uint32_t name = FrameGetChild(m_frameId, AS_NAME_CHILD_NAME)) {
        AsSetText(name, AsNameText(m_name.Count() ? m_name.Data() : nullptr, m_sex));
        CtlTextSetColor(name, color);
    }
    // The guild tag beside the name, in its colour, while the controller
    // shows tags (the two-line layout has its own tag row).
    if (const uint32_t tag = FrameGetChild(m_frameId, AS_NAME_CHILD_GUILD_TAG)) {
        const bool shown = has && facts.guildTag && controller->GetFloaterShowsGuildTag() &&
                           !(style & AS_NAME_STYLE_TWO_LINES);
        if (shown)
            AsSetText(tag, TextEncodeStrWithParams(AS_TEXT_GUILD_TAG,
                                                   {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST,
                                                                       TextLiteral{facts.guildTag})}));
        CtlTextSetColor(tag, color);
        FrameShow(tag, shown);
    }
    // The title below: not in world-versus-world maps but for the squad's.
    if (const uint32_t title = FrameGetChild(m_frameId, AS_NAME_CHILD_TITLE)) {
        const bool shown = has && facts.plateTitle && controller->GetFloaterShowsTitle() &&
                           (!env.MapWvw() || m_visibleAttitude == AS_VISIBLE_SQUAD);
        if (shown)
            AsSetText(title, TextCoded{facts.plateTitle});
        CtlTextSetColor(title, AS_NAME_TITLE_COLOR);
        FrameShow(title, shown);
    }
    FrameInvalidateArrange(m_frameId);
    FrameInvalidateMeasure(m_frameId);
}

void CAsName::DepthPass() {
    m_fade = 0;
    m_depth = 0;
    IAsEnv& env = AsEnv();
    AsAgentFacts facts;
    if (!m_agent || !env.Facts(m_agent, &facts))
        return;
    Coord2f screen;
    float depth = 0;
    if (!env.Project(facts.position, &screen, &depth) || !std::isfinite(depth))
        return;
    m_depth = depth;
    if (AsControllerGet()->GetFloaterFadesWithDistance(m_visibleAttitude))
        m_fade = AsNameFade(depth);
}

void CAsName::OnMeasure(FrameMeasureRecord* record) {
    float width = 0, height = 0;
    const uint32_t level = FrameGetChild(m_frameId, AS_NAME_CHILD_LEVEL);
    if (level && FrameIsShown(level)) {
        const Coord2f size = FrameMeasure(level, Coord2f{0, 0});
        width += size.x + AS_NAME_GAP;
        height = std::max(height, size.y);
    }
    const uint32_t name = FrameGetChild(m_frameId, AS_NAME_CHILD_NAME);
    if (name && FrameIsShown(name)) {
        // The frame layer's limits are finite (0 for none).
        const float room = record->maxWidth > 0 && std::isfinite(record->maxWidth)
                               ? std::max(record->maxWidth - width, 1.0f)
                               : 0.0f;
        const Coord2f size = FrameMeasure(name, Coord2f{room, 0});
        width += size.x;
        height = std::max(height, size.y);
    }
    if (ChildShown(m_frameId, AS_NAME_CHILD_GUILD_TAG)) {
        const Coord2f size = FrameMeasure(FrameGetChild(m_frameId, AS_NAME_CHILD_GUILD_TAG), Coord2f{0, 0});
        width += AS_NAME_GAP + size.x;
        height = std::max(height, size.y);
    }
    if (ChildShown(m_frameId, AS_NAME_CHILD_TITLE)) {
        const Coord2f size = FrameMeasure(FrameGetChild(m_frameId, AS_NAME_CHILD_TITLE), Coord2f{0, 0});
        width = std::max(width, size.x);
        height += size.y;
    }
    *record->nativeSize = Coord2f{std::max(width, 1.0f), std::max(height, 1.0f)};
}

void CAsName::OnArrange(FrameArrangeRecord* record) {
    const Rect2f r = record->content;
    float x = r.x0;
    const uint32_t level = FrameGetChild(m_frameId, AS_NAME_CHILD_LEVEL);
    const uint32_t name = FrameGetChild(m_frameId, AS_NAME_CHILD_NAME);
    const uint32_t tag = FrameGetChild(m_frameId, AS_NAME_CHILD_GUILD_TAG);
    const uint32_t title = FrameGetChild(m_frameId, AS_NAME_CHILD_TITLE);
    Coord2f levelSize{0, 0}, nameSize{0, 0}, tagSize{0, 0}, titleSize{0, 0};
    if (level && FrameIsShown(level))
        levelSize = FrameGetNativeSizeOrZero(level);
    if (name && FrameIsShown(name))
        nameSize = FrameGetNativeSizeOrZero(name);
    if (tag && FrameIsShown(tag))
        tagSize = FrameGetNativeSizeOrZero(tag);
    if (title && FrameIsShown(title))
        titleSize = FrameGetNativeSizeOrZero(title);
    const float total = levelSize.x + (levelSize.x > 0 ? AS_NAME_GAP : 0) + nameSize.x +
                        (tagSize.x > 0 ? AS_NAME_GAP + tagSize.x : 0);
    const bool centred = !FrameTestStyles(m_frameId, AS_NAME_STYLE_TWO_LINES);
    if (centred)
        x = std::max(r.x0, r.x0 + (r.x1 - r.x0) / 2 - total / 2);
    // The name row fills the rectangle but for the title's line below it
    // (y grows upwards).
    const float rowBottom = r.y0 + titleSize.y;
    const auto rowY = [&](float h) { return rowBottom + (r.y1 - rowBottom - h) / 2; };
    if (levelSize.x > 0) {
        FrameSetPosSize(level, Coord2f{x, rowY(levelSize.y)}, levelSize);
        x += levelSize.x + AS_NAME_GAP;
    }
    if (nameSize.x > 0) {
        FrameSetPosSize(name, Coord2f{x, rowY(nameSize.y)}, nameSize);
        x += nameSize.x + AS_NAME_GAP;
    }
    if (tagSize.x > 0)
        FrameSetPosSize(tag, Coord2f{x, rowY(tagSize.y)}, tagSize);
    if (titleSize.x > 0) {
        const float tx = centred ? std::max(r.x0, r.x0 + (r.x1 - r.x0 - titleSize.x) / 2) : r.x0;
        FrameSetPosSize(title, Coord2f{tx, r.y0}, titleSize);
    }
}

bool CAsName::ShowsGuildTag() const { return ChildShown(m_frameId, AS_NAME_CHILD_GUILD_TAG); }

bool CAsName::ShowsTitle() const { return ChildShown(m_frameId, AS_NAME_CHILD_TITLE); }

void CAsName::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)in, (void)out;
    switch (msgId) {
    case FRAME_MSG_UPDATE:
        if (!FrameIsShown(m_frameId))
            break;
        if (Recompute())
            Refresh();
        // The texts decode after they are set: a size they reach then is
        // measured anew.
        for (uint32_t i = 0; i < std::size(TEXT_CHILDREN); ++i) {
            const uint32_t text = FrameGetChild(m_frameId, TEXT_CHILDREN[i]);
            const Coord2f size = text && FrameIsShown(text) ? FrameMeasure(text, Coord2f{0, 0}) : Coord2f{0, 0};
            if (size.x != m_textSizes[i].x || size.y != m_textSizes[i].y) {
                m_textSizes[i] = size;
                FrameInvalidateMeasure(m_frameId);
            }
        }
        if (FrameTestStyles(m_frameId, AS_NAME_STYLE_WORLD))
            DepthPass();
        break;
    case FRAME_MSG_VISIBLE:
        if (FrameTestStyles(m_frameId, AS_NAME_STYLE_WORLD))
            DepthPass();
        break;
    default: break;
    }
}

void AsNameProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CAsName>::Proc(hdr, in, out); }

}  // namespace Ui::AgentStatus
