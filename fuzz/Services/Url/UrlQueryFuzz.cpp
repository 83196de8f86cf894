// Feeds arbitrary text to the address-query splitter: it stays inside the
// given length, and every name and value it makes is a piece of the text.

#include "Services/Url/UrlQuery.h"
#include "fuzz/FuzzSeeds.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        for (const char* text : {"?fps=30&nosound", "&a=b=c&&=x&", "?password=pw&lang=german"})
            seeds.Add(FuzzText(text));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x7FFFFFFF)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    TArray<UrlQueryPair> pairs;
    if (!UrlQueryParse(&pairs, text.data(), static_cast<int>(size)) || pairs.Count() > size + 1)
        abort();
    // Names and values are pieces of the text.
    for (const UrlQueryPair& pair : pairs) {
        if (text.find(pair.name.Str()) == std::string::npos || text.find(pair.value.Str()) == std::string::npos)
            abort();
    }
    return 0;
}
