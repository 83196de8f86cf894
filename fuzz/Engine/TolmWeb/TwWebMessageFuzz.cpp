// Page messages as a page may send them: any bytes through the decoder.
// What it accepts must write back as JSON that decodes to an equal tree (an
// object's entries in any order), and the receiver script around it must be
// one string literal whose quotes are all escaped.

#include <cstdlib>
#include <cstring>

#include "Core/Basics/Str.h"
#include "Engine/TolmWeb/TwWebJson.h"
#include "fuzz/FuzzSeeds.h"

namespace {

bool Equal(const TwWebValue* a, const TwWebValue* b) {
    if (a->GetType() != b->GetType())
        return false;
    switch (a->GetType()) {
    case TW_WEB_BOOL:
        return a->GetBool() == b->GetBool();
    case TW_WEB_NUMBER:
        // -0 and 0 both write as themselves; NaN and infinities cannot come from JSON.
        return a->GetDouble() == b->GetDouble();
    case TW_WEB_STRING:
        return StrCmp(a->GetStringPtr(), b->GetStringPtr()) == 0;
    case TW_WEB_ARRAY: {
        TRef<TwWebArray> x = a->GetArray(), y = b->GetArray();
        if (x->Count() != y->Count())
            return false;
        for (unsigned i = 0; i < x->Count(); ++i)
            if (!Equal(x->Data()[i], y->Data()[i]))
                return false;
        return true;
    }
    case TW_WEB_OBJECT: {
        TRef<TwWebObject> x = a->GetObject(), y = b->GetObject();
        if (x->Count() != y->Count())
            return false;
        for (auto item : *x) {
            TRef<TwWebValue> other;
            if (!y->Get(item.key, &other) || !Equal(item.value.Get(), other.Get()))
                return false;
        }
        return true;
    }
    default:
        return true;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(FuzzText(R"({"type":"internal_call","name":"vl2/x::f","id":7,"args":[1.5,-0,"a\"b\\c\n",[],{}]})"));
        seeds.Add(FuzzText("[\"\\ud83d\\ude00\",\"\\ud800\",1e300,true,false,null]"));
        seeds.Add(FuzzText("{\"a\":{\"b\":[[[[\"\xe2\x80\xa8<\"]]]]}}"));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TRef<TwWebValue> value;
    if (!TwWebDecodeMessage(reinterpret_cast<const char*>(data), size, &value))
        return 0;
    TString<char> first;
    TwWebWriteJson(value.Get(), &first);
    TRef<TwWebValue> again;
    if (!TwWebDecodeMessage(first.Str(), first.Length(), &again))
        std::abort();
    if (!Equal(value.Get(), again.Get()))
        std::abort();

    TString<char> script;
    TwWebWriteReceive(value.Get(), &script);
    // vl2Receive(" ... "); with no unescaped quote, no raw control and no '<' inside.
    const char* text = script.Str();
    const size_t length = script.Length();
    const size_t head = std::strlen("vl2Receive(\"");
    if (length < head + 3 || std::strncmp(text, "vl2Receive(\"", head) != 0 || std::strcmp(text + length - 3, "\");") != 0)
        std::abort();
    for (size_t i = head; i < length - 3; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == '<')
            std::abort();
        if (c == '\\')
            ++i;
        else if (c == '"')
            std::abort();
    }
    return 0;
}
