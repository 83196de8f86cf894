// Address wrappers and the cancellable look-up table.

#include "Services/IoAddress/IoAddress.h"

#include <cstddef>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/List.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Sync.h"

namespace {

// Keeps one record for each look-up from IoAddressLookup until the platform reports through
// OnLookup, which unlinks the record, calls the callback and deletes the record. The pending list
// exists so that IoAddressLookupCancel can find look-ups by callback. The rest are direct wrappers
// of the platform's address functions.
struct LookupRecord final : public IAddressLookupNotify {
    void OnLookup(const char16_t* host, unsigned count, const NetAddress* addresses) override;

    TLink<LookupRecord> link;
    IoAddressLookupProc callback = nullptr;
    void* user = nullptr;
    uint32_t handle = 0;
    bool started = false;  // the platform's handle is known
};

// Guards s_pending as well as the handle and started fields of the records in it. It is not held
// while a callback runs.
constinit CCriticalSection s_lock;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constinit TListDeclare<LookupRecord, offsetof(LookupRecord, link)> s_pending;
#pragma GCC diagnostic pop

void LookupRecord::OnLookup(const char16_t* host, unsigned count, const NetAddress* addresses) {
    {
        CCriticalSectionScope scope(s_lock);
        // Leaving the list first means that a cancel from now on cannot find the record. The lock
        // ends with this block, so the callback may start or cancel look-ups itself.
        link.Unlink();
    }
    callback(user, host, count, addresses);
    MemDelete(this);
}

}  // namespace

int IoAddressCompare(const NetAddress& a, const NetAddress& b) { return AddressCompareWithPort(a, b); }

bool IoAddressParse(NetAddress* out, const char16_t* text, uint16_t defaultPort) {
    return AddressParse(out, text, defaultPort);
}

void IoAddressSetPort(uint16_t port, NetAddress* address) { AddressSetPort(address, port); }

void IoAddressToText(const NetAddress& address, unsigned chars, char16_t* buffer, unsigned format) {
    switch (format) {
        case 0:
            AddressToString(address, chars, buffer, ADDRESS_FORMAT_ADDRESS);
            break;
        case 1:
            AddressToString(address, chars, buffer, ADDRESS_FORMAT_ADDRESS_PORT);
            break;
        default:
            ASSERT_NO_VALID_CASE(format);
            break;
    }
}

const char* IoAddressFormat(const NetAddress& address, char (&buffer)[IO_ADDRESS_FORMAT_CHARS]) {
    char text[ADDRESS_TEXT_CHARS];
    AddressToStringA(address, sizeof text, text, ADDRESS_FORMAT_ADDRESS);
    StrPrintf(buffer, IO_ADDRESS_FORMAT_CHARS, "%s:%d", text, static_cast<int>(AddressGetPort(address)));
    return buffer;
}

void IoAddressLookup(uint32_t* outHandle, IoAddressLookupProc callback, const char16_t* host, uint16_t port,
                     void* user) {
    ASSERT(callback && host);
    LookupRecord* record = MemNew<LookupRecord>(MemCategoryGetNetworking());
    record->callback = callback;
    record->user = user;
    {
        CCriticalSectionScope scope(s_lock);
        // The record has to be listed before the look-up starts, because OnLookup may run at once
        // and unlinks it.
        s_pending.InsertTail(record);
    }
    uint32_t handle = 0;
    // The record may be gone when this returns (an address text completes
    // at once, a quick look-up on the look-up thread).
    AddressLookup(&handle, host, port, record);
    {
        CCriticalSectionScope scope(s_lock);
        for (LookupRecord* pending = s_pending.Head(); pending; pending = s_pending.Next(pending)) {
            // Only the pointer is compared until the record is found in the list; reading through
            // it earlier could touch a deleted record. If it is gone, there is nothing left to
            // store.
            if (pending == record) {
                record->handle = handle;
                record->started = true;
                break;
            }
        }
    }
    if (outHandle)
        *outHandle = handle;
}

void IoAddressLookupCancel(IoAddressLookupProc callback, uint32_t handle) {
    // Handles are collected as numbers, so no record is touched after the lock is released.
    TArray<uint32_t> handles;
    {
        CCriticalSectionScope scope(s_lock);
        for (LookupRecord* record = s_pending.Head(); record; record = s_pending.Next(record)) {
            // Handle 0 matches every look-up of the callback. A record counts only once its
            // platform handle is stored and is not 0.
            if (record->callback == callback && record->started && record->handle &&
                (!handle || record->handle == handle))
                handles.Add(record->handle);
        }
    }
    // Cancelled look-ups complete through OnLookup, which takes the lock.
    for (uint32_t id : handles)
        AddressLookupCancel(id);
}
