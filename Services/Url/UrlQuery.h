#pragma once
// The query part of an address ("?name=value&name2=value2") split into
// named pairs. Names and values stay as they are written (UTF-8, no
// percent-decoding): the client's own address scheme passes plain words.

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"

struct UrlQueryPair {
    TString<char> name;
    TString<char> value;
};

// Skips one leading '?' and then one leading '&', splits the rest at '&'
// into segments and each segment at its first '=' into name and value. A
// segment without '=' has an empty value; an empty segment (two '&' in a
// row) is a pair with an empty name and value. length is in bytes, or -1
// for a terminated text. Appends to pairs; false for a null text.
bool UrlQueryParse(TArray<UrlQueryPair>* pairs, const char* query, int length);
// The first pair whose name equals name exactly (case matters), or null.
const UrlQueryPair* UrlQueryFind(const TArray<UrlQueryPair>& pairs, const char* name);
