#pragma once
// The name plate of an agent: its name in a colour that says how the agent
// relates to the player (its visible attitude), its level, its player's
// guild tag or the guild's emblem beside the name (in the two-line layout
// the guild's name and tag on a second line, the emblem at the top right),
// the player badge and its title below it, depending on the style it was
// made with and on what the agent-status controller shows. The floating info bars make the plates of the
// agents in the world; one plate follows one agent at a time and refreshes
// when what it shows changed. In world mode the plate works out how much a
// far agent's name fades. Client context thread only.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextFormat.h"
#include "Vara/Ui/Widgets/AgentStatus/AsController.h"
#include "Vara/Ui/Widgets/AgentStatus/AsEnv.h"

namespace Ui::AgentStatus {

enum : uint32_t {
    AS_NAME_STYLE_WORLD = 0x200,
    AS_NAME_STYLE_LEVEL_ROW = 0x400,
    AS_NAME_STYLE_TWO_LINES = 0x800,
    AS_NAME_STYLE_LEVEL_ONLY = 0x1000,
    AS_NAME_STYLE_VIP = 0x2000,
    AS_NAME_STYLE_VIP_SMALL = 0x4000,
    AS_NAME_STYLE_STANDINGS = 0x8000,
};

enum : uint32_t {
    AS_NAME_CHILD_VIP = 0,             // the VIP badge of a badge-only plate
    AS_NAME_CHILD_LEVEL = 1,
    AS_NAME_CHILD_LEVEL_ICON = 2,      // after the level: top level or the standing's
    AS_NAME_CHILD_GROUP_ICON = 3,      // after the level: the player's group flag
    AS_NAME_CHILD_NAME = 4,
    AS_NAME_CHILD_GUILD_TAG = 5,       // beside the name
    AS_NAME_CHILD_GUILD_LOGO = 6,      // beside the name, or at the top right of two lines
    AS_NAME_CHILD_GUILD_NAME = 7,      // the second of two lines
    AS_NAME_CHILD_GUILD_TAG_LINE = 8,  // the second of two lines, after the guild's name
    AS_NAME_CHILD_BADGE = 9,           // the player badge, before the name
    AS_NAME_CHILD_TITLE = 10,          // below the name row
    AS_NAME_CHILD_STANDING_1 = 11,     // the standing icons, first on the row
    AS_NAME_CHILD_STANDING_0 = 12,
};
constexpr uint32_t AS_NAME_BADGE_ART = 197427;
// The level row's icons: the group's, the top level's and the two
// standings' (kinds 0 and 1).
constexpr uint32_t AS_NAME_GROUP_ART = 197769, AS_NAME_TOP_LEVEL_ART = 781285;
constexpr uint32_t AS_NAME_STANDING_ART[2] = {198398, 198399};
constexpr float AS_NAME_ICON_SIZE = 16, AS_NAME_VIP_SIZE = 85, AS_NAME_VIP_SMALL_SIZE = 32;
constexpr float AS_NAME_LOGO_SIZE = 32, AS_NAME_BADGE_SIZE = 32;

// The texts: a number, the empty text, a literal and the gender marks.
constexpr uint32_t AS_TEXT_NUMBER = 49780, AS_TEXT_EMPTY = 49789, AS_TEXT_LITERAL = 49787;
constexpr uint32_t AS_TEXT_GENDER_0 = 49798, AS_TEXT_GENDER_1 = 49790;
// The guild tag beside the name (the tag its parameter), the title's colour.
constexpr uint32_t AS_TEXT_GUILD_TAG = 49234;
constexpr uint32_t AS_NAME_TITLE_COLOR = 0xFFC0C0C0;

// The name colour of a visible attitude; attitudes 2 and 3 show as 4 where
// the controller does not keep attitudes. An attitude beyond the table
// gets the colour of none.
uint32_t AsNameColor(uint32_t visibleAttitude, bool keepsAttitude);
// The fade of a far name at camera distance d (0.6 near, 0 from 6500 on).
float AsNameFade(float distance);
// The name text: the agent's name and the gender mark of its sex (none
// for 2 and for a value the server should not send).
TextCoded AsNameText(const char16_t* name, uint32_t sex);
// A marker's title (a text id) in the form of the agent's sex (bare for 2
// and for a value the server should not send); empty without a title.
TextCoded AsMarkerTitleText(uint32_t titleText, uint32_t sex);
// The art of the level icon (0: none): a player's character on a map of
// the default mode at its top level, else its player's standing.
uint32_t AsLevelIconArt(bool player, bool defaultMap, bool topLevel, uint32_t standingKind);
// The VIP badge's art of a VIP level (0: none): the tier's icon.
uint32_t AsVipBadgeArt(uint32_t vipLevel);
// How an agent's level compares with the controlled character's, as the
// level's colour shows it (ConfidenceGetColor): 6 even, one step a level,
// down to 0 (grey, far below) and up to 12 (far above); even when either
// level is unknown (0).
constexpr uint32_t AS_CONFIDENCE_EVEN = 6;
uint32_t AsConfidence(uint32_t agentLevel, uint32_t controlledLevel);

void AsNameProc(const FrameMsgHeader* hdr, void* in, void* out);

// A guild's emblem, 32 x 32: drawn once the emblem's texture is made (the
// plate's child 6).
void AsGuildLogoProc(const FrameMsgHeader* hdr, void* in, void* out);

class CAsGuildLogo final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = AsGuildLogoProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    void SetGuild(const Guid& guild);
    const Guid& GetGuild() const { return m_guild; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Draw(const Rect2f& rect);

    Guid m_guild{};
    GrTexture* m_texture = nullptr;  // the texture the content was made with (no reference)
};

class CAsName final : public CtlInstanceBase, private IAsControllerNotify {
public:
    static constexpr FrameProc FRAME_PROC = AsNameProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    void SetAgent(uint32_t agentId);
    void SetNameFont(int32_t font);
    void ShowName(bool show);

    uint32_t GetAgent() const { return m_agent; }
    uint32_t GetVisibleAttitude() const { return m_visibleAttitude; }
    uint32_t GetLevel() const { return m_level; }
    uint32_t GetConfidence() const { return m_confidence; }
    uint32_t GetLevelColor() const { return m_levelColor; }
    uint32_t GetNameColor() const { return m_nameColor; }
    bool ShowsGuildTag() const;
    bool ShowsTitle() const;
    bool ShowsGuildLogo() const;
    bool ShowsBadge() const;
    bool ShowsVip() const;
    bool ShowsMarkerTitle() const { return m_markerTitle && ShowsGuildTag(); }
    bool ShowsChild(uint32_t child) const;
    float GetFadeValue() const { return m_fade; }
    float GetDepth() const { return m_depth; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void OnAsSettingsChanged() override { Refresh(); }
    bool Recompute();
    void Refresh();
    void DepthPass();
    void MakeStandingIcons(const AsAgentFacts& facts);

    uint32_t m_agent = 0;
    uint32_t m_visibleAttitude = AS_VISIBLE_NONE;
    uint32_t m_level = 0;
    uint32_t m_confidence = AS_CONFIDENCE_EVEN;
    uint32_t m_sex = 2;
    uint32_t m_nameColor = 0, m_levelColor = 0;
    TArray<char16_t> m_name, m_guildTag, m_title, m_guildName;
    Guid m_guildId{};
    bool m_hasLogo = false;
    uint32_t m_markerTitle = 0;  // child 5 holds the marker's title (a text id) over the tag
    uint32_t m_standingKind = 2, m_vipLevel = 0;
    uint32_t m_standings = 0;  // the kinds the icons were made for
    bool m_group = false, m_topLevel = false;
    float m_fade = 0, m_depth = 0;
    Coord2f m_textSizes[5] = {};  // of the name, guild tag, title, guild name and tag line
    bool m_bound = false;
};

}  // namespace Ui::AgentStatus
