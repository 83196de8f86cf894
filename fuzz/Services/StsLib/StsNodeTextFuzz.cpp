// Arbitrary node and port text: what parses must format to text that
// parses to the same node.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Services/StsLib/StsNode.h"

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
