#pragma once
// Addresses and asynchronous host look-ups for the network client: thin
// wrappers of the platform's addresses, and look-ups that callers can cancel
// by the callback they registered.

#include <cstdint>

#include "Core/Platform/Common/Address.h"

// 0 when equal (address, then port).
int IoAddressCompare(const NetAddress& a, const NetAddress& b);
// "a.b.c.d[:port]" or "[ipv6][:port]"; false (and a cleared address) on error.
bool IoAddressParse(NetAddress* out, const char16_t* text, uint16_t defaultPort);
// Stores the port (host order given) in the address.
void IoAddressSetPort(uint16_t port, NetAddress* address);
// Format 0 without the port, 1 with it; another format is an assertion.
void IoAddressToText(const NetAddress& address, unsigned chars, char16_t* buffer, unsigned format);
// "%s:%d": the address text and the port, in a buffer of the caller's.
constexpr unsigned IO_ADDRESS_FORMAT_CHARS = 72;
const char* IoAddressFormat(const NetAddress& address, char (&buffer)[IO_ADDRESS_FORMAT_CHARS]);

// Called once per look-up: on the look-up thread, or on the caller's thread
// before IoAddressLookup returns when the host is an address text already.
// No address (count 0) when the name was not found or the look-up was
// cancelled.
using IoAddressLookupProc = void (*)(void* user, const char16_t* host, unsigned count, const NetAddress* addresses);

// *outHandle (may be null) gets the look-up's handle, 0 when it completed at once.
void IoAddressLookup(uint32_t* outHandle, IoAddressLookupProc callback, const char16_t* host, uint16_t port,
                     void* user);
// Cancels every pending look-up of the callback, or only the one with the
// handle when it is not 0; each completes without an address.
void IoAddressLookupCancel(IoAddressLookupProc callback, uint32_t handle);
