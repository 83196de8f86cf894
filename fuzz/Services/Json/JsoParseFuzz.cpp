// Arbitrary text through the first-generation JSON reader.

#include "Services/Json/Old/JsoValue.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> text(data, data + size);
    text.push_back(0);
    TString<char> error;
    if (JsoValue* value = JsoParse(text.data(), &error)) {
        if (value->IsObject()) {
            TArray<TString<char16_t>> names;
            value->GetObject()->GetNames(&names);
        }
        value->Release();
    }
    return 0;
}
