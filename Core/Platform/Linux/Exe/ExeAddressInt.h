#pragma once
// NetAddress at the system calls, and the look-up module's test hook.

#include <sys/socket.h>

#include "Core/Platform/Common/Address.h"

// The system's socket address of a NetAddress (IPv4 or IPv6); false for
// another family.
bool AddressToSockAddr(const NetAddress& address, sockaddr_storage* out, socklen_t* outLength);
// A NetAddress of the system's socket address; false (and an empty address)
// for a family other than IPv4 and IPv6.
bool AddressFromSockAddr(const sockaddr* address, NetAddress* out);

// Tests hold the look-up thread back: the hook runs on it just before each
// name goes to the system resolver.
using AddressResolveHook = void (*)(const char* host);
void AddressSetResolveHook(AddressResolveHook hook);
