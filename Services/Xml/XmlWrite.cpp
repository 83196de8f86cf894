// Writing a document as indented UTF-8 text.

#include "Services/Xml/XmlInt.h"

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemCategory.h"

#include <cstring>

// Walks the tree depth first. StartTag leaves its tag open, and Write closes it on the next turn,
// once it has looked at the node's children and text. The output ends in a counted zero after each
// Append, which is why SaveText writes one byte less than the count.
class CXmlTextWriter {
public:
    CXmlTextWriter(TArray<uint8_t>* out, unsigned indentStep, unsigned attributesPerLine, bool spaceBeforeSlash)
        : m_out(out), m_indentStep(indentStep), m_perLine(attributesPerLine), m_spaceBeforeSlash(spaceBeforeSlash) {}

    void Write(const CXmlNode* root);

private:
    // One element whose tag has been started. nextChild is where the walk resumes after a child is
    // done; level is the indentation in spaces, not the depth.
    struct Frame {
        const CXmlNode* node;
        unsigned nextChild;
        unsigned level;
    };

    // Appends before the counted zero byte that always ends the output.
    void Append(const char* bytes, unsigned count);
    void Append(const char* text) { Append(text, StrLen(text)); }
    void Spaces(unsigned count);
    void Utf8(const char16_t* text, bool escape);
    void StartTag(const CXmlNode* node, unsigned level);
    void EndTag(const CXmlNode* node, unsigned level);

    TArray<uint8_t>* m_out;
    unsigned m_indentStep;
    unsigned m_perLine;
    bool m_spaceBeforeSlash;
};

// The old zero is overwritten and a new one set: with "ab" and its zero in the array, adding "cd"
// starts at 2 and makes the count 5. Bytes not ending in zero, such as the byte-order mark, are
// kept whole.
void CXmlTextWriter::Append(const char* bytes, unsigned count) {
    unsigned at = m_out->Count();
    if (at && m_out->Data()[at - 1] == 0)
        --at;
    m_out->SetCount(at + count + 1);
    std::memcpy(m_out->Data() + at, bytes, count);
    m_out->Data()[at + count] = 0;
}

void CXmlTextWriter::Spaces(unsigned count) {
    static constexpr char SPACES[] = "                                ";
    while (count) {
        // Goes out in pieces of at most 32, the length of SPACES: 70 becomes 32, 32 and 6.
        const unsigned n = count < 32 ? count : 32;
        Append(SPACES, n);
        count -= n;
    }
}

// Null text adds nothing. The byte count includes the terminator, and text that does not fit the
// local buffer gets one from the heap for the length of this call.
void CXmlTextWriter::Utf8(const char16_t* text, bool escape) {
    if (!text)
        return;
    char local[4096];
    const unsigned bytes = StrCalcUtf8Bytes(text);
    char* utf8 = bytes <= sizeof(local) ? local
                                        : static_cast<char*>(MemAlloc(1, bytes, 0, false, __FILE__, __LINE__,
                                                                      MemCategoryGetXml()));
    const unsigned length = StrConvertWideToUtf8(utf8, text, bytes);
    if (!escape) {
        Append(utf8, length);
    } else {
        // Start of the bytes not yet appended. For a<b the 'a' goes out at the '<', then the
        // replacement, and run becomes 2 so that the last Append adds the 'b'. Checking single
        // bytes is enough, as all bytes of a multi-byte UTF-8 character are 0x80 or above.
        unsigned run = 0;
        for (unsigned i = 0; i < length; ++i) {
            const char* replacement = nullptr;
            switch (utf8[i]) {
                case '\n': replacement = "&#xA;"; break;
                case '\r': replacement = "&#xD;"; break;
                case '"': replacement = "&quot;"; break;
                case '&': replacement = "&amp;"; break;
                case '\'': replacement = "&apos;"; break;
                case '<': replacement = "&lt;"; break;
                case '>': replacement = "&gt;"; break;
                default: break;
            }
            if (replacement) {
                Append(utf8 + run, i - run);
                Append(replacement);
                run = i + 1;
            }
        }
        Append(utf8 + run, length - run);
    }
    if (utf8 != local)
        MemFree(utf8, __FILE__, __LINE__);
}

void CXmlTextWriter::StartTag(const CXmlNode* node, unsigned level) {
    Spaces(level);
    Append("<");
    Utf8(node->Name(), false);
    const unsigned nameLength = node->Name() ? StrCalcUtf8Bytes(node->Name()) - 1 : 0;
    unsigned onLine = 0;
    for (unsigned i = 0; i < node->AttributeCount(); ++i) {
        // With two attributes per line the third starts a new line, indented by the level, the '<'
        // and the name: 2 + 1 + 4 = 7 spaces for "item" at level 2. With zero per line each
        // attribute gets its own line.
        if (++onLine > m_perLine) {
            Append("\r\n");
            Spaces(nameLength + level + 1);
            onLine = 1;
        } else {
            Append(" ");
        }
        const char16_t* name = nullptr;
        const char16_t* value = nullptr;
        node->GetAttribute(i, &name, &value);
        Utf8(name, false);
        Append("=\"");
        Utf8(value, true);
        Append("\"");
    }
}

void CXmlTextWriter::EndTag(const CXmlNode* node, unsigned level) {
    Spaces(level);
    Append("</");
    Utf8(node->Name(), false);
    Append(">\n");
}

void CXmlTextWriter::Write(const CXmlNode* root) {
    // An explicit stack: documents built by the program may nest deeply.
    TArray<Frame> stack;
    StartTag(root, 0);
    stack.Add({root, 0, 0});
    bool opened = true;
    while (stack.Count()) {
        Frame& frame = stack.Top();
        const CXmlNode* node = frame.node;
        // True only on the first turn of a frame just added, when its start tag still lacks the
        // closing '>'.
        if (opened) {
            opened = false;
            if (!node->ChildCount()) {
                if (!node->Text())
                    Append(m_spaceBeforeSlash ? " />\n" : "/>\n");
                else {
                    // No line break or indentation goes around the text, here or in the end tag,
                    // because the parser would read it back as part of the text.
                    Append(">");
                    Utf8(node->Text(), true);
                    EndTag(node, 0);
                }
                stack.Pop();
                continue;
            }
            Append(">\n");
        }
        if (frame.nextChild < node->ChildCount()) {
            const CXmlNode* child = node->GetChild(frame.nextChild++);
            // The frame is used up before Add, since a growing stack may move its frames and leave
            // the reference dangling.
            const unsigned level = frame.level + m_indentStep;
            StartTag(child, level);
            stack.Add({child, 0, level});
            opened = true;
            continue;
        }
        EndTag(node, frame.level);
        stack.Pop();
    }
}

// Writes from the document's root, whichever node it is called on. The output is not cleared
// first, so SaveText can put its byte-order mark ahead of the text.
void CXmlNode::WriteText(TArray<uint8_t>* outBytes, unsigned indentStep, unsigned attributesPerLine,
                         bool spaceBeforeSlash) const {
    CXmlTextWriter writer(outBytes, indentStep, attributesPerLine, spaceBeforeSlash);
    writer.Write(m_doc->m_root);
}
