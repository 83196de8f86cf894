#pragma once
// The conversation window: the line of the non-player character who
// speaks, its name plate and portrait, the answers the player can give,
// the answer just given with the portrait of who gave it, an answer timer,
// and the player's karma and coin where the conversation deals in them.
// The gameplay scene makes one window per current conversation and binds
// it with message 77; the window reads everything from the conversation it
// listens to, sends the player's choice back through it and asks the
// conversation context to end it. Once ended, it fades out, destroys
// itself and lets the context make the pending conversation current.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Ui/Widgets/Common/WidgetArt.h"
#include "Vara/World/Conversation/ConvCliConversation.h"

namespace Ui {

enum ConversationMsg : uint32_t {
    CONVERSATION_MSG_SET = 77,  // in: ConvClient::CConversation* (null unbinds)
};
enum ConversationChild : uint32_t {
    CONVERSATION_CHILD_LINE = 0,
    CONVERSATION_CHILD_PREVIOUS = 1,
    CONVERSATION_CHILD_RESPONDER = 2,
    CONVERSATION_CHILD_LIST = 4,
    CONVERSATION_CHILD_TITLE = 5,
    CONVERSATION_CHILD_SPEAKER = 6,
    CONVERSATION_CHILD_CLOSE = 7,
    CONVERSATION_CHILD_KARMA = 8,
    CONVERSATION_CHILD_TIMER = 9,
    CONVERSATION_CHILD_COST = 10,
};
constexpr uint32_t CONVERSATION_KEY_CLOSE = 9;
constexpr uint32_t CONVERSATION_CLOSE_ART = 197432;
constexpr uint32_t CONVERSATION_TEXT_TITLE = 49633;
constexpr float CONVERSATION_WIDTH = 800;

void ConversationProc(const FrameMsgHeader* hdr, void* in, void* out);
// Where the answer given of that size rests in a window of that height (its
// bottom-left corner, y up): right of the responder's 64-unit portrait and
// centred on it, clear of the timer bar (90 below the top) and the line.
Coord2f ConvPrevResponsePlace(Coord2f size, float windowHeight);
void ConvCloseButtonProc(const FrameMsgHeader* hdr, void* in, void* out);

class Conversation final : public CtlInstanceBase,
                           private ConvClient::IConversationNotify,
                           private CharClient::ICharacterNotify {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    ~Conversation() override;

    ConvClient::CConversation* GetConversation() const { return m_conversation; }
    bool IsEnded() const { return m_ended; }
    uint32_t GetListState() const { return m_listState; }
    uint32_t GetTimerState() const { return m_timerState; }
    bool IsFillStopped() const { return m_fillStopped; }
    uint32_t GetTimerReference() const { return m_timerReference; }
    uint32_t GetOverlayKind() const { return m_overlayKind; }
    const WidgetChannel& GetLineWipeIn() const { return m_lineIn; }
    const WidgetChannel& GetLineWipeOut() const { return m_lineOut; }
    const WidgetChannel& GetListWipeOut() const { return m_listOut; }
    const WidgetChannel& GetTimerChannel() const { return m_timer; }
    const WidgetChannel& GetPortraitChannel() const { return m_portrait; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    // The conversation's notifications: the answer given, the line complete,
    // the end, a vote count, the server's selection.
    void OnSpeechChanged(ConvClient::CConversation* c, uint32_t responder) override;
    void OnPageFinished(ConvClient::CConversation* c) override;
    void OnClosing(ConvClient::CConversation* c) override;
    void OnOptionUpdated(ConvClient::CConversation* c, uint32_t answer, uint32_t votes) override;
    void OnSelectionChanged(ConvClient::CConversation* c, int32_t answer) override;
    void OnCharacterDestroyed(CharClient::CCharacter* character) override;

    void SetConversation(ConvClient::CConversation* conversation);
    void Unbind();
    void OnLine();
    void BuildResponses(float delay);
    void StartTimer(float delay);
    void Update(float dt);
    bool ClosingSettled() const;
    void End();
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    void OnChildNotify(const FrameNotifyRecord& notice);

    ConvClient::CConversation* m_conversation = nullptr;
    CharClient::CCharacter* m_registeredControlledCharacter = nullptr;
    WidgetChannel m_slideX{0.1f, 0, 0, 0}, m_slideY{0.1f, 0, 0, 0};
    WidgetChannel m_tint{0.1f, 0, 0, 0};
    WidgetChannel m_lineIn{0.2f, 0, 0, 0}, m_lineOut{0.2f, 0, 0, 0};
    WidgetChannel m_portrait{0.3f, 0, 0, 0};
    WidgetChannel m_listIn{0.1f, 0, 0, 0}, m_listOut{0.1f, 0, 0, 0};
    WidgetChannel m_timer{0.5f, 0, 0, 0};
    float m_revealDelay = 0;
    uint32_t m_listState = 0;
    float m_listDelay = 0;
    uint32_t m_timerState = 0;
    float m_timerDelay = 0;
    bool m_fillStopped = false;
    uint32_t m_timerReference = 0;
    // The part of a millisecond the countdown has not yet taken from the frames.
    float m_timerCarryMs = 0;
    bool m_ended = false;
    bool m_placeAnswer = false;
    Coord2f m_clickedAnswer{0, 0};
    bool m_alreadyShown = false;
    uint32_t m_overlayKind = 9;
};

class ConvCloseButton final : public CtlInstanceBase {
public:
    bool IsPressed() const { return m_pressed; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    bool m_pressed = false;
};

}  // namespace Ui
