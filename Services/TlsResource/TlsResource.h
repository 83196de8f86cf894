#pragma once
// Thread resources: modules whose per-thread resources must exist on the
// client context thread and on every Compute pool thread while the client
// runs. The client thread's start callback attaches them all, its exit
// callback detaches them.
//
// "Tls" here is thread-local storage; the TLS protocol is Services/Tls.

#include <cstdint>

class ITlsResourceNotify {
public:
    virtual void AttachCallingThread(uint32_t param) = 0;
    virtual void DetachCallingThread(uint32_t param) = 0;
    virtual void AttachPoolThread(uint32_t param) = 0;
    virtual void DetachPoolThread(uint32_t param) = 0;

protected:
    ~ITlsResourceNotify() = default;
};

constexpr unsigned TLS_RESOURCE_NOTIFIES = 8;

// Takes the first free of the eight places; a ninth is refused.
void TlsResourceRegister(ITlsResourceNotify* notify);
// Attaches every module on the calling thread (in registration order), then on
// every Compute thread; returns once all have run.
void TlsResourceAttachAll(uint32_t param);
// The mirror: every Compute thread first, then the calling thread.
void TlsResourceDetachAll(uint32_t param);
