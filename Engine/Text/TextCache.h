#pragma once
// The string cache: loads string files (TextStringFile.h) through the file
// layer on demand, keeps their records, hands them to waiting decode
// requests and evicts what has not been used for a minute.
//
// A request for an id whose record is cached completes at the next advance;
// one for an id of a file not loaded yet waits while the file loads (a file
// the archive cannot provide yet is asked for again on every advance). A
// file with damaged data is logged with its language and id and its
// requests wait until a later request loads it again. An id past the
// manifest's files decodes to the empty text.

#include <cstdint>

#include "Engine/Text/TextDecode.h"
#include "Engine/Text/TextPack.h"

struct CTextContext;

constexpr uint32_t TEXT_CACHE_EVICT_AFTER_MS = 60000;
constexpr unsigned TEXT_CACHE_EVICT_PER_ADVANCE = 128;

// Fills the calling thread's cache from the manifest (which must stay alive)
// and makes the cache the active string source. False, changing nothing, for
// a manifest that is damaged (no strings per file, more than six languages,
// a file name that is not an archive file id, ids past 32 bits). mask
// receives the languages with string files.
bool TextCacheSetup(const TextPackManifest* manifest, uint32_t* languageMask);

// While off, advances do nothing.
void TextSetCacheEnabled(bool enabled);
void TextSetCacheHook(void (*hook)());

// For tests and statistics: the entries held and their records' bytes.
void TextCacheGetStats(unsigned* entries, uint32_t* recordBytes);
// Whether a string file is still loading (its file handle held): advances
// finish it, after which the file layer can stop.
bool TextCacheIsLoading();

void TextCacheStartup();
void TextCacheDestroy(CTextContext* context);
