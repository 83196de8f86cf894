#pragma once
// The JSON writer: one document into the caller's string, as pure ASCII.
// Strings are taken as UTF-8 and everything outside printable ASCII is
// escaped, characters above U+FFFF as surrogate pairs.

#include "Services/Json/JsParse.h"

class JsWriter {
public:
    virtual ~JsWriter() = default;
    virtual bool WriteNull(JsError* error) = 0;
    virtual bool WriteBool(bool value, JsError* error) = 0;
    virtual bool WriteNumber(double value, JsError* error) = 0;
    virtual bool WriteString(const char* text, unsigned length, JsError* error) = 0;
    bool WriteString(const char* text, JsError* error) { return WriteString(text, STR_ALL, error); }
    virtual bool BeginObject(JsError* error) = 0;
    virtual bool BeginArray(JsError* error) = 0;
    virtual bool End(JsError* error) = 0;
};

class JsSerializer final : public JsWriter {
public:
    explicit JsSerializer(TString<char>* out);

    using JsWriter::WriteString;
    bool WriteNull(JsError* error) override;
    bool WriteBool(bool value, JsError* error) override;
    bool WriteNumber(double value, JsError* error) override;
    bool WriteString(const char* text, unsigned length, JsError* error) override;
    bool BeginObject(JsError* error) override;
    bool BeginArray(JsError* error) override;
    bool End(JsError* error) override;
    // Writes a whole tree as one value, as the calls for each of its values
    // would, with the state checked once for the tree.
    bool WriteValue(const JsValue& value, JsError* error);

private:
    static constexpr uint8_t FLAG_OPENED = 1;

    // Checks the state for a value of the type and writes its separator.
    bool BeginValue(bool isString, JsError* error);
    void AfterValue();
    void PutNumber(double value);
    // The quoted, escaped text.
    void PutString(const char* text, unsigned length);
    void PutValue(const JsValue& value);
    // Writes the container's opening character and enters its state.
    bool BeginContainer(const char* open, uint8_t state, JsError* error);
    void Append(const char* text, unsigned length = STR_ALL) {
        if (length == STR_ALL)
            m_out->Append(text);
        else
            m_out->AppendCount(text, length);
    }

    TString<char>* m_out;
    TArray<uint8_t> m_state{256};
    uint8_t m_flags = FLAG_OPENED;
};
