#pragma once
// The first-generation writer: named members appended to a wide string,
// inside a top-level object. Names and string values are escaped as the
// current JSON writer escapes them. Misuse is an assertion.

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"

#include <cstdint>

// Appends the text as a quoted JSON string, escaped as the writer escapes.
void JsoAppendEscaped(TString<char16_t>* out, const char16_t* text);

class JsoWriter {
public:
    static constexpr uint8_t STATE_DICT = 0;  // bit numbers in a state entry
    static constexpr uint8_t STATE_LIST = 1;
    static constexpr uint8_t STATE_HAS_MEMBER = 2;

    void WriteString(const char16_t* name, const char16_t* value);
    void WriteInt(const char16_t* name, int32_t value);
    void WriteUnsigned(const char16_t* name, uint32_t value);
    void WriteFloat(const char16_t* name, float value);
    // A named container is a member of an object; an unnamed one an element
    // of an array, or the document itself, which must be an object.
    void BeginObject(const char16_t* name);
    void BeginArray(const char16_t* name);
    void End();

    const TString<char16_t>& Buffer() const { return m_buffer; }

private:
    void BeginMember(const char16_t* name);
    void BeginContainer(const char16_t* name, uint8_t kind);
    void AppendEscaped(const char16_t* text);

    TArray<uint8_t> m_state;
    TString<char16_t> m_buffer;
};
