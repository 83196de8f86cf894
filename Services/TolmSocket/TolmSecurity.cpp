// The security context of integrated logins. The service it wraps (a
// logon session's own credentials, without a password) has no counterpart
// on this platform: every step fails and says why.

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/TolmSocket/TolmSocket.h"

namespace {

unsigned Unavailable(const char* package, unsigned result) {
    LogPrintfA(LOG_ERROR, "Security package %s: integrated logins are not available on this platform",
               package ? package : "");
    return result;
}

}  // namespace

TolmSecurityContext* TolmSecurityContextCreate(const char* package, bool outbound) {
    TolmSecurityContext* context = MemNew<TolmSecurityContext>(MemCategoryGetNetworking());
    context->m_package = StrDup(package ? package : "");
    context->m_outbound = outbound;
    return context;
}

TolmSecurityContext::~TolmSecurityContext() { MEM_FREE(m_package); }

unsigned TolmSecurityContext::AcquireCredentials(const char*, unsigned, const char*, unsigned, const char*,
                                                 unsigned) {
    return Unavailable(m_package, TOLM_SECURITY_FAILED);
}

unsigned TolmSecurityContext::AcquireDefaultCredentials() { return AcquireCredentials(nullptr, 0, nullptr, 0, nullptr, 0); }

unsigned TolmSecurityContext::Step(const uint8_t*, uint32_t, TArray<uint8_t>* output, bool* complete) {
    if (output)
        output->Clear();
    if (complete)
        *complete = false;
    return Unavailable(m_package, TOLM_SECURITY_FAILED);
}

unsigned TolmSecurityContext::GetUserName(TArray<uint8_t>* output) {
    if (output)
        output->Clear();
    return Unavailable(m_package, TOLM_SECURITY_FAILED);
}

unsigned TolmSecurityContext::GetSessionKey(TArray<uint8_t>* output) {
    if (output)
        output->Clear();
    return Unavailable(m_package, TOLM_SECURITY_NO_SESSION_KEY);
}
