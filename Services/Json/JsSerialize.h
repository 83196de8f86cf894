#pragma once
// The JSON writer: one document into the caller's string, as pure ASCII.
// Strings are taken as UTF-8 and everything outside printable ASCII is
// escaped, characters above U+FFFF as surrogate pairs.

#include "Services/Json/JsParse.h"

#include <cstring>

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
    bool PutValue(const JsValue& value);
    // Writes the container's opening character and enters its state.
    bool BeginContainer(char open, uint8_t state, JsError* error);

    // Output goes straight into the string's block: each operation takes the
    // string's end as its start (the caller may have changed the string in
    // between), writes through m_put and gives the string its new length once,
    // at its end.
    void Open() {
        if (!m_out->Alloc())
            Start();
        m_put = m_out->Data() + m_out->Length();
        m_limit = m_out->Data() + m_out->Alloc() - 1;  // the last unit is the terminator's
    }
    void Close() { m_out->SetLength(static_cast<unsigned>(m_put - m_out->Data())); }
    // Room for `bytes` more at m_put.
    void Need(size_t bytes) {
        if (static_cast<size_t>(m_limit - m_put) < bytes)
            Grow(bytes);
    }
    void Grow(size_t bytes);
    // Gives a string that has no block yet an empty text.
    void Start();
    void Put(char ch) {
        Need(1);
        *m_put++ = ch;
    }
    void Put(const char* text, unsigned length) {
        Need(length);
        std::memcpy(m_put, text, length);
        m_put += length;
    }

    TString<char>* m_out;
    char* m_put = nullptr;
    char* m_limit = nullptr;
    TArray<uint8_t> m_state{256};
    uint8_t m_flags = FLAG_OPENED;
};
