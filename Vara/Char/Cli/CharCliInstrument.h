#pragma once
// The per-player front of musical-instrument play: whether the player has
// an instrument equipped, the player's play commands handed to the game's
// band manager (one band per player id), the local player's performance
// passed from the band manager to the server, and the performance the
// server relays for other players handed to the band manager.

#include <cstdint>

namespace CharClient {

class CPlayer;

constexpr uint32_t CONTENT_TYPE_INSTRUMENT = 90;
constexpr uint32_t CONTENT_TYPE_INSTRUMENT_PART = 91;
constexpr uint32_t INSTRUMENT_NOTE_VALUES_MAX = 5;

// What the band manager sends on for the local player (requests 31-33).
class IInstrumentSender {
public:
    virtual bool SendNotes(uint8_t a, uint8_t b, uint8_t c, const uint32_t* values, uint32_t count) = 0;
    virtual bool SendTiming(float time, uint8_t a, uint8_t b) = 0;
    virtual bool SendTimingShort(float time, uint8_t a) = 0;

protected:
    ~IInstrumentSender() = default;
};

// The game-side audio's band manager, as far as instrument play calls it;
// the audio installs it, tests their own.
class IBandManager {
public:
    virtual void RegisterPlayer(uint32_t playerId) = 0;
    virtual void Equip(uint32_t playerId, uint32_t instrumentId, bool controlling) = 0;
    virtual void ReleaseBand(uint32_t playerId) = 0;
    virtual void StopLocalPerformance() = 0;
    virtual void PlayNotes(uint32_t playerId, uint32_t instrumentId, const uint32_t (&values)[4], bool controlling,
                           IInstrumentSender* sender) = 0;
    virtual void SetPart(uint32_t playerId, uint32_t partId) = 0;
    // Performance the server relayed for another player (messages 108, 109).
    virtual void RelayNote(uint32_t playerId, float value, uint8_t a, uint8_t b, bool hasB) = 0;

protected:
    ~IBandManager() = default;
};
void CharSetBandManager(IBandManager* bands);

class CInstrumentMgr final : private IInstrumentSender {
public:
    explicit CInstrumentMgr(CPlayer* player);
    ~CInstrumentMgr();
    CInstrumentMgr(const CInstrumentMgr&) = delete;
    CInstrumentMgr& operator=(const CInstrumentMgr&) = delete;

    bool IsInstrumentEquipped() const { return m_equipped; }
    // An instrument the content lacks still releases the one before.
    void EquipInstrument(uint32_t instrumentId);
    void UnequipInstrument();
    // The band goes, the equipped flag stays.
    void ReleaseBand();
    void PlayInstrumentNotes(uint32_t instrumentId, const uint32_t (&values)[4]);
    void SetInstrumentPart(uint32_t partId);
    // Messages 108 and 109; nothing for the local player's own performance.
    void RelayNote(float value, uint8_t a, uint8_t b, bool hasB);

private:
    bool SendNotes(uint8_t a, uint8_t b, uint8_t c, const uint32_t* values, uint32_t count) override;
    bool SendTiming(float time, uint8_t a, uint8_t b) override;
    bool SendTimingShort(float time, uint8_t a) override;
    bool IsControlling() const;
    void Release();

    CPlayer* m_player;
    IBandManager* m_bands;
    uint32_t m_playerId;
    bool m_equipped = false;
};

}  // namespace CharClient
