/*
 * Converts script values to the game's types and back. The WebValueTo functions share one pattern:
 * assert the arguments, test the kind, then either write the result or pass a reason to Mismatch
 * and answer false. The WebValueFrom functions go the other way and turn absent or empty input
 * into the shared null value, so what a page receives as null comes back through the matching
 * reader as an empty result. No state is kept between calls.
 */
#include "Engine/TolmWeb/TwWebUtil.h"

#include "Core/Basics/Str.h"

namespace {

// Returns false so that callers can report and fail in one statement; a null error just drops the
// reason.
bool Mismatch(TwWebText* error, const char16_t* text) {
    if (error)
        *error = text;
    return false;
}

}  // namespace

// out is emptied before the kind is tested, so text from an earlier call never survives a failure.
bool TwWebGetStringUtf8(const TwWebValue* value, TString<char>* out) {
    out->Clear();
    if (!value || !value->IsString())
        return false;
    out->AssignToUtf8(value->GetStringPtr());
    return true;
}

bool TwWebTryGet(const TwWebArray* array, unsigned index, TRef<TwWebValue>* out) {
    if (index >= array->Count())
        return false;
    *out = array->Get(index);
    return true;
}

// The kind is tested explicitly because the payload getters assert on a wrong one. On failure *out
// keeps its old value, so callers must look at the result first.
bool WebValueToIntOrBool(int32_t* out, TwWebText* error, TRef<TwWebValue> value) {
    ASSERTMSG(out, "out != NULL");
    ASSERTMSG(value, "value != NULL");
    if (value && value->IsNumber()) {
        *out = value->GetInt();
        return true;
    }
    if (value && value->IsBool()) {
        *out = value->GetBool() ? 1 : 0;
        return true;
    }
    return Mismatch(error, u"Invalid type; expected number or boolean");
}

bool WebValueToInt(int32_t* out, TwWebText* error, TRef<TwWebValue> value) {
    ASSERTMSG(out, "out != NULL");
    ASSERTMSG(value, "value != NULL");
    if (!value || !value->IsNumber())
        return Mismatch(error, u"Invalid type; expected number");
    *out = value->GetInt();
    return true;
}

// Narrowing to float rounds: 16777217 arrives as 16777216.
bool WebValueToFloat(float* out, TwWebText* error, TRef<TwWebValue> value) {
    ASSERTMSG(out, "out != NULL");
    ASSERTMSG(value, "value != NULL");
    if (!value || !value->IsNumber())
        return Mismatch(error, u"Invalid type; expected number");
    *out = static_cast<float>(value->GetDouble());
    return true;
}

bool WebValueToGuid(Guid* out, TwWebText* error, TRef<TwWebValue> value) {
    ASSERTMSG(out, "out != NULL");
    ASSERTMSG(value, "value != NULL");
    // Null is a valid answer here and gives the zero GUID, whereas a string that does not parse is
    // an error with its own reason.
    if (value && value->IsNull()) {
        *out = Guid{};
        return true;
    }
    if (!value || !value->IsString())
        return Mismatch(error, u"Invalid type; expected string or null");
    if (!GuidFromStr(value->GetStringPtr(), out))
        return Mismatch(error, u"Could not parse guid");
    return true;
}

// Accepts every kind, so the error argument goes unused; the reference is moved on without
// touching the count.
bool WebValueToValue(TRef<TwWebValue>* out, TwWebText*, TRef<TwWebValue> value) {
    ASSERTMSG(out, "out != NULL");
    ASSERTMSG(value, "value != NULL");
    *out = std::move(value);
    return true;
}

bool WebValueToArray(TRef<TwWebArray>* out, TwWebText* error, TRef<TwWebValue> value) {
    ASSERTMSG(out, "out != NULL");
    ASSERTMSG(value, "value != NULL");
    // Reset comes first, so both null and a wrong kind leave *out empty; only the result tells the
    // two apart.
    out->Reset();
    if (value && value->IsNull())
        return true;
    if (!value || !value->IsArray())
        return Mismatch(error, u"Invalid type; expected array or null");
    *out = value->GetArray();
    return true;
}

bool WebValueToObject(TRef<TwWebObject>* out, TwWebText* error, TRef<TwWebValue> value) {
    ASSERTMSG(out, "out != NULL");
    ASSERTMSG(value, "value != NULL");
    // The same contract as for arrays: empty with true for null, empty with false for a wrong
    // kind.
    out->Reset();
    if (value && value->IsNull())
        return true;
    if (!value || !value->IsObject())
        return Mismatch(error, u"Invalid type; expected object or null");
    *out = value->GetObject();
    return true;
}

bool WebValueToString(TwWebText* out, TwWebText* error, TRef<TwWebValue> value) {
    ASSERTMSG(out, "out != NULL");
    ASSERTMSG(value, "value != NULL");
    // Cleared before the tests, so null reads as empty text and a failure leaves no old text
    // behind.
    out->Clear();
    if (value && value->IsNull())
        return true;
    if (!value || !value->IsString())
        return Mismatch(error, u"Invalid type; expected string or null");
    value->GetString(out);
    return true;
}

bool WebValueToToken64(Token64* out, TwWebText* error, TRef<TwWebValue> value) {
    ASSERTMSG(out, "out != NULL");
    ASSERTMSG(value, "value != NULL");
    if (value && value->IsNull()) {
        *out = Token64();
        return true;
    }
    if (!value || !value->IsString())
        return Mismatch(error, u"Invalid type; expected string or null");
    *out = Token64(value->GetStringPtr());
    return true;
}

TRef<TwWebValue> WebValueFromString(const TwWebText& text) {
    return text.IsEmpty() ? TwWebNewNull() : TwWebNewString(text.Str());
}

// The copy supplies the terminator that a slice of a longer text lacks. A zero length or a leading
// terminator gives null without making the copy.
TRef<TwWebValue> WebValueFromText(const char16_t* text, unsigned length) {
    if (!text || !length || !text[0])
        return TwWebNewNull();
    TwWebText copy;
    copy.Assign(text, 0, length);
    return WebValueFromString(copy);
}

TRef<TwWebValue> WebValueFromChars(const char16_t* text) {
    return text && text[0] ? TwWebNewString(text) : TwWebNewNull();
}

TRef<TwWebValue> WebValueFromUtf8(const char* text) {
    if (!text || !text[0])
        return TwWebNewNull();
    TwWebText wide;
    wide.AssignUtf8(text);
    return WebValueFromString(wide);
}

TRef<TwWebValue> WebValueFromGuid(const Guid& guid) {
    // Room for the 36 characters and the terminator.
    char16_t text[40];
    GuidToStr(guid, text, 40);
    return TwWebNewString(text);
}

// Every 32-bit integer, signed or unsigned, fits a double exactly, so 4294967295 keeps its value.
TRef<TwWebValue> WebValueFromInt(int32_t value) { return TwWebNewNumber(value); }
TRef<TwWebValue> WebValueFromUnsigned(uint32_t value) { return TwWebNewNumber(value); }
// Widening keeps the float's exact value, so 0.1f reaches the page as about 0.10000000149 rather
// than 0.1.
TRef<TwWebValue> WebValueFromFloat(float value) { return TwWebNewNumber(value); }
TRef<TwWebValue> WebValueFromDouble(double value) { return TwWebNewNumber(value); }
TRef<TwWebValue> WebValueFromBool(bool flag) { return TwWebNewBool(flag); }

TRef<TwWebValue> WebValueFromArray(TwWebArray* array) {
    return array ? TwWebNewArrayValue(array) : TwWebNewNull();
}
TRef<TwWebValue> WebValueFromObject(TwWebObject* object) {
    return object ? TwWebNewObjectValue(object) : TwWebNewNull();
}
// Adds a reference of its own; the caller keeps the one it holds.
TRef<TwWebValue> WebValueFromValue(TwWebValue* value) { return value ? TRef<TwWebValue>(value) : TwWebNewNull(); }
