#pragma once
// The experience the experience bar shows, kept apart from the game's own
// value so that gains can be held back and released with an animation:
// panels register the reasons whose gains they animate; such a gain waits
// until its panel consumes it (the bar then receives it in pieces, one per
// percent of the level) or discards it. Inert until a bar is installed.
// One context per process, on the client context thread.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Services/TagList/TagList.h"
#include "Vara/Char/Cli/CharCliStats.h"

namespace Ui {

// Experience reasons 0 to 18; 19 is none (the value re-read as a whole).
constexpr uint32_t EXPERIENCE_REASONS = 19;
constexpr uint32_t EXPERIENCE_REASON_NONE = 19;
// A player's top level.
constexpr uint32_t EXPERIENCE_TOP_LEVEL = 80;

// A consumed gain split into one piece per percent of the level's span
// (at most maxPieces; one piece when the span has no percent), the last
// piece taking the remainder; returns the count.
unsigned ExperiencePieces(uint32_t amount, uint32_t span, uint32_t* pieces, unsigned maxPieces);

// What the experience bar widget installs.
class IExperienceBar {
public:
    // One sparkle of a consumed gain.
    virtual void ReceivePiece(void* owner, uint32_t target, uint32_t amount) = 0;
    virtual void OnExperienceChanged(uint32_t previous, uint32_t reason) = 0;
    virtual void OnLevelChanged(uint32_t previous) = 0;
    virtual void OnForwarded() {}
    virtual void OnForwarded(uint32_t value) { (void)value; }

protected:
    ~IExperienceBar() = default;
};

class IExperienceContextNotify {
public:
    // A gain of a registered reason is held back.
    virtual void OnExperiencePending(uint32_t reason, uint32_t amount) { (void)reason, (void)amount; }
    // A held-back gain consumed: the bar takes it, flown from the target
    // frame (0: none). A gain of nothing is not told.
    virtual void OnExperienceReleased(uint32_t reason, uint32_t amount, uint32_t target) {
        (void)reason, (void)amount, (void)target;
    }

protected:
    ~IExperienceContextNotify() = default;
};

class CExperienceContext final : private CharClient::ICoreStatsNotify {
public:
    CExperienceContext() = default;
    ~CExperienceContext();
    CExperienceContext(const CExperienceContext&) = delete;
    CExperienceContext& operator=(const CExperienceContext&) = delete;

    uint32_t GetExperience() const { return m_experience; }
    uint32_t GetLevel() const { return m_level; }
    bool HasExperienceBar() const { return m_bar != nullptr; }
    void ConsumePendingExperience(uint32_t reason, uint32_t target) { TakePending(reason, target, true); }
    void DiscardPendingExperience(uint32_t reason) { TakePending(reason, 0, false); }
    void Forward();
    void Forward(uint32_t value);
    void RegisterExperienceEvent(uint32_t reason);
    void UnregisterExperienceEvent(uint32_t reason);
    bool IsExperienceEventRegistered(uint32_t reason) const;
    void RegisterNotify(IExperienceContextNotify* notify);
    void UnregisterNotify(IExperienceContextNotify* notify);
    // The bar binds the controlled character's core stats; false (nothing
    // installed) without a controlled character.
    bool SetExperienceBar(IExperienceBar* bar);
    void ClearExperienceBar(IExperienceBar* bar);
    void SetSparklyOwner(void* owner);
    void ClearSparklyOwner(void* owner);
    void* GetSparklyOwner() const { return m_sparklyOwner; }
    unsigned GetPendingCount() const { return m_pending.Count(); }

private:
    struct Pending {
        uint32_t amount;
        uint32_t level;
        uint32_t reason;
    };

    // ICoreStatsNotify
    void OnLevelChanged(CharClient::CCharacter* character, uint32_t previous) override;
    void OnExperienceChanged(CharClient::CCharacter* character, uint32_t previous, uint32_t bonusPart,
                             uint32_t reason) override;
    void OnCoreStatsUnreport(CharClient::CCharacter* character) override;

    bool IsAtLevelCap() const;
    void Unbind();
    void Gain(uint32_t amount, uint32_t reason);
    void TakePending(uint32_t reason, uint32_t target, bool animate);
    void TellExperience(uint32_t previous, uint32_t reason);

    uint32_t m_experience = 0;
    uint32_t m_level = 0;
    CharClient::CCoreStats* m_coreStats = nullptr;
    IExperienceBar* m_bar = nullptr;
    void* m_sparklyOwner = nullptr;
    TTagList<IExperienceContextNotify> m_notifier;
    TArray<Pending> m_pending;
    uint32_t m_registered = 0;
};

CExperienceContext* ExperienceContextGet();

}  // namespace Ui
