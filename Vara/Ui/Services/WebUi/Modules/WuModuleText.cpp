#include "Vara/Ui/Services/WebUi/Modules/WuModuleText.h"

#include "Core/Basics/Str.h"
#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextDecode.h"
#include "Vara/Const/ConstTxt.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleView.h"

namespace Ui {

namespace {

// Parameter kinds of the encoder: six numbers, six literals, six coded texts.
constexpr uint32_t KIND_NUMBER_FIRST = 1, KIND_STRING_FIRST = 7, KIND_CODED_OFFSET = 6;
constexpr unsigned PARAMS_PER_KIND = 6;

// One decode in flight: the coded words and the promise it settles.
struct TextModuleDecode {
    TArray<char16_t> coded;
    TRef<IWebPromise> promise;
};

void OnTextModuleDecoded(void* param, const char16_t* text) {
    auto* request = static_cast<TextModuleDecode*>(param);
    TRef<TwWebValue> value = TwWebNewString(text ? text : u"");
    request->promise->Resolve(value.Get());
    delete request;
}

// Queues the decode of valid coded words (with their terminator).
void StartTextModuleDecode(const char16_t* coded, IWebPromise* promise) {
    auto* request = new TextModuleDecode;
    request->coded.Append(coded, StrLen(coded) + 1);
    request->promise = TRef<IWebPromise>(promise);
    TextDecodeAsync(TextCoded(request->coded.Data()), OnTextModuleDecoded, request);
}

// The parameters of one text, read from args[first...] into the coded
// words of the text named by args[first - 1]; false with the rejection's
// text. Nested texts recurse with their own counters, at most
// WEB_UI_TEXT_MAX_DEPTH deep.
bool ResolveModuleText(TwWebArray* args, unsigned depth, TArray<char16_t>* out, const char16_t** error) {
    TString<char16_t> name;
    const TRef<TwWebValue> head = args->Count() ? args->Get(0) : TRef<TwWebValue>();
    if (!head || !head->IsString()) {
        *error = u"Invalid text identifier; expected string";
        return false;
    }
    head->GetString(&name);
    const uint32_t textId = ConstTextIdByName(name.Count() ? name.Str() : u"");
    if (textId >= GetMaxTextStrs()) {
        *error = u"Invalid text identifier; unknown id";
        return false;
    }
    TextParam params[PARAMS_PER_KIND * 2];
    unsigned paramCount = 0, numbers = 0, others = 0;
    TString<char16_t> strings[PARAMS_PER_KIND];
    TArray<char16_t> nested[PARAMS_PER_KIND];
    for (unsigned i = 1; i < args->Count(); ++i) {
        const TRef<TwWebValue> value = args->Get(i);
        if (value && value->IsNumber()) {
            if (numbers == PARAMS_PER_KIND) {
                *error = u"Too many number parameters";
                return false;
            }
            params[paramCount++] =
                TextParam::Number(KIND_NUMBER_FIRST + numbers++, static_cast<uint32_t>(value->GetInt()));
        } else if (value && value->IsString()) {
            if (others == PARAMS_PER_KIND) {
                *error = u"Too many string parameters";
                return false;
            }
            // Shown as it stands: the characters plain text may not hold go.
            TString<char16_t>& text = strings[others];
            value->GetString(&text);
            TextDropControlChars(&text);
            params[paramCount++] =
                TextParam::Literal(KIND_STRING_FIRST + others++, TextLiteral{text.Count() ? text.Str() : u""});
        } else if (value && value->IsArray()) {
            if (others == PARAMS_PER_KIND) {
                *error = u"Too many nested parameters";
                return false;
            }
            if (depth + 1 >= WEB_UI_TEXT_MAX_DEPTH) {
                *error = u"Too deeply nested parameters";
                return false;
            }
            TArray<char16_t>& words = nested[others];
            if (!ResolveModuleText(value->GetArray().Get(), depth + 1, &words, error))
                return false;
            params[paramCount++] =
                TextParam::Coded(KIND_STRING_FIRST + KIND_CODED_OFFSET + others++, TextCoded(words.Data()));
        } else {
            *error = u"Unexpected parameter type; expected string or number";
            return false;
        }
    }
    TextSetBufferStrWithParamArray(out, textId, params, paramCount);
    return true;
}

}  // namespace

void WuModuleText::Bind(TwWebBinder* binder) {
    binder->BindPromise(u"decode", DoDecode, this);
    binder->BindPromise(u"resolve", DoResolve, this);
}

void WuModuleText::DoDecode(void*, TwWebArray* args, IWebPromise* promise) {
    if (!WebUiCheckArgCount(args, 1, promise))
        return;
    const TRef<TwWebValue> value = args->Get(0);
    if (value && value->IsString()) {
        TString<char16_t> coded;
        value->GetString(&coded);
        // The text engine takes only valid coded strings: a page's words are
        // checked here, never handed on to assert there.
        if (!coded.Length() || !TextValidateCoded(coded.Str())) {
            promise->RejectText(u"Invalid coded string");
            return;
        }
        StartTextModuleDecode(coded.Str(), promise);
        return;
    }
    if (value && value->IsNumber()) {
        const double id = value->GetDouble();
        if (!(id >= 0 && id < GetMaxTextStrs()) || static_cast<double>(static_cast<uint32_t>(id)) != id) {
            promise->RejectText(u"Invalid text id");
            return;
        }
        StartTextModuleDecode(TextEncodeStr(static_cast<uint32_t>(id)).words, promise);
        return;
    }
    promise->RejectText(u"Invalid type; expected string or number");
}

void WuModuleText::DoResolve(void*, TwWebArray* args, IWebPromise* promise) {
    TArray<char16_t> coded;
    const char16_t* error = nullptr;
    if (!ResolveModuleText(args, 0, &coded, &error)) {
        promise->RejectText(error);
        return;
    }
    StartTextModuleDecode(coded.Data(), promise);
}

}  // namespace Ui
