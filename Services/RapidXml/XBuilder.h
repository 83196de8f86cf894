#pragma once
// The XML writer: a streaming writer with a mode machine that emits indented
// UTF-8 XML into a byte sink, escaping element and attribute text. Misuse is
// logged once ("RapidXml: %s") and stops the writer: what was written stays,
// nothing more is written, Finish still terminates the output.
//
// Text content stays on the line of its start tag, an element without
// content is written as an empty-element tag, and every tag line ends with a
// line feed. End tags copy the element's name back from the output.

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"

#include <cstdint>

class CChunkedBuffer;
class CTokenTable;
class IXmlNode;
struct Guid;

class CXBuilderBase {
public:
    enum Mode : uint32_t {
        MODE_START = 0,      // nothing written yet, or only the declaration
        MODE_AFTER_END = 1,  // after an end tag
        MODE_AFTER_TEXT = 2,
        MODE_START_TAG = 3,  // a start tag is open
        MODE_ATTRIBUTE = 4,  // inside an attribute value
        MODE_ERROR = 5,
        MODE_FINISHED = 6,
    };

    CXBuilderBase();
    virtual ~CXBuilderBase();
    CXBuilderBase(const CXBuilderBase&) = delete;
    CXBuilderBase& operator=(const CXBuilderBase&) = delete;

    // ---- The sink, implemented by each writer ----
    // Starts over: mode 0 and no open elements.
    virtual void Reset();
    virtual void PutChar(char ch) = 0;
    virtual void Write(const char* text, unsigned length = STR_ALL) = 0;
    // Appends a copy of the output bytes [offset, offset + length).
    virtual void CopyOutput(unsigned offset, unsigned length) = 0;
    // Compares the output from offset with bytes over what is there of
    // length; -1 when all compared bytes were equal but fewer were there.
    virtual int CompareOutput(unsigned offset, const char* bytes, unsigned length) const = 0;
    virtual unsigned Bytes() const = 0;
    virtual unsigned StorageSize() const = 0;

    // ---- Writing ----
    void SetIndent(unsigned spaces) { m_indent = spaces; }
    Mode GetMode() const { return m_mode; }
    void Declaration(const char* version, const char* encoding);
    void BeginElement(const char* name, unsigned nameLength = STR_ALL);
    void EndElement();
    void BeginAttribute(const char* name, unsigned nameLength = STR_ALL);
    void EndAttribute();
    void Text(const char* text, unsigned length = STR_ALL);
    void TextWide(const char16_t* text, unsigned length = STR_ALL);
    void TextInt64(int64_t value);
    void TextBase64(const void* bytes, unsigned count);
    void Attribute(const char* name, const char* value, unsigned nameLength = STR_ALL, unsigned valueLength = STR_ALL);
    void AttributeInt(const char* name, int value, unsigned nameLength = STR_ALL);
    void AttributeWide(const char* name, const char16_t* value, unsigned nameLength = STR_ALL,
                       unsigned valueLength = STR_ALL);
    void Element(const char* name, const char* text, unsigned nameLength = STR_ALL, unsigned textLength = STR_ALL);
    void EmptyElement(const char* name);
    void ElementGuid(const char* name, const Guid& guid, unsigned nameLength = STR_ALL);
    void ElementInt(const char* name, int value, unsigned nameLength = STR_ALL);
    void ElementInt64(const char* name, int64_t value, unsigned nameLength = STR_ALL);
    void ElementWide(const char* name, const char16_t* text, unsigned nameLength = STR_ALL,
                     unsigned textLength = STR_ALL);
    void ElementBase64(const char* name, const void* bytes, unsigned count);
    void WriteNode(const IXmlNode* node);
    // As WriteNode, with "********" as the text of elements named in the table.
    void WriteNodeMasked(const IXmlNode* node, const CTokenTable* maskTable);
    // Checks that every element is closed and writes the terminating zero byte.
    void Finish();

private:
    struct OpenElement {
        unsigned offset;
        unsigned length;
    };

    bool CheckMode();  // false in the error and finished modes
    void ModeError(const char* message);
    void ReportError(const char* message, const char* text, unsigned length, unsigned position);
    void WriteIndent(unsigned spaces);
    void EscapeText(const char* text, unsigned length);
    void EscapeAttribute(const char* text, unsigned length);
    void WriteNodeAt(const IXmlNode* node, const CTokenTable* maskTable);

    // The open elements, innermost last. The first few live in the builder
    // itself, so that a small document allocates nothing for them.
    class COpenElements {
    public:
        unsigned Count() const { return m_count; }
        void Add(const OpenElement& element) {
            if (m_count < INLINE)
                m_inline[m_count] = element;
            else
                m_more.Add(element);
            ++m_count;
        }
        OpenElement Pop() {
            --m_count;
            return m_count < INLINE ? m_inline[m_count] : m_more.Pop();
        }
        void Clear() {
            m_count = 0;
            m_more.Clear();
        }

    private:
        static constexpr unsigned INLINE = 16;
        unsigned m_count = 0;
        OpenElement m_inline[INLINE];
        TArray<OpenElement> m_more{32};
    };

    Mode m_mode = MODE_START;
    unsigned m_indent = 0;
    COpenElements m_elements;
};

// Writes into the caller's byte array, after what it already holds.
class CXBuilderArray : public CXBuilderBase {
public:
    explicit CXBuilderArray(TArray<uint8_t>* output) : m_output(output) {}

    void PutChar(char ch) override;
    void Write(const char* text, unsigned length = STR_ALL) override;
    void CopyOutput(unsigned offset, unsigned length) override;
    int CompareOutput(unsigned offset, const char* bytes, unsigned length) const override;
    unsigned Bytes() const override;
    unsigned StorageSize() const override;

private:
    TArray<uint8_t>* m_output;
};

// Writes into a chunked buffer placed in the caller's memory (its first block
// is the rest of that memory), or on the heap when the memory is too small.
class CXBuilderChunked : public CXBuilderBase {
public:
    CXBuilderChunked(uint32_t memorySize, void* memory, uint32_t chunkSize);
    ~CXBuilderChunked() override;

    void Reset() override;
    void PutChar(char ch) override;
    void Write(const char* text, unsigned length = STR_ALL) override;
    void CopyOutput(unsigned offset, unsigned length) override;
    int CompareOutput(unsigned offset, const char* bytes, unsigned length) const override;
    unsigned Bytes() const override;
    unsigned StorageSize() const override;

    // Finishes the document and returns its text in one piece.
    const char* GetText();
    CChunkedBuffer* Buffer() { return m_buffer; }

private:
    bool m_inMemory = false;
    CChunkedBuffer* m_buffer = nullptr;
};
