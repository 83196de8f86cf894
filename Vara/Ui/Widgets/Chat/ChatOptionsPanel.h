#pragma once
// The chat options panel: the popup of the tab bar's options button. It
// edits the chat-wide options in the chat context, which tells every
// listener (the logs rebuild, the input line takes its font) and keeps
// them with the preferences: text size, filter level (not with "yotd"),
// time stamps, channel tags, the extra switch, and the language filter
// (not on a WvW map other than the hub). It reads the options once, when
// it is made.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"

namespace Ui {

enum ChatOptionsPanelChild : uint32_t {
    CHAT_OPTIONS_CHILD_SIZE_LABEL = 0,
    CHAT_OPTIONS_CHILD_SIZE = 1,
    CHAT_OPTIONS_CHILD_FILTER_LABEL = 2,
    CHAT_OPTIONS_CHILD_FILTER = 3,
    CHAT_OPTIONS_CHILD_TIMESTAMPS = 4,
    CHAT_OPTIONS_CHILD_TAGS = 5,
    CHAT_OPTIONS_CHILD_EXTRA = 6,
    CHAT_OPTIONS_CHILD_LANGUAGE = 7,
};
constexpr float CHAT_OPTIONS_MIN_WIDTH = 350;

void ChatOptionsPanelProc(const FrameMsgHeader* hdr, void* in, void* out);

// Whether the current map is a WvW map other than the hub (tests and tools
// set their own; null returns to the mission context's answer).
void ChatOptionsPanelSetMapSource(bool (*wvwNotHub)());

class ChatOptionsPanel final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = ChatOptionsPanelProc;

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;
};

}  // namespace Ui
