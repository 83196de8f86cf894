// The small tables a script instance keeps for its built-ins and the game:
// distance ducking by category, its music request and mixer snapshot, and
// the state of animation trigger keys.

#include <cmath>

#include "Core/Platform/Common/Time.h"
#include "Engine/Audio/AuMixer.h"
#include "Engine/Audio/AuMusicStack.h"
#include "Engine/Audio/AuScript.h"
#include "Engine/Audio/AuThreads.h"

namespace Audio {

namespace {

// Timed cues allowed per counter. The caller owns the counter and may pass the same one for
// several keys, which then share the limit.
constexpr unsigned TRIGGER_FIRINGS_MAX = 3;
constexpr unsigned TRIGGER_STATES_MAX = 2;
// A timed cue that fired less than this many milliseconds ago is not fired again.
constexpr uint32_t TRIGGER_RECENT_MS = 100;

}  // namespace

// ---- Distance ducking ----

void CScript::SetCategoryDistanceDuck(Token64 category, float minDistance, float maxDistance, float minValue,
                                      float maxValue) {
    // Ducking follows the distance of the emitter, so a script without one keeps no entries.
    if (!m_emitter)
        return;
    // The span is the divisor in GetDistanceDuckValue and must not be zero. A NaN or infinite
    // distance makes the span non-finite as well, so testing the span covers both distances.
    const float span = maxDistance - minDistance;
    if (!(span != 0.0f) || !std::isfinite(span) || !std::isfinite(minValue) || !std::isfinite(maxValue))
        return;
    // An existing entry is reused and its ease times are left alone, so ease times set before the
    // distances still count and go to the ducker below.
    DuckData& duck = m_ducks[category.Bits()];
    duck.minDistance = minDistance;
    duck.maxDistance = maxDistance;
    duck.distanceSpan = span;
    duck.minValue = minValue;
    duck.maxValue = maxValue;
    duck.valueSpan = maxValue - minValue;
    DuckerAddScript(&m_duckView, duck.easeIn, duck.easeOut);
    m_ducking = true;
}

// The comparisons are written as !(x > 0) so that NaN is refused along with zero and negative
// times. Making an entry here does not register the script with the ducker; that waits for
// SetCategoryDistanceDuck.
void CScript::SetCategoryDistanceDuckEaseTime(Token64 category, float easeIn, float easeOut) {
    if (!m_emitter || !(easeIn > 0.0f) || !(easeOut > 0.0f) || !std::isfinite(easeIn) || !std::isfinite(easeOut))
        return;
    DuckData* duck = m_ducks.Get(category.Bits());
    if (!duck) {
        // A new entry ducks nothing until its distances are set.
        duck = &m_ducks[category.Bits()];
        *duck = DuckData{0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    }
    duck->easeIn = easeIn;
    duck->easeOut = easeOut;
}

// The ducker view is shared by all categories of the script, so it is released only when the last
// entry has gone, and only if it was registered.
void CScript::ClearCategoryDistanceDuck(Token64 category) {
    m_ducks.Remove(category.Bits());
    if (!m_ducks.Count() && m_ducking) {
        DuckerReleaseScript(&m_duckView);
        m_ducking = false;
    }
}

// Between the two distances the value runs in a straight line. With distances 100 and 500 and
// values -12 and 0, an emitter at 200 gives -12 + 12 * 100 / 400 = -9. At or beyond either end
// that end's value holds.
float CScript::GetDistanceDuckValue(Token64 category) const {
    const DuckData* duck = m_ducks.Get(category.Bits());
    if (!m_emitter || !duck)
        return 0.0f;
    const float d = m_emitter->GetDistance(TOKEN64_INVALID);
    float value;
    if (d <= duck->minDistance)
        value = duck->minValue;
    else if (d >= duck->maxDistance)
        value = duck->maxValue;
    else
        value = duck->minValue + duck->valueSpan * (d - duck->minDistance) / duck->distanceSpan;
    // A duck can only lower a category, so a positive result becomes 0, the same as no duck.
    return value > 0.0f ? 0.0f : value;
}

// ---- Music and snapshot ----

void CScript::PlayMusicCue(Token64 playlist, int32_t priority, uint8_t flagByte, bool asOwner) {
    if (m_emitter)
        return;
    // Asking again for the playlist already linked changes nothing, not even its priority or
    // flags.
    if (m_musicCue.linked && m_musicCue.name == playlist)
        return;
    // The script has a single cue record, so it is unlinked before its fields are overwritten for
    // the new playlist.
    if (m_musicCue.linked)
        MusicTrackerRemove(&m_musicCue);
    m_musicCue.name = playlist;
    m_musicCue.priority = priority;
    m_musicCue.flags = flagByte;
    m_musicCueUsed = true;
    MusicStackInsert(&m_musicCue, asOwner ? this : nullptr);
}

// The old snapshot is removed first in every case, so an invalid token simply clears it.
void CScript::SetScriptSnapshot(Token64 snapshot) {
    if (m_snapshot.active)
        MixerRemoveTracker(&m_snapshot);
    if (!snapshot.IsValid())
        return;
    m_snapshot.name = snapshot;
    MixerInsertTracker(&m_snapshot);
}

// ---- Trigger keys ----

bool CScript::FireTriggerKey(unsigned* timedCounter, unsigned* stateCounter, Token64 key, float current,
                             float previous, float start) {
    if (!IsReady() || GetStatus() == SCRIPT_STATUS_ERROR || GetStatus() == SCRIPT_STATUS_DESTROYED)
        return false;
    // The script's own key comes first. Failing that, the first ready subscript whose own data has
    // the key takes the call, so the search goes one level down and no deeper.
    const ScriptFileData* data = GetData();
    const int index = data ? AuScriptFind(data->triggerKey, key) : -1;
    if (index >= 0)
        return FireTriggerMarkers(data->triggerKey[static_cast<unsigned>(index)], timedCounter, stateCounter, current,
                                  previous, start);
    for (const SubscriptEntry& s : m_subscripts)
        if (s.script->GetData() && s.script->IsReady() &&
            AuScriptFind(s.script->GetData()->triggerKey, key) >= 0)
            return s.script->FireTriggerKey(timedCounter, stateCounter, key, current, previous, start);
    return false;
}

bool CScript::FireTriggerMarkers(const TriggerKeyData& key, unsigned* timedCounter, unsigned* stateCounter,
                                 float current, float previous, float start) {
    bool fired = false;
    const uint32_t now = TimeGetMs();
    // Both times are measured from start, the same base as the marker times.
    const float p = previous - start;
    const float c = current - start;
    for (const TriggerMarkerData& marker : key.triggerMarker) {
        const Token64 cue = marker.cue;
        // Markers of nonzero type are held states. The first firing starts the cue, and later ones
        // just clear its stale flag so that EndStaleTriggerStates leaves it running.
        if (marker.type != 0) {
            bool* stale = m_triggerStates.Get(cue.Bits());
            if (stale) {
                *stale = false;
            } else if (*stateCounter <= TRIGGER_STATES_MAX && SetCue(cue, 0.0f, true)) {
                m_triggerStates.Add(cue.Bits(), false);
                ++*stateCounter;
                fired = true;
            }
            continue;
        }
        const float t = marker.time < 0.0f ? 0.0f : marker.time;
        // The window includes previous and excludes current, so a marker on the border fires once.
        // From 0.2 to 0.3, a marker at 0.2 is due and one at 0.3 waits for the next call. When the
        // time has wrapped, from 0.9 to 0.1, markers at 0.95 and 0.05 are both due.
        const bool due = p <= c ? (p <= t && t < c) : (t >= p || t < c);
        if (!due || *timedCounter >= TRIGGER_FIRINGS_MAX)
            continue;
        // The unsigned difference stays right when the millisecond clock wraps. A cue held back
        // here does not use up the counter.
        const uint32_t* firedAt = m_triggerTimes.Get(cue.Bits());
        if (firedAt && now - *firedAt < TRIGGER_RECENT_MS)
            continue;
        m_triggerTimes.Add(cue.Bits(), now);
        SetCue(cue, 0.0f, true);
        ++*timedCounter;
        fired = true;
    }
    return fired;
}

// First step of a pass over held states: mark them all, let FireTriggerKey clear the marks of
// those still wanted, then call EndStaleTriggerStates to stop the rest.
void CScript::MarkTriggerStatesStale() {
    for (auto& entry : m_triggerStates)
        entry.value = true;
}

void CScript::EndStaleTriggerStates() {
    // Keys are gathered first because removing entries would disturb the walk over the dictionary.
    TArray<uint64_t> ended;
    for (auto& entry : m_triggerStates)
        if (entry.value)
            ended.Add(entry.key);
    for (uint64_t cue : ended) {
        StopMetaSound(Token64(cue));
        m_triggerStates.Remove(cue);
    }
}

// Drops times too old to hold a cue back. An entry exactly 100 ms old stays for now but no longer
// blocks a firing.
void CScript::ExpireTriggerTimes() {
    const uint32_t now = TimeGetMs();
    TArray<uint64_t> expired;
    for (auto& entry : m_triggerTimes)
        if (now - entry.value > TRIGGER_RECENT_MS)
            expired.Add(entry.key);
    for (uint64_t cue : expired)
        m_triggerTimes.Remove(cue);
}

// Held states are stopped. Timed cues are only forgotten, so they may fire again at once.
void CScript::ClearTriggerKeys() {
    for (auto& entry : m_triggerStates)
        StopMetaSound(Token64(entry.key));
    m_triggerStates.Clear();
    m_triggerTimes.Clear();
}

}  // namespace Audio
