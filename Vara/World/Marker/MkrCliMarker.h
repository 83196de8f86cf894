#pragma once
// One map marker: an icon of the map, the compass or the HUD that hangs
// over an agent (agent marker) or stands at a position (position marker).
// The marker context (MkrCliContext.h) creates, owns and destroys markers;
// readers use the operations below. A marker glides to a new target with a
// critically damped spring over its smoothing time.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Vara/World/Marker/MkrEffect.h"

namespace MarkerClient {

class CContext;

constexpr uint32_t MARKER_TYPES = 30;
constexpr uint32_t MARKER_CLIENT_TYPES = 28;  // also "none": a server marker
constexpr uint32_t MARKER_COORD_TYPES = 2;

// Marker types with a meaning of their own.
enum : uint32_t {
    MARKER_TYPE_QUEST = 4,
    MARKER_TYPE_EVENT = 8,
    MARKER_TYPE_TASK = 10,
    MARKER_TYPE_RES_SHRINE = 20,
    MARKER_TYPE_POI = 23,
    MARKER_TYPE_FLOOR_CHANGER = 25,
    MARKER_TYPE_POI_KIND = 26,
    MARKER_TYPE_CONNECTION = 27,
    MARKER_TYPE_GENERIC = 28,
    MARKER_TYPE_SERVER_CONTENT = 29,
};
enum : uint32_t {
    MARKER_FLAG_CREATOR = 0x1,
    MARKER_FLAG_FLOOR_CHANGER = 0x2,
    MARKER_FLAG_SHOW_2 = 0x4,
    MARKER_FLAG_SHOW_3 = 0x8,
    MARKER_FLAG_OTHER_MAP = 0x40,
};
constexpr uint32_t MARKER_DEF_FLAGS_SHOWN_EVERYWHERE = 0x1800c;
// A definition of a squad commander's tag: an agent marker of it names its
// agent as the commander of an open squad.
constexpr uint32_t MARKER_DEF_FLAG_SQUAD_COMMANDER = 1u << 24;

// One row a marker definition lists for its tooltip: an icon file name
// and a coded text (either may be null).
struct MarkerDefEntry {
    const char16_t* iconFile = nullptr;
    const char16_t* codedText = nullptr;
};

// A marker definition (content type 241), as the markers read it.
struct MarkerDef {
    uint32_t id = 0;
    const char16_t* fileBang = nullptr;  // set: the marker can be an agent's bang
    const char16_t* iconFile = nullptr;
    uint32_t flags = 0;
    uint32_t nameTextId = 0;
    bool notify = false;  // markers of it raise the "flagged" notifications too
    // The word of the definition's filter record, when it has one.
    bool hasFilterWord = false;
    uint32_t filterWord = 0;
    // The world effect its markers carry (null: none).
    const void* effectDef = nullptr;
    // What the world map draws: the icon and the alternate icon (file ids,
    // 0 none), the icon's size, the lowest level shown, the map's filter
    // type and the radius within which it keeps to the view's edge (0 none).
    uint32_t iconFileId = 0;
    uint32_t altIconFileId = 0;
    float iconWidth = 32.0f, iconHeight = 32.0f;
    uint32_t minLevel = 0;
    uint32_t filterType = 8;
    float radius = 0.0f;
    // The rows its tooltip lists instead of the marker's text (none yet in
    // the content the records carry).
    const MarkerDefEntry* entries = nullptr;
    unsigned entryCount = 0;
};

struct MarkerPoint {
    float x = 0, y = 0, z = 0;
    uint32_t section = 0;
};

struct MarkerDesc {
    uint32_t agentId = 0;
    const MarkerDef* def = nullptr;
    uint32_t markerType = MARKER_TYPE_GENERIC;
    uint32_t coordType = 1;
    MarkerPoint position;
    float value = 0;
    uint32_t flags = 0;
    uint32_t contentId = 0;
    uint32_t secondaryContentId = 0;
    uint32_t floor = 0;
    uint32_t extraContentId = 0;
    const char16_t* text = nullptr;
};

class CMarker final : public IMarkerEffectNotify {
public:
    static constexpr float SMOOTHING_SECONDS = 1.0f;

    // Makes the definition's effect, when it names one and the world has
    // effects.
    CMarker(CContext* context, const MarkerDesc& desc);
    ~CMarker();
    CMarker(const CMarker&) = delete;
    CMarker& operator=(const CMarker&) = delete;

    uint32_t GetAgentId() const { return m_agentId; }
    uint32_t GetType29ContentId() const { return m_markerType == MARKER_TYPE_SERVER_CONTENT ? m_contentId : 0; }
    uint32_t GetClientMarkerType() const { return m_clientType; }
    void SetClientMarkerType(uint32_t type) { m_clientType = type; }
    const char16_t* GetText() const { return m_text.IsEmpty() ? nullptr : m_text.Str(); }
    uint32_t GetCoordType() const { return m_coordType; }
    uint32_t GetEventId() const { return m_markerType == MARKER_TYPE_EVENT ? m_contentId : 0; }
    uint32_t GetFloor() const { return m_floor; }
    void StoreFloor(uint32_t floor) { m_floor = floor; }
    uint32_t GetFloorChangerId() const { return IsFloorChangerMarker() ? m_secondaryContentId : 0; }
    uint32_t GetType27ContentId() const { return m_markerType == MARKER_TYPE_CONNECTION ? m_contentId : 0; }
    const MarkerDef* GetMarkerDef() const { return m_def; }
    const void* GetEffectDef() const { return m_def ? m_def->effectDef : nullptr; }
    // The effect it carries (null: none, or the effect context destroyed it).
    MarkerEffect* GetEffect() const { return m_effect; }
    uint32_t GetFlags() const { return m_flags; }
    uint32_t GetMarkerType() const { return m_markerType; }
    uint32_t GetColor() const { return m_color; }
    MarkerPoint GetPosition() const { return m_current; }
    MarkerPoint GetTarget() const { return m_target; }
    const float* GetVelocity() const { return m_velocity; }
    uint32_t GetQuestId() const { return m_markerType == MARKER_TYPE_QUEST ? m_contentId : 0; }
    float GetValue() const { return m_value; }
    uint32_t GetContentId() const { return m_contentId; }
    uint32_t GetSecondaryContentId() const { return m_secondaryContentId; }
    uint32_t GetExtraContentId() const { return m_extraContentId; }
    uint32_t GetSkillChallengeId() const { return m_clientType == 20 ? m_contentId : 0xFFFFFFFF; }
    uint32_t GetTaskId() const { return m_markerType == MARKER_TYPE_TASK ? m_contentId : 0; }
    uint32_t GetTaskSubRegionId() const { return m_markerType == MARKER_TYPE_TASK ? m_secondaryContentId : 0; }
    uint32_t GetTrainingPointId() const { return IsTrainingPointMarker() ? m_contentId : 0; }

    bool IsAgentMarker() const { return m_agentId != 0; }
    bool IsEventMarker() const { return m_markerType == MARKER_TYPE_EVENT; }
    bool IsFloorChangerMarker() const { return m_flags & MARKER_FLAG_FLOOR_CHANGER; }
    bool IsShownEverywhere() const {
        return (m_flags & MARKER_FLAG_CREATOR) ||
               (m_flags & (MARKER_FLAG_SHOW_2 | MARKER_FLAG_SHOW_3)) == (MARKER_FLAG_SHOW_2 | MARKER_FLAG_SHOW_3) ||
               (m_def && (m_def->flags & MARKER_DEF_FLAGS_SHOWN_EVERYWHERE) == MARKER_DEF_FLAGS_SHOWN_EVERYWHERE);
    }
    bool HasShowBit2() const { return (m_flags & MARKER_FLAG_SHOW_2) || IsShownEverywhere(); }
    bool HasShowBit3() const { return (m_flags & MARKER_FLAG_SHOW_3) || IsShownEverywhere(); }
    bool HasDefFlag17() const { return m_def && (m_def->flags & (1u << 17)); }
    bool HasDefFlag20() const { return m_def && (m_def->flags & (1u << 20)); }
    bool IsQuestMarker() const { return m_markerType == MARKER_TYPE_QUEST; }
    bool IsResShrineMarker() const { return m_markerType == MARKER_TYPE_RES_SHRINE; }
    bool IsSkillChallengeMarker() const { return m_clientType == 20; }
    bool IsTaskMarker() const { return m_markerType == MARKER_TYPE_TASK; }
    bool IsTaskSubRegionMarker() const { return IsTaskMarker() && m_secondaryContentId; }
    bool IsTrainingPointMarker() const { return m_clientType >= 17 && m_clientType <= 19; }
    // The predicates of the types that have nothing else.
    bool IsOfType(uint32_t type) const { return m_markerType == type; }
    // Named: an agent marker whose definition has a bang image.
    bool IsNamed() const { return m_agentId && m_def && m_def->fileBang && *m_def->fileBang; }
    bool IsFlagged() const { return m_def && m_def->notify; }
    // A squad commander's tag: an agent marker of a commander's definition
    // (the commander is the marker's agent).
    bool IsSquadMarker() const { return m_agentId && m_def && (m_def->flags & MARKER_DEF_FLAG_SQUAD_COMMANDER); }

    // Changes that the context tells its listeners of.
    void SetFlags(uint32_t bits);
    void ClearFlags(uint32_t bits);
    void SetColor(uint32_t color);
    // None clears the text, an empty one leaves it; no notification.
    void SetText(const char16_t* text);
    void SetFloorChanger(uint32_t id);
    void SetMarkerType(uint32_t type) { m_markerType = type; }
    void SetPositionNow(const MarkerPoint& position);
    // Jumps (or follows its agent) or glides to the position.
    void MoveTo(const MarkerPoint& position, uint32_t extraContentId, bool jump);
    // Glides towards the target; the effect stands at the target.
    void Advance(float seconds);

    void OnEffectDestroyed(MarkerEffect* effect) override;

private:
    void CreateEffect();
    void ReleaseEffect();

    CContext* m_context;
    uint32_t m_agentId;
    uint32_t m_contentId;
    uint32_t m_coordType;
    uint32_t m_floor;
    uint32_t m_clientType = MARKER_CLIENT_TYPES;
    uint32_t m_flags;
    const MarkerDef* m_def;
    uint32_t m_color = 0xFFFFFFFF;
    TString<char16_t> m_text;
    float m_value;
    uint32_t m_secondaryContentId;
    uint32_t m_extraContentId;
    uint32_t m_markerType;
    float m_smoothing = SMOOTHING_SECONDS;
    MarkerPoint m_current, m_target;
    float m_velocity[3] = {};
    // The effect, and the context it came from while the marker listens to it.
    MarkerEffect* m_effect = nullptr;
    IMarkerEffects* m_effects = nullptr;
};

// The marker type of a client marker type (27: the caller's).
uint32_t MarkerTypeOfClientType(uint32_t clientType, uint32_t callerType);
// The definition flag a filter type tests (false for other types).
bool MarkerDefHasFilterBit(const MarkerDef* def, uint32_t filterType);

}  // namespace MarkerClient
