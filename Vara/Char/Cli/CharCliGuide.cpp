// The content guide: rule evaluation over cached object records, the search
// cache refreshed one filter per tick, and the manager's life cycle.

#include "Vara/Char/Cli/CharCliGuide.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliAchieve.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/Content.h"

namespace GS = CharGuideSchema;

namespace CharClient {

namespace {

using ContentDirection::CTargetObjectInfo;

// Rule trees come from content files: a slot that points back up the tree
// would recurse forever, so evaluation stops this deep.
constexpr unsigned RULE_DEPTH_MAX = 32;
constexpr uint32_t FLAG_TRAVEL_BUILT = 0x04;
// Set by RefreshTarget and cleared when TIMER_TARGET_REFRESHED fires, so target getters called
// close together share one refresh.
constexpr uint32_t FLAG_REFRESHED = 0x10;

// Reinterprets the 32-bit word at the offset as a float without converting its value: the word
// 0x3F800000 reads as 1.0.
float ContentFloat(const void* record, uint32_t offset) {
    return std::bit_cast<float>(ProgressContentU32(record, offset));
}

const void* RuleAt(const void* ruleSet, uint32_t index) {
    return ProgressContentElement(ruleSet, GS::SET_RULES, index, GS::RULE_BYTES);
}

const void* GuideRoot(const void* guide) { return ProgressContentSlot(guide, GS::GUIDE_ROOT, GS::SET_BYTES); }

unsigned s_depth = 0;  // the client context thread's evaluation depth
// A tree whose rules point back up it is finite in depth but not in the
// paths through it: one walk visits at most this many rules.
constexpr unsigned RULE_VISITS_MAX = 4096;
// Rules and conditions visited in the current walk. The outermost evaluation (s_depth 0) or filter
// collection (depth 0) resets it; nested calls must not, or the limit would apply to each branch
// instead of the whole walk.
unsigned s_visits = 0;

// Once per manager, the first time its tree is too large.
bool VisitRule(bool* logged) {
    if (s_visits < RULE_VISITS_MAX) {
        ++s_visits;
        return true;
    }
    if (!*logged) {
        *logged = true;
        (void)DataCheckFailed(__FILE__, __LINE__, "guide rule tree of more than %u rules", RULE_VISITS_MAX);
    }
    // Callers treat a refused visit as a rule or condition that does not pass, so an oversized
    // tree ends in a partial result rather than a long stall.
    return false;
}

// Counts one level of nesting for as long as it is in scope, so every early return of an
// evaluation gives its level back. Rule sets and conditions share the counter, and a condition
// tree below a nested set starts at the depth that set has reached.
class CDepth {
public:
    CDepth() { ++s_depth; }
    ~CDepth() { --s_depth; }
    // The object has already counted itself, so levels 1 to 32 run and the 33rd is refused.
    bool TooDeep() const { return s_depth > RULE_DEPTH_MAX; }
};

}  // namespace

// ---- Construction ----

CContentDirectionMgr::CContentDirectionMgr(CPlayer* player) : m_player(player) {
    // Option 0 gives the mask 0x7FF until a caller chooses another option.
    SetRuleOption(0);
    RestoreOverrideGuide();
}

namespace {
// Set from outside and not owned here; it may be null, in which case an override lasts no longer
// than its manager.
IContentGuideOverrideStore* s_overrideStore = nullptr;
// The clamp keeps the product inside 32 bits: 4.0e6 seconds become 4,000,000,000 ms, below the
// limit of 4,294,967,295. Negative times become 0.
uint32_t OverrideMs(float seconds) { return static_cast<uint32_t>(std::clamp(seconds, 0.0f, 4.0e6f) * 1000); }
}  // namespace

void CharCliSetContentGuideOverrideStore(IContentGuideOverrideStore* store) { s_overrideStore = store; }
IContentGuideOverrideStore* CharCliGetContentGuideOverrideStore() { return s_overrideStore; }

// The override of an earlier manager (another character, or before a map
// change) goes on for the time it had when it was chosen.
void CContentDirectionMgr::RestoreOverrideGuide() {
    const uint32_t id = s_overrideStore ? s_overrideStore->GetOverrideGuideId() : 0;
    if (!id)
        return;
    const Content::CContext* content = ContentContext();
    m_overrideGuide = content ? content->FindByDataId(GS::CONTENT_TYPE_GUIDE, id) : nullptr;
    const float seconds = s_overrideStore->GetOverrideSeconds();
    // The override needs both a record that can still be found and time left; failing either, the
    // stored id is cleared below so that the next manager does not try it again.
    if (m_overrideGuide && seconds > 0) {
        m_override.Start(OverrideMs(seconds));
        return;
    }
    m_overrideGuide = nullptr;
    s_overrideStore->StoreOverride(0, seconds);
}

// Leaves every object that still holds this manager as a listener, then drops the world marker.
// The quest and task managers are reached only if OnQuestMgrReset or OnTaskMgrDestroyed has not
// already cut the link, so a manager that went first is not touched.
CContentDirectionMgr::~CContentDirectionMgr() {
    m_flags &= ~FLAG_TRAVEL_BUILT;
    // The manager owns the travel records and frees them here.
    for (ContentDirection::CMapTravelInfo* info : m_travel)
        MemDelete(info);
    m_travel.Clear();
    m_notifier.Notify(&IContentDirectionMgrNotify::OnContentDirectionMgrDestroyed, this);
    if (m_questMgr)
        m_questMgr->UnregisterNotify(this);
    SetActiveQuest(nullptr);
    if ((m_flags & FLAG_TASK_MGR) && m_player)
        m_player->GetTaskMgr().UnregisterNotify(this);
    FollowCharacter(nullptr);
    if (m_targetMarker && CharCliGetContentGuideWorld())
        CharCliGetContentGuideWorld()->RemoveTargetMarker(m_targetMarker);
}

void CContentDirectionMgr::SetRuleOption(uint32_t option) {
    // Each option is the set of mask bits it lets through, see RuleMasked. Option 1 lets none
    // through, so rules with a nonzero mask drop out and those with mask 0 remain. An option of 4
    // or more is treated as option 0.
    static constexpr uint32_t MASKS[4] = {0x7FF, 0, 0x7EF, 0x72F};
    m_ruleMask = MASKS[option < 4 ? option : 0];
}

void CContentDirectionMgr::RegisterNotify(IContentDirectionMgrNotify* notify) {
    if (notify && !m_notifier.IsRegistered(notify))
        m_notifier.Add(notify);
}

// Yields 0 while the player, the character or its stats are missing, so level requirements are
// then measured against level 0.
uint32_t CContentDirectionMgr::GetLevel() const {
    const CCharacter* character = m_player ? m_player->GetCharOwned() : nullptr;
    const CCoreStats* stats = character ? character->GetCoreStats() : nullptr;
    return stats ? stats->GetLevel() : 0;
}

bool CContentDirectionMgr::GetPosition(GuidePoint* out) const {
    const IContentGuideWorld* world = CharCliGetContentGuideWorld();
    return world && world->GetControlledPosition(out);
}

uint32_t CContentDirectionMgr::CurrentMap() const {
    const IContentGuideWorld* world = CharCliGetContentGuideWorld();
    return world ? world->GetCurrentMap() : 0;
}

// A guide must be loaded and the world must not suppress it. With no world interface set, nothing
// suppresses the guide.
bool CContentDirectionMgr::IsActive() const {
    if (!m_guide)
        return false;
    const IContentGuideWorld* world = CharCliGetContentGuideWorld();
    return !world || !world->IsGuideSuppressed();
}

uint32_t CContentDirectionMgr::GetTargetObjectType() const {
    // OBJECT_TYPES stands for no target, here and in UpdateTarget, where it lets gaining or losing
    // a target compare as a change of type.
    return m_currentRule && IsActive() ? m_current.GetType() : ContentDirection::OBJECT_TYPES;
}

void CContentDirectionMgr::GetTargetContentIds(uint32_t* contentId, uint32_t* secondId) const {
    *contentId = m_current.contentId;
    *secondId = m_current.secondId;
}

TextCoded CContentDirectionMgr::GetTargetName(bool alternative) const {
    const IContentGuideWorld* world = CharCliGetContentGuideWorld();
    const uint32_t type = m_current.GetType();
    switch (type) {
    case 1: case 2: case 3: case 5: case 6: case 7:
        return world ? world->GetObjectName(m_current, alternative && type == 5) : TextCoded{};
    case 11: {
        const void* beacon = ProgressContentElement(m_definition, GS::DEF_BEACONS, m_current.contentId, GS::BEACON_BYTES);
        // The beacon's name is read only when the index is below the definition's count, so a
        // stale or wrong content id gives an empty name.
        const uint32_t text = m_current.contentId < ProgressContentU32(m_definition, GS::DEF_BEACON_COUNT)
                                  ? ProgressContentU32(beacon, GS::BEACON_NAME)
                                  : 0;
        return text ? TextEncodeStr(text) : TextCoded{};
    }
    case 4: {
        // The name comes from the quest manager's current goal, not from the target record, so it
        // follows a goal change without a new evaluation.
        const CQuest* quest = m_questMgr ? m_questMgr->GetActiveQuest() : nullptr;
        const void* goal = quest ? quest->GetActiveGoal() : nullptr;
        const uint32_t text = ProgressContentU32(goal, CharQuestSchema::GOAL_ACTIVE_TEXT);
        return goal && text ? TextEncodeStr(text) : TextCoded{};
    }
    case 9:
        // The event's name is the server's coded text.
        return !m_event.name.empty() && TextValidateCoded(m_event.name.c_str()) ? TextCoded(m_event.name.c_str())
                                                                               : TextCoded{};
    default: {
        const TextCoded text = TextEncodeStrWithParams(
            GUIDE_TEXT_LITERAL, {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral{u"INVALID OBJECT TYPE: "})});
        return TextAppendStrWithParams(text, GUIDE_TEXT_NUMBER, {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, type)});
    }
    }
}

// Picks the text by the rule's display mode. GUIDE_DISPLAY_TEXT uses the rule's own text and needs
// no object name; the other modes build the name first, and GUIDE_DISPLAY_TEXT_WITH_NAME puts it
// into the rule's text if there is one.
TextCoded CContentDirectionMgr::GetTargetText() {
    if (!m_currentRule)
        return TextCoded{};
    RefreshTarget();
    const uint32_t display = ProgressContentU32(m_currentRule, GS::SINGLE_DISPLAY);
    const uint32_t textId = ProgressContentU32(m_currentRule, GS::SINGLE_TEXT);
    if (display == GUIDE_DISPLAY_TEXT)
        return textId ? TextEncodeStr(textId) : TextCoded{};
    TextCoded name = GetTargetName(display == GUIDE_DISPLAY_NAME);
    // The fallback goes in before the name is used as a parameter, so neither return below hands
    // out an empty name.
    if (!name.words || !*name.words)
        name = TextEncodeStr(GUIDE_TEXT_NO_NAME);
    if (display == GUIDE_DISPLAY_TEXT_WITH_NAME && textId)
        return TextEncodeStrWithParams(textId, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, name)});
    return name;
}

std::string CContentDirectionMgr::GetTargetDebugText() {
    if (!m_currentRule)
        return "none";
    RefreshTarget();
    // Starts at zero because GetPosition's result is ignored; without a controlled position the
    // measurement begins at the origin.
    GuidePoint from = {};
    GetPosition(&from);
    std::string label;
    for (const char16_t* c = m_current.label; *c; ++c)
        label.push_back(static_cast<char>(*c));
    return label + m_current.GetDebugText(from);
}

Coord3f CContentDirectionMgr::GetTargetDirection() {
    if (!m_currentRule)
        return {0, 0, 0};
    RefreshTarget();
    GuidePoint from = {};
    GetPosition(&from);
    return m_current.GetDirection(from);
}

float CContentDirectionMgr::GetTargetDistance() {
    if (!m_currentRule)
        return 0;
    RefreshTarget();
    return m_current.distance;
}

std::u16string CContentDirectionMgr::GetTargetLabel() {
    if (!m_currentRule)
        return {};
    RefreshTarget();
    return m_current.label;
}

// ---- Settings and life cycle ----

void CContentDirectionMgr::LoadSettings() {
    // Both values are reset first so that nothing from an earlier load survives when the content
    // or the definition is not found.
    m_offMapFactor = 0;
    m_guide = nullptr;
    // Without content there is no guide.
    const Content::CContext* content = ContentContext();
    m_definition = content ? content->FindByDataId(GS::CONTENT_TYPE_DEFINITION, GS::DEFINITION_DATA_ID) : nullptr;
    if (m_definition) {
        m_guide = ProgressContentSlot(m_definition, GS::DEF_GUIDE, GS::GUIDE_BYTES);
        const uint32_t flags = ProgressContentU32(m_definition, GS::DEF_FLAGS);
        m_flags = (flags & GS::DEF_FLAG_TASK_LEVEL) ? (m_flags | FLAG_TASK_LEVEL) : (m_flags & ~FLAG_TASK_LEVEL);
        const float factor = ContentFloat(m_definition, GS::DEF_OFF_MAP);
        // A positive factor in the definition wins; otherwise the guide's own factor is taken
        // below.
        if (factor > 0)
            m_offMapFactor = factor;
        // The switch-off flag drops the guide after it was looked up; without m_guide, IsActive is
        // false and Rebuild and UpdateTarget return at once.
        if (flags & GS::DEF_FLAG_OFF)
            m_guide = nullptr;
    } else {
        m_flags &= ~FLAG_TASK_LEVEL;
    }
    if (m_offMapFactor == 0 && m_guide)
        m_offMapFactor = ContentFloat(m_guide, GS::GUIDE_OFF_MAP);
}

void CContentDirectionMgr::OnCharacterDataComplete() {
    LoadSettings();
    m_flags &= ~FLAG_TRAVEL_BUILT;
    // This handler can run again for the same manager. The flag here and the null test on
    // m_questMgr below keep it from registering twice, yet let it register anew after either
    // manager has gone away.
    if (m_player && !(m_flags & FLAG_TASK_MGR)) {
        m_player->GetTaskMgr().RegisterNotify(this);
        m_flags |= FLAG_TASK_MGR;
    }
    if (m_player && !m_questMgr) {
        m_questMgr = &m_player->GetQuestMgr();
        m_questMgr->RegisterNotify(this);
    }
    // Follows the controlled character only when this manager's player is the one in control.
    if (const CContext* characters = m_player ? CharClientContext() : nullptr;
        characters && characters->GetControlledPlayer() == m_player)
        FollowCharacter(characters->GetControlledCharacter());
    // While this one-second timer is queued, Rebuild and UpdateTarget do nothing. Its expiry makes
    // the first rebuild and starts the ticks.
    m_start.Start(1000);
}

void CContentDirectionMgr::OnControlledCharacterChanged(CCharacter* character) { FollowCharacter(character); }

void CContentDirectionMgr::FollowCharacter(CCharacter* character) {
    // Returning on the same character keeps a repeated call from adding the listener again.
    // Passing null just stops following.
    if (character == m_character)
        return;
    if (m_character)
        m_character->RemoveNotify(this);
    m_character = character;
    if (character)
        character->AddNotify(this);
}

void CContentDirectionMgr::OnCharacterMoved(CCharacter*) {
    GuidePoint at;
    // m_lastPosition is where the last UpdateTarget ran, so slow movement adds up until the
    // distance is reached.
    if (GetPosition(&at) && ContentDirection::Distance3(at, m_lastPosition) >= REBUILD_DISTANCE)
        Rebuild();
}

// The override's remaining time outlives the character in the store.
void CContentDirectionMgr::OnCharacterDestroyed(CCharacter* character) {
    ASSERTMSG(character == m_character, "character == m_character");
    // Only the followed character's end counts; another one must not detach the listener or
    // overwrite the stored time.
    if (character != m_character)
        return;
    FollowCharacter(nullptr);
    // Replaces the full duration stored by SetOverrideGuide with what is left: 12500 ms remaining
    // are stored as 12.5 seconds, which RestoreOverrideGuide starts again.
    if (s_overrideStore)
        s_overrideStore->StoreOverride(m_overrideGuide ? ProgressContentId(m_overrideGuide) : 0,
                                       m_override.IsQueued() ? static_cast<float>(m_override.GetRemaining()) / 1000 : 0);
}

void CContentDirectionMgr::OnTaskMgrDestroyed(CTaskMgr* tasks) {
    tasks->UnregisterNotify(this);
    // Clearing the flag keeps the destructor from going back to this manager and lets
    // OnCharacterDataComplete register again.
    m_flags &= ~FLAG_TASK_MGR;
}

// Builds the travel table and then collects the filters afresh. It evaluates no filter itself; the
// following ticks do that one at a time.
void CContentDirectionMgr::Rebuild() {
    if (m_start.IsQueued() || !m_guide || !GuideRoot(m_guide))
        return;
    BuildMapTravelTable();
    RebuildSearchCache();
}

void CContentDirectionMgr::Refresh(bool disable) {
    if (disable) {
        // The type has to be read before m_current is reset, or the quest listener would stay
        // registered.
        if (m_current.GetType() == 4)
            SetActiveQuest(nullptr);
        m_guide = nullptr;
        m_current = {};
        m_currentRule = nullptr;
    } else {
        // Reads the guide again, which also brings back one that an earlier disable had dropped.
        LoadSettings();
    }
    Rebuild();
    UpdateTarget();
}

// Puts a guide in front of the normal one for the given time, or removes it when guide is null.
// The choice is stored at once with its full duration, and the call is ignored while guidance is
// inactive.
void CContentDirectionMgr::SetOverrideGuide(const void* guide, float seconds) {
    if (!IsActive())
        return;
    m_overrideGuide = guide;
    if (guide)
        m_override.Start(OverrideMs(seconds));
    else
        m_override.Stop();
    if (s_overrideStore)
        s_overrideStore->StoreOverride(guide ? ProgressContentId(guide) : 0, seconds);
    Rebuild();
}

void CContentDirectionMgr::OnTimer(uint32_t key) {
    switch (key) {
    case TIMER_START:
        Rebuild();
        m_tick.Start(TICK_MS);
        break;
    case TIMER_TICK:
        OnTick();
        break;
    case TIMER_OVERRIDE:
        m_overrideGuide = nullptr;
        // Clears the stored choice too, or the next manager would start the expired override
        // again.
        if (s_overrideStore)
            s_overrideStore->StoreOverride(0, 0);
        Rebuild();
        break;
    case TIMER_TARGET_REFRESHED:
        m_flags &= ~FLAG_REFRESHED;
        break;
    }
}

// Evaluates one filter per tick to spread the cost. With 40 cached filters a pass, and so a new
// target, takes 40 ticks; an empty cache completes a pass on every tick.
void CContentDirectionMgr::OnTick() {
    // The tick that completes a pass counts toward the rotation too, or a
    // cache of one filter would never rotate.
    ++m_ticksSincePass;
    if (RefreshSearchCache(1)) {
        // The target is chosen while the cache holds the finished pass. The rebuild comes after it
        // and picks up changes in level, mask or override for the next pass.
        UpdateTarget();
        RebuildSearchCache();
        for (uint32_t& counter : m_counters)
            counter += m_ticksSincePass;
        for (const auto& entry : m_counterInfo) {
            uint32_t& counter = m_counters[entry.value.index];
            // A counter past the full cycle starts over. At exactly the total the slot number
            // equals the rule count, which EvaluateRulesRotational wraps to the first rule if all
            // of them pass.
            if (counter > entry.value.total)
                counter = 0;
        }
        m_ticksSincePass = 0;
    }
    // The timer is restarted by hand after the work, so ticks do not pile up when a pass takes
    // long.
    m_tick.Start(TICK_MS);
}

// Keeps this manager registered with at most one quest, leaving the old one before joining the
// new. Null only leaves.
void CContentDirectionMgr::SetActiveQuest(CQuest* quest) {
    if (m_activeQuest)
        m_activeQuest->UnregisterNotify(this);
    m_activeQuest = quest;
    if (quest)
        quest->RegisterNotify(this);
}

// Chooses the target from cached filter results, trying the override guide first and the normal
// guide if the override yields no rule. It then adjusts the quest listener and the world marker to
// the new target and stores it.
void CContentDirectionMgr::UpdateTarget() {
    if (m_start.IsQueued() || !m_guide || !GuideRoot(m_guide))
        return;
    CTargetObjectInfo next;
    const void* rule = nullptr;
    if (IsActive()) {
        if (m_overrideGuide)
            rule = EvaluateRuleSet(GuideRoot(m_overrideGuide), &next);
        if (!rule) {
            next = {};
            rule = EvaluateRuleSet(GuideRoot(m_guide), &next);
        }
    }
    // Entering a different rotating set rounds its counter down to the start of the slot, so the
    // rule shown gets its whole turn. With a period of 334, a counter of 500 becomes 334.
    if (next.rotationalRuleSet && next.rotationalRuleSet != m_current.rotationalRuleSet) {
        if (const CounterInfo* info = m_counterInfo.Get(next.rotationalRuleSet)) {
            uint32_t& counter = m_counters[info->index];
            counter -= counter % info->period;
        }
    }
    const uint32_t before = m_currentRule ? m_current.GetType() : ContentDirection::OBJECT_TYPES;
    const uint32_t after = rule ? next.GetType() : ContentDirection::OBJECT_TYPES;
    // Goal notifications matter only for a target of type 4, so the quest listener is attached and
    // removed as that type comes and goes.
    if (before != after) {
        if (before == 4)
            SetActiveQuest(nullptr);
        if (after == 4 && m_questMgr)
            SetActiveQuest(m_questMgr->GetActiveQuest());
    }
    UpdateTargetMarker(m_current, next);
    m_notifier.Notify(&IContentDirectionMgrNotify::OnContentDirectionChanged);
    m_current = next;
    m_currentRule = rule;
    // The starting point from which OnCharacterMoved measures the next move.
    GetPosition(&m_lastPosition);
}

// Brings the current target up to date before a getter reads it. Only an event target is rebuilt,
// from the latest m_event and position; others keep what the last UpdateTarget chose.
void CContentDirectionMgr::RefreshTarget() {
    if (m_flags & FLAG_REFRESHED)
        return;
    const CTargetObjectInfo previous = m_current;
    if (m_current.IsValid() && m_current.type == 9) {
        GuidePoint from = {};
        GetPosition(&from);
        // The rotation set and score belong to the rule evaluation and not to the event, so they
        // are carried across the rebuild. Losing the set would make the next UpdateTarget see a
        // newly entered rotation and rewind its counter.
        const void* set = m_current.rotationalRuleSet;
        const float score = m_current.score;
        m_current.BuildEvent(m_event.eventId, m_event.position, m_event.level, m_event.label, from, CurrentMap());
        m_current.rotationalRuleSet = set;
        m_current.score = score;
    }
    UpdateTargetMarker(previous, m_current);
    m_flags |= FLAG_REFRESHED;
    m_refreshed.Start(1);
}

void CContentDirectionMgr::UpdateTargetMarker(const CTargetObjectInfo& previous, const CTargetObjectInfo& next) {
    (void)previous;
    IContentGuideWorld* world = CharCliGetContentGuideWorld();
    const uint32_t type = next.GetType();
    // Maps and events carry a world marker of their own kind; the other
    // objects have theirs on the world map already.
    const bool wanted = next.IsValid() && next.HasPosition() && (type == 3 || type == 9);
    // A marker is kept and moved while the type stays the same; a change of type needs a new one,
    // because the type is given only when the marker is added.
    if (m_targetMarker && (!wanted || m_targetMarkerType != type)) {
        if (world)
            world->RemoveTargetMarker(m_targetMarker);
        // Zero means no marker, and the handle is dropped even if there is no world left to remove
        // it from.
        m_targetMarker = 0;
    }
    if (!wanted || !world)
        return;
    if (m_targetMarker) {
        world->MoveTargetMarker(m_targetMarker, next.position);
    } else {
        m_targetMarker = world->AddTargetMarker(type, next.position);
        m_targetMarkerType = type;
    }
}

// Evaluates the current rule's filter at once instead of waiting for its turn in the pass. With
// clear the target is dropped as well, and the next UpdateTarget chooses again from the fresh
// result.
void CContentDirectionMgr::ReevaluateCurrentFilter(bool clear) {
    const void* filter = ProgressContentSlot(m_currentRule, GS::SINGLE_FILTER, GS::FILTER_BYTES);
    if (filter)
        EvaluateFilterIntoCache(filter, nullptr);
    if (clear) {
        m_currentRule = nullptr;
        m_current.flags &= ~CTargetObjectInfo::FLAG_VALID;
    }
}

void CContentDirectionMgr::SetEventInfo(const ContentDirectionEvent& event) {
    if (!IsActive())
        return;
    // The old id is kept before the overwrite because only a different event invalidates the
    // target; new data for the same event reaches it through RefreshTarget.
    const uint32_t previous = m_event.eventId;
    m_event = event;
    if (!m_currentRule)
        return;
    RefreshEventLabel();
    if (event.eventId != previous && m_current.GetType() == 9)
        ReevaluateCurrentFilter(true);
}

void CContentDirectionMgr::OnEventChanged(uint32_t eventId) {
    if (eventId == m_event.eventId)
        RefreshEventLabel();
}

// The record keeps at most three characters of the label and its end.
void CContentDirectionMgr::RefreshEventLabel() {
    static constexpr size_t LABEL_CHARS = 3;
    const IContentGuideWorld* world = CharCliGetContentGuideWorld();
    m_event.label = world && m_event.eventId ? world->GetEventLabel(m_event.eventId).substr(0, LABEL_CHARS)
                                             : std::u16string();
}

void CContentDirectionMgr::OnTaskChanged(uint32_t taskId) {
    // For this type the task id is in secondId, whereas the two handlers below compare contentId.
    if (m_currentRule && IsActive() && m_current.GetType() == 6 && m_current.secondId == taskId)
        ReevaluateCurrentFilter(true);
}

void CContentDirectionMgr::OnPointOfInterestChanged(uint32_t poiId) {
    if (m_currentRule && IsActive() && m_current.GetType() == 5 && m_current.contentId == poiId)
        ReevaluateCurrentFilter(true);
}

void CContentDirectionMgr::OnSectorChanged(uint32_t sectorId) {
    if (m_currentRule && IsActive() && m_current.GetType() == 7 && m_current.contentId == sectorId)
        ReevaluateCurrentFilter(true);
}

void CContentDirectionMgr::ClearEventInfo() {
    // The event is emptied before the filter runs, so the evaluation can no longer find the old
    // one.
    m_event = {};
    if (m_currentRule && IsActive() && m_current.GetType() == 9)
        ReevaluateCurrentFilter(true);
}

void CContentDirectionMgr::OnActiveGoalChanged(CQuest*, const void*) {
    if (m_currentRule && IsActive() && m_current.GetType() == 4) {
        // The rule is kept and UpdateTarget runs straight away, so a goal change within the quest
        // moves the target without a gap until the end of the pass.
        ReevaluateCurrentFilter(false);
        UpdateTarget();
    }
}

void CContentDirectionMgr::OnStepCompleted(CQuest* quest, const void*) { OnActiveGoalChanged(quest, nullptr); }

void CContentDirectionMgr::OnQuestDestroyed(CQuest* quest) {
    quest->UnregisterNotify(this);
    // Cleared directly, since the listener has just been removed; a later SetActiveQuest must not
    // reach the destroyed quest.
    m_activeQuest = nullptr;
}

void CContentDirectionMgr::OnActiveQuestChanged(CQuestMgr*, CQuest*) {
    // The listener stays on the old quest here. Once UpdateTarget picks a type 4 target again,
    // SetActiveQuest moves it to the new one.
    if (m_currentRule && m_current.GetType() == 4)
        ReevaluateCurrentFilter(true);
}

void CContentDirectionMgr::OnQuestMgrReset(CQuestMgr* quests) {
    quests->UnregisterNotify(this);
    // From here quest goals have no source until OnCharacterDataComplete fetches the manager
    // again.
    m_questMgr = nullptr;
}

// ---- Rule evaluation ----

bool CContentDirectionMgr::RuleMasked(uint32_t mask) const {
    // A mask of 0 means the rule is unrestricted.
    if (!mask)
        return false;
    const uint32_t excluded = ProgressContentU32(m_definition, GS::DEF_EXCLUDED);
    // Masked out when the definition excludes all of the rule's bits, or when none of them is in
    // the option's mask. One usable bit is enough for each test: under option 2 (0x7EF) a mask of
    // 0x10 drops out, while 0x11 stays because of bit 0x01.
    return (mask & ~excluded) == 0 || (mask & m_ruleMask) == 0;
}

// Called in two stages. Without info it judges the fixed level ranges, which need no object, and
// lets the object operations pass; with info it judges the object operations and lets the fixed
// ones pass. A rule needs both calls.
bool CContentDirectionMgr::LevelRequirementPasses(const void* levelReq, const CTargetObjectInfo* info) const {
    if (!levelReq)
        return true;
    const int64_t level = GetLevel();
    const int64_t range = std::max<int32_t>(static_cast<int32_t>(ProgressContentU32(levelReq, GS::LEVEL_RANGE)), 0);
    // The player's level widened by the range is compared with the level span for overlap. Level
    // 40 with range 5 gives 35 to 45, so an object of levels 44 to 50 passes and one of 46 to 50
    // does not.
    const float upper = static_cast<float>(level + range), lower = static_cast<float>(level - range);
    const uint32_t op = ProgressContentU32(levelReq, GS::LEVEL_OP);
    if (op > Content::LEVEL_REQ_FIXED_MAX) {
        (void)DataCheckFailed(__FILE__, __LINE__, "guide level requirement operation %u", op);
        return false;
    }
    if (info) {
        switch (op) {
        case Content::LEVEL_REQ_OBJECT_RANGE: return upper >= info->minLevel && info->maxLevel >= lower;
        case Content::LEVEL_REQ_OBJECT_MIN: return upper >= info->minLevel;
        case Content::LEVEL_REQ_OBJECT_MAX: return info->maxLevel >= lower;
        default: return true;
        }
    }
    if (op < Content::LEVEL_REQ_FIXED_RANGE)
        return true;
    const auto fixedMin = static_cast<int32_t>(ProgressContentU32(levelReq, GS::LEVEL_MIN));
    const auto fixedMax = static_cast<int32_t>(ProgressContentU32(levelReq, GS::LEVEL_MAX));
    DATA_CHECK(fixedMin <= fixedMax && fixedMin >= 0 && fixedMax >= 0, false, "guide fixed level range %d-%d",
               fixedMin, fixedMax);
    const float f = static_cast<float>(fixedMin), F = static_cast<float>(fixedMax);
    switch (op) {
    case Content::LEVEL_REQ_FIXED_RANGE: return upper >= f && F >= lower;
    case Content::LEVEL_REQ_FIXED_MIN: return upper >= f;
    default: return F >= lower;
    }
}

// Scores a condition from 0 to 1, where 0 fails the rule and values between rank it. The NOT flag
// is applied at the end to whatever the switch produced, including the 0 left by a case that had
// nothing to test. The early returns for excess depth, a null condition, the visit limit or an
// unknown type stay 0 even with NOT.
float CContentDirectionMgr::EvaluateCondition(const void* condition, const CTargetObjectInfo* info) {
    // Only a call from outside any walk starts the count again; from EvaluateRuleSingle within a
    // rule set the depth is already above 0.
    if (s_depth == 0)
        s_visits = 0;
    CDepth depth;
    if (depth.TooDeep() || !condition || !VisitRule(&m_treeLimitLogged))
        return 0;
    const uint32_t type = ProgressContentU32(condition, GS::COND_TYPE);
    const bool valid = info && info->IsValid();
    float score = 0;
    switch (type) {
    case Content::CONTENT_GUIDE_CONDITION_AND:
    case Content::CONTENT_GUIDE_CONDITION_OR: {
        const void* list = ProgressContentSlot(condition, GS::COND_DATA, GS::LIST_BYTES);
        const uint32_t count = ProgressContentCount(list, GS::LIST_COUNT);
        if (!count)
            break;
        const bool isAnd = type == Content::CONTENT_GUIDE_CONDITION_AND;
        // Starts from the neutral value of the operation: AND takes the smallest nested score and
        // OR the largest. Scores of 1.0 and 0.4 give 0.4 for AND and 1.0 for OR. An empty list
        // left above with 0 for both.
        score = isAnd ? 1.0f : 0.0f;
        for (uint32_t i = 0; i < count; ++i) {
            const float nested = EvaluateCondition(ProgressContentElement(list, GS::LIST_ITEMS, i, GS::COND_BYTES), info);
            score = isAnd ? std::min(score, nested) : std::max(score, nested);
        }
        break;
    }
    case Content::CONTENT_GUIDE_CONDITION_OBJECT_COMPLETED:
        score = valid && info->IsCompleted() ? 1.0f : 0.0f;
        break;
    case Content::CONTENT_GUIDE_CONDITION_OBJECT_DISTANCE: {
        GuidePoint from;
        if (!valid || !GetPosition(&from))
            break;
        const void* data = ProgressContentSlot(condition, GS::COND_DATA, GS::DISTANCE_BYTES);
        const float minimum = ContentFloat(data, GS::DISTANCE_MIN), maximum = ContentFloat(data, GS::DISTANCE_MAX);
        const float d = info->distance;
        // A maximum of 0 or less means no limit. Within the minimum the score is 1 on any map.
        if (maximum > 0 && d > maximum)
            score = 0;
        else if (d <= minimum)
            score = 1;
        else
            score = 1.0f / (d / 3000.0f + 1.0f) * (info->mapId != CurrentMap() ? m_offMapFactor : 1.0f);
        break;
    }
    case Content::CONTENT_GUIDE_CONDITION_OBJECT_IS_IN_CURRENT_MAP:
        // An object without a map id does not match, except type 4 with no travel distance, which
        // counts as being here.
        score = valid && ((info->mapDef && info->mapDef == CurrentMap()) || (info->type == 4 && info->travelDistance == 0))
                    ? 1.0f
                    : 0.0f;
        break;
    case Content::CONTENT_GUIDE_CONDITION_OBJECT_VALID:
        score = valid ? 1.0f : 0.0f;
        break;
    case Content::CONTENT_GUIDE_CONDITION_PROGRESS: {
        const void* data = ProgressContentSlot(condition, GS::COND_DATA, GS::PROGRESS_BYTES);
        const void* record = ProgressContentSlot(data, GS::PROGRESS_RECORD, ContentSchema::RECORD_HEADER_BYTES);
        if (!record || !m_player)
            break;
        const CProgress* entry = m_player->GetProgressMgr().FindByDef(record);
        // A missing entry counts as the value 0, so the less-than and not-equal tests can pass for
        // progress the player does not have. Only PROGRESS_EVAL_MET requires an entry.
        const uint32_t a = entry ? entry->GetMaxValue() : 0;
        const auto value = static_cast<int32_t>(ProgressContentU32(data, GS::PROGRESS_VALUE));
        // Negative thresholds are raised to 0 before the unsigned comparison, where -1 would
        // otherwise be the largest value.
        const uint32_t b = value < 1 ? 0 : static_cast<uint32_t>(value);
        const uint32_t eval = ProgressContentU32(data, GS::PROGRESS_EVAL);
        bool pass = false;
        switch (eval) {
        case Content::PROGRESS_EVAL_MET: pass = entry && entry->IsComplete(); break;
        case Content::PROGRESS_EVAL_EQUAL: pass = a == b; break;
        case Content::PROGRESS_EVAL_NOT_EQUAL: pass = a != b; break;
        case Content::PROGRESS_EVAL_GREATER: pass = a > b; break;
        case Content::PROGRESS_EVAL_GREATER_EQUAL: pass = a >= b; break;
        case Content::PROGRESS_EVAL_LESS: pass = a < b; break;
        case Content::PROGRESS_EVAL_LESS_EQUAL: pass = a <= b; break;
        default: (void)DataCheckFailed(__FILE__, __LINE__, "guide progress evaluation %u", eval); break;
        }
        score = pass ? 1.0f : 0.0f;
        break;
    }
    case Content::CONTENT_GUIDE_CONDITION_ACHIEVEMENT_CATEGORY_COMPLETE: {
        // The condition's word is the category's id.
        const void* data = ProgressContentSlot(condition, GS::COND_DATA, GS::WORD_BYTES);
        const uint32_t id = ProgressContentU32(data, GS::CATEGORY_ID);
        CTargetObjectInfo category;
        category.BuildAchievementCategory(
            data && id && ContentContext() ? ContentContext()->FindByDataId(CharAchieveSchema::CONTENT_TYPE_CATEGORY, id)
                                           : nullptr,
            m_player);
        score = category.IsValid() && category.IsCompleted() ? 1.0f : 0.0f;
        break;
    }
    case Content::CONTENT_GUIDE_CONDITION_CURRENT_MAP_LEVEL: {
        const IContentGuideWorld* world = CharCliGetContentGuideWorld();
        GuideMapDef map;
        if (!m_player || !m_player->GetCharOwned() || !world || !world->GetMapDef(CurrentMap(), &map))
            break;
        const uint32_t level = GetLevel();
        const uint32_t flags = ProgressContentU32(ProgressContentSlot(condition, GS::COND_DATA, GS::WORD_BYTES),
                                                  GS::MAP_LEVEL_FLAGS);
        const bool inside = level >= map.minLevel && level <= map.maxLevel;
        // Each flag rejects one case: 1 a level below the map's span, 2 a level above it, 4 a
        // level inside it. On a map of levels 10 to 20, level 8 fails with flag 1 and passes with
        // flag 2.
        score = ((flags & 1) && level < map.minLevel) || ((flags & 2) && level > map.maxLevel) || ((flags & 4) && inside)
                    ? 0.0f
                    : 1.0f;
        break;
    }
    case Content::CONTENT_GUIDE_CONDITION_IS_SPECIFIC_MAP: {
        const void* data = ProgressContentSlot(condition, GS::COND_DATA, GS::WORD_BYTES);
        const uint32_t map = ProgressContentU32(data, GS::SPECIFIC_MAP_ID);
        // Map 0 does not match, so an unset id is not mistaken for CurrentMap's 0 when there is no
        // world.
        score = data && map && map == CurrentMap() ? 1.0f : 0.0f;
        break;
    }
    default:
        (void)DataCheckFailed(__FILE__, __LINE__, "guide condition of type %u", type);
        return 0;
    }
    if (ProgressContentU32(condition, GS::COND_FLAGS) & GS::COND_FLAG_NOT)
        score = 1 - score;
    return std::clamp(score, 0.0f, 1.0f);
}

// Copies the whole cached record over *out, or only clears its valid flag when the filter is not
// cached. Callers must therefore set their own fields, such as rotationalRuleSet, after this has
// run.
void CContentDirectionMgr::CachedInfo(const void* filter, CTargetObjectInfo* out) const {
    if (const uint32_t* index = m_cacheIndex.Get(filter))
        *out = m_cache[*index].info;
    else
        out->flags &= ~CTargetObjectInfo::FLAG_VALID;
}

// Scores a single rule from the cached result of its filter and does not search itself. A rule
// whose filter has not been refreshed yet is not valid and fails until its turn in the pass.
float CContentDirectionMgr::EvaluateRuleSingle(const void* single, CTargetObjectInfo* out) {
    CachedInfo(ProgressContentSlot(single, GS::SINGLE_FILTER, GS::FILTER_BYTES), out);
    if (!out->IsValid())
        return 0;
    if (!LevelRequirementPasses(ProgressContentSlot(single, GS::SINGLE_LEVEL, GS::LEVEL_BYTES), out)) {
        out->score = 0;
        return 0;
    }
    const void* condition = ProgressContentSlot(single, GS::SINGLE_CONDITION, GS::COND_BYTES);
    // A rule without a condition scores 1 as soon as its object is valid and its level fits.
    out->score = condition ? EvaluateCondition(condition, out) : 1.0f;
    return out->score;
}

// Returns the single rule that supplies the target, also from within nested sets, or null if
// nothing passes; *out receives the object and its score. Weights multiply along the path: a
// condition score of 0.5 with weight 2 inside a nested rule of weight 3 gives 3.
const void* CContentDirectionMgr::EvaluateRule(const void* rule, CTargetObjectInfo* out) {
    if (s_depth == 0)
        s_visits = 0;  // a walk of its own
    if (!rule || !VisitRule(&m_treeLimitLogged) || RuleMasked(ProgressContentU32(rule, GS::RULE_MASK)))
        return nullptr;
    const uint32_t type = ProgressContentU32(rule, GS::RULE_TYPE);
    const float weight = ContentFloat(rule, GS::RULE_WEIGHT);
    const void* result = nullptr;
    if (type == Content::CONTENT_GUIDE_RULE_TYPE_SINGLE) {
        const void* single = ProgressContentSlot(rule, GS::RULE_TARGET, GS::SINGLE_BYTES);
        // The level check without an object comes first, so a rule outside its fixed range ends
        // before the cache is read.
        if (!single || !LevelRequirementPasses(ProgressContentSlot(single, GS::SINGLE_LEVEL, GS::LEVEL_BYTES), nullptr))
            return nullptr;
        result = single;
        out->score = EvaluateRuleSingle(single, out) * weight;
    } else if (type == Content::CONTENT_GUIDE_RULE_TYPE_NESTED) {
        result = EvaluateRuleSet(ProgressContentSlot(rule, GS::RULE_TARGET, GS::SET_BYTES), out);
        out->score *= weight;
    } else {
        (void)DataCheckFailed(__FILE__, __LINE__, "guide rule of type %u", type);
        return nullptr;
    }
    return out->score != 0 ? result : nullptr;  // NaN counts as not 0
}

// Chooses among the set's rules by its evaluation mode. It recurses through EvaluateRule for
// nested sets, and *out is written only when a rule passes.
const void* CContentDirectionMgr::EvaluateRuleSet(const void* ruleSet, CTargetObjectInfo* out) {
    if (s_depth == 0)
        s_visits = 0;
    CDepth depth;
    if (depth.TooDeep() || !ruleSet)
        return nullptr;
    const uint32_t eval = ProgressContentU32(ruleSet, GS::SET_EVAL);
    switch (eval) {
    case Content::CONTENT_GUIDE_EVAL_FIRST:
        for (uint32_t i = 0, count = ProgressContentCount(ruleSet, GS::SET_COUNT); i < count; ++i) {
            // Each rule gets a fresh record, so the leftovers of a failed one cannot reach the
            // next.
            CTargetObjectInfo info;
            if (const void* result = EvaluateRule(RuleAt(ruleSet, i), &info)) {
                *out = info;
                return result;
            }
        }
        return nullptr;
    case Content::CONTENT_GUIDE_EVAL_WEIGHTED:
        return EvaluateRulesWeighted(ruleSet, out);
    case Content::CONTENT_GUIDE_EVAL_ROTATIONAL:
        if (ProgressContentU32(ruleSet, GS::SET_SECONDS) == 0) {
            // A rotation of no time has no slots: the set falls back to its
            // first passing rule.
            if (!m_zeroRotationLogged) {
                m_zeroRotationLogged = true;
                (void)DataCheckFailed(__FILE__, __LINE__, "guide rotation of 0 seconds");
            }
            for (uint32_t i = 0, count = ProgressContentCount(ruleSet, GS::SET_COUNT); i < count; ++i) {
                CTargetObjectInfo info;
                if (const void* result = EvaluateRule(RuleAt(ruleSet, i), &info)) {
                    *out = info;
                    return result;
                }
            }
            return nullptr;
        }
        return EvaluateRulesRotational(ruleSet, out);
    default:
        (void)DataCheckFailed(__FILE__, __LINE__, "guide rule set evaluation %u", eval);
        return nullptr;
    }
}

const void* CContentDirectionMgr::EvaluateRulesWeighted(const void* ruleSet, CTargetObjectInfo* out) {
    const void* bestRule = nullptr;
    CTargetObjectInfo best;
    for (uint32_t i = 0, count = ProgressContentCount(ruleSet, GS::SET_COUNT); i < count; ++i) {
        CTargetObjectInfo info;
        const void* result = EvaluateRule(RuleAt(ruleSet, i), &info);
        // Higher score first; of equal scores the earlier rule.
        if (result && (!bestRule || info.score > best.score)) {
            bestRule = result;
            best = info;
        }
    }
    if (bestRule)
        *out = best;
    return bestRule;
}

// Gives each passing rule a turn of equal length. The counter, advanced in OnTick, divided by the
// period is the slot, and the slot counts passing rules only, so rules that fail leave no pause in
// the rotation.
const void* CContentDirectionMgr::EvaluateRulesRotational(const void* ruleSet, CTargetObjectInfo* out) {
    CounterInfo* info = m_counterInfo.Get(ruleSet);
    const uint32_t count = ProgressContentCount(ruleSet, GS::SET_COUNT);
    // The counter is created at the first evaluation of the set and belongs to the ruleSet
    // pointer; it survives cache rebuilds.
    if (!info) {
        const uint64_t seconds = ProgressContentU32(ruleSet, GS::SET_SECONDS);
        // Converts seconds to steps of 30 ms, rounded up: 10 seconds give (10000 + 29) / 30 = 334.
        // EvaluateRuleSet handles 0 seconds itself, so the period is at least 34 and the divisions
        // by it are defined.
        const uint32_t period = static_cast<uint32_t>(std::min<uint64_t>((seconds * 1000 + 29) / 30, 0x7FFFFFFF));
        const uint32_t index = m_counters.Add(0);
        // Multiplied in 64 bits and capped, since a large count times a long period can exceed 32
        // bits.
        const uint64_t total = static_cast<uint64_t>(count) * period;
        info = &m_counterInfo.Add(ruleSet, {index, static_cast<uint32_t>(std::min<uint64_t>(total, UINT32_MAX)), period});
    }
    uint32_t slot = m_counters[info->index] / info->period;
    TArray<const void*> rules{16};
    TArray<CTargetObjectInfo> infos{16};
    for (uint32_t i = 0; i < count; ++i) {
        CTargetObjectInfo candidate;
        candidate.rotationalRuleSet = ruleSet;
        const void* result = EvaluateRule(RuleAt(ruleSet, i), &candidate);
        if (!result)
            continue;
        // Set again because the evaluation overwrites the candidate with the cached record. For
        // nested rotations the outermost set is the one that stays, as it writes last.
        candidate.rotationalRuleSet = ruleSet;
        if (slot == 0) {
            *out = candidate;
            return result;
        }
        rules.Add(result);
        infos.Add(candidate);
        // Runs down once for each passing rule, so it reaches 0 at the rule whose turn it is.
        --slot;
    }
    if (!rules.Count())
        return nullptr;
    // Fewer rules passed than the slot number asks for, so the rest wraps around them. With slot 5
    // and two passing rules, 3 remains and 3 % 2 picks the second, the same as 5 % 2.
    const unsigned pick = slot % rules.Count();
    *out = infos[pick];
    return rules[pick];
}

// Gives -1 for a set that has not been evaluated as a rotation, since its counter does not exist
// before that.
int64_t CContentDirectionMgr::GetRotationCounter(const void* ruleSet) const {
    const CounterInfo* info = m_counterInfo.Get(ruleSet);
    return info ? static_cast<int64_t>(m_counters[info->index]) : -1;
}

// ---- The search cache ----

void CContentDirectionMgr::CollectRuleFilters(const void* ruleSet, TArray<CacheEntry>* out, unsigned depth) const {
    if (depth == 0)
        s_visits = 0;
    if (!ruleSet || depth > RULE_DEPTH_MAX)
        return;
    for (uint32_t i = 0, count = ProgressContentCount(ruleSet, GS::SET_COUNT); i < count; ++i) {
        if (!VisitRule(&m_treeLimitLogged))
            return;
        const void* rule = RuleAt(ruleSet, i);
        const uint32_t type = ProgressContentU32(rule, GS::RULE_TYPE);
        if (type == Content::CONTENT_GUIDE_RULE_TYPE_SINGLE) {
            const void* single = ProgressContentSlot(rule, GS::RULE_TARGET, GS::SINGLE_BYTES);
            const void* filter = ProgressContentSlot(single, GS::SINGLE_FILTER, GS::FILTER_BYTES);
            // Leaves out rules that EvaluateRule would refuse before looking at an object, so no
            // tick is spent on their filters.
            if (filter && !RuleMasked(ProgressContentU32(rule, GS::RULE_MASK)) &&
                LevelRequirementPasses(ProgressContentSlot(single, GS::SINGLE_LEVEL, GS::LEVEL_BYTES), nullptr))
                out->Add({filter, {}});
        } else if (type == Content::CONTENT_GUIDE_RULE_TYPE_NESTED) {
            CollectRuleFilters(ProgressContentSlot(rule, GS::RULE_TARGET, GS::SET_BYTES), out, depth + 1);
        }
    }
}

// Replaces the list of filters to evaluate while carrying over known results, so a target found
// earlier stays available until its filter is refreshed. While guidance is inactive the cache
// becomes empty.
void CContentDirectionMgr::RebuildSearchCache() {
    TArray<CacheEntry> collected{32};
    if (IsActive()) {
        if (m_overrideGuide)
            CollectRuleFilters(GuideRoot(m_overrideGuide), &collected, 0);
        CollectRuleFilters(GuideRoot(m_guide), &collected, 0);
        // Must run before the Clear calls below, because it looks up the old results through
        // m_cacheIndex. A filter new to the cache starts as not valid.
        for (CacheEntry& entry : collected)
            CachedInfo(entry.filter, &entry.info);
    }
    // A filter that several rules name is evaluated once per pass.
    m_cacheIndex.Clear();
    m_cache.Clear();
    for (CacheEntry& entry : collected) {
        if (!m_cacheIndex.Get(entry.filter))
            m_cacheIndex[entry.filter] = m_cache.Add(entry);
    }
    // The indices have changed, so the pass starts again from the first filter.
    m_refreshCursor = 0;
}

// Evaluates up to count filters from the cursor on and returns true when the pass is complete,
// which also rewinds the cursor. An empty cache is complete at once.
bool CContentDirectionMgr::RefreshSearchCache(unsigned count) {
    for (; count && m_refreshCursor < m_cache.Count(); --count, ++m_refreshCursor)
        EvaluateFilterIntoCache(m_cache[m_refreshCursor].filter, &m_cache[m_refreshCursor].info);
    if (m_refreshCursor < m_cache.Count())
        return false;
    m_refreshCursor = 0;
    return true;
}

// Stores the result in the given entry, or, if entry is null, under the filter's index, adding it
// when the filter is not cached yet.
void CContentDirectionMgr::EvaluateFilterIntoCache(const void* filter, CTargetObjectInfo* entry) {
    CTargetObjectInfo info;
    // Evaluates into a local record, so the old result stays readable until the new one is
    // finished. A given entry points into m_cache, which must not grow or be rebuilt during this
    // call.
    EvaluateObjectFilter(filter, &info);
    if (entry) {
        *entry = info;
        return;
    }
    if (const uint32_t* index = m_cacheIndex.Get(filter)) {
        m_cache[*index].info = info;
        return;
    }
    m_cacheIndex[filter] = m_cache.Add({filter, info});
}

}  // namespace CharClient
