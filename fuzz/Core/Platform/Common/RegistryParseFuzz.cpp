// Arbitrary bytes through the settings store's reader; what it reads must
// write out and read back to the same text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Core/Platform/Common/RegistryInt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RegData parsed;
    if (!RegParse(reinterpret_cast<const char*>(data), size, &parsed))
        return 0;
    TString<char> first;
    RegFormat(parsed, &first);
    RegData again;
    if (!RegParse(first.Str(), first.Length(), &again))
        abort();
    TString<char> second;
    RegFormat(again, &second);
    if (first.Length() != second.Length() || std::memcmp(first.Str(), second.Str(), first.Length()) != 0)
        abort();
    return 0;
}
