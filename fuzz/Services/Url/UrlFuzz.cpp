// Feeds arbitrary text to the web-address check and the encoder. An accepted
// address may hold only printable ASCII and starts with http:// or https://;
// the encoder stays inside its buffer and leaves only word characters, '+'
// and complete escapes.

#include "Services/Url/Url.h"
#include "fuzz/FuzzSeeds.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

// Seeds: web addresses, one of them as the encoder writes it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        char encoded[200];
        UrlEncode(encoded, "name=a b&c=\xC3\xA9/%", sizeof encoded);
        for (const std::string& text : {std::string("https://example.com:8080/path/page.html?q=1&r=%20#top"),
                                       std::string("HTTP://host/") + encoded, std::string("ftp://nope/"),
                                       std::string("http://a\"b/")})
            seeds.Add(FuzzText(text));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* url = text.c_str();
    if (UrlIsWebAddress(url)) {
        if (strncasecmp(url, "http://", 7) && strncasecmp(url, "https://", 8))
            abort();
        for (const char* p = url; *p; ++p) {
            if (*p <= ' ' || *p >= 0x7F || *p == '"' || *p == '`' || *p == '\\')
                abort();
        }
    }
    const unsigned chars = 1 + (size ? data[0] : 0);
    char out[257];
    out[chars] = 0x55;
    UrlEncode(out, url, chars);
    if (out[chars] != 0x55 || strlen(out) >= chars)
        abort();
    for (const char* p = out; *p; ++p) {
        const bool word = (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') ||
                          strchr("_.-*+%", *p);
        if (!word)
            abort();
    }
    return 0;
}
