#pragma once
// What the hint context reads of the play: the controlled player, its level
// and profession, the level restriction of optional hints, and which hints
// each character has seen.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "Vara/World/Hint/HintContext.h"

class CMainHintHost final : public HintClient::IHintHost {
public:
    bool HasControlledCharacter() override;
    bool GetPlayer(uint32_t* level, uint32_t* profession) override;
    bool IsLevelRestricted(uint32_t restriction) override;
    bool HasHintRecord() override;
    bool HasSeen(const HintClient::HintDef* hint) override;
    void RecordShown(const HintClient::HintDef* hint, bool seen) override;

private:
    // The controlled character's record (null without one).
    std::unordered_set<uint32_t>* Record();

    // Seen hint ids by character name, for the client's run.
    std::unordered_map<std::u16string, std::unordered_set<uint32_t>> m_seen;
};

// The host of this thread's hint context while the play runs.
void MainHintHostInstall();
void MainHintHostRemove();
