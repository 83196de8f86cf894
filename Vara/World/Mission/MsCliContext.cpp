// The mission client context: the session record, the client values and
// the character context's named values.

#include "Vara/World/Mission/MsCliContext.h"

#include <algorithm>
#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Time.h"
#include "Vara/Content/Content.h"
#include "Vara/World/Mission/MsCliJoin.h"
#include "Vara/World/Mission/MsCliMap.h"

namespace MissionClient {

// Holds the session state that messages write and the rest of the client reads, and tells
// listeners when parts of it change. Construction and each new session go through Reset, then
// EnterMap fills in the map, and the queue methods keep a list of maps with at most one active
// entry. Setters store first and notify last, so a listener that reads back sees the new state.
// Client values are the exception: they are set silently and announced together by
// OnValuesChanged. A small stateless adapter at the end serves the integer values to the character
// context, and startup installs it.
CContext::CContext() { Reset(); }

CContext::~CContext() {
    // Listeners are told first, while the join state and the values are still there to be read.
    m_notifier.Notify(&IMissionClientNotify::OnContextDestroyed);
    MissionCliReleaseRedirects(&m_join);
    ClearValues();
}

void CContext::Reset() {
    std::memset(m_record, 0, sizeof m_record);
    // The first byte alone marks the record as empty; GetCharacterRecord tests nothing else.
    m_record[0] = MS_CHAR_RECORD_EMPTY;
    m_name[0] = 0;
    m_deadline799 = 0;
    m_contextFlags = 0;
    m_mapInstance = ~0u;
    m_mapDef = nullptr;
    m_mapId = 0;
    m_worldId = 0;
    m_playerFlags = 0;
    std::fill(std::begin(m_words813), std::end(m_words813), 0u);
    m_scale = 1.0f;
    m_text814.Free();
    m_queue.Clear();
    // An index past the end means no active entry. The readers compare it with the queue's count,
    // so ~0u fails that test for any queue.
    m_queueActive = ~0u;
    m_queueDuration = 0;
    m_queuedMapId = 0;
    m_queuedMapBits = 0;
    // Goes through the setter so that listeners hear of a pending travel that ends here, and comes
    // last so that they find the other fields already reset. In the constructor the target is
    // already 0 and nothing is sent.
    SetTravelTarget(0);
}

void CContext::SetTravelTarget(uint32_t mapId) {
    // Setting the same target again keeps its progress and tells nobody.
    if (mapId == m_travelTarget)
        return;
    const bool had = m_travelTarget != 0;
    m_travelTarget = mapId;
    m_travelProgress = 0;
    // Changing from map 50 to map 60 sends cleared and then set. GetTravelTarget already answers
    // 60 during the first call, so a listener cannot learn the old map from it.
    if (had)
        m_notifier.Notify(&IMissionClientNotify::OnTravelTargetCleared);
    if (mapId)
        m_notifier.Notify(&IMissionClientNotify::OnTravelTargetSet);
}

void CContext::SetTravelProgress(float progress) {
    // Without a target there is nothing to prepare; NaN counts as nothing done.
    if (!m_travelTarget)
        return;
    // The result stays within 0 and 1: 1.5 becomes 1 and -0.2 becomes 0. Listeners are told even
    // when the value is the same as before.
    m_travelProgress = progress >= 0 ? std::min(progress, 1.0f) : 0.0f;
    m_notifier.Notify(&IMissionClientNotify::OnTravelProgress, m_travelProgress);
}

void CContext::ClearValues() {
    m_floatValues.Clear();
    m_stringValues.Clear();
    m_integerValues.Clear();
}

// Call it once after a batch of changes, since neither the setters nor ClearValues notify. The
// character context's listeners are a separate list and need their own call.
void CContext::OnValuesChanged() {
    m_notifier.Notify(&IMissionClientNotify::OnClientValuesChanged);
    m_charNotifiers.Notify(&CharClient::IMissionClientNotify::OnNamedValuesChanged);
}

float CContext::GetFloatValue(const char* key, float fallback) const {
    if (!m_floatValues.Count())
        return fallback;
    const float* value = m_floatValues.Get(key);
    return value ? *value : fallback;
}

uint32_t CContext::GetClientValue(const char* key, uint32_t fallback) const {
    uint32_t value = fallback;
    // A miss leaves the value untouched, which is how the fallback survives.
    FindClientValue(key, &value);
    return value;
}

bool CContext::FindClientValue(const char* key, uint32_t* value) const {
    if (!m_integerValues.Count())
        return false;
    const uint32_t* found = m_integerValues.Get(key);
    if (found)
        *value = *found;
    return found != nullptr;
}

const char* CContext::GetStringValue(const char* key) const {
    if (!m_stringValues.Count())
        return nullptr;
    const TString<char>* value = m_stringValues.Get(key);
    // The text belongs to the dictionary, so the pointer must not be kept across a change or
    // clearing of the values.
    return value ? value->Str() : nullptr;
}

// Bits 31 and 30 of the map word are flags of their own; the map is the rest.
void CContext::EnterMap(uint32_t playerId, uint32_t mapWord, uint32_t worldId, uint32_t mapInstance, bool flagA,
                        bool flagB) {
    m_playerId = playerId;
    // For the map word 0xC0000037 the map is 0x37 (55) and both flag bits are set.
    m_mapId = mapWord & 0x3FFFFFFF;
    // Cleared first, or the bits of the map before would stay set for this one.
    m_contextFlags &= ~(FLAG_MAP_BIT31 | FLAG_MAP_BIT30);
    m_contextFlags |= (mapWord & 0x80000000 ? FLAG_MAP_BIT31 : 0) | (mapWord & 0x40000000 ? FLAG_MAP_BIT30 : 0);
    m_worldId = worldId;
    m_mapInstance = mapInstance;
    m_mapDef = ContentContext()->GetMapDef(m_mapId);
    // The definition is tested before its type is read. Other maps leave the last public map as it
    // was, so it still names the way back out of an instance.
    if (m_mapDef && MapTypeIs5Or16(MissionMapDefGetType(m_mapDef)) && !MapIdIsPlaceholder(m_mapId))
        m_lastPublicMapId = m_mapId;
    // These flags are only ever added here; entering a map with false does not take away one set
    // earlier.
    if (flagA)
        m_playerFlags |= PLAYER_FLAG_5;
    if (flagB)
        m_playerFlags |= PLAYER_FLAG_4;
    m_contextFlags |= FLAG_MAP_SENT;
}

void CContext::SetValues785(const uint8_t (&values)[4]) {
    // The context keeps them in the order b2, b3, b0, b1.
    m_values785[0] = values[2];
    m_values785[1] = values[3];
    m_values785[2] = values[0];
    m_values785[3] = values[1];
}

void CContext::SetDeadline799(bool on, uint32_t delaySeconds, uint32_t a, uint32_t b) {
    // With the clock at 1000 and a delay of 30 the deadline is 1030. The values a and b are not
    // stored and reach only the listeners.
    m_deadline799 = on ? TimeGetSecondsSince2001Utc() + delaySeconds : 0;
    m_notifier.Notify(&IMissionClientNotify::OnMessage799, on, delaySeconds, a, b);
}

void CContext::SetValues811(uint32_t a, uint32_t b) {
    // Keeps the first value no larger than the second: 7 and 5 are stored as 5 and 5.
    m_values811[0] = std::min(a, b);
    m_values811[1] = b;
}

void CContext::SetWords813(const uint32_t (&words)[3]) { std::copy(std::begin(words), std::end(words), m_words813); }

void CContext::AppendText814(const char16_t* text) {
    unsigned length = 0;
    // Measures at most TEXT_814_CHARS_MAX characters, the same limit as the copy below, so the
    // size check covers exactly what will be added.
    while (text && length < TEXT_814_CHARS_MAX && text[length])
        ++length;
    // The count includes the terminator, which is not text. A piece of 122 on 16300 held would
    // make 16422, over the limit of 16384, and is dropped whole.
    const unsigned held = m_text814.Count() ? m_text814.Count() - 1 : 0;
    DATA_CHECK_VOID(held + length <= TEXT_814_BUFFER_MAX, "message 814: text past %u characters is dropped",
                    TEXT_814_BUFFER_MAX);
    if (m_text814.Count())
        m_text814.SetCount(m_text814.Count() - 1);  // the terminator goes to the end again
    for (unsigned i = 0; text && text[i] && i < TEXT_814_CHARS_MAX; ++i)
        m_text814.Add(text[i]);
    m_text814.Add(u'\0');
}

void CContext::SetServerFileTime(uint64_t serverFileTime) {
    // Two's complement: the difference of the unsigned counts, read signed.
    m_serverTimeOffset = static_cast<int64_t>(serverFileTime - TimeGetRealFileTimeUtc());
}

namespace {
template <class E>
unsigned FindEntry(const TArray<E>& queue, uint32_t mapId) {
    for (unsigned i = 0; i < queue.Count(); ++i)
        if (queue[i].mapId == mapId)
            return i;
    return ~0u;
}
}  // namespace

void CContext::QueueUpdate(uint32_t mapId, uint8_t value) {
    unsigned index = FindEntry(m_queue, mapId);
    const bool existed = index != ~0u;
    if (!existed)
        index = m_queue.Add(QueueEntry{mapId, 0, QUEUE_STATUS_UNKNOWN});
    m_queue[index].value = value;
    m_queue[index].status = QUEUE_STATUS_UNKNOWN;
    if (m_queuedMapId == mapId) {
        m_queuedMapId = 0;
        m_queuedMapBits = 0;
    }
    // An updated entry is waiting again, so it stops being the active one until QueueActivate
    // names it. New entries go to the end and leave the other indexes valid.
    if (m_queueActive == index)
        m_queueActive = ~0u;
    m_notifier.Notify(&IMissionClientNotify::OnQueueEntryUpdated, mapId, existed);
}

void CContext::QueueRemove(uint32_t mapId) {
    const unsigned index = FindEntry(m_queue, mapId);
    if (index == ~0u)
        return;
    // The last entry takes the removed one's place.
    const unsigned last = m_queue.Count() - 1;
    // The active index must follow its entry. With A, B, C queued and C active at 2, removing A
    // moves C to 0 and the index with it; removing C itself leaves no active entry.
    if (m_queueActive == index)
        m_queueActive = ~0u;
    else if (m_queueActive == last)
        m_queueActive = index;
    m_queue[index] = m_queue[last];
    m_queue.SetCount(last);
    m_notifier.Notify(&IMissionClientNotify::OnQueueEntryRemoved, mapId);
}

void CContext::QueueActivate(uint32_t mapId, uint32_t durationMs, uint8_t value) {
    const unsigned index = FindEntry(m_queue, mapId);
    if (index == ~0u)
        return;
    m_queueActive = index;
    m_queue[index].value = value;
    m_queue[index].status = 0;
    m_queueDuration = durationMs;
    // The sum may wrap past 32 bits, which QueueGetCountdown allows for.
    m_queueDeadline = TimeGetMs() + durationMs;
    m_notifier.Notify(&IMissionClientNotify::OnQueueEntryActive, mapId);
}

void CContext::QueueSetStatus(uint32_t mapId, uint32_t status) {
    LogPrintfA(LOG_DEBUG, "OnRecvRedirectQueueStatus: %u", status);
    const unsigned index = FindEntry(m_queue, mapId);
    if (index == ~0u)
        return;
    m_queue[index].status = status;
    m_notifier.Notify(&IMissionClientNotify::OnQueueStatus, mapId, status);
}

void CContext::SetQueuedMap(uint16_t mapId, uint8_t bits) {
    m_queuedMapId = mapId;
    m_queuedMapBits = bits;
    m_notifier.Notify(&IMissionClientNotify::OnQueuedMapSet);
}

uint32_t CContext::QueueGetStatus(uint32_t mapId) const {
    const unsigned index = FindEntry(m_queue, mapId);
    return index == ~0u ? QUEUE_STATUS_UNKNOWN : m_queue[index].status;
}

uint32_t CContext::QueueGetCountdown() {
    if (m_queueActive >= m_queue.Count())
        return 0;
    QueueEntry& entry = m_queue[m_queueActive];
    if (!(entry.value & QUEUE_VALUE_COUNTDOWN) || !m_queueDuration)
        return 0;
    // Millisecond ticks compare as unsigned differences: they wrap.
    const uint32_t left = m_queueDeadline - TimeGetMs();
    // Once the deadline is past, the difference wraps to a huge number: 10 ms late gives
    // 4294967286, far above any duration such as 5000.
    if (left == 0 || left > m_queueDuration) {
        // Clearing the bit makes the end final; otherwise the wrapping tick count would in time
        // bring the difference back into range.
        entry.value &= ~QUEUE_VALUE_COUNTDOWN;
        return 0;
    }
    return left;
}

bool CContext::AddNotify(IMissionClientNotify* notify) {
    // Refusing a second registration keeps a listener from being told twice of one event.
    if (!notify || m_notifier.IsRegistered(notify))
        return false;
    m_notifier.Add(notify);
    return true;
}

}  // namespace MissionClient

namespace {

// The character context asks for named values on its own thread; the
// answer is that thread's mission context's integer values.
class CMissionCharClient final : public CharClient::IMissionClient {
public:
    // The character context may outlive this thread's mission context (its
    // slot goes later): without one there is nothing to join or leave.
    void AddNotify(CharClient::IMissionClientNotify* notify) override {
        if (MissionClient::CContext* context = MissionClientContext())
            context->CharNotifiers().Add(notify);
    }
    void RemoveNotify(CharClient::IMissionClientNotify* notify) override {
        if (MissionClient::CContext* context = MissionClientContext())
            context->CharNotifiers().Remove(notify);
    }
    bool GetNamedValue(const char* name, uint32_t* value) const override {
        const MissionClient::CContext* context = MissionClientContext();
        // Only integer values are served; false leaves the caller's value as it was.
        return context && context->FindClientValue(name, value);
    }
};
// Has no state of its own, so one object serves every thread, each reaching its own context.
constinit CMissionCharClient s_charClient;

}  // namespace

void MsCliContextStartup() {
    CMissionContextSlot::Register();
    CharClient::CharCliSetMissionClient(&s_charClient);
}
