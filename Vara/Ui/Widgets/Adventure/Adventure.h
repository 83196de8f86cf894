#pragma once
// The adventure prompt: the adventure's name as the title and buttons that
// send the player's answer through the controlled player's adventure
// manager. Mode 0 offers close and join (request 27); mode 1 offers close
// (request 29) and an accept (request 30) that counts 30 s down in its
// label and is disabled when the time is up; any other mode only closes.
// The adventure's end with value 1 closes the prompt.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Char/Cli/CharCliAdventure.h"
#include "Vara/Ui/Controls/CtlPrompt.h"

namespace Ui {

// The prompt's texts and colour, its answers and the countdown.
constexpr uint32_t ADV_TEXT_CLOSE = 47251, ADV_TEXT_JOIN = 47124, ADV_TEXT_ACCEPT = 47622, ADV_TEXT_COUNTDOWN = 242629;
constexpr uint32_t ADV_PROMPT_COLOR = 0xFFA76A00;
// The adventure's art: the prompt's icon and its title's corner image.
constexpr uint32_t ADV_ART = 197008, ADV_TITLE_ART = 197009;
constexpr uint32_t ADV_RESULT_NONE = 0, ADV_RESULT_LEAVE = 1, ADV_RESULT_ACCEPT = 2, ADV_RESULT_JOIN = 3;
constexpr uint32_t ADV_STYLE_CLOSE = 512, ADV_STYLE_JOIN = 1024;
constexpr uint32_t ADV_COUNTDOWN_MS = 30000;
// The prompt's mode from the gameplay scene (0, 1) or the dialog manager (2).
constexpr uint32_t ADV_MODE_OFFER = 0, ADV_MODE_TIMED = 1, ADV_MODE_DIALOG = 2;

// Opens the prompt at the child code of the parent (replacing what is
// there; it centres itself on the screen); the prompt's frame, 0 when none
// could be made.
// name: the adventure's decoded name (null: the player's current one).
uint32_t AdvPromptOpen(uint32_t parentId, uint32_t childCode, uint32_t mode, const char16_t* name = nullptr);

// The request a pressed button's result sends: 27, 29, 30, or 0 for none.
uint32_t AdvPromptRequest(uint32_t result);

void AdvPageProc(const FrameMsgHeader* hdr, void* in, void* out);

class AdvPage final : public CtlInstanceBase, public ICtlPromptNotify, private CharClient::IAdventureMgrNotify {
public:
    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

    void OnPromptResult(uint32_t result);
    void StartCountdown();
    // The countdown's step (dt seconds).
    void Step(float dt);
    uint32_t RemainingMs() const { return m_remainingMs; }
    bool CountingDown() const { return m_counting; }

private:
    void OnPromptButton(uint32_t promptChildCode, uint32_t buttonId) override {
        (void)promptChildCode;
        OnPromptResult(buttonId);
    }
    void OnAdventureEnded(uint8_t value) override;
    void OnAdventureMgrDestroyed() override;
    uint32_t AcceptButton() const;
    void ShowRemaining();

    CharClient::CAdventureMgr* m_adventures = nullptr;
    uint32_t m_remainingMs = 0;
    uint32_t m_shownSeconds = 0;
    bool m_counting = false;
};

}  // namespace Ui
