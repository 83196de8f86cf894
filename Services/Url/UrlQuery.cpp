/*
 * Turns a query text into name and value pairs in one forward pass, and finds a pair by walking
 * the array from its start.
 */
#include "Services/Url/UrlQuery.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"

bool UrlQueryParse(TArray<UrlQueryPair>* pairs, const char* query, int length) {
    ASSERT(pairs);
    if (!pairs || !query)
        return false;
    const char* p = query;
    const char* end = length < 0 ? query + StrLen(query) : query + length;
    if (p < end && *p == '?')
        ++p;
    if (p < end && *p == '&')
        ++p;
    // An empty text, "?" or "?&" succeeds and appends nothing.
    if (p == end)
        return true;
    for (;;) {
        const char* segmentEnd = p;
        while (segmentEnd < end && *segmentEnd != '&')
            ++segmentEnd;
        const char* equals = p;
        while (equals < segmentEnd && *equals != '=')
            ++equals;
        UrlQueryPair& pair = pairs->New();
        pair.name.Assign(p, 0, static_cast<unsigned>(equals - p));
        if (equals < segmentEnd)
            pair.value.Assign(equals + 1, 0, static_cast<unsigned>(segmentEnd - equals - 1));
        else
            pair.value.Assign("");
        if (segmentEnd == end)
            return true;
        // After a trailing '&' p equals end and the loop still runs once more, so "a=1&" gives the
        // pair a, 1 and then an empty pair.
        p = segmentEnd + 1;
    }
}

const UrlQueryPair* UrlQueryFind(const TArray<UrlQueryPair>& pairs, const char* name) {
    for (const UrlQueryPair& pair : pairs) {
        // A null name is looked up as the empty name.
        if (StrCmp(pair.name.Str(), name ? name : "") == 0)
            return &pair;
    }
    return nullptr;
}
