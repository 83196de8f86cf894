#pragma once
// The STS transport's records: transactions, partial (fragmented) messages,
// the send path's size check, error reports and the message log.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/Hash.h"
#include "Core/Collections/PriQ.h"
#include "Services/StsInetSocket/StsInetSocket.h"

// A reply received ahead of its turn, kept back (a pooled message that owns
// its body).
struct StsInetHeld {
    uint32_t sequence;
    CInetMsg* msg;
    uint32_t bytes;
};

// A message being put together from its fragments. The body grows as pieces
// arrive (never beyond the announced total); missing holds the ranges not
// yet received as pairs [start, end), sorted.
struct StsInetPartial {
    uint32_t id;
    uint32_t sequence;
    CStsInetSocket* socket;  // requests: the link they came on (not referenced)
    uint32_t expiry;
    uint64_t total;
    TArray<char> replyTo;   // zero-terminated, the leading value of "Reply-To"
    TArray<char> protocol;  // zero-terminated, its "protocol" parameter
    TArray<uint8_t> body;
    TArray<uint64_t> missing;
};

// A message written while no link was up, as bytes.
struct StsInetUnsent {
    TArray<uint8_t> bytes;
    StsInetTrans* txn;  // or null for a one-way message
};

struct StsInetTrans {
    uint32_t id = 0;
    THashLink<StsInetTrans> hashLink;
    CPriority priority;
    TPriQ<StsInetTrans, TPriQLessWrapMs>* queue = nullptr;  // the queue it sits in, or null
    uint32_t deadline = 0;
    bool hasDeadline = false;
    bool cancelled = false;
    StsInetTransTable* table = nullptr;  // the table it is in, or null
    unsigned waitingIndex = 0;                       // in the manager's list of live ones
    bool busy = false;  // a reply is being handed over: out of its queue meanwhile
    CStsInetManager* manager = nullptr;
    CStsInetSocket* socket = nullptr;  // referenced
    IStsInetTransNotify* notify = nullptr;  // null once detached
    IStsInetTransNotify* owner = nullptr;   // hears OnRelease
    char request[64] = {};
    uint32_t delivered = 0;
    TArray<StsInetHeld> held;  // by sequence
    uint64_t heldBytes = 0;
    TArray<StsInetPartial*> fragments;
    bool* notifyDelete = nullptr;
    uint64_t notifyThread = 0;
    bool stopping = false;  // the manager's own "Stopping" request
    StsInetUnsent* queued = nullptr;  // waiting in the unsent queue
    uint8_t routeInfo[STS_INET_INFO_BYTES] = {};
    uint8_t txnInfo[STS_INET_INFO_BYTES] = {};
    // The key's texts, zero-terminated; empty arrays for none.
    TArray<char> protocol;
    TArray<char> replyTo;

    StsInetTransKey GetKey() const {
        return {id, 0, protocol.Count() ? protocol.Data() : "", replyTo.Count() ? replyTo.Data() : ""};
    }
};

// The way back for the replies to a peer's request.
struct StsInetRoute {
    uint32_t id = 0;
    THashLink<StsInetRoute> hashLink;
    CPriority priority;
    uint32_t expiry = 0;
    uint32_t replies = 0;  // numbered replies sent
    uint32_t txnId = 0;    // the request's own
    TArray<char> replyTo;  // zero-terminated; empty when none
    TArray<char> protocol;
    uint8_t info[STS_INET_INFO_BYTES] = {};

    uint32_t GetKey() const { return id; }
};

// Makes a table of transactions by id ready.
void StsInetTransTableSetup(StsInetTransTable* table);

enum StsInetOffer : uint32_t {
    STS_INET_OFFER_NOT_FRAGMENT = 0,
    STS_INET_OFFER_STORED = 1,
    STS_INET_OFFER_COMPLETE = 2,
    STS_INET_OFFER_REFUSED = 3,
};

// Puts a received fragment into the table: the partial message for its key
// is found or made. Complete: *outPartial is taken out of the table and
// holds the whole body (the caller frees it). Refused: the error has been
// reported. *bytesGrown gets the growth of the table's buffers, which the
// caller counts against its limit (limit: the most it may still grow).
StsInetOffer StsInetFragmentOffer(CInetMsg* msg, CStsInetSocket* socket, TArray<StsInetPartial*>* table,
                                  uint64_t limit, uint64_t* bytesGrown, StsInetPartial** outPartial,
                                  const char16_t* managerName);
void StsInetPartialFree(StsInetPartial* partial);
// Buffer bytes the partial message holds.
uint64_t StsInetPartialBytes(const StsInetPartial* partial);

// Formats the text into a record of module 9001 with the code and line,
// logs it at severity Error and writes the message log.
void StsInetReportErrorV(CInetMsg* msg, uint32_t code, uint32_t line, const char* format, FmtArgs args);
template <class... A>
void StsInetReportError(CInetMsg* msg, uint32_t code, uint32_t line, const char* format, const A&... args) {
    StsInetReportErrorV(msg, code, line, format, TFmtPack<A...>(args...));
}
// The message log's spacing of written files; 0 turns the spacing off (tests).
void StsInetLogSetInterval(uint32_t ms);
// The folder of the message log files (with a trailing separator): the
// user's data folder unless set (tests).
void StsInetLogSetFolder(const char16_t* folder);

// The observers' passes; each does nothing (and takes no lock) while none
// is registered.
void StsInetObserveWritten(CInetMsgOut* msg, uint32_t optionFlags);
void StsInetObserveOutgoing(CInetMsgOut* msg, uint8_t* routeInfo, uint8_t* txnInfo);
void StsInetObserveBefore(CInetMsg* msg, const char16_t* managerName, uint8_t* routeInfo, uint8_t* txnInfo);
void StsInetObserveAfter(CInetMsg* msg, const char16_t* managerName);
bool StsInetObserveCheck(CInetMsg* msg, const char16_t* managerName);
void StsInetObserveHeldRun(bool before, const char16_t* managerName, uint8_t* routeInfo, uint8_t* txnInfo);

// This host's address as text, with its port when it has one.
void StsInetLocalAddressText(char* out, unsigned chars);

// The size class of a message to send: 0 fine, 1 near the limits, 3 refused.
uint32_t StsInetSizeClass(uint32_t headBytes, uint64_t bodyBytes);
