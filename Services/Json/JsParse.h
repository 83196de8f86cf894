#pragma once
// The JSON pull reader. One document: one value, read with the typed Read
// operations and Begin/End for containers. End fails with "Not yet at the
// end." (code 7) while members follow, which readers use as their loop test.
// Whitespace and both kinds of comment may stand between tokens.
//
// Every operation returns true on success and otherwise fills the error (when
// one is given) and leaves the cursor before the value (the separator may
// have been taken).

#include "Services/Json/JsUtil.h"
#include "Services/Json/JsValue.h"

#include "Core/Collections/Array.h"

#include <cstdint>

class JsReader {
public:
    virtual ~JsReader() = default;
    virtual bool PeekType(JsType* outType, JsError* error) = 0;
    virtual bool ReadNull(JsError* error) = 0;
    virtual bool ReadBool(bool* outValue, JsError* error) = 0;
    virtual bool ReadNumber(double* outValue, JsError* error) = 0;
    // Replaces the string with the value, UTF-8.
    virtual bool ReadString(TString<char>* outValue, JsError* error) = 0;
    virtual bool BeginObject(JsError* error) = 0;
    virtual bool BeginArray(JsError* error) = 0;
    virtual bool End(JsError* error) = 0;
};

// States of the reader's and the writer's stacks.
enum JsState : uint8_t {
    JS_STATE_DOCUMENT = 1,   // one value expected
    JS_STATE_OBJECT_KEY = 2,
    JS_STATE_OBJECT_VALUE = 3,
    JS_STATE_ARRAY = 4,
};

// The state change after a complete value: the document is done, a key
// is followed by its value and a value by the next key; arrays stay.
void JsStateAfterValue(TArray<uint8_t>* state);

class JsParser final : public JsReader {
public:
    JsParser(const char* text, unsigned length);

    bool PeekType(JsType* outType, JsError* error) override;
    bool ReadNull(JsError* error) override;
    bool ReadBool(bool* outValue, JsError* error) override;
    bool ReadNumber(double* outValue, JsError* error) override;
    bool ReadString(TString<char>* outValue, JsError* error) override;
    bool BeginObject(JsError* error) override;
    bool BeginArray(JsError* error) override;
    bool End(JsError* error) override;

    // Reads one whole value in one pass over the text, with the result and the
    // state afterwards that the Read operations give. False, with the parser
    // and the value unchanged, on anything but success: the caller then reads
    // the value step by step, which reports the failure as those operations do.
    bool DecodeValueDirect(JsValue* outValue);

private:
    static constexpr uint8_t FLAG_OPENED = 1;     // the container has just been opened
    static constexpr uint8_t FLAG_SEPARATED = 2;  // the separator before the next value is taken

    void SkipSpace(const char** cursor) const;
    // SkipSpace, with the common case of nothing to skip decided inline.
    void SkipSpaceQuick(const char** cursor) const {
        if (*cursor < m_end && static_cast<unsigned char>(**cursor) > ' ' && **cursor != '/')
            return;
        SkipSpace(cursor);
    }
    // Takes the separator before a value or key from *cursor.
    bool Separator(const char** cursor, JsError* error) const;
    bool PeekAt(const char* cursor, JsType* outType, JsError* error) const;
    // Checks the state, takes the separator and checks the next value's type.
    bool BeginValue(JsType type, JsError* error);
    void AfterValue();
    // Takes the container's opening character and enters its state.
    bool BeginContainer(JsType type, uint8_t state, JsError* error);
    unsigned Left(const char* cursor) const { return static_cast<unsigned>(m_end - cursor); }
    // The string at *cursor (its opening quote) into a string of any storage.
    template <class S>
    bool ParseString(const char** cursor, S* out, JsError* error) const;
    // The number at *cursor: the run of digits and "-+e." (31 at most) as
    // StrToDouble reads it; the cursor moves past what it used. False when
    // nothing converts or the value is beyond a double's range.
    bool ParseNumber(const char** cursor, double* out) const;
    // The direct reader's steps: a value at *cursor (its separator and the
    // space before it taken), at the given nesting depth.
    bool DirectValue(const char** cursor, JsValue* out, unsigned depth) const;
    bool DirectArray(const char** cursor, JsValue* out, unsigned depth) const;
    bool DirectObject(const char** cursor, JsValue* out, unsigned depth) const;
    // Takes the space after a member and its ',' (true) or the closing character (false, *closed set).
    bool DirectNext(const char** cursor, char close, bool* closed) const;

    const char* m_cursor;
    const char* m_end;
    TArray<uint8_t> m_state{256};
    uint8_t m_flags = 0;
};
