// Playlist bytes of each kind: entries stay bounded in count and length,
// and nothing reads outside the input.
//
// Input: kind byte, then the playlist bytes.

#include <cstdint>

#include "Core/Basics/Str.h"
#include "Engine/Audio/Mix/AuPlaylistParse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > AU_PLAYLIST_MAX_BYTES)
        return 0;
    TArray<TString<char16_t>> entries;
    if (!AuPlaylistParse(data + 1, static_cast<uint32_t>(size - 1), data[0] % 4, &entries))
        return 0;
    if (entries.Count() > AU_PLAYLIST_MAX_ENTRIES)
        __builtin_trap();
    for (const TString<char16_t>& entry : entries)
        if (entry.Length() == 0 || entry.Length() >= AU_PLAYLIST_ENTRY_CHARS)
            __builtin_trap();
    return 0;
}
