// The conversation context and its messages.

#include "Vara/World/Conversation/ConvCliContext.h"

#include "Core/Basics/Assert.h"
#include "Vara/World/Frame/WldMsg.h"
#include "Vara/World/Mission/MsCliRequest.h"

namespace ConvClient {

// Holds up to two conversations, a current and a pending one, and turns the server's messages into
// calls on them. Each message has a packed record, a field definition and a receive function, tied
// together in one table that is registered at startup. A receive function finds its conversation
// by id, drops what belongs to another page where the page matters, and passes the values on.
// Starting, activating and ending go through the context, whose slots each own one reference.
// Every end takes the same path, which tells the listeners and the server before that reference is
// given up.
CContext::~CContext() { EndAll(); }

// Does nothing for an empty slot. The slot is cleared before anyone is told, so a listener that
// calls back into the context no longer finds this conversation there and cannot end it a second
// time.
void CContext::EndWithNotice(CConversation** slot) {
    CConversation* conversation = *slot;
    if (!conversation)
        return;
    *slot = nullptr;
    // The conversation's own listeners hear of the end first, then the server, then the context's
    // listeners.
    conversation->NotifyClosing();
    ConvSendEnd(conversation->GetId());
    // A copy is walked, because a listener may add or remove itself while it is told, and removal
    // reorders the list.
    TArray<IContextNotify*> listeners = m_listeners;
    for (unsigned i = 0; i < listeners.Count(); ++i)
        listeners[i]->OnConversationEnded(conversation);
    // The slot's reference goes last, since the calls above still use the pointer. This may free
    // the conversation.
    conversation->Release();
}

// Without a pending conversation the current one is left alone. Otherwise the slot's reference
// moves along with the pointer from pending to current, so the count does not change.
void CContext::ActivatePending() {
    if (!m_pending)
        return;
    EndWithNotice(&m_current);
    m_current = m_pending;
    m_pending = nullptr;
    CConversation* current = m_current;
    current->AddRef();  // held while the listeners are told
    TArray<IContextNotify*> listeners = m_listeners;
    for (unsigned i = 0; i < listeners.Count(); ++i)
        listeners[i]->OnConversationStarted(current);
    // A page may have finished while the conversation was still pending. Listeners that attached
    // during OnConversationStarted missed that notice, so it is given again here.
    current->AnnounceFinishedPage();
    current->Release();
}

// With 5 current and 6 pending, starting 7 ends 6, then 5, and leaves 7 pending until
// ActivatePending is called. With nothing current, 7 becomes current at once.
CConversation* CContext::StartConversation(uint32_t speaker, uint32_t page, uint32_t id, uint32_t kind,
                                           const char16_t* title) {
    auto* conversation = MemNew<CConversation>(WldMemCategory(), speaker, page, id, kind, title);
    // A new conversation has a count of 0; this first reference belongs to the pending slot.
    conversation->AddRef();
    // The previous pending conversation must end before its slot is overwritten, or its reference
    // would be lost and the server not told. It ends without having been announced as started.
    EndWithNotice(&m_pending);
    m_pending = conversation;
    if (m_current)
        EndWithNotice(&m_current);
    else
        ActivatePending();
    // The second reference is the caller's, who must release it.
    conversation->AddRef();
    return conversation;
}

// Ends at most one conversation, looking at the current one first. An id that matches neither is
// ignored.
void CContext::EndConversation(uint32_t id) {
    if (m_current && m_current->GetId() == id)
        EndWithNotice(&m_current);
    else if (m_pending && m_pending->GetId() == id)
        EndWithNotice(&m_pending);
}

CConversation* CContext::FindConversation(uint32_t id) const {
    CConversation* found = m_current && m_current->GetId() == id   ? m_current
                           : m_pending && m_pending->GetId() == id ? m_pending
                                                                   : nullptr;
    if (found)
        found->AddRef();
    return found;
}

void CContext::AddListener(IContextNotify* notify) {
    for (unsigned i = 0; i < m_listeners.Count(); ++i) {
        ASSERTMSG(m_listeners[i] != notify, "m_notifyArray[index] != notify");
        if (m_listeners[i] == notify)
            return;
    }
    m_listeners.Add(notify);
}

// The last listener takes the place of the removed one, so the order of the list is not kept. An
// unknown listener changes nothing.
void CContext::RemoveListener(IContextNotify* notify) {
    for (unsigned i = 0; i < m_listeners.Count(); ++i)
        if (m_listeners[i] == notify) {
            m_listeners[i] = m_listeners[m_listeners.Count() - 1];
            m_listeners.SetCount(m_listeners.Count() - 1);
            return;
        }
}

// The pending conversation is ended directly and is not made current first.
void CContext::EndAll() {
    EndWithNotice(&m_current);
    EndWithNotice(&m_pending);
}

}  // namespace ConvClient

// ---- Messages ----

namespace {

using ConvClient::CConversation;

#pragma pack(push, 1)
// Members stand in the order of the message's field definition, and packing leaves no gaps between
// them: this request is 2 + 4 + 4 = 10 bytes. Changing a member means changing the definition too.
struct ConvMsgCli177 {
    uint16_t msgId;
    uint32_t id;
    uint32_t value;
};
struct ConvMsgCli178 {
    uint16_t msgId;
    uint32_t id;
};
struct ConvMsg548 {
    uint16_t msgId;
    uint32_t id, page, optionId, contentId, fifth, sixth, seventh;
    uint8_t byte;
    const char16_t* text;
};
struct ConvMsg549 {
    uint16_t msgId;
    uint32_t id, page, optionId, contentId, fifth;
    uint8_t flag;
    const char16_t* text;
};
struct ConvMsg550 {
    uint16_t msgId;
    uint32_t speaker, id, page;
    uint8_t kind;
    const char16_t* title;
};
struct ConvMsg551 {
    uint16_t msgId;
    uint32_t id, page, value, speechValue, b, c;
    const char16_t* text;
};
// The two unused members are not read by Recv552, but they hold the places of fields in the
// definition; without them the later members would sit at wrong offsets.
struct ConvMsg552 {
    uint16_t msgId;
    uint32_t id, page, timer;
    uint32_t unused1;
    uint8_t value1;
    uint32_t flags, value2, value3, value4;
    uint8_t value5;
    uint32_t unused2;
    uint32_t value6;
    const char16_t* text;
    const char16_t* text2;
    const char16_t* text3;
};
struct ConvMsg553 {
    uint16_t msgId;
    uint32_t id, page;
};
struct ConvMsg554 {
    uint16_t msgId;
    uint32_t id;
};
struct ConvMsg555 {
    uint16_t msgId;
    uint32_t id, page, optionId, value;
};
struct ConvMsg556 {
    uint16_t msgId;
    uint32_t id, page, value;
};
#pragma pack(pop)

constexpr MsgFieldDef CONV_P = MsgField(MP_DWORD_PACKED);
constexpr MsgFieldDef CONV_B = MsgField(MP_BYTE);
constexpr MsgFieldDef CONV_D = MsgField(MP_DWORD);
// The limits count characters without the terminator, hence the extra one: 512 characters need
// room for 513.
constexpr MsgFieldDef CONV_TEXT = MsgField(MP_STRING, ConvClient::CONV_TEXT_CHARS + 1);
constexpr MsgFieldDef CONV_TEXT2 = MsgField(MP_STRING, ConvClient::CONV_TEXT2_CHARS + 1);
constexpr MsgFieldDef CONV_TEXT3 = MsgField(MP_STRING, ConvClient::CONV_TEXT3_CHARS + 1);
constexpr MsgFieldDef CONV_TITLE = MsgField(MP_STRING, ConvClient::CONV_TITLE_CHARS + 1);

constinit MsgFieldDef s_req177[] = {MsgId(177), CONV_P, CONV_P, MsgEnd()};
constinit MsgFieldDef s_req178[] = {MsgId(178), CONV_P, MsgEnd()};
MsgFieldDef* const CONV_REQUESTS[] = {s_req177, s_req178};

// One entry per record member, in the same order, from the message id to the text. MsgEnd closes
// the list and has no member.
constinit MsgFieldDef s_def548[] = {MsgId(548), CONV_P, CONV_P, CONV_P, CONV_P, CONV_P, CONV_P, CONV_P, CONV_B, CONV_TEXT, MsgEnd()};
constinit MsgFieldDef s_def549[] = {MsgId(549), CONV_P, CONV_P, CONV_P, CONV_P, CONV_P, CONV_B, CONV_TEXT, MsgEnd()};
constinit MsgFieldDef s_def550[] = {MsgId(550), CONV_P, CONV_P, CONV_P, CONV_B, CONV_TITLE, MsgEnd()};
constinit MsgFieldDef s_def551[] = {MsgId(551), CONV_P, CONV_P, CONV_P, CONV_P, CONV_P, CONV_P, CONV_TEXT, MsgEnd()};
constinit MsgFieldDef s_def552[] = {MsgId(552), CONV_P, CONV_P, CONV_P, CONV_D, CONV_B, CONV_P, CONV_P, CONV_P, CONV_P, CONV_B, CONV_P, CONV_P, CONV_TEXT, CONV_TEXT2, CONV_TEXT3, MsgEnd()};
constinit MsgFieldDef s_def553[] = {MsgId(553), CONV_P, CONV_P, MsgEnd()};
constinit MsgFieldDef s_def554[] = {MsgId(554), CONV_P, MsgEnd()};
constinit MsgFieldDef s_def555[] = {MsgId(555), CONV_P, CONV_P, CONV_P, CONV_P, MsgEnd()};
constinit MsgFieldDef s_def556[] = {MsgId(556), CONV_P, CONV_P, CONV_P, MsgEnd()};

// The conversation of the id with a reference that goes with the scope; a
// message for none is accepted and ignored.
class CConvFound {
public:
    // Without a context or a matching conversation the pointer stays null, so test the object
    // before using the arrow.
    explicit CConvFound(uint32_t id) {
        if (ConvClient::CContext* context = ConvCliContextGet())
            m_conversation = context->FindConversation(id);
    }
    // The reference keeps the conversation alive to the end of the receive function, even if a
    // listener ends it meanwhile.
    ~CConvFound() {
        if (m_conversation)
            m_conversation->Release();
    }
    // A copy would release the same reference twice.
    CConvFound(const CConvFound&) = delete;
    CConvFound& operator=(const CConvFound&) = delete;
    CConversation* operator->() const { return m_conversation; }
    explicit operator bool() const { return m_conversation != nullptr; }

private:
    CConversation* m_conversation = nullptr;
};

// An option for a page other than the one shown is dropped, so a late message cannot add to the
// wrong page.
void Recv548(const void* record) {
    const auto* msg = static_cast<const ConvMsg548*>(record);
    CConvFound conversation(msg->id);
    if (!conversation || conversation->GetPage() != msg->page)
        return;
    ConvClient::ConvOptionValues values;
    values.optionId = msg->optionId;
    values.contentId = msg->contentId;
    // The record's order differs from the option's: the sixth value becomes value7, the seventh
    // value5 and the fifth value9.
    values.value7 = msg->sixth;
    values.value5 = msg->seventh;
    values.value8 = msg->byte;
    values.value1 = 0;
    values.value2 = 2;
    values.value9 = msg->fifth;
    values.text = msg->text;
    conversation->AddOption(values);
}

void Recv549(const void* record) {
    const auto* msg = static_cast<const ConvMsg549*>(record);
    CConvFound conversation(msg->id);
    if (!conversation || conversation->GetPage() != msg->page)
        return;
    ConvClient::ConvOptionValues values;
    values.optionId = msg->optionId;
    values.contentId = msg->contentId;
    values.value7 = 0;
    values.value5 = 9;
    values.value8 = 10;
    // With the flag set, the option takes values 4 and 5 of the page, so the page message has to
    // come first. Before it, the page's defaults of 0 and 2 give the same result as a clear flag.
    values.value1 = msg->flag ? conversation->GetPageValue4() : 0;
    values.value2 = msg->flag ? conversation->GetPageValue5() : 2;
    values.value9 = msg->fifth;
    values.text = msg->text;
    conversation->AddOption(values);
}

void Recv550(const void* record) {
    const auto* msg = static_cast<const ConvMsg550*>(record);
    ConvClient::CContext* context = ConvCliContextGet();
    if (!WLD_MSG_CHECK(context, msg->msgId, "context"))
        return;
    // The context's slot keeps the conversation, so the caller's reference is given back at once.
    context->StartConversation(msg->speaker, msg->page, msg->id, msg->kind, msg->title)->Release();
}

void Recv551(const void* record) {
    const auto* msg = static_cast<const ConvMsg551*>(record);
    CConvFound conversation(msg->id);
    if (conversation && conversation->GetPage() == msg->page)
        conversation->SetSpeech(msg->value, msg->speechValue, msg->b, msg->c, msg->text);
}

// Has no page check, since this message is what changes the page. The text pointers are only lent
// to SetPage, which copies the characters it keeps.
void Recv552(const void* record) {
    const auto* msg = static_cast<const ConvMsg552*>(record);
    CConvFound conversation(msg->id);
    if (!conversation)
        return;
    ConvClient::ConvPage page;
    page.page = msg->page;
    page.timer = msg->timer;
    page.value1 = msg->value1;
    page.flags = msg->flags;
    page.value2 = msg->value2;
    page.value3 = msg->value3;
    page.value4 = msg->value4;
    page.value5 = msg->value5;
    page.value6 = msg->value6;
    page.text = msg->text;
    page.text2 = msg->text2;
    page.text3 = msg->text3;
    conversation->SetPage(page);
}

// The page number is compared in FinishPage itself.
void Recv553(const void* record) {
    const auto* msg = static_cast<const ConvMsg553*>(record);
    CConvFound conversation(msg->id);
    if (conversation)
        conversation->FinishPage(msg->page);
}

// Ending by the server's message takes the common path too, so the end request is still sent back.
void Recv554(const void* record) {
    const auto* msg = static_cast<const ConvMsg554*>(record);
    if (ConvClient::CContext* context = ConvCliContextGet())
        context->EndConversation(msg->id);
}

void Recv555(const void* record) {
    const auto* msg = static_cast<const ConvMsg555*>(record);
    CConvFound conversation(msg->id);
    if (conversation && conversation->GetPage() == msg->page)
        conversation->UpdateOption(msg->optionId, msg->value);
}

void Recv556(const void* record) {
    const auto* msg = static_cast<const ConvMsg556*>(record);
    CConvFound conversation(msg->id);
    // The value is signed from here on: 0xFFFFFFFF becomes -1, which is also the value a new page
    // starts with.
    if (conversation && conversation->GetPage() == msg->page)
        conversation->SetSelected(static_cast<int32_t>(msg->value));
}

// Each row joins id, definition, record size and receive function; all four must belong to the
// same message, because the receive function casts the record without checking it.
constexpr WldMsgEntry CONV_MESSAGES[] = {
    {548, s_def548, sizeof(ConvMsg548), &Recv548}, {549, s_def549, sizeof(ConvMsg549), &Recv549},
    {550, s_def550, sizeof(ConvMsg550), &Recv550}, {551, s_def551, sizeof(ConvMsg551), &Recv551},
    {552, s_def552, sizeof(ConvMsg552), &Recv552}, {553, s_def553, sizeof(ConvMsg553), &Recv553},
    {554, s_def554, sizeof(ConvMsg554), &Recv554}, {555, s_def555, sizeof(ConvMsg555), &Recv555},
    {556, s_def556, sizeof(ConvMsg556), &Recv556},
};

}  // namespace

bool ConvSendSelect(uint32_t conversationId, uint32_t value) {
    return MissionCliSend(ConvMsgCli177{177, conversationId, value});
}

bool ConvSendEnd(uint32_t conversationId) { return MissionCliSend(ConvMsgCli178{178, conversationId}); }

void ConvCliContextStartup() { CConvContextSlot::Register(); }

void ConvCliMsgStartup() {
    WldMsgRegister(ConvClient::CONV_MSG_MODULE, CONV_MESSAGES, sizeof CONV_MESSAGES / sizeof *CONV_MESSAGES,
                   CONV_REQUESTS, sizeof CONV_REQUESTS / sizeof *CONV_REQUESTS);
}
