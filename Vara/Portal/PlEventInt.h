#pragma once
// What the portal packers share: XML readers into a temporary heap, the scope
// rules of app data, and the delivery of a packed record.

#include <cstdint>

#include <cstring>

#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Portal/PlEvent.h"

class IXmlNode;

namespace PlPack {

// count zeroed records on the heap, aligned.
template <class T>
T* NewZeroed(CTempHeap* heap, unsigned count = 1) {
    const size_t bytes = sizeof(T) * (count ? count : 1);
    void* memory = heap->AllocAligned(bytes, 8);
    std::memset(memory, 0, bytes);
    return static_cast<T*>(memory);
}

// Wide text of the UTF-8 text, cut to maxChars characters (terminator not
// counted), on the heap.
const char16_t* Wide(CTempHeap* heap, const char* utf8, unsigned maxChars);
// The child's text as above; the empty text when the child is absent.
const char16_t* WideChild(CTempHeap* heap, const IXmlNode* element, const char* child, unsigned maxChars);
// A narrow copy cut to maxBytes bytes (terminator not counted).
const char* Narrow(CTempHeap* heap, const char* text, unsigned maxBytes);

// The scope names this game: "vl2cn" alone, or "vl2cn." and a sub-scope,
// which *subScope receives ("" for none).
bool IsGameScope(const char* scope, const char** subScope);
// The first "AppData" entry of the key whose scope is "vl2cn" or "grp" (alone
// or with a sub-scope); an entry without scope counts when allowUnscoped.
const IXmlNode* FindAppData(const IXmlNode* appData, const char* key, bool allowUnscoped);

// The app-data entry record of one element of this game's scope; false when
// the element is of another scope.
bool MakeAppDataEntry(CTempHeap* heap, const IXmlNode* element, PlAppDataEntry* out);

// One record per app-data entry of this game's scope: the entry itself
// (userId null) or {user id, entry}.
void PackAppDataEntries(CTempHeap* heap, const IXmlNode* appData, uint32_t kind, const Guid* userId,
                        TArray<uint8_t>* msgBuffer, const void* arg, uint32_t argBytes, PlEventSink sink, void* user);

// The rules record of a "Rules" element (roles with a rank above 255 are
// dropped with a log line).
const PlRules* ReadRules(CTempHeap* heap, const IXmlNode* rules);

// The ratings of the element's "Ratings" (at most 255 kept, with a log line
// for more) on the heap, and their count.
const PlRating* ReadRatings(CTempHeap* heap, const IXmlNode* owner, unsigned* count);

// Packs the record by the kind's definition and hands it to the sink; false
// (with a log line) when it does not pack.
bool Deliver(uint32_t kind, const void* record, uint32_t recordBytes, TArray<uint8_t>* msgBuffer, PlEventSink sink,
             void* user, const void* arg, uint32_t argBytes);

// The first argument of channel records: the name with its terminator.
inline uint32_t ChannelArgBytes(const char16_t* name) { return (StrLen(name) + 1) * sizeof(char16_t); }

}  // namespace PlPack
