// Playlist bytes of each kind: entries stay bounded in count and length,
// and nothing reads outside the input.
//
// Input: kind byte, then the playlist bytes.

#include <cstdint>

#include "Core/Basics/Str.h"
#include "Engine/Audio/Mix/AuPlaylistParse.h"
#include "fuzz/FuzzSeeds.h"

// Seeds: a playlist of each kind.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(FuzzJoin({AU_PLAYLIST_M3U}, FuzzText("#EXTM3U\r\n#EXTINF:123,Title\r\nmusic/one.mp3\r\n"
                                                       "http://radio.example/stream\r\n\r\nC:\\two.ogg\n")));
        seeds.Add(FuzzJoin({AU_PLAYLIST_PLS}, FuzzText("[playlist]\nNumberOfEntries=2\nFile1=one.mp3\nTitle1=One\n"
                                                       "File2=http://radio.example:8000/\nVersion=2\n")));
        seeds.Add(FuzzJoin({AU_PLAYLIST_XML}, FuzzText("<?xml version=\"1.0\"?><playlist><trackList><track>"
                                                       "<location>one.mp3</location></track><track><location>"
                                                       "two.ogg</location></track></trackList></playlist>")));
    });
    return 0;
}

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
