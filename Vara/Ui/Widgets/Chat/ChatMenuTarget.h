#pragma once
// The chat target menu: the popup of the input line's target button, one
// entry per channel the player may send to and one per open whisper
// conversation; a choice makes it the selected tab's send target, and the
// "Whisper" entry opens the input line's recipient box instead.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Widgets/ContextMenu/CmInt.h"

namespace ChatClient {
class CChannel;
}

namespace Ui {

// An entry's code: a static channel's number, or a whisper channel's id
// with this bit.
constexpr uint32_t CHAT_MENU_FLAG_INSTANCE = 0x80000000u;
constexpr uint32_t CHAT_MENU_TARGET_STYLE = 277;
constexpr uint32_t CHAT_MENU_ENTRY_STYLE = 48;
constexpr float CHAT_MENU_TARGET_INSET = 2;

// What the menu asks of the input line that opened it.
class IChatTargetMenuOwner {
public:
    virtual void SetTargetChannel(uint32_t channel) = 0;
    virtual void SetTargetChannelObject(ChatClient::CChannel* channel) = 0;
    virtual bool StartNewWhisper() = 0;

protected:
    ~IChatTargetMenuOwner() = default;
};

void ChatMenuTargetProc(const FrameMsgHeader* hdr, void* in, void* out);

class ChatMenuTarget final : public CtlInstanceBase, private IContextMenuEntryNotify {
public:
    static constexpr FrameProc FRAME_PROC = ChatMenuTargetProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;
    // Runs a choice as a click on the entry does.
    void Choose(uint32_t code) { OnEntryClick(code); }

private:
    void Build();
    void OnEntryHover(uint32_t, bool) override {}
    void OnEntryClick(uint32_t code) override;
    IChatTargetMenuOwner* Owner() const { return static_cast<IChatTargetMenuOwner*>(m_notifyTarget); }
};

ChatMenuTarget* ChatMenuTargetGet(uint32_t frameId);
// Opens the menu as the parent's child of that code (an open one goes
// first), the owner hearing the choice.
uint32_t ChatMenuTargetOpen(uint32_t parentId, uint32_t childCode, IChatTargetMenuOwner* owner);

}  // namespace Ui
