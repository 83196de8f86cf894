#pragma once
// The mission client context: the client's record of the game session.
// Which character plays (Guid, name, appearance record), which map the
// server put it on (map id and definition, world, map instance), the
// player's flags, the named values the server sets for the client, the
// server's clock offset and the values of the session messages that this
// client only keeps. It is the one place where the rest of the client
// learns which map it is on and what kind of map that is (MsCliMap.h).
//
// Written by the session messages (MsCliMsg.h); one context per client
// context thread in property slot 52 (MissionClientContext). It also
// serves the character context's named values (CharCliMission.h) for the
// thread that asks.

#include <cstdint>

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Vara/Char/Cli/CharCliMission.h"
#include "Vara/World/Frame/WldContext.h"
#include "Vara/World/Mission/MsCliJoin.h"
#include "Vara/World/Mission/MsCliRecord.h"
#include "Vara/World/Mission/MsCliTravel.h"

namespace MissionClient {

// In slot order; every operation does nothing unless a listener overrides it.
class IMissionClientNotify {
public:
    virtual void OnClientValuesChanged() {}
    virtual void OnActiveRedirectSet(uint32_t mapId, uint8_t a, uint8_t b) { (void)mapId, (void)a, (void)b; }
    virtual void OnMessage825(const uint16_t (&values)[4]) { (void)values; }
    virtual void OnPendingRedirect(uint32_t mapId, uint32_t flags) { (void)mapId, (void)flags; }
    virtual void OnQueueEntryUpdated(uint32_t mapId, bool existed) { (void)mapId, (void)existed; }
    virtual void OnQueueEntryRemoved(uint32_t mapId) { (void)mapId; }
    virtual void OnQueueStatus(uint32_t mapId, uint32_t status) { (void)mapId, (void)status; }
    virtual void OnQueueEntryActive(uint32_t mapId) { (void)mapId; }
    virtual void OnQueuedMapSet() {}
    virtual void OnActiveRedirectReady(uint32_t mapId, uint32_t value) { (void)mapId, (void)value; }
    virtual void OnActiveRedirectProgress(uint32_t mapId, float done) { (void)mapId, (void)done; }
    virtual void OnRedirectAccepted(uint32_t mapId, uint32_t value) { (void)mapId, (void)value; }
    virtual void OnMessage804(uint16_t value) { (void)value; }
    virtual void OnMessage799(bool on, uint32_t delay, uint32_t a, uint32_t b) { (void)on, (void)delay, (void)a, (void)b; }
    virtual void OnMessage826() {}
    virtual void OnMessage827() {}
    // The pending mission travel (GetTravelTarget): gone, its preparation's
    // progress (0 to 1), set.
    virtual void OnTravelTargetCleared() {}
    virtual void OnTravelProgress(float progress) { (void)progress; }
    virtual void OnTravelTargetSet() {}
    virtual void OnContextDestroyed() {}

protected:
    ~IMissionClientNotify() = default;
};

// Client-value keys: 8-bit texts of at most 64 bytes, compared as they stand.
struct MsValueKey {
    static uint32_t Hash(const TString<char>& key) { return StrHash(key.Str()); }
    static bool Equal(const TString<char>& a, const TString<char>& b) { return a == b; }
};

class CContext {
public:
    // Context flags.
    static constexpr uint32_t FLAG_NO_LANGUAGE_REPORT = 1u << 0;
    static constexpr uint32_t FLAG_JOIN_DONE = 1u << 6;
    static constexpr uint32_t FLAG_MAP_SENT = 1u << 7;
    static constexpr uint32_t FLAG_MAP_BIT31 = 1u << 9;
    static constexpr uint32_t FLAG_MAP_BIT30 = 1u << 10;
    // Player flags.
    static constexpr uint32_t PLAYER_FLAG_CONNECTED = 1u << 1;
    static constexpr uint32_t PLAYER_FLAG_2 = 1u << 2;
    static constexpr uint32_t PLAYER_FLAG_GAME_MASTER = 1u << 3;
    static constexpr uint32_t PLAYER_FLAG_4 = 1u << 4;
    static constexpr uint32_t PLAYER_FLAG_5 = 1u << 5;
    static constexpr uint32_t LANGUAGE_UNSET = 6;
    static constexpr unsigned NAME_CHARS = 20;
    static constexpr unsigned TEXT_814_CHARS_MAX = 122;
    // The most the text of message 814 builds up to within a session;
    // pieces past it are dropped, so the text stays the start of what the
    // server sent.
    static constexpr unsigned TEXT_814_BUFFER_MAX = 16384;

    CContext();
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // What a new session starts from; the player id, language, character
    // Guid, client values, clock offset and the values of 805 and 811 stay.
    void Reset();

    // ---- Client values ----
    void ClearValues();
    void SetFloatValue(const char* key, float value) { m_floatValues.Add(key, value); }
    void SetStringValue(const char* key, const char* value) { m_stringValues.Add(key, TString<char>(value)); }
    void SetIntegerValue(const char* key, uint32_t value) { m_integerValues.Add(key, value); }
    // Tells the listeners (and the character context) the values changed.
    void OnValuesChanged();
    float GetFloatValue(const char* key, float fallback) const;
    uint32_t GetClientValue(const char* key, uint32_t fallback) const;
    // Null when the key has no string value.
    const char* GetStringValue(const char* key) const;
    bool FindClientValue(const char* key, uint32_t* value) const;

    // ---- The session ----
    void EnterMap(uint32_t playerId, uint32_t mapWord, uint32_t worldId, uint32_t mapInstance, bool flagA, bool flagB);
    const void* GetMapDef() const { return m_mapDef; }
    uint32_t GetMapId() const { return m_mapId; }
    // The last public map (type 5 or 16) entered, 0 before one. Leaving a
    // game keeps it: it is where leaving an instance takes the player.
    uint32_t GetLastPublicMapId() const { return m_lastPublicMapId; }
    uint32_t GetPlayerId() const { return m_playerId; }
    uint32_t GetShardId() const { return m_worldId; }
    uint32_t GetMapInstance() const { return m_mapInstance; }
    uint32_t GetContextFlags() const { return m_contextFlags; }
    void AddContextFlags(uint32_t flags) { m_contextFlags |= flags; }
    void ClearContextFlags(uint32_t flags) { m_contextFlags &= ~flags; }
    // The join flow's requests and connections (MsCliJoin.h); a reset keeps them.
    MsJoinState& Join() { return m_join; }
    uint32_t GetPlayerFlags() const { return m_playerFlags; }
    void SetPlayerFlags(uint32_t flags) { m_playerFlags = flags; }
    void SetCharacterName(const char16_t* name) { StrCopy(m_name, name ? name : u"", NAME_CHARS + 1); }
    const char16_t* GetCharacterName() const { return m_name; }
    void SetCharacterGuid(const Guid& guid) { m_characterGuid = guid; }
    const Guid& GetCharacterGuid() const { return m_characterGuid; }
    // The appearance record through the record reader; false (and an empty
    // record) for one the reader refuses.
    bool SetCharacterRecord(uint32_t bytes, const void* data) {
        return MissionCliReadCharacterRecord(bytes, data, m_record);
    }
    // Null while the record is empty.
    const uint8_t* GetCharacterRecord() const { return m_record[0] == MS_CHAR_RECORD_EMPTY ? nullptr : m_record; }

    // ---- Values the client keeps for others ----
    void SetValues785(const uint8_t (&values)[4]);
    const uint32_t (&GetValues785() const)[4] { return m_values785; }
    void SetDeadline799(bool on, uint32_t delaySeconds, uint32_t a, uint32_t b);
    uint32_t GetDeadline799() const { return m_deadline799; }
    // The mission travel the server holds ready for the player: its target
    // map (0: none) and how far its preparation got. No message of the game
    // server carries it yet, so it stays 0 until one does; the setters tell
    // the listeners of a change.
    void SetTravelTarget(uint32_t mapId);
    uint32_t GetTravelTarget() const { return m_travelTarget; }
    void SetTravelProgress(float progress);
    float GetTravelProgress() const { return m_travelProgress; }
    void SetValue805(uint16_t value) { m_value805 = value; }
    uint16_t GetValue805() const { return m_value805; }
    void SetValues811(uint32_t a, uint32_t b);
    const uint32_t (&GetValues811() const)[2] { return m_values811; }
    void SetWords813(const uint32_t (&words)[3]);
    void AppendText814(const char16_t* text);
    const char16_t* GetText814() const { return m_text814.Count() ? m_text814.Data() : u""; }
    // The server's clock: its FILETIME less the real clock's at receipt.
    void SetServerFileTime(uint64_t serverFileTime);
    int64_t GetServerTimeOffset() const { return m_serverTimeOffset; }
    void SetScale(float scale) { m_scale = scale; }
    float GetScale() const { return m_scale; }
    void SetMapInstance(uint32_t instance) { m_mapInstance = instance; }
    // The text language told to the server; 6 and above are ignored.
    void SetLanguage(uint32_t language) {
        if (language < LANGUAGE_UNSET)
            m_language = language;
    }
    uint32_t GetLanguage() const { return m_language; }
    // The two texts the interface's dialogs set for message 286 (at most 64
    // and 16 characters kept).
    static constexpr unsigned TEXT64_CHARS = 64;
    static constexpr unsigned TEXT16_CHARS = 16;
    void SetText64(const char16_t* text) { StrCopy(m_text64, text ? text : u"", TEXT64_CHARS + 1); }
    void SetText16(const char16_t* text) { StrCopy(m_text16, text ? text : u"", TEXT16_CHARS + 1); }
    const char16_t* GetText64() const { return m_text64; }
    const char16_t* GetText16() const { return m_text16; }

    // ---- The map queue ----
    struct QueueEntry {
        uint32_t mapId;
        uint32_t value;   // the server's bits; 2 and 3 are read here
        uint32_t status;  // ~0u unknown
    };
    static constexpr uint32_t QUEUE_STATUS_UNKNOWN = ~0u;
    static constexpr uint32_t QUEUE_VALUE_COUNTDOWN = 1u << 2;
    // 821: adds the map's entry (or finds it) with the value and an unknown status.
    void QueueUpdate(uint32_t mapId, uint8_t value);
    // 822: removes the map's entry; an unknown map is ignored.
    void QueueRemove(uint32_t mapId);
    // 823: the map's entry becomes the active one, its countdown starting now.
    void QueueActivate(uint32_t mapId, uint32_t durationMs, uint8_t value);
    // 824.
    void QueueSetStatus(uint32_t mapId, uint32_t status);
    // 820.
    void SetQueuedMap(uint16_t mapId, uint8_t bits);
    unsigned QueueGetCount() const { return m_queue.Count(); }
    const QueueEntry* QueueGetEntry(unsigned index) const { return index < m_queue.Count() ? &m_queue[index] : nullptr; }
    uint32_t QueueGetStatus(uint32_t mapId) const;
    // The active entry's map, 0 without one.
    uint32_t QueueGetActiveMapId() const { return m_queueActive < m_queue.Count() ? m_queue[m_queueActive].mapId : 0; }
    uint32_t QueueGetDuration() const { return m_queueDuration; }
    // Milliseconds left of the active entry's countdown; at its end the
    // entry's countdown bit is cleared and 0 answered.
    uint32_t QueueGetCountdown();
    // The client's answers clear bits without telling anyone.
    void ClearQueuedMapBits(uint8_t bits) { m_queuedMapBits &= static_cast<uint8_t>(~bits); }
    // False without an active entry.
    bool QueueClearActiveBits(uint32_t bits) {
        if (m_queueActive >= m_queue.Count())
            return false;
        m_queue[m_queueActive].value &= ~bits;
        return true;
    }
    uint32_t GetQueuedMapId() const { return m_queuedMapId; }
    uint8_t GetQueuedMapBits() const { return m_queuedMapBits; }

    // Adds the listener once; false when it is there already.
    bool AddNotify(IMissionClientNotify* notify);
    void RemoveNotify(IMissionClientNotify* notify) { m_notifier.Remove(notify); }
    template <class M, class... A>
    void Notify(M method, A&&... args) {
        m_notifier.Notify(method, args...);
    }
    // The character context's listeners of this thread.
    TWorldListeners<CharClient::IMissionClientNotify>& CharNotifiers() { return m_charNotifiers; }
    // The travel route finder (MsCliTravel.h), kept for the context's life.
    CTravelRouter& GetTravelRouter() { return m_travelRouter; }

private:
    uint32_t m_values785[4] = {~0u, ~0u, ~0u, ~0u};
    Guid m_characterGuid = {};
    char16_t m_name[NAME_CHARS + 1] = {};
    uint8_t m_record[MS_CHAR_RECORD_BYTES] = {};
    TDictionary<TString<char>, float, MsValueKey> m_floatValues{8};
    TDictionary<TString<char>, TString<char>, MsValueKey> m_stringValues{8};
    TDictionary<TString<char>, uint32_t, MsValueKey> m_integerValues{8};
    uint32_t m_deadline799 = 0;
    uint32_t m_contextFlags = 0;
    uint32_t m_mapInstance = ~0u;
    uint32_t m_language = LANGUAGE_UNSET;
    const void* m_mapDef = nullptr;
    uint32_t m_mapId = 0;
    uint32_t m_lastPublicMapId = 0;
    uint32_t m_worldId = 0;
    uint16_t m_value805 = 0;
    uint32_t m_values811[2] = {};
    TArray<char16_t> m_text814;
    char16_t m_text64[TEXT64_CHARS + 1] = {};
    char16_t m_text16[TEXT16_CHARS + 1] = {};
    uint32_t m_playerFlags = 0;
    uint32_t m_playerId = 0;
    uint32_t m_travelTarget = 0;
    float m_travelProgress = 0;
    int64_t m_serverTimeOffset = 0;
    uint32_t m_words813[3] = {};
    float m_scale = 1.0f;
    TArray<QueueEntry> m_queue{21};
    unsigned m_queueActive = ~0u;
    uint32_t m_queueDeadline = 0;
    uint32_t m_queueDuration = 0;
    uint16_t m_queuedMapId = 0;
    uint8_t m_queuedMapBits = 0;
    MsJoinState m_join = {};
    TTagList<IMissionClientNotify> m_notifier;
    TWorldListeners<CharClient::IMissionClientNotify> m_charNotifiers;
    CTravelRouter m_travelRouter;
};

}  // namespace MissionClient

constexpr unsigned PROP_SLOT_MISSION_CLIENT = 52;
using CMissionContextSlot = TWorldContextSlot<MissionClient::CContext, PROP_SLOT_MISSION_CLIENT>;

inline MissionClient::CContext* MissionClientContext() { return CMissionContextSlot::Get(); }
// Registers the context's property slot and installs the context as the
// character context's mission client.
void MsCliContextStartup();
