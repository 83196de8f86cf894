#pragma once
// The conversation's answers: the list (ConvResponseList) holds one
// ConvResponse per answer the player may give, each with its icon
// (ConvResponseIcon), its text, a vote counter (ConvResponseVote) in
// shared conversations and a hover tooltip (ConvResponseTooltip). An answer
// is locked when it asks for more karma than the conversation makes
// available, and unaffordable when its cost is above the player's wallet;
// neither can be pressed. An answer whose icon, kind or cost type lies
// outside what the conversation knows is shown without icon and cannot be
// pressed either (logged).
//
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Widgets/Conversation/ConvInt.h"
#include "Vara/World/Development/DevContext.h"

namespace Ui {

enum ConvResponseListMsg : uint32_t {
    CONV_LIST_MSG_ADD = 77,       // in: const ConvResponseInfo*
    CONV_LIST_MSG_LOCK_ALL = 78,  // the player only watches
    CONV_LIST_MSG_REPORT = 79,    // in: const ConvResponseInfo*, the answer that reports its place
    CONV_LIST_MSG_WIPE = 80,      // in: const float[2], wipe-in and wipe-out
    CONV_LIST_MSG_SELECTED = 81,  // in: const uint32_t*, the answer the server selected
    CONV_LIST_MSG_VOTES = 82,     // in: const uint32_t[2], answer and votes
};
enum ConvResponseMsg : uint32_t {
    CONV_RESPONSE_MSG_REPORT = 77,  // in: const ConvResponseInfo*
    CONV_RESPONSE_MSG_HOVER = 78,   // in: the flag as the value
    CONV_RESPONSE_MSG_RESET = 79,
    CONV_RESPONSE_MSG_CHOOSE = 80,
    CONV_RESPONSE_MSG_SET = 81,     // in: const ConvResponseInfo*
    CONV_RESPONSE_MSG_VOTES = 82,   // in: const uint32_t*
    CONV_RESPONSE_MSG_TAKEN = 83,
};
enum ConvResponseIconMsg : uint32_t {
    CONV_ICON_MSG_ENABLE = 77,  // in: the flag as the value
    CONV_ICON_MSG_SET = 78,     // in: the icon as the value
    CONV_ICON_MSG_KARMA = 79,   // in: the flag as the value
};
enum ConvResponseVoteMsg : uint32_t {
    CONV_VOTE_MSG_GET = 77,  // out: uint32_t*
    CONV_VOTE_MSG_SET = 78,  // in: the votes as the value
};
// Notifications: the list's to the window and an answer's to the list.
enum ConvResponseNotify : uint32_t {
    CONV_NOTIFY_END = 3,     // the list's: end the conversation
    CONV_NOTIFY_CHOSEN = 4,  // data: the chosen answer's ConvResponseInfo
    CONV_NOTIFY_PLACE = 5,   // data: an answer's ConvResponseInfo with its frame
    CONV_RESPONSE_NOTIFY_CHOSEN = 3,
    CONV_RESPONSE_NOTIFY_PLACE = 4,
};

constexpr uint32_t CONV_LIST_CHILD_BACKGROUND = 0;
constexpr uint32_t CONV_RESPONSE_CHILD_ICON = 0, CONV_RESPONSE_CHILD_VOTE = 1, CONV_RESPONSE_CHILD_TEXT = 2,
                   CONV_RESPONSE_CHILD_TOOLTIP = 3, CONV_RESPONSE_CHILD_ATTENTION = 4;
constexpr uint32_t CONV_RESPONSE_PRESSED_ART = 197440, CONV_RESPONSE_HOVER_ART = 197441;
constexpr uint32_t CONV_KARMA_MARKER_ART = 196288;
constexpr uint32_t CONV_TEXT_COLOR = 0xFFFFFFFF, CONV_TEXT_GREY = 0xFFAAAAAA, CONV_TEXT_HOVER = 0xFFFFE696;
constexpr float CONV_LIST_WIDTH_MAX = 512, CONV_LIST_INSET = 15, CONV_LIST_TOP = 30;

// The list's child code of an answer id: id + 1 for 0-9999, id + 20002
// (mod 2^32) for -10000..-1; 0 for any other id (no answer is made).
uint32_t ConvResponseChildCode(uint32_t id);

void ConvResponseListProc(const FrameMsgHeader* hdr, void* in, void* out);
void ConvResponseProc(const FrameMsgHeader* hdr, void* in, void* out);
void ConvResponseIconProc(const FrameMsgHeader* hdr, void* in, void* out);
void ConvResponseVoteProc(const FrameMsgHeader* hdr, void* in, void* out);
// Create parameter: const ConvResponseTooltipParams*.
void ConvResponseTooltipProc(const FrameMsgHeader* hdr, void* in, void* out);

struct ConvResponseTooltipParams {
    const char16_t* text;  // coded, or null
    uint32_t karma;
    uint32_t kind;
};

// The focus starts on the first answer while development flag 10 is set
// (followed as it changes), else on none.
class ConvResponseList final : public CtlInstanceBase, private Development::IContextNotify {
public:
    int32_t GetFocusIndex() const { return m_focus; }
    float GetAnswerOpacity() const { return m_opacity; }
    // The answer frames in child order.
    unsigned Answers(uint32_t* frames, unsigned most) const;

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void OnFlagChanged(uint32_t flag, bool value) override;
    void Add(const ConvResponseInfo& info);
    void Renumber();
    void Wipe(float in, float out);

    float m_wipeIn = 0, m_wipeOut = 0, m_opacity = 0;
    int32_t m_focus = -1;
};

class ConvResponse final : public CtlInstanceBase {
public:
    uint32_t GetId() const { return m_info.id; }
    const ConvResponseInfo& GetInfo() const { return m_info; }
    bool IsLocked() const { return m_locked; }
    bool IsAffordable() const { return m_affordable; }
    bool IsValid() const { return m_valid; }
    bool IsPressed() const { return m_pressed; }
    bool IsHovered() const { return m_hovered; }
    bool IsChosen() const { return m_chosen; }
    bool CanPress() const { return m_valid && !m_locked && m_affordable; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Set(const ConvResponseInfo& info);
    void Hover(bool on);
    void Choose();
    void Reset();
    uint32_t TextColor() const;

    ConvResponseInfo m_info{nullptr, 0, nullptr, 0, CONV_ICON_NONE, 0, 0, CONV_KIND_NONE, CONV_CATEGORY_PLAIN,
                            0, CONV_COST_NONE, 0, CONV_ROLE_NONE};
    bool m_locked = false, m_affordable = true, m_valid = true;
    bool m_pressed = false, m_hovered = false, m_chosen = false;
};

class ConvResponseIcon final : public CtlInstanceBase {
public:
    uint32_t GetIcon() const { return m_icon; }
    bool IsEnabled() const { return m_enabled; }
    bool HasKarmaMarker() const { return m_karma; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    uint32_t m_icon = CONV_ICON_NONE;
    bool m_enabled = true, m_karma = false;
};

class ConvResponseVote final : public CtlInstanceBase {
public:
    uint32_t GetVotes() const { return m_votes; }
    void SetVotes(uint32_t votes);

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;

private:
    uint32_t m_votes = 0;
};

class ConvResponseTooltip final : public CtlInstanceBase {
public:
    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
};

}  // namespace Ui
