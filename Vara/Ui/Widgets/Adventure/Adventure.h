#pragma once
// The adventure prompt: the adventure's name as the title and buttons that
// send the player's answer through the controlled player's adventure
// manager. Mode 0 offers close and join (request 27); mode 1 offers close
// (request 29) and an accept (request 30) that counts 30 s down in its
// label and is disabled when the time is up; any other mode only closes.
// The adventure's end with value 1 closes the prompt. The prompt's body
// is the adventure's leaderboard (LbPage, child 1 of the page); a board
// whose reward tiers hold mastery achievements gets a tab of its own
// (AdvLeaderboardTab) that counts how many of them the player has done.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Char/Cli/CharCliAdventure.h"
#include "Vara/Ui/Controls/CtlPrompt.h"
#include "Vara/Ui/Widgets/Leaderboard/LbPage.h"

namespace CharClient {
class CPlayer;
}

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

// The tab's texts and art, and the description's colour.
constexpr uint32_t ADV_TAB_COLOR = 0xFFFFAA19;
constexpr uint32_t ADV_TEXT_NUMBER = 49780, ADV_TEXT_LITERAL = 49787;
constexpr uint32_t ADV_MASTERY_ICON = 605392;
// The mastery tab's backing, stretched over the tab.
constexpr uint32_t ADV_MASTERY_TAB_ART = 781299;
enum AdvTabChild : uint32_t { ADV_TAB_CHILD_NAME = 0, ADV_TAB_CHILD_ICON = 1, ADV_TAB_CHILD_COUNT = 2 };
constexpr uint32_t ADV_PAGE_CHILD_LEADERBOARD = 1;

// Opens the prompt at the child code of the parent (replacing what is
// there; it centres itself on the screen); the prompt's frame, 0 when none
// could be made.
// name: the adventure's decoded name (null: the definition's, else the
// player's current adventure's). def: the adventure's leaderboard
// definition (null: the player's current adventure's).
uint32_t AdvPromptOpen(uint32_t parentId, uint32_t childCode, uint32_t mode, const char16_t* name = nullptr,
                       const void* def = nullptr);
// The dialog manager's opener (mode 2): argument is the definition.
uint32_t AdvPromptOpenDialog(uint32_t sceneFrame, uint32_t childCode, uint32_t kind, uint64_t argument);

// The mastery achievements of a board's reward tiers (reward definitions
// linking achievements of kind 0 with the mastery flag) and how many of
// them the player's achievement manager holds done.
struct AdvMasteryCount {
    unsigned count = 0, done = 0;
};
AdvMasteryCount AdvBoardMasteries(const uint8_t* board, const CharClient::CPlayer* player);

void AdvLeaderboardTabProc(const FrameMsgHeader* hdr, void* in, void* out);

// A board's tab: its name, the mastery icon and "done/count".
class AdvLeaderboardTab final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = AdvLeaderboardTabProc;
    void SetTab(const uint8_t* board);
    AdvMasteryCount GetCount() const { return m_count; }
    void BuildLayout(CtlWidgetLayout* layout) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    AdvMasteryCount m_count;
};

// The request a pressed button's result sends: 27, 29, 30, or 0 for none.
uint32_t AdvPromptRequest(uint32_t result);

void AdvPageProc(const FrameMsgHeader* hdr, void* in, void* out);

class AdvPage final : public CtlInstanceBase,
                      public ICtlPromptNotify,
                      private CharClient::IAdventureMgrNotify,
                      private ILbPageOwner {
public:
    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void BuildLayout(CtlWidgetLayout* layout) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

    void OnPromptResult(uint32_t result);
    // Shows the definition's leaderboard (null: none).
    void SetAdventure(const void* def);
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
    bool GetDescriptionColor(uint32_t* color) override;
    FrameProc GetTabFrameProc(const uint8_t* board) override;
    void SetupTab(uint32_t tabContent, const uint8_t* board) override;
    uint32_t AcceptButton() const;
    void ShowRemaining();

    CharClient::CAdventureMgr* m_adventures = nullptr;
    uint32_t m_remainingMs = 0;
    uint32_t m_shownSeconds = 0;
    bool m_counting = false;
};

}  // namespace Ui
