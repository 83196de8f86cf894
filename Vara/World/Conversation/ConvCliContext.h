#pragma once
// The NPC conversations the game server opens with the player: at most one
// current conversation, and at most one pending that waits until the
// interface has closed the previous window (ActivatePending). The server's
// conversation messages (module 13) change the conversations; the player's
// choice (177) and every end of a conversation (178) go back. One context
// per client context thread, in property slot 28.
//
//   548, 549 an option of a page     550 a conversation starts
//   551 the NPC's line               552 a page
//   553 the page is finished         554 a conversation ends
//   555 an option's update value     556 the selected value

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Vara/World/Conversation/ConvCliConversation.h"
#include "Vara/World/Frame/WldContext.h"

namespace ConvClient {

constexpr uint32_t CONV_MSG_MODULE = 13;

class IContextNotify {
public:
    virtual void OnConversationStarted(CConversation*) {}
    virtual void OnConversationEnded(CConversation*) {}

protected:
    ~IContextNotify() = default;
};

class CContext {
public:
    CContext() = default;
    // Ends the current and the pending conversation, telling the server.
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // Makes the pending conversation current (the current one ends first).
    void ActivatePending();
    // A new conversation: pending while another is current (which ends),
    // else current at once. The caller gets a reference of its own.
    CConversation* StartConversation(uint32_t speaker, uint32_t page, uint32_t id, uint32_t kind,
                                     const char16_t* title);
    // Ends the current or else the pending conversation of the id.
    void EndConversation(uint32_t id);
    CConversation* GetCurrentConversation() const { return m_current; }
    bool HasCurrentConversation() const { return m_current != nullptr; }
    CConversation* GetPendingConversation() const { return m_pending; }
    // The current or pending conversation of the id with a reference
    // added, or null.
    CConversation* FindConversation(uint32_t id) const;
    // Adding a listener twice is the caller's mistake (an assertion).
    void AddListener(IContextNotify* notify);
    void RemoveListener(IContextNotify* notify);
    void EndAll();

private:
    void EndWithNotice(CConversation** slot);

    CConversation* m_current = nullptr;
    CConversation* m_pending = nullptr;
    TArray<IContextNotify*> m_listeners{64};
};

}  // namespace ConvClient

constexpr unsigned PROP_SLOT_CONVERSATION_CLIENT = 28;
using CConvContextSlot = TWorldContextSlot<ConvClient::CContext, PROP_SLOT_CONVERSATION_CLIENT>;
inline ConvClient::CContext* ConvCliContextGet() { return CConvContextSlot::Get(); }

bool ConvSendSelect(uint32_t conversationId, uint32_t value);  // 177
bool ConvSendEnd(uint32_t conversationId);                     // 178

void ConvCliContextStartup();
void ConvCliMsgStartup();
