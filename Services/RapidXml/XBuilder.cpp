/*
 * Turns begin, attribute, text and end calls into XML, with the current mode deciding what
 * punctuation the next piece needs first. A start tag or attribute value stays open until a later
 * call shows how to close it, so calls must come in document order: optional declaration, one top
 * element, then Finish. The typed helpers convert their value into a small buffer and hand it to
 * Text, which picks the escaping by mode. Output goes through the virtual sink methods, and open
 * elements are remembered as offsets into it. Compound helpers don't check between steps, because
 * the error mode makes the remaining ones return.
 */
#include "Services/RapidXml/XBuilder.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/String.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Services/Base64/Base64.h"
#include "Services/ChunkedBuffer/ChunkedBuffer.h"
#include "Services/RapidXml/XParser.h"
#include "Services/TokenTable/TokenTable.h"

#include <cstring>
#include <new>

namespace {

constexpr char MASK_TEXT[] = "********";

// A byte that may not appear in text or attribute values.
bool IsForbiddenControl(unsigned char ch) {
    // Tab (9), line feed (10) and carriage return (13) pass. Zero isn't tested because Measure has
    // already ended the text there.
    return (ch >= 1 && ch <= 8) || ch == 11 || ch == 12 || (ch >= 14 && ch <= 31);
}

// Null counts as empty, and a given length is an upper limit: "ab" with length 10 gives 2, "abcd"
// with length 3 gives 3.
unsigned Measure(const char* text, unsigned length) {
    if (!text)
        return 0;
    if (length == STR_ALL)
        return StrLen(text);
    // The text ends at its length or its first zero byte.
    const void* zero = std::memchr(text, 0, length);
    return zero ? static_cast<unsigned>(static_cast<const char*>(zero) - text) : length;
}

// A scratch block for converted text: on the stack when small.
class CScratch {
public:
    explicit CScratch(size_t bytes)
        : m_data(bytes <= sizeof(m_local) ? m_local
                                          : static_cast<char*>(MemAlloc(1, bytes, 0, false, __FILE__, __LINE__,
                                                                        MemCategoryGetUncategorized()))) {}
    ~CScratch() {
        if (m_data != m_local)
            MemFree(m_data, __FILE__, __LINE__);
    }
    // A copied m_data would point into the other object's m_local or be freed twice.
    CScratch(const CScratch&) = delete;
    CScratch& operator=(const CScratch&) = delete;
    char* Data() { return m_data; }

private:
    char m_local[256];
    char* m_data;
};

}  // namespace

CXBuilderBase::CXBuilderBase() = default;
CXBuilderBase::~CXBuilderBase() = default;

// The indent setting survives. The array writer doesn't override this, so a new document there is
// appended after the old bytes, while the chunked writer also empties its buffer.
void CXBuilderBase::Reset() {
    m_mode = MODE_START;
    m_elements.Clear();
}

// The first writing call after Finish is logged and moves the builder to MODE_ERROR; from then on
// calls are refused silently. The comparison needs MODE_FINISHED to stay above MODE_ERROR.
bool CXBuilderBase::CheckMode() {
    if (m_mode == MODE_ERROR)
        return false;
    if (m_mode > MODE_ERROR) {
        ModeError("Invalid XBuilder mode");
        return false;
    }
    return true;
}

void CXBuilderBase::ModeError(const char* message) {
    LogPrintfA(LOG_ERROR, "RapidXml: %s", message);
    m_mode = MODE_ERROR;
}

void CXBuilderBase::ReportError(const char* message, const char* text, unsigned length, unsigned position) {
    constexpr unsigned EXCERPT = 20;
    unsigned start = 0;
    // Picks up to 20 bytes around the position. For length 100, position 50 shows bytes 40 to 59
    // and position 95 shows the last 20. Positions up to 9 start at 0, which also keeps position -
    // 10 from wrapping.
    if (length > EXCERPT && position > 9)
        start = length - position < 10 ? length - EXCERPT : position - 10;
    const unsigned end = start + EXCERPT < length ? start + EXCERPT : length;

    char line[256];
    unsigned at = static_cast<unsigned>(StrPrintf(line, sizeof(line), "%s, {", message));
    for (unsigned i = start; i < end; ++i) {
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        if (ch < 32)
            at += static_cast<unsigned>(StrPrintf(line + at, sizeof(line) - at, "&#%X;", ch));
        else if (at + 1 < sizeof(line))
            line[at++] = static_cast<char>(ch);
    }
    StrPrintf(line + at, sizeof(line) - at, "}");
    LogPrintfA(LOG_ERROR, "RapidXml: %s", line);
    m_mode = MODE_ERROR;
}

void CXBuilderBase::WriteIndent(unsigned spaces) {
    static constexpr char TEN[] = "          ";
    for (unsigned i = spaces / 10; i; --i)
        Write(TEN, 10);
    if (spaces % 10)
        Write(TEN, spaces % 10);
}

// Plain bytes go out in runs: run marks the first byte not yet written, and a replacement flushes
// up to i and restarts behind it.
void CXBuilderBase::EscapeText(const char* text, unsigned length) {
    length = Measure(text, length);
    unsigned run = 0;
    for (unsigned i = 0; i < length; ++i) {
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        const char* replacement = nullptr;
        if (ch == '&') {
            replacement = "&amp;";
        } else if (ch == '<') {
            replacement = "&lt;";
        } else if (ch == '>') {
            // Only "]]>" would end a CDATA section a reader might look for.
            Write(text + run, i - run);
            run = i;
            // The run was flushed first so that the output holds what precedes the '>', including
            // brackets from an earlier Text call. For "a]]>b" the output now ends in "]]" and the
            // '>' is replaced. For "a>b" it isn't, and with run at i it goes out with the next
            // run.
            const unsigned bytes = Bytes();
            if (bytes >= 2 && CompareOutput(bytes - 2, "]]", 2) == 0)
                replacement = "&gt;";
        } else if (IsForbiddenControl(ch)) {
            Write(text + run, i - run);
            ReportError("Invalid text", text, length, i);
            return;
        }
        if (replacement) {
            Write(text + run, i - run);
            Write(replacement);
            run = i + 1;
        }
    }
    Write(text + run, length - run);
}

void CXBuilderBase::EscapeAttribute(const char* text, unsigned length) {
    // Declaration calls this twice in a row, and the second value must not be written after an
    // error in the first.
    if (m_mode == MODE_ERROR)
        return;
    length = Measure(text, length);
    unsigned run = 0;
    for (unsigned i = 0; i < length; ++i) {
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        const char* replacement = nullptr;
        switch (ch) {
            // XML readers turn a literal line break in an attribute value into a space, so a
            // character reference is needed to preserve it. The apostrophe needs no case because
            // values stand in double quotes.
            case '\n': replacement = "&#xA;"; break;
            case '\r': replacement = "&#xD;"; break;
            case '"': replacement = "&quot;"; break;
            case '&': replacement = "&amp;"; break;
            case '<': replacement = "&lt;"; break;
            default:
                if (IsForbiddenControl(ch)) {
                    Write(text + run, i - run);
                    ReportError("Invalid attribute text", text, length, i);
                    return;
                }
                break;
        }
        if (replacement) {
            Write(text + run, i - run);
            Write(replacement);
            run = i + 1;
        }
    }
    Write(text + run, length - run);
}

// Leaves the mode at MODE_START, so the top element that follows gets no line feed or indent
// before it.
void CXBuilderBase::Declaration(const char* version, const char* encoding) {
    if (!CheckMode())
        return;
    if (m_mode != MODE_START) {
        ModeError("Invalid XBuilder mode");
        return;
    }
    Write("<?xml version=\"");
    EscapeAttribute(version, STR_ALL);
    if (encoding && encoding[0]) {
        Write("\" encoding=\"");
        EscapeAttribute(encoding, STR_ALL);
    }
    if (m_mode == MODE_ERROR)
        return;
    Write("\"?>\n");
}

void CXBuilderBase::BeginElement(const char* name, unsigned nameLength) {
    if (!CheckMode())
        return;
    const Mode previous = m_mode;
    switch (m_mode) {
        case MODE_START: break;
        case MODE_AFTER_END:
            if (!m_elements.Count()) {
                ModeError("Multiple top level elements");
                return;
            }
            break;
        case MODE_AFTER_TEXT: PutChar('\n'); break;
        case MODE_START_TAG: Write(">\n", 2); break;
        case MODE_ATTRIBUTE: Write("\">\n", 3); break;
        default: return;
    }
    // The new element isn't on the stack yet, so the count is its number of ancestors: with an
    // indent of 2, a child of the top element gets 2 blanks and its own child 4.
    if (m_indent && previous != MODE_START)
        WriteIndent(m_elements.Count() * m_indent);
    PutChar('<');
    nameLength = Measure(name, nameLength);
    // Taken after the '<', so the offset is that of the name's first byte. EndElement reads the
    // name from there: the caller's string may go away after this call, but the output must stay
    // unchanged until the element is closed.
    m_elements.Add({Bytes(), nameLength});
    Write(name, nameLength);
    m_mode = MODE_START_TAG;
}

void CXBuilderBase::EndElement() {
    if (!CheckMode())
        return;
    switch (m_mode) {
        case MODE_START: ModeError("Unmatched element end tag"); return;
        // The last content was a child, so the end tag gets its own line. The element being closed
        // is still on the stack, hence the count less one.
        case MODE_AFTER_END:
            if (!m_elements.Count()) {
                ModeError("Unmatched element end tag");
                return;
            }
            if (m_indent)
                WriteIndent((m_elements.Count() - 1) * m_indent);
            break;
        case MODE_AFTER_TEXT: m_mode = MODE_AFTER_END; break;
        // No content came, so the tag closes in short form and the stored name isn't needed.
        case MODE_START_TAG: {
            Write("/>\n", 3);
            m_elements.Pop();
            m_mode = MODE_AFTER_END;
            return;
        }
        case MODE_ATTRIBUTE: {
            Write("\"/>\n", 4);
            m_elements.Pop();
            m_mode = MODE_AFTER_END;
            return;
        }
        default: return;
    }
    const OpenElement element = m_elements.Pop();
    Write("</", 2);
    CopyOutput(element.offset, element.length);
    Write(">\n", 2);
}

void CXBuilderBase::BeginAttribute(const char* name, unsigned nameLength) {
    if (!CheckMode())
        return;
    // An attribute still open is closed here, so EndAttribute may be left out between attributes.
    if (m_mode == MODE_ATTRIBUTE)
        PutChar('"');
    else if (m_mode != MODE_START_TAG) {
        ModeError("Attribute outside of element");
        return;
    }
    PutChar(' ');
    Write(name, Measure(name, nameLength));
    Write("=\"", 2);
    m_mode = MODE_ATTRIBUTE;
}

void CXBuilderBase::EndAttribute() {
    if (!CheckMode())
        return;
    if (m_mode != MODE_ATTRIBUTE) {
        ModeError("Unmatched attribute end");
        return;
    }
    PutChar('"');
    m_mode = MODE_START_TAG;
}

// Successive calls extend the same text or attribute value. Even empty text closes the start tag,
// giving a start and end tag instead of the short form; that is why the Element helpers skip this
// call when they have nothing to write.
void CXBuilderBase::Text(const char* text, unsigned length) {
    if (!CheckMode())
        return;
    switch (m_mode) {
        case MODE_START: ModeError("Unattached text"); return;
        case MODE_AFTER_END:
            // After the top element has closed there is no element to hold text.
            if (!m_elements.Count()) {
                ModeError("Unattached text");
                return;
            }
            m_mode = MODE_AFTER_TEXT;
            break;
        case MODE_START_TAG:
            PutChar('>');
            m_mode = MODE_AFTER_TEXT;
            break;
        case MODE_AFTER_TEXT: break;
        case MODE_ATTRIBUTE: EscapeAttribute(text, length); return;
        default: return;
    }
    EscapeText(text, length);
}

void CXBuilderBase::TextWide(const char16_t* text, unsigned length) {
    // Null still goes through Text, so the mode check and the closing of the start tag happen as
    // for empty text.
    if (!text)
        return Text("", 0);
    const unsigned bytes = StrCalcUtf8Bytes(text, length);
    CScratch scratch(bytes);
    const unsigned written = StrConvertWideToUtf8(scratch.Data(), text, bytes, length);
    Text(scratch.Data(), written);
}

void CXBuilderBase::TextInt64(int64_t value) {
    // The longest value, -9223372036854775808, takes 20 characters plus a zero.
    char buffer[21];
    const unsigned length = StrFromInt(static_cast<long long>(value), buffer, sizeof(buffer));
    Text(buffer, length);
}

void CXBuilderBase::TextBase64(const void* bytes, unsigned count) {
    const unsigned size = Base64EncodeSize(count);
    CScratch scratch(size);
    // The text length is one less than the encoder's result. With no input the encoder isn't
    // called and the length is 0.
    const unsigned written = count ? Base64Encode(count, bytes, size, scratch.Data()) - 1 : 0;
    Text(scratch.Data(), written);
}

// If one step fails, the error mode makes the later ones return. A null value gives an empty
// attribute.
void CXBuilderBase::Attribute(const char* name, const char* value, unsigned nameLength, unsigned valueLength) {
    BeginAttribute(name, nameLength);
    Text(value ? value : "", valueLength);
    EndAttribute();
}

void CXBuilderBase::AttributeInt(const char* name, int value, unsigned nameLength) {
    char buffer[12];
    const unsigned length = StrFromInt(value, buffer, sizeof(buffer));
    Attribute(name, buffer, nameLength, length);
}

void CXBuilderBase::AttributeWide(const char* name, const char16_t* value, unsigned nameLength,
                                  unsigned valueLength) {
    BeginAttribute(name, nameLength);
    TextWide(value, valueLength);
    EndAttribute();
}

void CXBuilderBase::Element(const char* name, const char* text, unsigned nameLength, unsigned textLength) {
    BeginElement(name, nameLength);
    // Null, zero length or a leading zero byte skips Text, leaving the start tag for EndElement to
    // close in short form.
    if (textLength && text && text[0])
        Text(text, textLength);
    EndElement();
}

void CXBuilderBase::EmptyElement(const char* name) {
    BeginElement(name);
    EndElement();
}

void CXBuilderBase::ElementGuid(const char* name, const Guid& guid, unsigned nameLength) {
    // A GUID in its usual hyphenated form is 36 characters, plus a zero.
    char buffer[37];
    GuidToStr(guid, buffer, sizeof(buffer));
    Element(name, buffer, nameLength, 36);
}

void CXBuilderBase::ElementInt(const char* name, int value, unsigned nameLength) {
    char buffer[12];
    const unsigned length = StrFromInt(value, buffer, sizeof(buffer));
    Element(name, buffer, nameLength, length);
}

void CXBuilderBase::ElementInt64(const char* name, int64_t value, unsigned nameLength) {
    char buffer[21];
    const unsigned length = StrFromInt(static_cast<long long>(value), buffer, sizeof(buffer));
    Element(name, buffer, nameLength, length);
}

void CXBuilderBase::ElementWide(const char* name, const char16_t* text, unsigned nameLength, unsigned textLength) {
    BeginElement(name, nameLength);
    if (textLength && text && text[0])
        TextWide(text, textLength);
    EndElement();
}

void CXBuilderBase::ElementBase64(const char* name, const void* bytes, unsigned count) {
    BeginElement(name);
    if (count)
        TextBase64(bytes, count);
    EndElement();
}

namespace {

// FindId takes no length, so the name is first copied into a string cut at its length. Without a
// table nothing is copied or masked.
bool IsMasked(const CTokenTable* maskTable, const char* name, unsigned length) {
    if (!maskTable)
        return false;
    TString<char> copy;
    copy.Assign(name, 0, length);
    int32_t id = 0;
    return maskTable->FindId(copy.Str(), &id);
}

}  // namespace

// Recurses once per tree level, so stack use grows with depth. Attributes must come first, since
// they are refused once text or a child has closed the start tag.
void CXBuilderBase::WriteNodeAt(const IXmlNode* node, const CTokenTable* maskTable) {
    BeginElement(node->Name(), node->NameLength());
    for (const IXmlAttribute* attr = node->FirstAttribute(); attr; attr = attr->NextAttribute()) {
        // The table applies to attribute names too. An empty value stays empty instead of showing
        // the mask.
        const bool masked = attr->ValueLength() && IsMasked(maskTable, attr->Name(), attr->NameLength());
        Attribute(attr->Name(), masked ? MASK_TEXT : attr->Value(), attr->NameLength(),
                  masked ? STR_ALL : attr->ValueLength());
    }
    if (node->ValueLength()) {
        const bool masked = IsMasked(maskTable, node->Name(), node->NameLength());
        // The mask needs its own length: a value length of 3 would cut it to three stars.
        Text(masked ? MASK_TEXT : node->Value(), masked ? STR_ALL : node->ValueLength());
    }
    for (const IXmlNode* child = node->FindChild(nullptr); child; child = child->NextSibling())
        WriteNodeAt(child, maskTable);
    EndElement();
}

void CXBuilderBase::WriteNode(const IXmlNode* node) { WriteNodeAt(node, nullptr); }

void CXBuilderBase::WriteNodeMasked(const IXmlNode* node, const CTokenTable* maskTable) {
    WriteNodeAt(node, maskTable);
}

void CXBuilderBase::Finish() {
    // An open element, or a start tag, value or text not yet ended, is an error here. A document
    // with no elements isn't one. A second call after success returns without adding another zero.
    switch (m_mode) {
        case MODE_START:
        case MODE_ERROR: break;
        case MODE_AFTER_END:
            if (m_elements.Count())
                ModeError("Document missing end tag");
            break;
        case MODE_FINISHED: return;
        default: ModeError("Invalid XBuilder mode"); break;
    }
    // Written in the error mode as well, so partial output still ends as a string.
    PutChar(0);
    if (m_mode != MODE_ERROR)
        m_mode = MODE_FINISHED;
}

// ---- Array writer ----

void CXBuilderArray::PutChar(char ch) { m_output->Add(static_cast<uint8_t>(ch)); }

void CXBuilderArray::Write(const char* text, unsigned length) {
    if (length == STR_ALL)
        length = StrLen(text);
    if (!length)
        return;
    // SetCount may move the storage, so text must not point into this array; CopyOutput covers
    // that case by taking an offset.
    const unsigned at = m_output->Count();
    m_output->SetCount(at + length);
    std::memcpy(m_output->Data() + at, text, length);
}

void CXBuilderArray::CopyOutput(unsigned offset, unsigned length) {
    const unsigned at = m_output->Count();
    // Testing offset first keeps at - offset from wrapping. Data is fetched after SetCount below
    // because growing may move the bytes.
    ASSERT(offset <= at && length <= at - offset);
    m_output->SetCount(at + length);
    std::memmove(m_output->Data() + at, m_output->Data() + offset, length);
}

int CXBuilderArray::CompareOutput(unsigned offset, const char* bytes, unsigned length) const {
    const unsigned count = m_output->Count();
    // An offset past the end leaves nothing to compare. With 5 bytes of output, offset 4 and
    // length 2, one byte is compared, and a match there gives -1, so a short match doesn't pass
    // for equality.
    const unsigned available = offset < count ? count - offset : 0;
    const unsigned n = length < available ? length : available;
    const int result = n ? MemCmp(m_output->Data() + offset, bytes, n) : 0;
    if (result)
        return result;
    return n < length ? -1 : 0;
}

unsigned CXBuilderArray::Bytes() const { return m_output->Count(); }

unsigned CXBuilderArray::StorageSize() const { return m_output->Alloc(); }

// ---- Chunked writer ----

CXBuilderChunked::CXBuilderChunked(uint32_t memorySize, void* memory, uint32_t chunkSize) {
    // On success the buffer object itself lies in the caller's memory, which must then outlive
    // this builder.
    m_buffer = ChunkedBufferCreateInMemory(memorySize, memory, chunkSize);
    m_inMemory = m_buffer != nullptr;
    if (!m_buffer) {
        // Built with placement new, so the destructor can destroy both kinds the same way and then
        // free just this heap block.
        void* block = MemAlloc(1, sizeof(CChunkedBuffer), 0, false, __FILE__, __LINE__, MemCategoryGetUncategorized());
        m_buffer = new (block) CChunkedBuffer(0, nullptr, chunkSize);
    }
}

CXBuilderChunked::~CXBuilderChunked() {
    m_buffer->~CChunkedBuffer();
    if (!m_inMemory)
        MemFree(m_buffer, __FILE__, __LINE__);
}

void CXBuilderChunked::Reset() {
    CXBuilderBase::Reset();
    m_buffer->Clear();
}

void CXBuilderChunked::PutChar(char ch) { m_buffer->AppendByte(static_cast<uint8_t>(ch)); }

void CXBuilderChunked::Write(const char* text, unsigned length) {
    if (length == STR_ALL)
        length = StrLen(text);
    if (length)
        m_buffer->Append(text, length);
}

void CXBuilderChunked::CopyOutput(unsigned offset, unsigned length) {
    // Through a copy: appending may start a new block while the source is read.
    char piece[256];
    // A name of 600 bytes goes in pieces of 256, 256 and 88.
    while (length) {
        const unsigned n = length < sizeof(piece) ? length : static_cast<unsigned>(sizeof(piece));
        m_buffer->CopyOut(piece, offset, n);
        m_buffer->Append(piece, n);
        offset += n;
        length -= n;
    }
}

int CXBuilderChunked::CompareOutput(unsigned offset, const char* bytes, unsigned length) const {
    return m_buffer->Compare(offset, bytes, length);
}

unsigned CXBuilderChunked::Bytes() const { return m_buffer->Count(); }

unsigned CXBuilderChunked::StorageSize() const { return m_buffer->ReservedEnd(); }

// Finish must come first so that the terminating zero is inside the range requested. After an
// error this returns what was written before it.
const char* CXBuilderChunked::GetText() {
    Finish();
    return static_cast<const char*>(m_buffer->GetContiguous(0, m_buffer->Count()));
}
