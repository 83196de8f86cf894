// Arbitrary node and port text: what parses must format to text that
// parses to the same node.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Services/StsLib/StsNode.h"
#include "fuzz/FuzzSeeds.h"

// Seeds: the writer's text of nodes with and without a port, numbers and a
// fifth number, IPv4 and IPv6, and the same ended at a ';'.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        struct Sample {
            const char* address;
            uint32_t number[4];
            uint32_t fifth;
        };
        const Sample samples[] = {
            {"10.1.2.9:6112", {0, 0, 0, 0}, 0},
            {"127.0.0.1", {1, 2, 0x03000005, 4}, 0},
            {"192.168.0.200:1119", {4294967295u, 17, 0x01000000, 0}, 77},
            {"[fe80::1:2]:3724", {5, 6, 7, 8}, 9},
            {"[::1]", {0, 1, 0, 0}, 0},
        };
        for (const Sample& sample : samples) {
            StsNode node;
            if (!AddressParseA(&node.address, sample.address, 0))
                continue;
            for (unsigned i = 0; i < STS_NODE_NUMBERS; ++i)
                node.number[i] = sample.number[i];
            char16_t text[STS_NODE_TEXT_CHARS];
            const unsigned length = StsNodeFormat(text, STS_NODE_TEXT_CHARS, node, sample.fifth);
            std::u16string written(text, length);
            seeds.Add(FuzzWide(written));
            if (sample.fifth)
                seeds.Add(FuzzWide(written + u";"));
        }
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char16_t> text;
    for (size_t i = 0; i + 1 < size && text.size() < 512; i += 2)
        text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
    text.push_back(0);
    StsNode node;
    uint32_t fifth = 0;
    NetAddress address;
    StsNodeParseAddress(&address, text.data(), static_cast<unsigned>(text.size()));
    if (!StsNodeParse(&node, &fifth, text.data()))
        return 0;
    char16_t formatted[STS_NODE_TEXT_CHARS];
    StsNodeFormat(formatted, STS_NODE_TEXT_CHARS, node, fifth);
    StsNode again;
    uint32_t fifthAgain = 0;
    if (!StsNodeParse(&again, &fifthAgain, formatted) || !StsNodeEqual(node, again) || fifth != fifthAgain)
        abort();
    return 0;
}
