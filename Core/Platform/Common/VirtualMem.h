#pragma once
// Address space reserved without memory behind it, and pages committed in
// it on demand: for regions that must stay at one address while they grow
// (the content arena, whose 32-bit offsets are stored in records).

#include <cstddef>

// The page granularity of Commit and Decommit.
size_t VirtualMemPageBytes();
// Reserves bytes of inaccessible address space; null when the system refuses.
void* VirtualMemReserve(size_t bytes);
// Makes [address, address + bytes) readable and writable, zero-filled where
// never written; address and bytes are multiples of the page size. False
// when the system has no memory for it.
bool VirtualMemCommit(void* address, size_t bytes);
// Drops the pages' contents and makes them inaccessible again.
void VirtualMemDecommit(void* address, size_t bytes);
// Returns a whole reservation to the system.
void VirtualMemRelease(void* address, size_t bytes);
