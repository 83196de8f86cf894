// The reply adapter: which answers a transaction's owner takes as messages,
// which as errors, and which are a broken reply set.

#include "Core/Basics/Assert.h"
#include "Services/InetMsg/InetMsg.h"
#include "Services/StsInetSocket/StsInetSocket.h"

// Each result is checked against the accept flags and the reply's mark and sequence, then handed
// on exactly once, as a message or as an error. OnResult collects a refusal text and replaces a
// mismatched answer with an invalid-reply error. The two base handlers just assert, so an owner
// overrides those its results can reach.
void CStsInetReplyAdapter::OnTransMessage(CInetMsg*) { ASSERTMSG(false, "OnTransMessage not implemented"); }

void CStsInetReplyAdapter::OnTransError(const StsError&) { ASSERTMSG(false, "OnTransError not implemented"); }

void CStsInetReplyAdapter::OnResult(const StsError& error, CInetMsg* msg) {
    const char* refusal = nullptr;
    // Several checks share a text, so the line number tells which one refused.
    uint32_t line = 0;
    if (!msg) {
        // Code 0 without a message also passes when error.server is zero, even if
        // STS_INET_ACCEPT_RESULT is not set.
        if (error.code == STS_INET_RESULT_MORE) {
            refusal = "invalid one/many reply";
            line = __LINE__;
        } else if (error.code || (m_accepts & STS_INET_ACCEPT_RESULT) || !error.server) {
            OnTransError(error);
            return;
        } else {
            refusal = "reply not message";
            line = __LINE__;
        }
    } else if (!msg->IsReplyMarkUpper()) {
        if (error.code != STS_INET_RESULT_MORE) {
            refusal = "invalid one/many reply";
            line = __LINE__;
        } else if (!(m_accepts & STS_INET_ACCEPT_MANY_REPLIES)) {
            refusal = "has many replies";
            line = __LINE__;
        }
    } else if (error.code) {
        refusal = "invalid set of replies";
        line = __LINE__;
    } else if (!msg->GetReplySeq()) {
        // Sequence 0 marks a lone final reply; numbered ones need STS_INET_ACCEPT_MANY_REPLIES.
        if (!(m_accepts & STS_INET_ACCEPT_ONE_REPLY)) {
            refusal = "reply not pass/fail";
            line = __LINE__;
        }
    } else if (!(m_accepts & STS_INET_ACCEPT_MANY_REPLIES)) {
        refusal = "has many replies";
        line = __LINE__;
    }
    if (refusal)
        OnTransError(StsError(STS_INET_ERROR_INVALID_REPLY, STS_INET_MODULE, line, refusal));
    else
        OnTransMessage(msg);
}
