/*
 * Converts between JSON text streams and JsValue trees, and carries wide strings to and from
 * UTF-8. Decoding first offers the value to JsParser's one-pass reader and, when that gives up or
 * the reader is of another class, walks the value with the typed Read operations, which also
 * produce the error. Objects and arrays share one loop shape: End is called before each member,
 * and its "not at end" failure means that another member follows. Encoding hands the tree to
 * JsSerializer whole or, for other writers, recurses over it.
 */
#include "Services/Json/JsEncoding.h"

#include "Services/Json/JsUnicode.h"

#include <new>

// The type is peeked first because a failed ReadString could not tell null from a wrong type.
// Callers cannot tell null from "" afterwards.
bool JsReadStringOrNull(JsReader* reader, TString<char>* outString, JsError* error) {
    JsType type;
    if (!reader->PeekType(&type, error))
        return false;
    if (type == JS_TYPE_NULL) {
        if (!reader->ReadNull(error))
            return false;
        outString->Clear();
        outString->Append("");
        return true;
    }
    return reader->ReadString(outString, error);
}

bool JsReadWideStringOrNull(JsReader* reader, TString<char16_t>* outString, JsError* error) {
    TString<char> utf8;
    // A failed read returns before the conversion, so outString then keeps its old content.
    if (!JsReadStringOrNull(reader, &utf8, error))
        return false;
    JsUtf8ToWide(outString, utf8.Str(), utf8.Length());
    if (!outString->Count())
        outString->Append(u"");
    return true;
}

bool JsWriteWideString(JsWriter* writer, const char16_t* text, JsError* error) {
    TString<char> utf8;
    JsWideToUtf8(&utf8, text ? text : u"");
    return writer->WriteString(utf8.Str(), utf8.Length(), error);
}

// Passes on only the pointer, not the length, and relies on the other overload to turn a null
// pointer into "".
bool JsWriteWideString(JsWriter* writer, const TString<char16_t>& text, JsError* error) {
    return JsWriteWideString(writer, text.Str(), error);
}

namespace {

using JsDecodeFn = bool (*)(JsReader*, JsValue*, JsError*);

// Member values are read with `decode`: the step-by-step read of a value that
// failed reads its members step by step too, so no part is tried twice more.
bool JsReadObjectWith(JsReader* reader, JsObject* outObject, JsError* error, JsDecodeFn decode) {
    // The dictionary must already be constructed, since it is destroyed and built anew in place.
    // This comes before BeginObject, so the old members are gone even when the read fails.
    outObject->~JsObject();
    new (outObject) JsObject(JS_OBJECT_SLOTS);
    if (!reader->BeginObject(error))
        return false;
    // The loop test has an error of its own, so the expected "not at end" never reaches the
    // caller's. For {"a":1}, End first meets the quote and fails with that code, the member is
    // read, and the next End takes the brace.
    JsError end;
    if (reader->End(&end))
        return true;
    TString<char> key;  // one buffer for every key: the dictionary keeps copies
    JsString jsKey;
    for (;;) {
        // Another code is a real failure, such as text that stops inside the object, and only then
        // is it copied out.
        if (end.code != JS_ERROR_NOT_AT_END) {
            if (error)
                *error = end;
            return false;
        }
        JsValue value;
        // The key comes first, because the reader's state expects key and value in turn. With
        // JsParser a null key is refused by ReadNull, which accepts no type but a string in key
        // position.
        if (!JsReadStringOrNull(reader, &key, error) || !decode(reader, &value, error))
            return false;
        jsKey.Assign(key.Str(), 0, key.Length());
        outObject->Add(jsKey, static_cast<JsValue&&>(value));
        if (reader->End(&end))
            return true;
    }
}

}  // namespace

bool JsReadObject(JsReader* reader, JsObject* outObject, JsError* error) {
    return JsReadObjectWith(reader, outObject, error, JsDecodeValue);
}

namespace {

// Declared ahead because JsDecodeValue falls back on it, while its body passes itself to
// JsReadObjectWith for the members.
bool JsDecodeValueStepwise(JsReader* reader, JsValue* outValue, JsError* error);

}  // namespace

bool JsDecodeValue(JsReader* reader, JsValue* outValue, JsError* error) {
    // The program's own parser reads whole values in one pass; it gives up on
    // anything it would not accept, and the steps below then tell why.
    if (auto* parser = dynamic_cast<JsParser*>(reader); parser && parser->DecodeValueDirect(outValue))
        return true;
    return JsDecodeValueStepwise(reader, outValue, error);
}

namespace {

bool JsDecodeValueStepwise(JsReader* reader, JsValue* outValue, JsError* error) {
    *outValue = JsValue();
    JsType type;
    if (!reader->PeekType(&type, error))
        return false;
    switch (type) {
        case JS_TYPE_NULL: return reader->ReadNull(error);
        case JS_TYPE_BOOLEAN: {
            bool value;
            if (!reader->ReadBool(&value, error))
                return false;
            *outValue = JsValue(value);
            return true;
        }
        case JS_TYPE_NUMBER: {
            double value;
            if (!reader->ReadNumber(&value, error))
                return false;
            *outValue = JsValue(value);
            return true;
        }
        case JS_TYPE_STRING: {
            TString<char> read;
            if (!reader->ReadString(&read, error))
                return false;
            JsString value;
            value.Assign(read.Str(), 0, read.Length());
            *outValue = JsValue(static_cast<JsString&&>(value));
            return true;
        }
        case JS_TYPE_ARRAY: {
            // Built aside and moved into outValue only after the closing bracket, so a failure
            // halfway leaves outValue null.
            JsArray elements(JS_ARRAY_GROW);
            if (!reader->BeginArray(error))
                return false;
            JsError end;
            while (!reader->End(&end)) {
                if (end.code != JS_ERROR_NOT_AT_END) {
                    if (error)
                        *error = end;
                    return false;
                }
                JsValue element;
                if (!JsDecodeValueStepwise(reader, &element, error))
                    return false;
                elements.Add(static_cast<JsValue&&>(element));
            }
            *outValue = JsValue(static_cast<JsArray&&>(elements));
            return true;
        }
        case JS_TYPE_OBJECT: {
            JsObject members(JS_OBJECT_SLOTS);
            // The stepwise function is passed here, not JsDecodeValue, which would retry the
            // direct pass at every level of a failing value.
            if (!JsReadObjectWith(reader, &members, error, JsDecodeValueStepwise))
                return false;
            *outValue = JsValue(static_cast<JsObject&&>(members));
            return true;
        }
    }
    return false;
}

}  // namespace

bool JsEncodeValue(JsWriter* writer, const JsValue& value, JsError* error) {
    // The program's own serializer writes a whole tree in one pass.
    if (auto* serializer = dynamic_cast<JsSerializer*>(writer))
        return serializer->WriteValue(value, error);
    switch (value.Type()) {
        case JS_TYPE_NULL: return writer->WriteNull(error);
        case JS_TYPE_BOOLEAN: return writer->WriteBool(value.GetBoolean(), error);
        case JS_TYPE_NUMBER: return writer->WriteNumber(value.GetNumber(), error);
        case JS_TYPE_STRING: return writer->WriteString(value.GetString().Str(), value.GetString().Length(), error);
        case JS_TYPE_ARRAY:
            if (!writer->BeginArray(error))
                return false;
            for (const JsValue& element : value.GetArray()) {
                // A failure returns at once without End, so the writer is left inside the open
                // container.
                if (!JsEncodeValue(writer, element, error))
                    return false;
            }
            return writer->End(error);
        case JS_TYPE_OBJECT:
            if (!writer->BeginObject(error))
                return false;
            // The dictionary's iteration is not const; it changes nothing.
            for (const auto& member : const_cast<JsObject&>(value.GetObject())) {
                if (!writer->WriteString(member.key.Str(), member.key.Length(), error) ||
                    !JsEncodeValue(writer, member.value, error))
                    return false;
            }
            return writer->End(error);
    }
    return false;
}
