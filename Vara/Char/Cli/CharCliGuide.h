#pragma once
// The content guide: from a tree of rules in the content data it picks at
// most one target for the local player (a map to travel to, the next step of
// the personal story, a point of interest, the current world event), keeps
// what the objective tracker shows of it (direction, distance, label) and
// tells its listeners when it chose again.
//
// Object filters are never evaluated while the rules are walked: every
// filter the rules name has an entry in a search cache, one entry is
// refreshed per 30 ms tick, and after each full pass over the cache the rule
// tree is walked over the cached records and the best target is installed.
//
//   CContentDirectionMgr& guide = player->GetContentDirectionMgr();
//   if (guide.GetTargetObjectType() != ContentDirection::OBJECT_TYPES) guide.GetTargetDirection(&arrow);
//
// The world side (maps, their connections and routes, points of interest,
// the controlled position and the target marker) arrives through
// IContentGuideWorld. Everything runs on the client context thread.

#include <cmath>
#include <cstdint>
#include <string>

#include "Core/Basics/MathTypes.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Engine/Agent/AgTimer.h"
#include "Engine/Text/TextFormat.h"
#include "Services/TagList/TagList.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliQuest.h"
#include "Vara/Char/Cli/CharCliTask.h"
#include "Vara/Content/ContentSchema.h"

// The guide's records. The definition (type 130, data id 1) and the guides
// (type 131) are content records; rule sets, rules, single rules,
// conditions, level requirements and object filters are blocks they reach
// through slots.
namespace CharGuideSchema {
constexpr uint32_t CONTENT_TYPE_DEFINITION = 130;
constexpr uint32_t CONTENT_TYPE_GUIDE = 131;
constexpr uint32_t DEFINITION_DATA_ID = 1;
constexpr uint32_t DEF_GUIDE = ContentSchema::RECORD_HEADER_BYTES;  // slot: guide record
constexpr uint32_t DEF_FLAGS = DEF_GUIDE + 4;                       // u32
constexpr uint32_t DEF_EXCLUDED = DEF_FLAGS + 4;                    // u32 excluded-rule mask
constexpr uint32_t DEF_OFF_MAP = DEF_EXCLUDED + 4;                  // float
constexpr uint32_t DEF_BEACONS = DEF_OFF_MAP + 4;                   // slot: beacon entries
constexpr uint32_t DEF_BEACON_COUNT = DEF_BEACONS + 4;              // u32
constexpr uint32_t DEF_BYTES = DEF_BEACON_COUNT + 4;
// A beacon: a place the guide names while the character is inside it, a
// sphere (centre, radius) or an upright cylinder (centre, radius, height).
constexpr uint32_t BEACON_SHAPE = 0;    // u32
constexpr uint32_t BEACON_CENTRE = 4;   // 3 floats
constexpr uint32_t BEACON_RADIUS = 16;  // float
constexpr uint32_t BEACON_HEIGHT = 20;  // float
constexpr uint32_t BEACON_NAME = 24;    // u32 text id
constexpr uint32_t BEACON_BYTES = 28;
constexpr uint32_t BEACON_SHAPE_CYLINDER = 0;
constexpr uint32_t BEACON_SHAPE_SPHERE = 4;
constexpr uint32_t DEF_FLAG_OFF = 0x1;
constexpr uint32_t DEF_FLAG_TASK_LEVEL = 0x2;
constexpr uint32_t GUIDE_OFF_MAP = ContentSchema::RECORD_HEADER_BYTES;  // float
constexpr uint32_t GUIDE_ROOT = GUIDE_OFF_MAP + 4;                      // slot: rule set
constexpr uint32_t GUIDE_BYTES = GUIDE_ROOT + 4;
// A rule set.
constexpr uint32_t SET_EVAL = 0;      // u32
constexpr uint32_t SET_SECONDS = 4;   // u32 rotation time
constexpr uint32_t SET_RULES = 8;     // slot: rule entries
constexpr uint32_t SET_COUNT = 12;    // u32
constexpr uint32_t SET_BYTES = 16;
// A rule entry.
constexpr uint32_t RULE_TYPE = 0;     // u32
constexpr uint32_t RULE_WEIGHT = 4;   // float
constexpr uint32_t RULE_MASK = 8;     // u32
constexpr uint32_t RULE_TARGET = 12;  // slot: rule set (nested) or single rule
constexpr uint32_t RULE_BYTES = 16;
// A single rule.
constexpr uint32_t SINGLE_CONDITION = 0;  // slot: condition
constexpr uint32_t SINGLE_FILTER = 4;     // slot: object filter
constexpr uint32_t SINGLE_LEVEL = 8;      // slot: level requirement
constexpr uint32_t SINGLE_DISPLAY = 12;   // u32 display kind
constexpr uint32_t SINGLE_TEXT = 16;      // u32 text id
constexpr uint32_t SINGLE_BYTES = 20;
// A condition; AND and OR name their nested conditions (inline, 12 bytes
// each) through a list block {slot, count}.
constexpr uint32_t COND_FLAGS = 0;  // u32; bit 0 negates
constexpr uint32_t COND_TYPE = 4;   // u32
constexpr uint32_t COND_DATA = 8;   // slot: the type's data
constexpr uint32_t COND_BYTES = 12;
constexpr uint32_t COND_FLAG_NOT = 0x1;
constexpr uint32_t LIST_ITEMS = 0;  // slot
constexpr uint32_t LIST_COUNT = 4;  // u32
constexpr uint32_t LIST_BYTES = 8;
constexpr uint32_t DISTANCE_MIN = 0;  // float
constexpr uint32_t DISTANCE_MAX = 4;  // float; 0 or less: none
constexpr uint32_t DISTANCE_BYTES = 8;
constexpr uint32_t PROGRESS_RECORD = 0;  // slot: progress record
constexpr uint32_t PROGRESS_EVAL = 4;    // u32
constexpr uint32_t PROGRESS_VALUE = 8;   // i32
constexpr uint32_t PROGRESS_BYTES = 12;
constexpr uint32_t MAP_LEVEL_FLAGS = 0;  // u32
constexpr uint32_t SPECIFIC_MAP_ID = 0;  // u32 map id
constexpr uint32_t CATEGORY_ID = 0;      // u32 achievement category id
constexpr uint32_t WORD_BYTES = 4;
// A level requirement.
constexpr uint32_t LEVEL_OP = 0;     // u32
constexpr uint32_t LEVEL_MIN = 4;    // i32
constexpr uint32_t LEVEL_MAX = 8;    // i32
constexpr uint32_t LEVEL_RANGE = 12; // i32
constexpr uint32_t LEVEL_BYTES = 16;
// An object filter.
constexpr uint32_t FILTER_TYPE = 0;   // u32
constexpr uint32_t FILTER_FLAGS = 4;  // u32
constexpr uint32_t FILTER_KIND = 8;   // u32 POI kind
constexpr uint32_t FILTER_ID = 12;    // u32 map id or POI id (0: any), achievement or category id
constexpr uint32_t FILTER_BYTES = 16;
}  // namespace CharGuideSchema

namespace Content {
enum : uint32_t { CONTENT_GUIDE_EVAL_FIRST = 0, CONTENT_GUIDE_EVAL_WEIGHTED = 1, CONTENT_GUIDE_EVAL_ROTATIONAL = 2 };
enum : uint32_t { CONTENT_GUIDE_RULE_TYPE_NESTED = 0, CONTENT_GUIDE_RULE_TYPE_SINGLE = 1 };
enum : uint32_t {
    CONTENT_GUIDE_CONDITION_AND = 0,
    CONTENT_GUIDE_CONDITION_OBJECT_COMPLETED = 1,
    CONTENT_GUIDE_CONDITION_OBJECT_DISTANCE = 2,
    CONTENT_GUIDE_CONDITION_OBJECT_IS_IN_CURRENT_MAP = 3,
    CONTENT_GUIDE_CONDITION_OBJECT_VALID = 4,
    CONTENT_GUIDE_CONDITION_OR = 5,
    CONTENT_GUIDE_CONDITION_PROGRESS = 6,
    CONTENT_GUIDE_CONDITION_ACHIEVEMENT_CATEGORY_COMPLETE = 7,
    CONTENT_GUIDE_CONDITION_CURRENT_MAP_LEVEL = 8,
    CONTENT_GUIDE_CONDITION_IS_SPECIFIC_MAP = 9,
};
enum : uint32_t {
    PROGRESS_EVAL_MET = 0,
    PROGRESS_EVAL_EQUAL = 1,
    PROGRESS_EVAL_NOT_EQUAL = 2,
    PROGRESS_EVAL_GREATER = 3,
    PROGRESS_EVAL_GREATER_EQUAL = 4,
    PROGRESS_EVAL_LESS = 5,
    PROGRESS_EVAL_LESS_EQUAL = 6,
};
enum : uint32_t {
    LEVEL_REQ_OBJECT_RANGE = 0,
    LEVEL_REQ_OBJECT_MIN = 1,
    LEVEL_REQ_OBJECT_MAX = 2,
    LEVEL_REQ_FIXED_RANGE = 3,
    LEVEL_REQ_FIXED_MIN = 4,
    LEVEL_REQ_FIXED_MAX = 5,
};
enum : uint32_t {
    CONTENT_GUIDE_OBJECT_FILTER_NONE = 0,
    CONTENT_GUIDE_OBJECT_FILTER_ACHIEVEMENT = 1,
    CONTENT_GUIDE_OBJECT_FILTER_ACHIEVEMENT_CATEGORY = 2,
    CONTENT_GUIDE_OBJECT_FILTER_MAP = 3,
    CONTENT_GUIDE_OBJECT_FILTER_PERSONAL_STORY = 4,
    CONTENT_GUIDE_OBJECT_FILTER_POI = 5,
    CONTENT_GUIDE_OBJECT_FILTER_TASK_REGION = 6,
    CONTENT_GUIDE_OBJECT_FILTER_MAP_SECTOR = 7,
    CONTENT_GUIDE_OBJECT_FILTER_SKILL_CHALLENGE = 8,
    CONTENT_GUIDE_OBJECT_FILTER_EVENT = 9,
    CONTENT_GUIDE_OBJECT_FILTER_MAP_MARKER = 10,
    CONTENT_GUIDE_OBJECT_FILTER_MAP_BEACON = 11,
};
}  // namespace Content

namespace CharClient {

class CCharacter;
class CContentDirectionMgr;
class CPlayer;

// ---- Plane geometry on area outlines ----

// The unit vector; (0, 0) below a squared length of 1e-12.
Coord2f Coord2fNormalize(Coord2f v);
// The point of the outline nearest to the point; a point inside moves one
// unit along the inward normal of the nearest edge. Fewer than two points:
// the point itself; two points (a circle's centre and radius): the centre.
void ContentDirectionClosestPointInPolygon(Coord2f* out, Coord2f point, const Coord2f* points, unsigned count);
// How far from start along start -> target the area begins; true when the
// segment reaches it, else the full segment length and false. Two points
// are a circle: the centre and the radius in the second point's x.
bool ContentDirectionDistanceToArea(Coord2f start, Coord2f target, const Coord2f* points, unsigned count,
                                    float* distance);

// ---- What the world side answers ----

struct GuidePoint {
    float x, y, z;
    uint32_t section;
};

struct GuideMapDef {
    uint32_t id;
    uint32_t type;    // 5: proposed as a map target
    uint32_t flagsA;  // 0x4 required
    uint32_t flagsB;  // 0x100 excludes; 0x8 the special-map flag
    uint32_t minLevel;
    uint32_t maxLevel;
    bool completed;
};
constexpr uint32_t GUIDE_MAP_TYPE_TARGET = 5;
constexpr uint32_t GUIDE_MAP_FLAG_A_CANDIDATE = 0x4;
constexpr uint32_t GUIDE_MAP_FLAG_B_EXCLUDED = 0x100;
constexpr uint32_t GUIDE_MAP_FLAG_B_SPECIAL = 0x8;

struct GuideConnection {
    uint16_t toMap;
    uint32_t flags;  // 0x200: usable after the personal-story step
    Guid step;
    int32_t position[3];
};
constexpr uint32_t GUIDE_CONNECTION_FLAG_STEP = 0x200;

struct GuideRoute {
    uint32_t firstMap;  // the map the route leaves the current one for; 0: none
    float cost;
    GuidePoint exit;
};

struct GuidePoi {
    uint32_t id;
    uint32_t kind;
    uint32_t mapId;
    bool completed;
    GuidePoint position;
    float level;  // the level of its sector; 0 without one
};

// A task of one of the player's task regions that the world map shows (the
// first world-map item of its task id): its marker, the area the map
// layout gives the task on the current map (none: an empty outline), and
// what the task manager tells of it.
struct GuideTask {
    uint32_t regionId;
    uint32_t taskId;
    bool completed;
    // The task's first query: its distance is to the marker, not the area.
    bool flagged;
    float level;
    uint32_t levelSteps;  // the count of its common record; with the level flag it refines the level
    GuidePoint marker;
    uint32_t mapId;  // the marker's map value
    const Coord2f* area;
    unsigned areaPoints;
};

// A sector of an entry of the current map's layout, with its outline.
struct GuideSector {
    uint32_t id;
    uint32_t index;     // in its layout entry
    uint32_t layoutId;  // the entry's map value
    float level;
    bool known;  // the sector context has discovered it
    const Coord2f* points;
    unsigned pointCount;
};

// A skill challenge of an entry of the current map's layout.
struct GuideSkillChallenge {
    uint32_t id;
    bool hasSector;
    bool sectorKnown;
    bool shown;     // the world map has an item for its key
    bool acquired;  // the player's skill manager has it
    float level;    // of its sector
    GuidePoint position;
    uint32_t mapId;  // the marker's map value
};

// A marker of the world map.
struct GuideMarker {
    uint32_t definitionId;
    uint32_t value;
    GuidePoint position;
    uint32_t mapId;
    bool inSector;
    bool sectorKnown;
    float level;  // of its sector
};

// The route query asks it for each connection it would use.
class IGuideTravelFilter {
public:
    virtual bool IsUsable(const GuideConnection& connection) const = 0;

protected:
    ~IGuideTravelFilter() = default;
};

namespace ContentDirection {
class CTargetObjectInfo;
}

// The map layout, map connections, mission travel, point-of-interest and
// marker contexts as the guide reads them; the world module installs one.
// Until then the guide has no current map, no position and no candidates.
class IContentGuideWorld {
public:
    // The map value of the map layout's current map; 0: none.
    virtual uint32_t GetCurrentMap() const = 0;
    virtual bool GetMapDef(uint32_t mapId, GuideMapDef* out) const = 0;
    // True on maps where the guide never runs (type 4, world versus world,
    // a non-default game mode).
    virtual bool IsGuideSuppressed() const { return false; }
    // The maps of the current map's layout tree, third level, in tree order.
    virtual unsigned GetLayoutMapCount() const = 0;
    virtual uint32_t GetLayoutMap(unsigned index) const = 0;
    virtual unsigned GetConnectionCount() const = 0;
    virtual bool GetConnection(unsigned index, GuideConnection* out) const = 0;
    virtual bool QueryRoute(uint32_t toMap, uint32_t level, const GuidePoint& from, const IGuideTravelFilter& filter,
                            GuideRoute* out) const = 0;
    // The points of interest the context lists, as one array (null: none).
    virtual const GuidePoi* GetPois(unsigned* count) const = 0;
    // The shown tasks of the player's task regions, the sectors and skill
    // challenges of the current map's layout entries, and the world map's
    // markers, each as one array; until the world side answers, none.
    virtual const GuideTask* GetTasks(unsigned* count) const { return *count = 0, nullptr; }
    virtual const GuideSector* GetSectors(unsigned* count) const { return *count = 0, nullptr; }
    virtual const GuideSkillChallenge* GetSkillChallenges(unsigned* count) const { return *count = 0, nullptr; }
    virtual const GuideMarker* GetMarkers(unsigned* count) const { return *count = 0, nullptr; }
    virtual bool GetControlledPosition(GuidePoint* out) const = 0;
    // The world marker on the target: placed (its handle, 0: none), moved
    // and removed.
    virtual uint32_t AddTargetMarker(uint32_t objectType, const GuidePoint& at) = 0;
    virtual void MoveTargetMarker(uint32_t handle, const GuidePoint& at) = 0;
    virtual void RemoveTargetMarker(uint32_t handle) = 0;
    // The name of a target the world side knows (maps, points of interest,
    // tasks, sectors, beacons) or of an achievement or category record; an
    // alternative name of a point of interest when asked and it has one.
    // Empty: none.
    virtual TextCoded GetObjectName(const ContentDirection::CTargetObjectInfo& object, bool alternative) const {
        (void)object, (void)alternative;
        return TextCoded{};
    }
    // The label the event context gives the event; empty without the
    // event, its label or an event context.
    virtual std::u16string GetEventLabel(uint32_t eventId) const {
        (void)eventId;
        return {};
    }

protected:
    ~IContentGuideWorld() = default;
};
// Null removes the installed one.
void CharCliSetContentGuideWorld(IContentGuideWorld* world);
IContentGuideWorld* CharCliGetContentGuideWorld();

// Where a guide chosen for a while (its guide record's id, 0 for none) and
// the seconds it was chosen for outlive the manager and the controlled
// character: the interface context keeps them. Until one is installed
// nothing is kept.
class IContentGuideOverrideStore {
public:
    virtual uint32_t GetOverrideGuideId() const = 0;
    virtual float GetOverrideSeconds() const = 0;
    virtual void StoreOverride(uint32_t guideId, float seconds) = 0;

protected:
    ~IContentGuideOverrideStore() = default;
};
// Null removes the installed one.
void CharCliSetContentGuideOverrideStore(IContentGuideOverrideStore* store);
IContentGuideOverrideStore* CharCliGetContentGuideOverrideStore();

// ---- The target object record ----

namespace ContentDirection {

constexpr uint32_t OBJECT_TYPES = 12;
constexpr uint32_t POSITION_KIND_POINT = 0;
constexpr uint32_t POSITION_KIND_NONE = 2;
constexpr float LEVEL_MAX = 3.4028235e38f;

// Per candidate map: the exits toward it and the route cost beyond them
// (-1 not reachable, 0 directly reachable).
struct CMapTravelInfo {
    TArray<GuidePoint> points{16};
    int32_t cost = -1;
};

class CTargetObjectInfo {
public:
    static constexpr uint32_t FLAG_VALID = 0x1;
    static constexpr uint32_t FLAG_COMPLETED = 0x2;

    bool IsValid() const { return flags & FLAG_VALID; }
    bool IsCompleted() const { return flags & FLAG_COMPLETED; }
    uint32_t GetType() const { return IsValid() ? type : OBJECT_TYPES; }
    bool HasPosition() const { return positionKind != POSITION_KIND_NONE; }
    bool UsesTargetHeight() const;

    // The level and distance score against the controlled character's level;
    // an object out of reach by level is left invalid.
    static bool IsOutOfReach(float minLevel, float maxLevel, uint32_t level, bool ignoreMin, bool ignoreMax,
                             int32_t range) {
        const float L = static_cast<float>(level), R = static_cast<float>(range > 0 ? range : 0);
        return (!ignoreMin && minLevel > L + R) || (!ignoreMax && L - R > maxLevel);
    }
    void ComputeScore(uint32_t level, bool ignoreMin, bool ignoreMax, int32_t range, float offMapFactor,
                      uint32_t currentMap);
    // The score of an object with these levels, distance and map; false
    // when it is out of reach. Filters that rank many candidates score them
    // with this before they build a record for the one that ranks first.
    static bool Score(float minLevel, float maxLevel, float distance, bool onMap, uint32_t level, bool ignoreMin,
                      bool ignoreMax, int32_t range, float offMapFactor, float* score) {
        if (IsOutOfReach(minLevel, maxLevel, level, ignoreMin, ignoreMax, range))
            return false;
        *score = ScoreInReach(minLevel, maxLevel, distance, onMap, level, ignoreMin, ignoreMax, range, offMapFactor);
        return true;
    }
    // The score of an object known to be within reach.
    static float ScoreInReach(float minLevel, float maxLevel, float distance, bool onMap, uint32_t level,
                              bool ignoreMin, bool ignoreMax, int32_t range, float offMapFactor) {
        const float L = static_cast<float>(level), R = static_cast<float>(range > 0 ? range : 0);
        float levelTerm;
        if (!ignoreMax && L > maxLevel)
            levelTerm = R - (L - maxLevel);
        else if (!ignoreMin && minLevel > L)
            levelTerm = R - (minLevel - L);
        else
            levelTerm = R + 1;
        float distanceTerm = 100.0f / (distance + 1);
        if (!onMap)
            distanceTerm *= offMapFactor;
        return levelTerm * 100 + distanceTerm;
    }
    // The unit direction from the character, flat for kinds whose height
    // does not matter; zero without a position.
    Coord3f GetDirection(const GuidePoint& from) const;
    // Distance, travel distance, compass tag, content id and weight.
    std::string GetDebugText(const GuidePoint& from) const;

    void BuildNone(uint32_t currentMap);
    // The player's achievement (content type 0) or achievement category
    // (type 1) record, done or complete by the player's achievement manager;
    // without the record or a player the object stays invalid.
    void BuildAchievement(const void* achievement, const CPlayer* player);
    void BuildAchievementCategory(const void* category, const CPlayer* player);
    // A record's object: its id, done or not; invalid without the record.
    void BuildRecord(uint32_t objectType, const void* record, const CPlayer* player, bool done);
    void BuildMap(const GuideMapDef& map, const CMapTravelInfo* travel, const GuidePoint& from, uint32_t currentMap);
    void BuildPersonalStory(const CQuest* quest, const GuidePoint& from);
    void BuildPoi(const GuidePoi& poi, const GuidePoint& from);
    void BuildBeacon(uint32_t index, const GuidePoint& centre, const GuidePoint& from, uint32_t currentMap);
    void BuildEvent(uint32_t eventId, const GuidePoint& at, uint32_t level, const std::u16string& label,
                    const GuidePoint& from, uint32_t currentMap);
    // With the level flag a task's level grows toward the next with its
    // steps: level + 1 - 1 / (steps + 1).
    void BuildTask(const GuideTask& task, bool levelFlag, const GuidePoint& from, uint32_t currentMap);
    void BuildSector(const GuideSector& sector, const GuidePoint& from, uint32_t currentMap);
    void BuildSkillChallenge(const GuideSkillChallenge& challenge, const GuidePoint& from, uint32_t currentMap);
    // A marker in a sector the sector context does not know is no object
    // unless any sector is allowed.
    void BuildMarker(const GuideMarker& marker, bool anySector, const GuidePoint& from);
    // How far short of its area a task's distance is measured from.
    static constexpr float TASK_AREA_BACKOFF = 200.0f;

    uint32_t flags = 0;
    float score = 0;
    uint32_t type = OBJECT_TYPES;
    uint32_t mapDef = 0;  // the id of the map the object belongs to
    float minLevel = 0;
    float maxLevel = LEVEL_MAX;
    GuidePoint position = {};
    uint32_t positionKind = POSITION_KIND_POINT;
    uint32_t mapId = 0;
    float distance = 0;
    uint32_t travelDistance = 0;
    uint32_t contentId = 0;
    uint32_t secondId = 0;
    const void* rotationalRuleSet = nullptr;
    // The short label shown with the target; a plain array keeps the record
    // a value that candidate lists copy freely.
    static constexpr unsigned LABEL_CHARS = 24;
    char16_t label[LABEL_CHARS] = {};
    void SetLabel(const char16_t* text);
};

inline float Distance3(const GuidePoint& a, const GuidePoint& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace ContentDirection

// ---- The manager ----

class IContentDirectionMgrNotify {
public:
    // After every evaluation, whether or not the target changed.
    virtual void OnContentDirectionChanged() {}
    virtual void OnContentDirectionMgrDestroyed(CContentDirectionMgr*) {}

protected:
    ~IContentDirectionMgrNotify() = default;
};

// The world event of message 140.
struct ContentDirectionEvent {
    uint32_t eventId = 0;
    GuidePoint position = {};
    std::u16string name;
    std::u16string label;
    uint32_t level = 0;
};

class CContentDirectionMgr final : private IQuestNotify,
                                   private IQuestMgrNotify,
                                   private ITaskMgrNotify,
                                   private ICharacterNotify {
public:
    using CTargetObjectInfo = ContentDirection::CTargetObjectInfo;
    enum : uint32_t { TIMER_TICK = 0, TIMER_START = 1, TIMER_OVERRIDE = 2, TIMER_TARGET_REFRESHED = 3 };
    static constexpr uint32_t TICK_MS = 30;
    static constexpr float REBUILD_DISTANCE = 5000.0f;

    explicit CContentDirectionMgr(CPlayer* player);
    ~CContentDirectionMgr();
    CContentDirectionMgr(const CContentDirectionMgr&) = delete;
    CContentDirectionMgr& operator=(const CContentDirectionMgr&) = delete;

    // ---- What the interface reads ----
    // The rule's display text, the target's name, or the text with the name
    // in it, as the rule's display kind says; null without a target.
    TextCoded GetTargetText();
    static constexpr uint32_t GUIDE_DISPLAY_TEXT = 0;
    static constexpr uint32_t GUIDE_DISPLAY_NAME = 1;
    static constexpr uint32_t GUIDE_DISPLAY_TEXT_WITH_NAME = 2;
    // The name shown for a target without one, and the two texts that make
    // the line of a target of no known type.
    static constexpr uint32_t GUIDE_TEXT_NO_NAME = 179817;
    static constexpr uint32_t GUIDE_TEXT_LITERAL = 49787;
    static constexpr uint32_t GUIDE_TEXT_NUMBER = 49780;
    std::string GetTargetDebugText();
    Coord3f GetTargetDirection();
    float GetTargetDistance();
    std::u16string GetTargetLabel();
    bool TestRuleMask(uint32_t bits) const { return (m_ruleMask & bits) != 0; }
    bool IsActive() const;
    uint32_t GetTargetObjectType() const;
    void GetTargetContentIds(uint32_t* contentId, uint32_t* secondId) const;
    const void* GetCurrentRule() const { return m_currentRule; }
    const CTargetObjectInfo& GetCurrentTarget() const { return m_current; }
    void SetRuleMask(uint32_t bits, bool on) { m_ruleMask = on ? (m_ruleMask | bits) : (m_ruleMask & ~bits); }
    // The interface option (0-3; 4 and above count as 0).
    void SetRuleOption(uint32_t option);
    // A guide tried before the default one for the seconds (null ends it);
    // kept in the override store.
    void SetOverrideGuide(const void* guide, float seconds);
    const void* GetOverrideGuide() const { return m_overrideGuide; }
    void Refresh(bool disable);
    void RegisterNotify(IContentDirectionMgrNotify* notify);
    void UnregisterNotify(IContentDirectionMgrNotify* notify) { m_notifier.Remove(notify); }

    // ---- Sources ----
    // The character data are complete: settings, registrations, and the
    // delayed start in a second.
    void OnCharacterDataComplete();
    // The context's controlled character changed: the guide follows it
    // (and hears it move and go).
    void OnControlledCharacterChanged(CCharacter* character);
    const CCharacter* GetFollowedCharacter() const { return m_character; }
    bool IsTaskMgrRegistered() const { return m_flags & FLAG_TASK_MGR; }
    void SetEventInfo(const ContentDirectionEvent& event);  // message 140
    void ClearEventInfo();                                  // message 141
    // The world side's contexts changed a point of interest or a sector:
    // a target that is that object is evaluated again.
    void OnPointOfInterestChanged(uint32_t poiId);
    void OnSectorChanged(uint32_t sectorId);
    // The event context added or changed an event: the current event's
    // label follows it.
    void OnEventChanged(uint32_t eventId);
    // A task of the player's task manager changed (completed or reset).
    void OnTaskChanged(uint32_t taskId);

    // ---- The rule machinery (tests and the fuzz target drive it) ----
    const void* EvaluateRuleSet(const void* ruleSet, CTargetObjectInfo* out);
    const void* EvaluateRule(const void* rule, CTargetObjectInfo* out);
    float EvaluateRuleSingle(const void* single, CTargetObjectInfo* out);
    float EvaluateCondition(const void* condition, const CTargetObjectInfo* info);
    bool LevelRequirementPasses(const void* levelReq, const CTargetObjectInfo* info) const;
    void RebuildSearchCache();
    bool RefreshSearchCache(unsigned count);
    void EvaluateFilterIntoCache(const void* filter, CTargetObjectInfo* entry);
    void EvaluateObjectFilter(const void* filter, CTargetObjectInfo* out);
    unsigned GetSearchCacheCount() const { return m_cache.Count(); }
    // Rotation: the counter of a rule set (its ticks), -1 without one.
    int64_t GetRotationCounter(const void* ruleSet) const;
    void BuildMapTravelTable();
    const ContentDirection::CMapTravelInfo* GetMapTravelInfo(uint32_t mapId) const;
    unsigned GetCandidateMapCount() const { return m_candidateMaps.Count(); }
    uint32_t GetCandidateMap(unsigned index) const { return m_candidateMaps[index]; }
    // The candidates of the last filter search, best first, as the ranking
    // chose them (kept for the debug view).
    const void* GetGuide() const { return m_guide; }
    uint32_t GetTargetMarker() const { return m_targetMarker; }

private:
    TextCoded GetTargetName(bool alternative) const;
    void EvaluateBeacons(const GuidePoint& from, uint32_t currentMap, CTargetObjectInfo* out) const;
    class CTimer final : public CAgentTimer {
    public:
        CTimer(CContentDirectionMgr* owner, uint32_t key) : m_owner(owner), m_key(key) {}
        ~CTimer() override = default;

    private:
        void Fire() override { m_owner->OnTimer(m_key); }
        CContentDirectionMgr* m_owner;
        uint32_t m_key;
    };
    struct CounterInfo {
        uint32_t index;
        uint32_t total;
        uint32_t period;
    };
    struct CacheEntry {
        const void* filter;
        CTargetObjectInfo info;
    };

    void OnTimer(uint32_t key);
    void OnTick();
    void RestoreOverrideGuide();
    void LoadSettings();
    void Rebuild();
    void UpdateTarget();
    void RefreshTarget();
    void UpdateTargetMarker(const CTargetObjectInfo& previous, const CTargetObjectInfo& next);
    void ReevaluateCurrentFilter(bool clear);
    void RefreshEventLabel();
    void FollowCharacter(CCharacter* character);
    bool RuleMasked(uint32_t mask) const;
    void CollectRuleFilters(const void* ruleSet, TArray<CacheEntry>* out, unsigned depth) const;
    void CachedInfo(const void* filter, CTargetObjectInfo* out) const;
    const void* EvaluateRulesWeighted(const void* ruleSet, CTargetObjectInfo* out);
    const void* EvaluateRulesRotational(const void* ruleSet, CTargetObjectInfo* out);
    uint32_t GetLevel() const;
    bool GetPosition(GuidePoint* out) const;
    uint32_t CurrentMap() const;
    void SetActiveQuest(CQuest* quest);
    static bool Ranks(const CTargetObjectInfo& option, const CTargetObjectInfo& best, bool byTravel);

    // IQuestNotify, IQuestMgrNotify
    void OnActiveGoalChanged(CQuest*, const void*) override;
    void OnStepCompleted(CQuest*, const void*) override;
    void OnQuestDestroyed(CQuest*) override;
    void OnActiveQuestChanged(CQuestMgr*, CQuest*) override;
    void OnQuestMgrReset(CQuestMgr*) override;
    // ITaskMgrNotify
    void OnTaskCompleted(CTaskMgr*, uint32_t dataId) override { OnTaskChanged(dataId); }
    void OnRepeatableTaskReset(CTaskMgr*, uint32_t index) override { OnTaskChanged(index); }
    void OnTaskMgrDestroyed(CTaskMgr* tasks) override;
    // ICharacterNotify
    void OnCharacterMoved(CCharacter*) override;
    void OnCharacterDestroyed(CCharacter* character) override;

    CPlayer* m_player;
    CCharacter* m_character = nullptr;
    TTagList<IContentDirectionMgrNotify> m_notifier;
    CTimer m_tick{this, TIMER_TICK};
    CTimer m_start{this, TIMER_START};
    CTimer m_override{this, TIMER_OVERRIDE};
    CTimer m_refreshed{this, TIMER_TARGET_REFRESHED};
    static constexpr uint32_t FLAG_TASK_MGR = 0x01;
    static constexpr uint32_t FLAG_TASK_LEVEL = 0x20;
    uint32_t m_ruleMask = 0x7FF;
    uint32_t m_flags = 0;
    float m_offMapFactor = 0;
    const void* m_definition = nullptr;
    const void* m_guide = nullptr;
    const void* m_overrideGuide = nullptr;
    CTargetObjectInfo m_current;
    const void* m_currentRule = nullptr;
    ContentDirectionEvent m_event;
    GuidePoint m_lastPosition = {};
    CQuestMgr* m_questMgr = nullptr;
    CQuest* m_activeQuest = nullptr;
    TArray<uint32_t> m_candidateMaps{16};
    TArray<ContentDirection::CMapTravelInfo*> m_travel{16};  // parallel to m_candidateMaps
    TDictionary<const void*, CounterInfo> m_counterInfo;
    TArray<uint32_t> m_counters{16};
    TArray<CacheEntry> m_cache{32};
    TDictionary<const void*, uint32_t> m_cacheIndex;
    uint32_t m_refreshCursor = 0;
    uint32_t m_ticksSincePass = 0;
    uint32_t m_targetMarker = 0;
    uint32_t m_targetMarkerType = ContentDirection::OBJECT_TYPES;
    bool m_zeroRotationLogged = false;
    mutable bool m_treeLimitLogged = false;
};

}  // namespace CharClient
