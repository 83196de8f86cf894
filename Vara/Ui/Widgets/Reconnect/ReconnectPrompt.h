#pragma once
// The reconnect prompt: a small dialog the interface root raises over
// everything when the way into the game needs the player (a login notice,
// a lost connection, a language change): an icon of the shared image list,
// the message in a scrolling view, an optional countdown and two buttons.
// With the countdown the first button stays disabled until the countdown
// has climbed from -3 s to 0 (the text shows 00:03, 00:02, 00:01). A press
// of the first button is told to the owner as notification 3, of the
// second as 4. A new prompt at the same child code replaces the old one.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Services/Interaction/SecondsTimer.h"

class FrameImgList;

namespace Ui {

enum : uint32_t {
    RECONNECT_CHILD_ICON = 0,
    RECONNECT_CHILD_MESSAGE = 1,
    RECONNECT_CHILD_COUNTDOWN = 2,
    RECONNECT_CHILD_FIRST = 3,
    RECONNECT_CHILD_SECOND = 4,
    RECONNECT_NOTIFY_FIRST = 3,
    RECONNECT_NOTIFY_SECOND = 4,
    RECONNECT_DIALOG_STYLE = 134,
    RECONNECT_ICON_ART = 0x2FEAB,  // the message boxes' icons
};
constexpr float RECONNECT_WIDTH = 400, RECONNECT_HEIGHT = 190;
constexpr int32_t RECONNECT_COUNTDOWN_SECONDS = -3;

// The create parameter.
struct ReconnectPromptParam {
    uint32_t countdown;        // 0 or 1
    const char16_t* message;   // coded
};

// The dialog frame (its page is the prompt).
uint32_t ReconnectPromptCreate(uint32_t parentId, uint32_t childCode, bool countdown, const char16_t* message);
void ReconnectPromptProc(const FrameMsgHeader* hdr, void* in, void* out);
// The shared image list, while a prompt's class is registered (tests).
FrameImgList* ReconnectPromptImageList();

class CReconnectPrompt final : public CtlInstanceBase {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    float GetCountdown() const { return m_countdown.GetTime(); }

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Update(float dt);
    void SetCountdownText();

    SecondsTimer m_countdown;
    bool m_counting = false;
};

}  // namespace Ui
