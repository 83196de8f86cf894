// The name plate of an agent.

#include "Vara/Ui/Widgets/AgentStatus/AsName.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Engine/Controls/CtlDraw.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/CharVip.h"
#include "Vara/Char/Cli/CharCliNames.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/Ui/Widgets/AgentStatus/AsInt.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"

namespace Ui::AgentStatus {

namespace {

// Builds and lays out an agent's name plate from child frames: level, icons, badge, name, guild
// tag or emblem, and title. The plate's styles decide in OnCreate which children exist, and later
// code looks children up by code and skips those that are missing. On update, Recompute gathers
// the agent's values and reports a change, and Refresh then writes them into the children and asks
// for a new layout. OnMeasure and OnArrange must add up the same widths and gaps. The guild emblem
// is a control of its own, which fetches its texture again for each drawing.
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
// The plate measures and places the children that carry these styles itself, in OnMeasure and
// OnArrange.
constexpr uint32_t AS_NAME_TEXT_STYLE = FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES;
constexpr uint32_t AS_NAME_DRAW_FLAGS = 8;
constexpr float AS_NAME_GAP = 2;
constexpr int32_t AS_NAME_TITLE_FONT = 6;
constexpr uint32_t AS_NAME_IMAGE_SHADER = 5;
// The standing icons are laid out by the plate only.
constexpr uint32_t AS_NAME_STANDING_STYLE = FRAME_STYLE_PARENT_ARRANGES;
// The level colour of a player's character at its top level.
constexpr uint32_t AS_NAME_TOP_LEVEL_COLOR = 0xFFFFCC00;
// The first line before the name, in order: the level, its icons, the
// standings (16 wide each) and the player badge.
constexpr uint32_t FIRST_LINE[] = {AS_NAME_CHILD_LEVEL,      AS_NAME_CHILD_LEVEL_ICON, AS_NAME_CHILD_GROUP_ICON,
                                   AS_NAME_CHILD_STANDING_0, AS_NAME_CHILD_STANDING_1, AS_NAME_CHILD_BADGE};
// The logo of the two-line layout overhangs the plate's top right corner.
constexpr float AS_NAME_LOGO_OVERHANG = 8, AS_NAME_LOGO_RISE = 5;

// The texts whose decoded size the plate follows.
constexpr uint32_t TEXT_CHILDREN[] = {AS_NAME_CHILD_NAME, AS_NAME_CHILD_GUILD_TAG, AS_NAME_CHILD_TITLE,
                                      AS_NAME_CHILD_GUILD_NAME, AS_NAME_CHILD_GUILD_TAG_LINE};

// A child that was never made counts as not shown, so callers need no test for the plate's style.
bool ChildShown(uint32_t frame, uint32_t child) {
    const uint32_t id = FrameGetChild(frame, child);
    return id && FrameIsShown(id);
}

bool SameGuild(const Guid& a, const Guid& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The cast holds just for child codes that were created as SimpleImage. A text or logo code must
// not be passed here.
SimpleImage* PlateImage(uint32_t frame, uint32_t child) {
    const uint32_t id = FrameGetChild(frame, child);
    return id ? static_cast<SimpleImage*>(FrameGetInstance(id)) : nullptr;
}

// A hidden image child of the plate, square, of a file's art (0: none yet).
void MakePlateImage(uint32_t parent, uint32_t code, uint32_t style, float size, uint32_t art) {
    SimpleImage* image = CtlInstanceCreateChild<SimpleImage>(parent, style, code, nullptr);
    if (!image)
        return;
    // Without art the image still gets its size and shader, and SetPlateImageArt supplies the file
    // once it is known.
    if (art)
        image->SetImageShadedWhole(AS_NAME_IMAGE_SHADER, CtlArtFileName(art).chars, nullptr, Coord2f{size, size});
    else {
        image->SetArtworkDims(Coord2f{size, size});
        image->SetShader(AS_NAME_IMAGE_SHADER);
    }
    // Starts hidden. Refresh shows it when the agent calls for it.
    FrameShow(image->m_frameId, false);
}

void SetPlateImageArt(uint32_t frame, uint32_t child, uint32_t art, float size) {
    // An art of 0 leaves the previous picture in place, so callers hide the child as well in that
    // case.
    if (SimpleImage* image = PlateImage(frame, child); image && art)
        image->SetImageShadedWhole(AS_NAME_IMAGE_SHADER, CtlArtFileName(art).chars, nullptr, Coord2f{size, size});
}

void ShowChild(uint32_t frame, uint32_t child, bool shown) {
    if (const uint32_t id = FrameGetChild(frame, child))
        FrameShow(id, shown);
}

uint32_t MakePlateText(uint32_t parent, uint32_t code, int32_t font) {
    const uint32_t text = FrameCreate(parent, AS_NAME_TEXT_STYLE, code, CtlTextProc, nullptr);
    CtlTextSetDrawFlags(text, AS_NAME_DRAW_FLAGS);
    // A negative font keeps the text control's own font.
    if (font >= 0)
        CtlTextSetFont(text, font);
    FrameShow(text, false);
    return text;
}

}  // namespace

uint32_t AsNameColor(uint32_t visibleAttitude, bool keepsAttitude) {
    // Unless the caller keeps attitudes, party and squad members take the colour of any other
    // player. An attitude past the table takes the colour of none.
    if (!keepsAttitude && (visibleAttitude == AS_VISIBLE_PARTY || visibleAttitude == AS_VISIBLE_SQUAD))
        visibleAttitude = AS_VISIBLE_PLAYER;
    return visibleAttitude < std::size(AS_NAME_COLORS) ? AS_NAME_COLORS[visibleAttitude]
                                                        : AS_NAME_COLORS[AS_VISIBLE_NONE];
}

// Full strength is 0.6 up to a distance of 1000, falling evenly to 0 at 6500: at 3750 it is 0.3.
// An infinite or NaN distance gives 0.
float AsNameFade(float distance) {
    if (!std::isfinite(distance))
        return 0;
    return 0.6f - 0.6f * std::clamp((distance - 1000.0f) / 5500.0f, 0.0f, 1.0f);
}

TextCoded AsNameText(const char16_t* name, uint32_t sex) {
    // Starts from the coded empty text and not from an empty TextCoded, because AsSetText ignores
    // the latter and the control would keep its old name. A null or empty name adds nothing, but
    // the sex mark still follows.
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

// A title of 0 gives an empty coding, which AsSetText would ignore.
TextCoded AsMarkerTitleText(uint32_t titleText, uint32_t sex) {
    if (!titleText)
        return TextCoded{};
    // The name forms of sex 0 and 1; any other sex shows the title bare.
    return CharClient::CharNameWrap(sex <= 1 ? sex : CharClient::CHAR_NAME_FORM_PLAIN, TextEncodeStr(titleText));
}

// The top level comes before the standing, so a player at the top level shows that art whatever
// the standing kind. A kind past the table gives 0, which means no icon.
uint32_t AsLevelIconArt(bool player, bool defaultMap, bool topLevel, uint32_t standingKind) {
    if (!player || !defaultMap)
        return 0;
    if (topLevel)
        return AS_NAME_TOP_LEVEL_ART;
    return standingKind < std::size(AS_NAME_STANDING_ART) ? AS_NAME_STANDING_ART[standingKind] : 0;
}

uint32_t AsVipBadgeArt(uint32_t vipLevel) {
    if (!vipLevel)
        return 0;
    // Both steps are capped: the level before it is turned into a tier, and the tier before its
    // icon is looked up.
    return VipGetTierIcon(std::min(VipTierFromLevel(std::min(vipLevel, VIP_MAX_LEVEL)), VIP_TIERS));
}

// The result is the even step moved by the level difference and held within the table. A level 10
// agent against a level 12 character lands two steps below even, or on 0 if that is nearer. A
// level of 0 on either side means unknown and counts as even.
uint32_t AsConfidence(uint32_t agentLevel, uint32_t controlledLevel) {
    if (!agentLevel || !controlledLevel)
        return AS_CONFIDENCE_EVEN;
    // Widened to signed 64 bits first, as an unsigned subtraction would wrap for an agent of lower
    // level.
    const int64_t step = int64_t{agentLevel} - int64_t{controlledLevel};
    return static_cast<uint32_t>(std::clamp<int64_t>(AS_CONFIDENCE_EVEN + step, 0, CONFIDENCE_LEVELS - 1));
}

void CAsName::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, 0);
    // The plate's own style bits, from which the children are chosen. They are tested here once,
    // so the set of children follows the styles the frame has at creation.
    const uint32_t style = FrameTestStyles(m_frameId, 0xFFFF00);
    const bool vip = (style & (AS_NAME_STYLE_VIP | AS_NAME_STYLE_VIP_SMALL)) != 0;
    if (vip)
        MakePlateImage(m_frameId, AS_NAME_CHILD_VIP, AS_NAME_TEXT_STYLE,
                       (style & AS_NAME_STYLE_VIP_SMALL) ? AS_NAME_VIP_SMALL_SIZE : AS_NAME_VIP_SIZE, 0);
    // A plate with a VIP style has the badge alone: the level, the name and the title are each
    // skipped for it.
    if ((style & (AS_NAME_STYLE_LEVEL_ROW | AS_NAME_STYLE_LEVEL_ONLY)) && !vip) {
        const uint32_t level = FrameCreate(m_frameId, AS_NAME_TEXT_STYLE, AS_NAME_CHILD_LEVEL, CtlTextProc, nullptr);
        CtlTextSetDrawFlags(level, AS_NAME_DRAW_FLAGS);
        MakePlateImage(m_frameId, AS_NAME_CHILD_LEVEL_ICON, AS_NAME_TEXT_STYLE, AS_NAME_ICON_SIZE, 0);
        MakePlateImage(m_frameId, AS_NAME_CHILD_GROUP_ICON, AS_NAME_TEXT_STYLE, AS_NAME_ICON_SIZE, AS_NAME_GROUP_ART);
    }
    // A level-only plate stops short of this block and so has no name, tag, logo or badge.
    if (!(style & (AS_NAME_STYLE_LEVEL_ONLY | AS_NAME_STYLE_VIP | AS_NAME_STYLE_VIP_SMALL))) {
        const uint32_t name = FrameCreate(m_frameId, AS_NAME_TEXT_STYLE, AS_NAME_CHILD_NAME, CtlTextProc, nullptr);
        CtlTextSetDrawFlags(name, AS_NAME_DRAW_FLAGS);
        MakePlateText(m_frameId, AS_NAME_CHILD_GUILD_TAG, -1);
        const uint32_t logo = FrameCreate(m_frameId, AS_NAME_TEXT_STYLE, AS_NAME_CHILD_GUILD_LOGO, AsGuildLogoProc,
                                          nullptr);
        FrameShow(logo, false);
        if (style & AS_NAME_STYLE_TWO_LINES) {
            MakePlateText(m_frameId, AS_NAME_CHILD_GUILD_NAME, AS_NAME_TITLE_FONT);
            MakePlateText(m_frameId, AS_NAME_CHILD_GUILD_TAG_LINE, -1);
        }
        if (SimpleImage* badge =
                CtlInstanceCreateChild<SimpleImage>(m_frameId, AS_NAME_TEXT_STYLE, AS_NAME_CHILD_BADGE, nullptr)) {
            badge->SetImageShadedWhole(AS_NAME_IMAGE_SHADER, CtlArtFileName(AS_NAME_BADGE_ART).chars, nullptr,
                                       Coord2f{AS_NAME_BADGE_SIZE, AS_NAME_BADGE_SIZE});
            FrameShow(badge->m_frameId, false);
        }
    }
    // The title goes with the name: a level-only plate beside a named one
    // would show it twice.
    if (!(style & (AS_NAME_STYLE_TWO_LINES | AS_NAME_STYLE_VIP | AS_NAME_STYLE_VIP_SMALL | AS_NAME_STYLE_LEVEL_ONLY)))
        MakePlateText(m_frameId, AS_NAME_CHILD_TITLE, AS_NAME_TITLE_FONT);
    // Registered before the first Refresh and removed in OnDestroy. No agent is bound yet at that
    // point, so Refresh writes the initial values.
    AsControllerGet()->AddNotify(this);
    Refresh();
}

// Pairs with AddNotify in OnCreate. A registration left behind would have the controller call a
// plate that is gone.
void CAsName::OnDestroy() { AsControllerGet()->RemoveNotify(this); }

// Binding the same agent again does nothing. The separate flag lets the first call through even
// when the id equals the member's initial value.
void CAsName::SetAgent(uint32_t agentId) {
    if (m_bound && agentId == m_agent)
        return;
    m_bound = true;
    m_agent = agentId;
    // A gadget's or attack target's plate has no badge and no title, and
    // does not get them back when a character is bound later.
    AsAgentFacts facts;
    const bool has = agentId && AsEnv().Facts(agentId, &facts);
    if (has && (facts.type == AS_AGENT_GADGET || facts.type == AS_AGENT_ATTACK_TARGET))
        for (uint32_t child : {AS_NAME_CHILD_BADGE, AS_NAME_CHILD_TITLE})
            if (const uint32_t id = FrameGetChild(m_frameId, child))
                FrameDestroy(id);
    // A character's standing icons are its player's: made anew for each.
    if (has && facts.type == AS_AGENT_CHAR)
        MakeStandingIcons(facts);
    // Refresh runs whatever Recompute returns. Two agents can match in the compared values and
    // still differ in what Refresh reads from the facts directly, such as the badge.
    Recompute();
    Refresh();
}

// Destroys the old icons and makes those the player has. It runs when a character is bound, and
// again when Recompute sees other standings.
void CAsName::MakeStandingIcons(const AsAgentFacts& facts) {
    // Stored before the early return below. Otherwise a plate that shows no standings would find a
    // difference on each Recompute and come back here every time.
    m_standings = facts.standings;
    for (uint32_t child : {AS_NAME_CHILD_STANDING_1, AS_NAME_CHILD_STANDING_0})
        if (const uint32_t id = FrameGetChild(m_frameId, child))
            FrameDestroy(id);
    FrameInvalidateMeasure(m_frameId);
    if (!FrameTestStyles(m_frameId, AS_NAME_STYLE_STANDINGS) || !facts.isPlayer ||
        !AsControllerGet()->GetFloaterShowsStandingIcons(m_agent))
        return;
    for (uint32_t kind : {0u, 1u}) {
        uint32_t art = 0;
        // The two kinds are independent: one without an icon leaves its child unmade, and the
        // layout closes up because a missing child takes no width.
        if (!AsEnv().StandingIcon(m_agent, kind, &art) || !art)
            continue;
        const uint32_t child = kind == 0 ? AS_NAME_CHILD_STANDING_0 : AS_NAME_CHILD_STANDING_1;
        if (SimpleImage* icon = CtlInstanceCreateChild<SimpleImage>(m_frameId, AS_NAME_STANDING_STYLE, child, nullptr))
            icon->SetImageShaded(AS_NAME_IMAGE_SHADER, CtlArtFileName(art).chars, nullptr,
                                 Coord2f{AS_NAME_ICON_SIZE, AS_NAME_ICON_SIZE},
                                 Rect2f{0, 0, AS_NAME_ICON_SIZE, AS_NAME_ICON_SIZE});
    }
}

// Does nothing on a plate without a name, such as a level-only one.
void CAsName::SetNameFont(int32_t font) {
    if (const uint32_t name = FrameGetChild(m_frameId, AS_NAME_CHILD_NAME))
        CtlTextSetFont(name, font);
}

void CAsName::ShowName(bool show) {
    if (const uint32_t name = FrameGetChild(m_frameId, AS_NAME_CHILD_NAME))
        FrameShow(name, show);
    // OnMeasure leaves a hidden name out of the width, so the plate has to be measured again.
    FrameInvalidateMeasure(m_frameId);
}

// Gathers the values to show, compares them with the stored ones, stores them and returns whether
// anything differed. It sets no text or colour itself: that is left to Refresh. Without an agent
// or its facts the values fall back to empty ones, so a plate that loses its agent reports a
// change and is cleared.
bool CAsName::Recompute() {
    IAsEnv& env = AsEnv();
    AsAgentFacts facts;
    const bool has = m_agent && env.Facts(m_agent, &facts);
    uint32_t attitude = m_visibleAttitude;
    // A level-only plate whose agent has facts keeps the attitude already stored. Other plates,
    // and a plate without facts, work it out anew.
    if (!FrameTestStyles(m_frameId, AS_NAME_STYLE_LEVEL_ONLY) || !has)
        attitude = AsVisibleAttitude(has ? &facts : nullptr, env.ControlledAgent(), env.Target());
    // Anything but a character has level 0, which hides the level and makes the confidence even.
    const uint32_t level = has && facts.type == AS_AGENT_CHAR ? facts.level : 0;
    // The controlled character's facts only where there is a level to
    // compare (an unknown level is even whatever the other).
    AsAgentFacts controlled;
    const uint32_t confidence =
            AsConfidence(level, level && AsControlledFacts(&controlled) ? controlled.level : 0);
    // A sex of 2 gets no mark beside the name.
    const uint32_t sex = has ? facts.sex : 2;
    const char16_t* name = has ? facts.name : nullptr;
    // The guild's tag and the title change with the player's guild and the
    // server's title message.
    const char16_t* tag = has ? facts.guildTag : nullptr;
    const char16_t* title = has ? facts.plateTitle : nullptr;
    const char16_t* guildName = has ? facts.guildName : nullptr;
    const Guid guildId = has ? facts.guildId : Guid{};
    // The guild's emblem is made once asked for: the logo shows from then on.
    bool hasLogo = false;
    // Asked for just where there is a guild and a logo child to show it. A plate made without the
    // logo does not request an emblem.
    if (!SameGuild(guildId, Guid{}) && FrameGetChild(m_frameId, AS_NAME_CHILD_GUILD_LOGO)) {
        GrTexture* texture = nullptr;
        hasLogo = env.GuildLogo(guildId, &texture);
        // Just the answer is kept. The logo control fetches the texture again for its own drawing,
        // so this reference ends here.
        if (texture)
            texture->Release();
    }
    const uint32_t vipLevel = has ? facts.vipLevel : 0, standingKind = has ? facts.standingKind : 2;
    // Standings the server sends once the plate is bound are shown too.
    if (has && facts.type == AS_AGENT_CHAR && facts.standings != m_standings)
        MakeStandingIcons(facts);
    const uint32_t markerTitle = has ? facts.markerTitle : 0;
    const bool group = has && facts.groupFlag, topLevel = has && facts.topLevel;
    if (standingKind != m_standingKind)
        FrameInvalidateMeasure(m_frameId);
    // Compared before the members are overwritten below, or each value would be tested against
    // itself and no change would show.
    const bool changed = attitude != m_visibleAttitude || level != m_level || confidence != m_confidence || sex != m_sex ||
                         vipLevel != m_vipLevel || standingKind != m_standingKind || markerTitle != m_markerTitle ||
                         group != m_group || topLevel != m_topLevel ||
                         !CtlSameText(m_name, name) || !CtlSameText(m_guildTag, tag) ||
                         !CtlSameText(m_title, title) || !CtlSameText(m_guildName, guildName) ||
                         !SameGuild(guildId, m_guildId) || hasLogo != m_hasLogo;
    m_guildId = guildId;
    m_hasLogo = hasLogo;
    m_vipLevel = vipLevel;
    m_standingKind = standingKind;
    m_markerTitle = markerTitle;
    m_group = group;
    m_topLevel = topLevel;
    // The texts are copied just when they differ, so an unchanged plate copies no strings on its
    // updates.
    if (!CtlSameText(m_guildName, guildName))
        CtlCopyText(&m_guildName, guildName);
    m_visibleAttitude = attitude;
    m_level = level;
    m_confidence = confidence;
    m_sex = sex;
    if (!CtlSameText(m_name, name))
        CtlCopyText(&m_name, name);
    if (!CtlSameText(m_guildTag, tag))
        CtlCopyText(&m_guildTag, tag);
    if (!CtlSameText(m_title, title))
        CtlCopyText(&m_title, title);
    return changed;
}

// Writes the stored values into the children that exist, shows or hides them and requests a new
// layout. The values compared by Recompute come from the members, while the badge, title, tag and
// team colour use facts read afresh. A caller that changed the agent must run Recompute first, or
// the old name and level are written again.
void CAsName::Refresh() {
    CAsController* controller = AsControllerGet();
    IAsEnv& env = AsEnv();
    AsAgentFacts facts;
    const bool has = m_agent && env.Facts(m_agent, &facts);
    uint32_t color = AsNameColor(m_visibleAttitude, controller->GetFloaterKeepsAttitude());
    uint32_t team = 0;
    // The team colour replaces the attitude colour when the controller asks for it and a team
    // colour is found. If none is found, the attitude colour stays. The name, the tags and the
    // guild name share this colour, while the level and the title have their own.
    if (has && controller->GetFloaterShowsTeamColor(m_agent) && AsGetTeamColor(m_agent, &team))
        color = team;
    m_nameColor = color;
    const uint32_t style = FrameTestStyles(m_frameId, 0xFFFF00);
    if (const uint32_t level = FrameGetChild(m_frameId, AS_NAME_CHILD_LEVEL)) {
        // A level of 0 is unknown and not shown. An agent that is no player and has its floater
        // hidden shows none either.
        const bool shown = m_level > 0 && !(has && !facts.isPlayer && facts.hiddenFloater) &&
                           (style & (AS_NAME_STYLE_LEVEL_ROW | AS_NAME_STYLE_LEVEL_ONLY));
        // A hidden level is blanked as well, so no old number is left in the control.
        AsSetText(level, shown ? TextEncodeStrWithParams(AS_TEXT_NUMBER, {TextParam::Number(1, m_level)})
                               : TextEncodeStr(AS_TEXT_EMPTY));
        // A player's character at its top level on a map of the default
        // mode shows it in gold; other levels in the colour of how they
        // compare with the controlled character's.
        const bool defaultMap = !env.MapNonDefaultMode() && !env.MapWvw();
        const bool top = has && facts.isPlayer && defaultMap && m_topLevel;
        m_levelColor = top ? AS_NAME_TOP_LEVEL_COLOR : ConfidenceGetColor(m_confidence);
        CtlTextSetColor(level, m_levelColor);
        FrameShow(level, shown);
        // The icon goes with the number: without a shown level the art is 0 and the icon is hidden
        // below.
        const uint32_t art = shown ? AsLevelIconArt(has && facts.isPlayer, defaultMap, m_topLevel, m_standingKind) : 0;
        SetPlateImageArt(m_frameId, AS_NAME_CHILD_LEVEL_ICON, art, AS_NAME_ICON_SIZE);
        ShowChild(m_frameId, AS_NAME_CHILD_LEVEL_ICON, art != 0);
        // Needs a shown level and a player record besides the group flag, and a hostile agent does
        // not get it.
        ShowChild(m_frameId, AS_NAME_CHILD_GROUP_ICON,
                  shown && has && facts.hasPlayer && m_group && m_visibleAttitude != AS_VISIBLE_HOSTILE);
    }
    // The VIP badge of a badge-only plate: its player's tier, not on a
    // hostile or on no agent.
    if (FrameGetChild(m_frameId, AS_NAME_CHILD_VIP)) {
        const uint32_t art = AsVipBadgeArt(m_vipLevel);
        const float size =
            (style & AS_NAME_STYLE_VIP_SMALL) ? AS_NAME_VIP_SMALL_SIZE : AS_NAME_VIP_SIZE;
        SetPlateImageArt(m_frameId, AS_NAME_CHILD_VIP, art, size);
        ShowChild(m_frameId, AS_NAME_CHILD_VIP,
                  art && m_visibleAttitude != AS_VISIBLE_HOSTILE && m_visibleAttitude != AS_VISIBLE_NONE);
    }
    if (const uint32_t name = FrameGetChild(m_frameId, AS_NAME_CHILD_NAME)) {
        AsSetText(name, AsNameText(m_name.Count() ? m_name.Data() : nullptr, m_sex));
        CtlTextSetColor(name, color);
    }
    // The guild tag beside the name, in its colour, while the controller
    // shows tags (the two-line layout has its own tag row).
    // The guild's emblem, where it has one, takes the tag's place.
    const bool tagged = has && facts.guildTag && controller->GetFloaterShowsGuildTag();
    // Coded once for two possible places: beside the name on a one-line plate, or on the second
    // line of a two-line plate. Without a tag it is empty and neither place uses it.
    const TextCoded tagText =
        tagged ? TextEncodeStrWithParams(AS_TEXT_GUILD_TAG,
                                         {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral{facts.guildTag})})
               : TextCoded{};
    // The marker's title, where the agent has one, takes the tag's place
    // beside the name (on both layouts).
    if (const uint32_t tag = FrameGetChild(m_frameId, AS_NAME_CHILD_GUILD_TAG)) {
        // An emblem hides this text altogether, a marker title included. Without one, a marker
        // title shows on both layouts, and the guild tag just on the one-line layout.
        const bool shown = !m_hasLogo && (m_markerTitle || (tagged && !(style & AS_NAME_STYLE_TWO_LINES)));
        if (shown)
            AsSetText(tag, m_markerTitle ? AsMarkerTitleText(m_markerTitle, m_sex) : tagText);
        CtlTextSetColor(tag, color);
        FrameShow(tag, shown);
    }
    if (const uint32_t logo = FrameGetChild(m_frameId, AS_NAME_CHILD_GUILD_LOGO)) {
        // An empty guild id clears the logo control, which then skips its texture check on
        // updates.
        if (auto* image = static_cast<CAsGuildLogo*>(FrameGetInstance(logo)))
            image->SetGuild(m_hasLogo ? m_guildId : Guid{});
        FrameShow(logo, m_hasLogo);
    }
    // The two-line layout's second line: the guild's name, and its tag
    // while it has no emblem.
    if (const uint32_t tag = FrameGetChild(m_frameId, AS_NAME_CHILD_GUILD_TAG_LINE)) {
        const bool shown = tagged && !m_hasLogo;
        if (shown)
            AsSetText(tag, tagText);
        CtlTextSetColor(tag, color);
        FrameShow(tag, shown);
    }
    if (const uint32_t guild = FrameGetChild(m_frameId, AS_NAME_CHILD_GUILD_NAME)) {
        // Without a guild name the text is blanked and the frame stays shown, so the former
        // guild's name does not remain.
        if (m_guildName.Count() && m_guildName[0])
            AsSetText(guild, TextEncodeStrWithParams(AS_TEXT_LITERAL, {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST,
                                                                                          TextLiteral{m_guildName.Data()})}));
        else
            AsSetText(guild, TextEncodeStr(AS_TEXT_EMPTY));
        CtlTextSetColor(guild, color);
        FrameShow(guild, true);
    }
    // The player badge: a player's whose player shows it, not on a hostile.
    if (const uint32_t badge = FrameGetChild(m_frameId, AS_NAME_CHILD_BADGE))
        FrameShow(badge, has && facts.isPlayer && facts.playerBadge && m_visibleAttitude != AS_VISIBLE_HOSTILE);
    // The title below: not in world-versus-world maps but for the squad's.
    if (const uint32_t title = FrameGetChild(m_frameId, AS_NAME_CHILD_TITLE)) {
        // On a world-versus-world map a title is shown for attitude squad alone. Elsewhere the
        // controller's title setting and the agent having a title decide.
        const bool shown = has && facts.plateTitle && controller->GetFloaterShowsTitle() &&
                           (!env.MapWvw() || m_visibleAttitude == AS_VISIBLE_SQUAD);
        if (shown)
            AsSetText(title, TextCoded{facts.plateTitle});
        CtlTextSetColor(title, AS_NAME_TITLE_COLOR);
        FrameShow(title, shown);
    }
    // New texts and changed visibility alter both the plate's size and the places of its children,
    // so both passes are requested.
    FrameInvalidateArrange(m_frameId);
    FrameInvalidateMeasure(m_frameId);
}

// Works out the depth of the agent on screen and the name's fade from it. Both are zeroed first,
// so an agent without facts, or a point that can't be projected, leaves 0 and not the last frame's
// values. The fade also stays 0 where the controller wants none for this attitude.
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

// Adds up the first line, then the line below it. Each item before the name brings its own gap: a
// level 20 wide, a badge of 16 and a name of 100 make 20 + 2 + 16 + 2 + 100 = 140. OnArrange uses
// the same sums, so a change to the gaps or the order belongs in both.
void CAsName::OnMeasure(FrameMeasureRecord* record) {
    const bool twoLines = FrameTestStyles(m_frameId, AS_NAME_STYLE_TWO_LINES) != 0;
    float width = 0, height = 0;
    // The first line: the level, its icons, the standings and the badge
    // before the name; a badge-only plate's VIP badge.
    for (uint32_t child : FIRST_LINE) {
        const Coord2f size = FrameMeasureShown(FrameGetChild(m_frameId, child), Coord2f{0, 0});
        // Missing and hidden children have no width and so add no gap either.
        if (size.x > 0) {
            width += size.x + AS_NAME_GAP;
            height = std::max(height, size.y);
        }
    }
    const Coord2f vip = FrameMeasureShown(FrameGetChild(m_frameId, AS_NAME_CHILD_VIP), Coord2f{0, 0});
    width = std::max(width, vip.x);
    height = std::max(height, vip.y);
    const uint32_t name = FrameGetChild(m_frameId, AS_NAME_CHILD_NAME);
    if (name && FrameIsShown(name)) {
        // The frame layer's limits are finite (0 for none).
        const float room = record->maxWidth > 0 && std::isfinite(record->maxWidth)
                               ? std::max(record->maxWidth - width, 1.0f)
                               : 0.0f;
        // The name gets the width left over by the items before it: with a limit of 120 and 40
        // taken, that is 80. The room is kept at 1 or more because 0 would mean no limit, and a
        // crowded plate would then let the name run free.
        const Coord2f size = FrameMeasure(name, Coord2f{room, 0});
        width += size.x;
        height = std::max(height, size.y);
    }
    if (ChildShown(m_frameId, AS_NAME_CHILD_GUILD_TAG)) {
        const Coord2f size = FrameMeasureShown(FrameGetChild(m_frameId, AS_NAME_CHILD_GUILD_TAG), Coord2f{0, 0});
        width += AS_NAME_GAP + size.x;
        height = std::max(height, size.y);
    } else if (!twoLines && ChildShown(m_frameId, AS_NAME_CHILD_GUILD_LOGO)) {
        const Coord2f logo = FrameMeasureShown(FrameGetChild(m_frameId, AS_NAME_CHILD_GUILD_LOGO), Coord2f{0, 0});
        // On one line the logo counts with its width less the overhang, and adds nothing to the
        // height.
        width += std::max(logo.x - AS_NAME_LOGO_OVERHANG, 0.0f);
    }
    if (twoLines) {
        // The second line: the guild's name, its tag and the logo side by side.
        const Coord2f guild = FrameMeasureShown(FrameGetChild(m_frameId, AS_NAME_CHILD_GUILD_NAME), Coord2f{0, 0});
        const Coord2f tag = FrameMeasureShown(FrameGetChild(m_frameId, AS_NAME_CHILD_GUILD_TAG_LINE), Coord2f{0, 0});
        const Coord2f logo = FrameMeasureShown(FrameGetChild(m_frameId, AS_NAME_CHILD_GUILD_LOGO), Coord2f{0, 0});
        // The wider of the two lines decides the width, while the heights are added. The logo
        // counts here for width alone.
        width = std::max(width, guild.x + (tag.x > 0 ? AS_NAME_GAP + tag.x : 0) + logo.x);
        height += std::max(guild.y, tag.y);
    } else if (ChildShown(m_frameId, AS_NAME_CHILD_TITLE)) {
        const Coord2f size = FrameMeasureShown(FrameGetChild(m_frameId, AS_NAME_CHILD_TITLE), Coord2f{0, 0});
        width = std::max(width, size.x);
        height += size.y;
    }
    *record->nativeSize = Coord2f{std::max(width, 1.0f), std::max(height, 1.0f)};
}

// Places the children in the content rectangle from the sizes found when they were measured. The
// first line runs from left to right, centred on a one-line plate and starting at the left edge on
// a two-line one. The title or the guild line sits at the bottom.
void CAsName::OnArrange(FrameArrangeRecord* record) {
    const Rect2f r = record->content;
    const bool twoLines = FrameTestStyles(m_frameId, AS_NAME_STYLE_TWO_LINES) != 0;
    Coord2f firstSizes[std::size(FIRST_LINE)];
    float before = 0;
    for (uint32_t i = 0; i < std::size(FIRST_LINE); ++i) {
        firstSizes[i] = FrameGetShownNativeSize(FrameGetChild(m_frameId, FIRST_LINE[i]));
        if (firstSizes[i].x > 0)
            before += firstSizes[i].x + AS_NAME_GAP;
    }
    if (const Coord2f vip = FrameGetShownNativeSize(FrameGetChild(m_frameId, AS_NAME_CHILD_VIP)); vip.x > 0)
        FrameSetPosSize(FrameGetChild(m_frameId, AS_NAME_CHILD_VIP), Coord2f{r.x0, r.y0}, vip);
    const Coord2f nameSize = FrameGetShownNativeSize(FrameGetChild(m_frameId, AS_NAME_CHILD_NAME));
    const Coord2f tagSize = FrameGetShownNativeSize(FrameGetChild(m_frameId, AS_NAME_CHILD_GUILD_TAG));
    const Coord2f logoSize = FrameGetShownNativeSize(FrameGetChild(m_frameId, AS_NAME_CHILD_GUILD_LOGO));
    const Coord2f titleSize =
        twoLines ? Coord2f{0, 0} : FrameGetShownNativeSize(FrameGetChild(m_frameId, AS_NAME_CHILD_TITLE));
    const Coord2f guildSize = FrameGetShownNativeSize(FrameGetChild(m_frameId, AS_NAME_CHILD_GUILD_NAME));
    const Coord2f tagLineSize = FrameGetShownNativeSize(FrameGetChild(m_frameId, AS_NAME_CHILD_GUILD_TAG_LINE));
    // Beside the name: the tag, else (on one line) the logo.
    const bool logoBeside = !twoLines && logoSize.x > 0 && tagSize.x <= 0;
    // The tag comes first, and the logo stands beside the name just when no tag is shown there.
    const float side = tagSize.x > 0 ? AS_NAME_GAP + tagSize.x : logoBeside ? logoSize.x : 0;
    const float total = before + nameSize.x + side;
    // In a rectangle from 0 to 200 a row of 140 starts at 30. A row wider than the rectangle
    // starts at its left edge and runs over on the right.
    float x = twoLines ? r.x0 : std::max(r.x0, r.x0 + (r.x1 - r.x0) / 2 - total / 2);
    // The name row fills the rectangle but for the line below it: the
    // title, or the guild's of two lines (y grows upwards).
    const float lineHeight = twoLines ? std::max(guildSize.y, tagLineSize.y) : titleSize.y;
    const float rowBottom = r.y0 + lineHeight;
    // Centres an item in the space above the lower line. With a plate 30 high and a title of 10,
    // the row covers 10 to 30, and an item 16 high is placed at 12.
    const auto rowY = [&](float h) { return rowBottom + (r.y1 - rowBottom - h) / 2; };
    // Runs one step past the table: the last round places the name after the items before it.
    for (uint32_t i = 0; i <= std::size(FIRST_LINE); ++i) {
        const uint32_t child = i < std::size(FIRST_LINE) ? FIRST_LINE[i] : AS_NAME_CHILD_NAME;
        const Coord2f size = i < std::size(FIRST_LINE) ? firstSizes[i] : nameSize;
        if (size.x > 0) {
            FrameSetPosSize(FrameGetChild(m_frameId, child), Coord2f{x, rowY(size.y)}, size);
            x += size.x + AS_NAME_GAP;
        }
    }
    // The step after the name already added the gap, so x is where the tag begins.
    if (tagSize.x > 0)
        FrameSetPosSize(FrameGetChild(m_frameId, AS_NAME_CHILD_GUILD_TAG), Coord2f{x, rowY(tagSize.y)}, tagSize);
    const uint32_t logo = FrameGetChild(m_frameId, AS_NAME_CHILD_GUILD_LOGO);
    // The gap added after the name is taken off again, because the logo joins the name directly.
    if (logoBeside) {
        // Directly after the name, a little lower.
        FrameSetPosSize(logo, Coord2f{x - AS_NAME_GAP, rowY(logoSize.y) - AS_NAME_LOGO_RISE}, logoSize);
    } else if (twoLines && logoSize.x > 0) {
        // At the top right, overhanging the corner.
        FrameSetPosSize(logo, Coord2f{r.x1 - logoSize.x + AS_NAME_LOGO_OVERHANG, r.y1 + AS_NAME_LOGO_RISE - logoSize.y},
                        logoSize);
    }
    if (twoLines) {
        // The guild's name and its tag follow each other from the left. Without a guild name the
        // tag moves up to the left edge.
        float lx = r.x0;
        if (guildSize.x > 0) {
            FrameSetPosSize(FrameGetChild(m_frameId, AS_NAME_CHILD_GUILD_NAME), Coord2f{lx, r.y0}, guildSize);
            lx += guildSize.x + AS_NAME_GAP;
        }
        if (tagLineSize.x > 0)
            FrameSetPosSize(FrameGetChild(m_frameId, AS_NAME_CHILD_GUILD_TAG_LINE), Coord2f{lx, r.y0}, tagLineSize);
    } else if (titleSize.x > 0) {
        // The title is centred by its own width, apart from the row above. One that is too wide
        // starts at the left edge.
        const float tx = std::max(r.x0, r.x0 + (r.x1 - r.x0 - titleSize.x) / 2);
        FrameSetPosSize(FrameGetChild(m_frameId, AS_NAME_CHILD_TITLE), Coord2f{tx, r.y0}, titleSize);
    }
}

// This and the tests that follow report what the child frames show at the moment, not what the
// agent's facts call for.
bool CAsName::ShowsGuildTag() const { return ChildShown(m_frameId, AS_NAME_CHILD_GUILD_TAG); }

bool CAsName::ShowsTitle() const { return ChildShown(m_frameId, AS_NAME_CHILD_TITLE); }

bool CAsName::ShowsGuildLogo() const { return ChildShown(m_frameId, AS_NAME_CHILD_GUILD_LOGO); }

bool CAsName::ShowsBadge() const { return ChildShown(m_frameId, AS_NAME_CHILD_BADGE); }

bool CAsName::ShowsVip() const { return ChildShown(m_frameId, AS_NAME_CHILD_VIP); }

bool CAsName::ShowsChild(uint32_t child) const { return ChildShown(m_frameId, child); }

void CAsName::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)in, (void)out;
    switch (msgId) {
    case FRAME_MSG_UPDATE:
        // A hidden plate does no work on updates. Its values are brought up to date by the first
        // update after it is shown again.
        if (!FrameIsShown(m_frameId))
            break;
        if (Recompute())
            Refresh();
        // The texts decode after they are set: a size they reach then is
        // measured anew.
        for (uint32_t i = 0; i < std::size(TEXT_CHILDREN); ++i) {
            const uint32_t text = FrameGetChild(m_frameId, TEXT_CHILDREN[i]);
            // A missing or hidden text counts as size 0, so one that appears or goes is noticed
            // here too. The remembered sizes stand in the same order as the table of texts.
            const Coord2f size = text && FrameIsShown(text) ? FrameMeasure(text, Coord2f{0, 0}) : Coord2f{0, 0};
            if (size.x != m_textSizes[i].x || size.y != m_textSizes[i].y) {
                m_textSizes[i] = size;
                FrameInvalidateMeasure(m_frameId);
            }
        }
        // The agent and the camera can move without any compared value changing, so the depth is
        // worked out on each update of a shown plate.
        if (FrameTestStyles(m_frameId, AS_NAME_STYLE_WORLD))
            DepthPass();
        break;
    case FRAME_MSG_VISIBLE:
        // Depth and fade are set as soon as this message comes, without waiting for the next
        // update.
        if (FrameTestStyles(m_frameId, AS_NAME_STYLE_WORLD))
            DepthPass();
        break;
    default: break;
    }
}

void AsNameProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CAsName>::Proc(hdr, in, out); }

// ---- the guild's logo ----

void CAsGuildLogo::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, 0);
}

void CAsGuildLogo::OnDestroy() { CtlArtForget(m_frameId); }

// Setting the same guild again costs nothing, which matters because Refresh calls this each time.
void CAsGuildLogo::SetGuild(const Guid& guild) {
    if (SameGuild(guild, m_guild))
        return;
    m_guild = guild;
    // Forgets the former guild's texture, so that the update check compares against the new
    // guild's emblem from the start.
    m_texture = nullptr;
    FrameInvalidate(m_frameId);
}

void CAsGuildLogo::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = Coord2f{AS_NAME_LOGO_SIZE, AS_NAME_LOGO_SIZE};
}

// Fetches the emblem, builds a material over it and adds one quad that covers the rectangle.
// Without a guild, a texture or a ready material cache it adds no quad.
void CAsGuildLogo::Draw(const Rect2f& rect) {
    CtlArtBeginContent(m_frameId);
    CMaterialCache* cache = MaterialCacheGet();
    GrTexture* texture = nullptr;
    if (!SameGuild(m_guild, Guid{}))
        AsEnv().GuildLogo(m_guild, &texture);
    // Remembered even when it is null, so that updates see no difference until the emblem exists.
    // The pointer serves for comparison alone: the reference is released below and the member must
    // not be used as a texture.
    m_texture = texture;
    if (!texture || !cache || !cache->IsInitialized()) {
        if (texture)
            texture->Release();
        return;
    }
    const void* data = nullptr;
    uint32_t bytes = 0, shaderTextures = 0;
    // The shader samples one texture: the emblem.
    if (cache->GetShaderData(AS_NAME_IMAGE_SHADER, &data, &bytes, &shaderTextures) && shaderTextures == 1)
        if (GrMaterial* material = GrMaterialCreate(bytes, data, 1, &texture, CTL_SOLID_MATERIAL_FLAGS, 0)) {
            FrameContentParams params;
            params.SetLayer(0);
            params.SetModelRect(rect);
            params.SetTextureRects(Rect2f{0, 0, 1, 1});
            CtlArtAddMaterialQuad(m_frameId, &params, AS_NAME_IMAGE_SHADER, 0, material);
            // This function's own reference to the material ends once the quad has been added.
            material->Release();
        }
    // Balances the reference that GuildLogo handed out. The early return above releases it
    // separately, so a new way out of this function has to do the same.
    texture->Release();
}

void CAsGuildLogo::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    switch (msgId) {
    case FRAME_MSG_CONTENT: Draw(static_cast<const FrameContentRecord*>(in)->rect); break;
    case FRAME_MSG_UPDATE: {
        // The emblem's texture comes once it is made: drawn anew then.
        if (SameGuild(m_guild, Guid{}) || !FrameIsShown(m_frameId))
            break;
        GrTexture* texture = nullptr;
        AsEnv().GuildLogo(m_guild, &texture);
        // While the emblem is being made both sides are null and nothing happens. Once it exists
        // the pointers differ, the content is drawn anew and Draw stores the new pointer, after
        // which they match again.
        if (texture != m_texture)
            FrameInvalidate(m_frameId);
        if (texture)
            texture->Release();
        break;
    }
    default: break;
    }
}

void AsGuildLogoProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CAsGuildLogo>::Proc(hdr, in, out);
}

}  // namespace Ui::AgentStatus
