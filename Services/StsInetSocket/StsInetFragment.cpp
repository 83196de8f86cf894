// Putting fragmented messages together again, and the size classes of the
// send path.

#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Services/InetMsg/InetMsg.h"
#include "Services/StsInetSocket/StsInetInt.h"

namespace {

// Puts messages that arrive in pieces together again and sorts messages to be sent into size
// classes. StsInetFragmentOffer reads a piece's byte range and identity, finds or makes the
// StsInetPartial in the caller's table, copies the bytes into place and cuts their range out of
// the missing list; an empty list means the message is whole. The table belongs to the caller, who
// also keeps the byte count from what bytesGrown reports. FragmentRangeOf has to accept a range
// before FragmentCut may cut it.
uint32_t FragmentSizeClass(uint64_t bytes, uint64_t warn, uint64_t refuse) {
    if (bytes >= refuse)
        return 3;
    return bytes >= warn ? 1 : 0;
}

// The id of a fragment: its transaction id, else its "X-Sequence".
uint32_t FragmentId(const CInetMsg* msg) {
    // A result of 0 means no id at all, and StsInetFragmentOffer refuses such a piece; a sequence
    // header that reads as 0 is treated the same way.
    if (const uint32_t id = msg->GetTxnId())
        return id;
    const char* sequence = msg->GetHeaderValue(INET_X_SEQUENCE);
    return sequence ? StrToUnsigned(sequence, nullptr, 0) : 0;
}

// The pieces of one message share its key, matched as replies are matched
// to their transactions, and its link.
StsInetPartial* FragmentFind(TArray<StsInetPartial*>* table, const StsInetTransKey& key, const CStsInetSocket* socket) {
    for (StsInetPartial* partial : *table) {
        const StsInetTransKey stored = {partial->id, partial->sequence, partial->protocol.Data(),
                                        partial->replyTo.Data()};
        // Pieces of replies are offered with a null socket and their own transaction's table, so
        // the socket comparison separates only the requests of different links.
        if (partial->socket == socket && StsInetTransKeyTraits::Equal(stored, key))
            return partial;
    }
    return nullptr;
}

void FragmentCopyText(TArray<char>* out, const char* text) {
    out->Assign(text, StrLen(text) + 1);
}

// The index of the missing range that holds [first, end), or -1.
int FragmentRangeOf(const TArray<uint64_t>& missing, uint64_t first, uint64_t end) {
    // Ranges are sorted and apart: the first whose end lies beyond first.
    unsigned low = 0;
    // With missing {0,100, 200,300}, the piece [200,250) skips the first pair, since 100 <= 200,
    // and gives index 1. The piece [50,250) stops at pair 0, whose end 100 lies before 250, and
    // gives -1 because part of it has already arrived.
    unsigned high = missing.Count() / 2;
    while (low < high) {
        const unsigned middle = (low + high) / 2;
        if (missing[middle * 2 + 1] <= first)
            low = middle + 1;
        else
            high = middle;
    }
    if (low == missing.Count() / 2)
        return -1;
    if (missing[low * 2] > first || missing[low * 2 + 1] < end)
        return -1;
    return static_cast<int>(low);
}

// Takes [first, end) out of one missing pair, which must contain it whole. Cutting [100,200) from
// {0,300} leaves {0,100, 200,300}; a cut at one edge only moves that edge, and an exact fit
// removes the pair.
void FragmentCut(TArray<uint64_t>* missing, unsigned range, uint64_t first, uint64_t end) {
    const uint64_t start = (*missing)[range * 2];
    const uint64_t stop = (*missing)[range * 2 + 1];
    const bool before = start < first;
    const bool after = end < stop;
    if (before && after) {
        (*missing)[range * 2 + 1] = first;
        missing->InsertAt(range * 2 + 2) = end;
        missing->InsertAt(range * 2 + 3) = stop;
    } else if (before) {
        (*missing)[range * 2 + 1] = first;
    } else if (after) {
        (*missing)[range * 2] = end;
    } else {
        // The higher index goes first, so that the lower one still names the pair's start.
        missing->RemoveAt(range * 2 + 1);
        missing->RemoveAt(range * 2);
    }
}

}  // namespace

uint32_t StsInetSizeClass(uint32_t headBytes, uint64_t bodyBytes) {
    // The classes are 0, 1 and 3, so OR gives the worse of the two: 1 | 3 is 3. Bit 2 is set only
    // for a refused size, which is what SendRequestWanted tests.
    return FragmentSizeClass(headBytes, STS_INET_HEAD_WARN, STS_INET_HEAD_REFUSE) |
           FragmentSizeClass(bodyBytes, STS_INET_BODY_WARN, STS_INET_BODY_REFUSE);
}

void StsInetPartialFree(StsInetPartial* partial) { MemDelete(partial); }

uint64_t StsInetPartialBytes(const StsInetPartial* partial) { return partial->body.Count(); }

StsInetOffer StsInetFragmentOffer(CInetMsg* msg, CStsInetSocket* socket, TArray<StsInetPartial*>* table,
                                  uint64_t limit, uint64_t* bytesGrown, StsInetPartial** outPartial,
                                  const char16_t* managerName) {
    *bytesGrown = 0;
    *outPartial = nullptr;
    const char* rangeText = msg->GetHeaderValue(INET_CONTENT_RANGE);
    if (!rangeText)
        return STS_INET_OFFER_NOT_FRAGMENT;
    uint64_t first;
    uint64_t last;
    uint64_t total;
    // Both ends are inclusive: bytes 100 to 199 of 300 need a body of exactly 100. Since last
    // stays below total, last + 1 cannot overflow further down, and total is at least 1.
    if (!InetParseContentRange(rangeText, &first, &last, &total) || last < first || last >= total ||
        msg->GetBodyLength() != last - first + 1) {
        StsInetReportError(msg, STS_INET_ERROR_PROTOCOL, __LINE__, "StsInetSocket: invalid content range, {%s/%s}",
                           msg->GetService(), msg->GetCommand());
        return STS_INET_OFFER_REFUSED;
    }
    const uint32_t id = FragmentId(msg);
    if (!id) {
        StsInetReportError(msg, STS_INET_ERROR_PROTOCOL, __LINE__,
                           "StsInetSocket: message fragment without txnId or sequence, {%s/%s}", msg->GetService(),
                           msg->GetCommand());
        return STS_INET_OFFER_REFUSED;
    }
    // Keyed by the reply address and its protocol (empty without one).
    const InetHeaderEntry* replyToEntry = msg->FindHeader(INET_REPLY_TO);
    const InetHeaderValue* replyToValue = replyToEntry ? replyToEntry->first : nullptr;
    const char* replyTo = replyToValue ? msg->GetParam(replyToValue, nullptr) : nullptr;
    const char* protocol = replyToValue ? msg->GetParam(replyToValue, "protocol") : nullptr;
    const StsInetTransKey key = {id, msg->GetReplySeq(), protocol ? protocol : "", replyTo ? replyTo : ""};
    StsInetPartial* partial = FragmentFind(table, key, socket);
    const bool made = partial == nullptr;
    const char* refusal = nullptr;
    if (made) {
        if (total > STS_INET_FRAGMENT_TOTAL_MAX) {
            refusal = "total too large";
        } else {
            partial = MemNew<StsInetPartial>(MemCategoryGetNetworking());
            partial->id = id;
            partial->sequence = msg->GetReplySeq();
            partial->socket = socket;
            // Set once, when the first piece arrives; later pieces do not extend it.
            partial->expiry = TimeGetMs() + STS_INET_PARTIAL_MS;
            partial->total = total;
            FragmentCopyText(&partial->replyTo, key.replyTo);
            FragmentCopyText(&partial->protocol, key.protocol);
            partial->missing.Add(0);
            partial->missing.Add(total);
        }
    } else if (partial->total != total) {
        refusal = "total changed";
    }
    int range = -1;
    if (!refusal) {
        // The piece must lie wholly inside one missing range, so received bytes are never
        // overwritten by a second copy.
        range = FragmentRangeOf(partial->missing, first, last + 1);
        if (range < 0)
            refusal = "repeated or overlapping piece";
    }
    // The buffer grows to the end of the furthest piece, within the caller's
    // limit, instead of trusting the announced total up front.
    if (!refusal && last + 1 > partial->body.Count()) {
        *bytesGrown = last + 1 - partial->body.Count();
        if (*bytesGrown > limit) {
            *bytesGrown = 0;
            refusal = "over the limit of partial messages";
        }
    }
    if (refusal) {
        // Only a partial made by this call is freed. One that was in the table before stays there
        // with its earlier pieces, still owned by the table.
        if (made && partial)
            StsInetPartialFree(partial);
        StsInetReportError(msg, STS_INET_ERROR_PROTOCOL, __LINE__, "StsInetSocket: bad fragment, {%s/%s}, %S, %s",
                           msg->GetService(), msg->GetCommand(), managerName, refusal);
        return STS_INET_OFFER_REFUSED;
    }
    // Pieces may come out of order, so the buffer can hold gaps: with bytes 200 to 299 first it
    // grows to 300 at once, and the missing list tells which part is not filled yet.
    if (*bytesGrown)
        partial->body.SetCount(static_cast<unsigned>(last + 1));
    std::memcpy(partial->body.Data() + first, msg->GetBody(), msg->GetBodyLength());
    FragmentCut(&partial->missing, static_cast<unsigned>(range), first, last + 1);
    if (partial->missing.Count()) {
        if (made)
            table->Add(partial);
        return STS_INET_OFFER_STORED;
    }
    // A partial made in this call was never added to the table, as happens when one piece covers
    // the whole message.
    if (!made) {
        for (unsigned i = 0; i < table->Count(); ++i) {
            if ((*table)[i] == partial) {
                table->RemoveAt(i);
                break;
            }
        }
    }
    *outPartial = partial;
    return STS_INET_OFFER_COMPLETE;
}
