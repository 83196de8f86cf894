#pragma once
// The device context: the game side of the keyboard display. It follows the
// controlled character, the chat, the completion counts and the
// world-versus-world state, keeps decoded texts and counters for them, and
// answers the display device's questions (IDvHost). It draws nothing itself
// and sends nothing to the server.
//
// One instance per process, made when the view starts and advanced once a
// frame. What the game reports comes through IDvWorld, which the program
// fills from the character, point-of-interest and world-versus-world
// contexts; chat lines and the character's changes are told to it.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Engine/Text/TextFormat.h"
#include "Vara/World/Device/DvHost.h"

namespace Device {

class LgDevice;

constexpr unsigned TEXT_RESOLVE_TYPES = 15;
constexpr unsigned DV_CHAT_LINES = 20;

// Text ids of the context's texts.
constexpr uint32_t DV_TEXT_MAP_COMPLETION = 57214;
constexpr uint32_t DV_TEXT_NO_MAP_NAME = 49800;
constexpr uint32_t DV_TEXT_CHARACTER_TYPE = 318218;
constexpr uint32_t DV_TEXT_WVW_BONUS = 61022;
constexpr uint32_t DV_TEXT_WVW_TIMER = 318217;
constexpr uint32_t DV_TEXT_LITERAL = 49787;
constexpr uint32_t DV_TEXT_NUMBER = 49780;
constexpr uint32_t DV_TEXT_FORM_0 = 47152;
constexpr uint32_t DV_TEXT_FORM_OTHER = 46957;

class IDvWorld {
public:
    virtual bool HasControlledCharacter() = 0;
    virtual const char16_t* CharacterName() = 0;
    virtual uint32_t CharacterLevel() = 0;
    // The profession's coded name and the character's form (0, 2 or another).
    virtual TextCoded ProfessionName() = 0;
    virtual uint32_t CharacterForm() = 0;
    // The current map's coded name (empty when the map record has none).
    virtual TextCoded MapName() = 0;
    // Core-stat attributes 1 to 3 and the health.
    virtual uint32_t Attribute(unsigned index) = 0;
    virtual float Health() = 0;
    virtual void Completion(uint32_t completion, uint32_t value, uint32_t* done, uint32_t* total) = 0;
    virtual bool IsMapLoaded() = 0;
    virtual bool IsOnWvwMap() = 0;
    virtual uint32_t WvwCountdownMs() = 0;
    // The last completed score tier of the player's team (an identity) and
    // the tier the character's team is in: its start and end score and its
    // reward's first bonus (false without a tier; bonusName empty without a
    // bonus).
    virtual const void* LastCompletedTier() = 0;
    virtual bool ScoreTier(uint32_t* start, uint32_t* end, float* bonusValue, TextCoded* bonusName) = 0;
    // The character's team (1, 2 or 3; another value when none).
    virtual uint32_t CharacterWvwTeam() = 0;
    // Teams 1 to 3 of the world-versus-world context.
    virtual uint32_t TeamScore(uint32_t team) = 0;
    virtual bool TeamHasWorld(uint32_t team) = 0;
    virtual TextCoded TeamName(uint32_t team) = 0;
    // The device image's 32-bit pixels read-locked (null while the texture
    // is not loaded), and its release.
    virtual const uint8_t* LockImage(unsigned image, uint32_t* byteCount, uint32_t dims[2], uint32_t* pitch) = 0;
    virtual void UnlockImage(unsigned image) = 0;

protected:
    ~IDvWorld() = default;
};

class DvContext final : public IDvHost {
public:
    explicit DvContext(IDvWorld* world);
    ~DvContext();
    DvContext(const DvContext&) = delete;
    DvContext& operator=(const DvContext&) = delete;

    void Advance(uint32_t elapsedMs);
    // Queues the texts that never change.
    void QueueStaticTexts();

    // What the game tells the context.
    void OnChatLine(uint32_t channelKind, uint32_t keyLow, uint32_t keyHigh, TextCoded line);
    void OnLevelChanged();
    void OnStatsChanged() { Invalidate(DV_INVALIDATE_STATS); }
    void OnHealthChanged() { Invalidate(DV_INVALIDATE_STATS); }
    void OnCompletionChanged() { Invalidate(DV_INVALIDATE_COMPLETION); }

    LgDevice* Device() { return m_device.get(); }
    bool HasCharacter() const { return m_hasCharacter; }
    unsigned LocksHeld() const { return static_cast<unsigned>(m_fileLocks.size()); }
    const std::u16string& Slot(unsigned slot) const { return m_texts[slot]; }

    // IDvHost
    const uint8_t* GetImage(unsigned image, uint32_t* byteCount, uint32_t dims[2], uint32_t* pitch) override;
    const DvChatLine* GetChatLines(unsigned* count) override;
    float GetCompletionFraction(uint32_t completion) override;
    const char16_t* GetCompletionName(uint32_t completion) override;
    uint32_t GetCompletionDone(uint32_t completion, uint32_t value) override;
    const char16_t* GetValueName(uint32_t value) override;
    uint32_t GetCompletionTotal(uint32_t completion, uint32_t value) override;
    bool IsInWvw() override;
    const char16_t* GetWvwBonusText() override { return m_texts[12].c_str(); }
    uint32_t GetWvwProgress() override;
    uint32_t GetWvwProgressMax() override;
    uint32_t GetOwnWvwTeam() override;
    const char16_t* GetWvwUnavailableText() override { return m_texts[13].c_str(); }
    const char16_t* GetTeamScoreText(unsigned team) override;
    const char16_t* GetWvwTimerText() override { return m_texts[14].c_str(); }
    const char16_t* GetCharacterName() override;
    const char16_t* GetCharacterTypeText() override { return m_texts[7].c_str(); }
    uint32_t GetStatValue(uint32_t stat) override;
    const char16_t* GetStatName(uint32_t stat) override;

private:
    struct SlotRequest {
        DvContext* context;
        unsigned slot;
    };
    struct ChatRequest {
        DvContext* context;
        uint32_t keyLow, keyHigh;
    };

    static void SlotDecoded(void* param, const char16_t* text);
    static void TeamDecoded(void* param, const char16_t* text);
    static void ChatDecoded(void* param, const char16_t* text);
    void Invalidate(uint32_t bits);
    void Decode(unsigned slot, TextCoded coded);
    void RegisterCharacter();
    void QueueCharacterType();
    void QueueMapName();
    void UpdateWvw();
    void ReleaseLocks();
    void CancelChat(uint32_t keyLow, uint32_t keyHigh);

    IDvWorld* m_world;
    bool m_hasCharacter = false;
    uint32_t m_level = 0;
    float m_health = 0.0f;
    std::vector<DvChatLine> m_chat;
    int m_minutes = -1;
    int m_seconds = -1;
    std::unique_ptr<LgDevice> m_device;
    std::u16string m_texts[TEXT_RESOLVE_TYPES];
    SlotRequest m_slotRequests[TEXT_RESOLVE_TYPES];
    std::u16string m_pendingSlots[TEXT_RESOLVE_TYPES];  // coded words waiting for the strings
    std::u16string m_teamTexts[WVW_TEAMS];
    SlotRequest m_teamRequests[WVW_TEAMS];
    int64_t m_scores[WVW_TEAMS] = {-1, -1, -1};
    const void* m_lastTier = nullptr;
    std::vector<std::unique_ptr<ChatRequest>> m_chatRequests;
    std::set<unsigned> m_fileLocks;
};

// The process's context.
void DvContextCreate(IDvWorld* world);
void DvContextDestroy();
DvContext* DvContextGet();
void DvContextAdvance(uint32_t elapsedMs);

}  // namespace Device
