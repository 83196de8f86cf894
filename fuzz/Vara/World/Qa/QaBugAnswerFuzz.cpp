// Arbitrary bytes as the screenshot server's answer: the reader never reads
// past what arrived, answers incomplete exactly while no blank line ended
// the head, and an accepted identifier is at most 128 characters of
// A-Z a-z 0-9 _ - (it goes into the next request line as it stands).

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Vara/World/Qa/QaCliBugSubmitter.h"
#include "fuzz/FuzzSeeds.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(FuzzText("HTTP/1.1 200 OK\r\nVL2-Screenshot-Identifier: shot-7_A\r\nContent-Length: 0\r\n\r\n"));
        seeds.Add(FuzzText("HTTP/1.1 503 Service Unavailable\r\n\r\n"));
        seeds.Add(FuzzText("HTTP/1.1 200 OK\r\nVL2-Screenshot-Identifier: a b/../x\r\n\r\n"));
        seeds.Add(FuzzText("HTTP/1.1 200 OK\r\nX: y\r\n"));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy: reading past it is caught by the sanitizer.
    std::vector<char> bytes(data, data + size);
    char identifier[QaClient::BUG_IDENTIFIER_MAX_CHARS + 1];
    const QaClient::BugAnswer answer = QaClient::BugReadAnswer(bytes.data(), bytes.size(), identifier);
    bool blank = false;
    for (size_t i = 0; i + 4 <= size && !blank; ++i)
        blank = !std::memcmp(bytes.data() + i, "\r\n\r\n", 4);
    if ((answer == QaClient::BugAnswer::Incomplete) == blank)
        std::abort();
    if (answer == QaClient::BugAnswer::Accepted) {
        const size_t length = std::strlen(identifier);
        if (length > QaClient::BUG_IDENTIFIER_MAX_CHARS)
            std::abort();
        for (size_t i = 0; i < length; ++i) {
            const char c = identifier[i];
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
                std::abort();
        }
    }
    return 0;
}
