#pragma once
// Address resolution: a resolver turns a configured name into the target
// nodes a socket manager connects to and keeps them current. A name is a
// literal address or node text, a host name looked up by DNS (through an
// SRV name when a service is given), or '@' and a system name of the server
// configuration. A name may end with ';' and visibility letters; a resolver
// whose visibility is not "All" filters every node list with the server
// configuration and delivers again when it changes.
//
// Resolvers are reference counted and belong to one owner, which hears the
// deliveries asynchronously (or, for a literal, before creation returns)
// with no lock held. After Cancel the owner must not count on a delivery;
// OnResolverDestroyed is the last call.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Services/StsLib/StsNode.h"

class CStsAddress;
class IAddressLookupNotify;

// DNS names are looked up again this long after each answer.
constexpr uint32_t STS_ADDRESS_REFRESH_MS = 1800000;
constexpr unsigned STS_ADDRESS_NAME_CHARS = 256;  // names, SRV names included
constexpr unsigned STS_ADDRESS_SYSTEM_CHARS = 32; // '@' system names: 31 characters

class IStsAddressOwner {
public:
    virtual void OnResolveFailed(CStsAddress* resolver) = 0;
    virtual void OnAddresses(CStsAddress* resolver, const StsNode* nodes, unsigned count) = 0;
    virtual void OnResolverDestroyed(CStsAddress* resolver) = 0;

protected:
    ~IStsAddressOwner() = default;
};

// serviceName (optional): a DNS name that does not begin with '_' is looked
// up as "_<service>._tcp.<name>", the service lower-cased and without a
// leading "Ex" before an upper-case letter. context names the resolver in
// log lines; fallbackHost is what an '@' name falls back to when the
// configuration lists no server.
CStsAddress* StsAddressCreate(IStsAddressOwner* owner, const char16_t* name, uint16_t defaultPort,
                              const char16_t* context, const char16_t* fallbackHost, const char16_t* serviceName);
CStsAddress* StsAddressCreateHost(IStsAddressOwner* owner, const char16_t* name, uint16_t defaultPort,
                                  const char16_t* context, const char16_t* fallbackHost);
// With a delay, resolves again after it (keeping an earlier time); with 0
// at once. Nothing after Cancel.
void StsAddressRefresh(CStsAddress* resolver, uint32_t delayMs);
// Stops the resolver (a second call does nothing); it goes once its last
// reference does.
void StsAddressCancel(CStsAddress* resolver);
// The name (without its visibility) and the default port.
const char16_t* StsAddressGetName(const CStsAddress* resolver);
uint16_t StsAddressGetPort(const CStsAddress* resolver);
// The name a DNS resolver looks up (the SRV name when it made one).
const char16_t* StsAddressGetLookupName(const CStsAddress* resolver);

// Cancels every resolver (shutdown).
void StsAddressCancelAll();
// True when no resolver is left; otherwise checks the shutdown time-out.
bool StsAddressQueryAllGone();
unsigned StsAddressGetCount();

// The look-up the DNS resolvers use (tests); null restores the platform's.
// Its notify hears exactly once per look-up, a cancelled one too.
using StsLookupStartProc = void (*)(uint32_t* outId, const char16_t* host, uint16_t defaultPort,
                                    IAddressLookupNotify* notify);
using StsLookupCancelProc = void (*)(uint32_t id);
void StsAddressSetLookup(StsLookupStartProc start, StsLookupCancelProc cancel);
