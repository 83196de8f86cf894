#pragma once
// The interface's error service: the texts players read for the servers' and
// the portal's error records, and the errors of portal transactions. It
// remembers, per pending portal transaction, who phrases a failure (a
// handler, or none for the standard text), and when the portal reports a
// transaction's error it tells its listeners the text. The interface starts
// it with its other services. Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Address.h"
#include "Services/Msg/MsgConn.h"
#include "Services/TagList/TagList.h"
#include "Vara/Portal/Cli/PlCli.h"

namespace Ui {

class IErrorContextNotify {
public:
    // A coded text for the player.
    virtual void OnErrorText(const char16_t* coded) = 0;

protected:
    ~IErrorContextNotify() = default;
};

// Phrases the error of one transaction: a coded text, or null for none.
class IErrorHandler {
public:
    virtual ~IErrorHandler() = default;
    virtual const char16_t* TextFor(const NetErrorInfo& record, TArray<char16_t>* buffer) = 0;
};

// The handler of communication transactions: four codes have a text of their
// own, every other code shows nothing.
class CErrorDefaultHandler final : public IErrorHandler {
public:
    const char16_t* TextFor(const NetErrorInfo& record, TArray<char16_t>* buffer) override;
};

class CErrorContext final : private PortalClient::IContextNotify {
public:
    CErrorContext() = default;
    ~CErrorContext();
    CErrorContext(const CErrorContext&) = delete;
    CErrorContext& operator=(const CErrorContext&) = delete;

    // With the interface: listens to the portal client context.
    void StartUp();
    void ShutDown();
    // The transaction's failure is phrased by the handler, which the
    // context owns from now on. The id must not be 0 nor registered yet.
    void RegisterPortalHandler(uint32_t transactionId, IErrorHandler* handler);
    // The transaction's failure gets the standard text; false (nothing
    // changes) for 0 or an id registered already.
    bool RegisterPortalTransaction(uint32_t transactionId);
    void AddNotify(IErrorContextNotify* notify);
    void RemoveNotify(IErrorContextNotify* notify) { m_notify.Remove(notify); }
    // The portal's result of a transaction.
    void OnTransactionReply(uint32_t transactionId, const NetErrorInfo& reply) override;
    unsigned PendingCount() const { return m_portal.Count(); }

private:
    struct Pending {
        uint32_t transactionId;
        IErrorHandler* handler;
    };
    int Find(uint32_t transactionId) const;
    void Clear();

    TArray<Pending> m_portal;
    TTagList<IErrorContextNotify> m_notify;
    bool m_listening = false;
};

CErrorContext* ErrorContextGet();

// The error identifier players quote: code, the three values and the
// program's id, "%u:%u:%u:%u:%u".
void ErrorIdentifier(const NetErrorInfo& record, char16_t (&out)[32]);
// The message text of an error code. Code 8 names the address when one is
// given (not empty); *hasAddress tells whether the text took it.
uint32_t ErrorCodeTextId(uint32_t code, bool withAddress);
const char16_t* ErrorCodeText(const NetErrorInfo& record, const char16_t* address, bool* hasAddress,
                              TArray<char16_t>* buffer);
// The standard error text: the code's message and the error identifier.
const char16_t* ErrorRecordText(const NetErrorInfo& record, TArray<char16_t>* buffer);
// What a failed operation of the login and portal layers reports: its
// error record, the name it concerns (a server's or a user's), the address
// of the server it asked (all zero for none), the mission's server address
// (for code 7), a suspension's minutes and reason, and a flag.
struct ErrorOperationInfo {
    NetErrorInfo record{};
    const char16_t* name = nullptr;
    NetAddress address;
    NetAddress missionAddress;
    uint32_t minutes = 0;
    uint32_t reason = 0;
    bool flag = false;
};
// The failed operation's text by its kind (10, 12, 14, 21, 25, 35, 37, 88,
// 90, others) with the server addresses it names appended; *record gets the
// info's error record when given.
const char16_t* ErrorOperationText(uint32_t operationKind, const ErrorOperationInfo* info, NetErrorInfo* record,
                                   TArray<char16_t>* buffer);
// The text of an account suspension of the minutes for the reason: timed
// (in whole hours, at least 1) below a year, permanent from a year on.
const char16_t* ErrorSuspensionText(uint32_t minutes, uint32_t reason, TArray<char16_t>* buffer);

// ---- error boxes ----
// A message box under the parent at the child code with the text and the
// error identifier of the record (code 104 asks to retry, without one),
// and an OK button; the box's frame id, 0 when none was made.
uint32_t ErrorShowMessageBox(uint32_t parent, uint32_t childCode, const char16_t* text, const NetErrorInfo& record);
// The same with the code's message.
uint32_t ErrorShowCodeMessageBox(uint32_t parent, uint32_t childCode, const NetErrorInfo& record);
// A portal record's box: codes 25, 29 and 31 name the kind's text.
uint32_t ErrorShowRecordMessageBox(uint32_t parent, uint32_t childCode, const NetErrorInfo& record,
                                   const char16_t* kindText);
// The interface's error display: a record that begins with the servers'
// error record (8 bytes or more) or an error code alone (4 bytes) under the
// parent; codes 0 and 1 (no error, an ending asked for) show nothing, and a
// record too short to read is logged.
void ErrorShowRecord(uint32_t parent, uint32_t childCode, uint32_t kind, const void* record, uint32_t bytes);

}  // namespace Ui
