// The chat target menu.

#include "Vara/Ui/Widgets/Chat/ChatMenuTarget.h"

#include "Core/Basics/Assert.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Chat/ChatConst.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Widgets/Chat/ChatInt.h"

namespace Ui {

namespace {

// Fills a popup with one entry per place a message can go and turns a clicked entry's code back
// into a call on the owner that opened it. Build makes the entries once, at creation, so later
// changes to the conversations don't show in an open menu. The code's top bit carries the split
// between static channels and whisper conversations: Build sets it and OnEntryClick tests it, so
// the two must agree. After a choice the popup destroys itself.
constexpr uint32_t TARGET_MENU_CHANNELS = 42;
constexpr uint32_t CHAT_TEXT_WHISPER_ENTRY = 185285;

}  // namespace

void ChatMenuTarget::OnCreate(void*) {
    FrameSetMouseInput(m_frameId, CM_MENU_MOUSE_INPUT);
    Build();
}

void ChatMenuTarget::OnDestroy() { CtlArtForget(m_frameId); }

void ChatMenuTarget::Build() {
    ChatClient::CContext* chat = ChatClientContext();
    // The static channels the client may send on, but 38 and 40; with the
    // guilds as one, no guild slot entries.
    for (uint32_t channel = 0; channel < TARGET_MENU_CHANNELS; ++channel) {
        if (!ConstChatChannelCanClientSend(channel) || channel == 38 || channel == 40)
            continue;
        // Without a chat context the guild channels 18 to 22 stay in the menu, since the merged
        // setting can't be read.
        if (chat && chat->GuildsAsOne() && channel >= 18 && channel <= 22)
            continue;
        TArray<char16_t> label;
        ContextMenuCreateEntry(m_frameId, channel, this, ChatChannelLabel(channel, &label).words, false);
    }
    // The static entries above need no context; the conversations do.
    if (!chat)
        return;
    // Then the whisper conversations open now, each by its partner's name.
    for (unsigned i = 0; i < chat->GetWhisperCount(); ++i) {
        const ChatClient::CChannelWhisper* whisper = chat->GetWhisper(i);
        if (!whisper || !whisper->CanSend() || !ConstChatChannelIsDynamic(whisper->GetChatChannel()))
            continue;
        ASSERTMSG(whisper->GetChatChannel() == CHAT_CHANNEL_WHISPER, "No valid case for switch variable 'EChatChannel'");
        ASSERTMSG(!(whisper->GetId() & CHAT_MENU_FLAG_INSTANCE), "!(id & FLAG_INSTANCE)");
        // An id that already had the bit could not be restored by OnEntryClick's masking, so such
        // a conversation gets no entry.
        if (whisper->GetId() & CHAT_MENU_FLAG_INSTANCE)
            continue;
        const TextCoded text = TextEncodeStrWithParams(
            CHAT_TEXT_WHISPER_ENTRY,
            {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(whisper->GetUserName()))});
        // A conversation with id 5 gets the code 0x80000005, which can't collide with static
        // channel 5.
        ContextMenuCreateEntry(m_frameId, whisper->GetId() | CHAT_MENU_FLAG_INSTANCE, this, text.words, false);
    }
}

void ChatMenuTarget::OnEntryClick(uint32_t code) {
    IChatTargetMenuOwner* owner = Owner();
    ChatClient::CContext* chat = ChatClientContext();
    if (owner && (code & CHAT_MENU_FLAG_INSTANCE)) {
        // The id is looked up again because the conversation may have closed while the menu was
        // open; then the owner hears nothing and the menu still closes.
        if (ChatClient::CChannel* channel = chat ? chat->FindChannel(code & ~CHAT_MENU_FLAG_INSTANCE) : nullptr)
            owner->SetTargetChannelObject(channel);
    } else if (owner && code == CHAT_CHANNEL_WHISPER) {
        owner->StartNewWhisper();
    } else if (owner) {
        owner->SetTargetChannel(code);
    }
    // Stays last, because destroying the frame can end this object too.
    if (FrameIsValid(m_frameId) && !FrameIsDestroying(m_frameId))
        FrameDestroy(m_frameId);
}

void ChatMenuTarget::OnMeasure(FrameMeasureRecord* record) {
    ContextMenuMeasureEntries(m_frameId, record);
    record->nativeSize->x += 2 * CHAT_MENU_TARGET_INSET;
    record->nativeSize->y += 2 * CHAT_MENU_TARGET_INSET;
}

void ChatMenuTarget::OnArrange(FrameArrangeRecord* record) {
    FrameArrangeRecord inner = *record;
    inner.content = Rect2f{record->content.x0 + CHAT_MENU_TARGET_INSET, record->content.y0 + CHAT_MENU_TARGET_INSET,
                           record->content.x1 - CHAT_MENU_TARGET_INSET, record->content.y1 - CHAT_MENU_TARGET_INSET};
    // Too small an area collapses to zero instead of turning inside out: 0 to 3 would become 2 to
    // 1, and ends as 2 to 2.
    if (inner.content.x1 < inner.content.x0)
        inner.content.x1 = inner.content.x0;
    if (inner.content.y1 < inner.content.y0)
        inner.content.y1 = inner.content.y0;
    ContextMenuArrangeEntries(m_frameId, &inner);
}

void ChatMenuTarget::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId == FRAME_MSG_CONTENT)
        ContextMenuDrawBackground(m_frameId, in);
    else if (msgId == FRAME_MSG_UPDATE)
        ContextMenuRefit(m_frameId);
}

void ChatMenuTargetProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<ChatMenuTarget>::Proc(hdr, in, out);
}

ChatMenuTarget* ChatMenuTargetGet(uint32_t frameId) {
    // The class check is what makes the cast valid; the id of another kind of frame gives null.
    return frameId && FrameHasClass(frameId, ChatMenuTargetProc) ? static_cast<ChatMenuTarget*>(FrameGetInstance(frameId))
                                                                 : nullptr;
}

uint32_t ChatMenuTargetOpen(uint32_t parentId, uint32_t childCode, IChatTargetMenuOwner* owner) {
    if (const uint32_t old = FrameGetChild(parentId, childCode))
        FrameDestroy(old);
    CtlCreateParam param{owner, 0};
    return FrameCreate(parentId, CHAT_MENU_TARGET_STYLE | FRAME_STYLE_INSTANCE_PRESET, childCode, ChatMenuTargetProc,
                       &param);
}

}  // namespace Ui
