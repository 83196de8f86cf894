// The text parser of the document model. It runs over one block of wide
// text in place: each name, value and text is cut out by writing a
// terminator after it, entity references are decoded by writing the
// character where the '&' stood, and nothing is copied.

#include "Services/Xml/XmlInt.h"

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"

namespace {

// Carriage return and line feed are separate characters here: nothing folds a pair into one, and
// text content keeps both.
bool IsWhitespace(char16_t ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; }

// Zero is among the ends so that a name running into the end of the text stops there. '?' is not,
// and Prolog depends on that to get "?xml" back as one name.
bool IsNameEnd(char16_t ch) { return ch == 0 || IsWhitespace(ch) || ch == '/' || ch == '=' || ch == '>'; }

struct XmlEntity {
    const char16_t* text;
    char16_t ch;
};
// The only references the parser decodes. Entity compares without regard to case, so "&#xd;"
// matches too, while another reference such as "&#10;" fails the whole parse. The writer escapes
// with these same seven, so a new escape there needs a row here.
constexpr XmlEntity ENTITIES[] = {
    {u"&amp;", '&'}, {u"&apos;", '\''}, {u"&quot;", '"'}, {u"&lt;", '<'},
    {u"&gt;", '>'},  {u"&#xD;", '\r'},  {u"&#xA;", '\n'},
};
// The most characters Entity reads after the '&'. Its buffer has two more places, for the '&'
// itself and the terminator.
constexpr unsigned ENTITY_CHARS = 7;

}  // namespace

// Reads and writes share one buffer. Decoded text is written at m_write, which stays behind m_pos
// because each character written has used up at least one read. Names lose their delimiter to a
// terminator, and that delimiter then lives on in m_lookahead until the next Read.
class CXmlReader {
public:
    CXmlReader(CXmlDoc* doc, XmlStringBlock* block, unsigned length)
        : m_doc(doc), m_block(block), m_data(block->chars.Data()), m_length(length) {}

    CXmlNode* Parse();

private:
    char16_t Read();
    void Unread(char16_t ch);
    char16_t Peek() {
        const char16_t ch = Read();
        Unread(ch);
        return ch;
    }
    void SkipWhitespace();
    uint32_t NameToken();
    bool Prolog();
    bool Element(CXmlNode* node, unsigned depth);
    bool Entity(char16_t terminator, char16_t* outCh);
    bool QuotedValue(uint32_t* outIndex);
    bool ElementText(uint32_t* outIndex);
    bool EndTag(const CXmlNode* node);
    XmlStrRef Ref(uint32_t index) const { return {m_block, index}; }

    CXmlDoc* m_doc;
    XmlStringBlock* m_block;
    // Taken once from the block, so the block's array must not grow while the reader runs.
    char16_t* m_data;
    unsigned m_length;  // characters before the block's terminator
    unsigned m_pos = 0;
    unsigned m_write = 0;
    unsigned m_line = 1;
    char16_t m_lookahead = 0;
    bool m_failed = false;
};

// Zero means the end, reached by length or by a zero character in the text. The pending character
// goes first, since it stood before m_pos. Lines are counted at '\r', and Unread takes the count
// back.
char16_t CXmlReader::Read() {
    char16_t ch;
    if (m_lookahead) {
        ch = m_lookahead;
        m_lookahead = 0;
    } else if (m_pos >= m_length || !m_data[m_pos]) {
        return 0;
    } else {
        ch = m_data[m_pos++];
    }
    if (ch == '\r')
        ++m_line;
    return ch;
}

// Stepping back works while the buffer still holds the character, even for two in a row. Otherwise
// there is room for one pending character; a second sets m_failed, which callers must check
// because nothing is returned here.
void CXmlReader::Unread(char16_t ch) {
    if (!ch)
        return;
    if (ch == '\r')
        --m_line;
    if (m_pos && m_data[m_pos - 1] == ch) {
        --m_pos;
    } else if (!m_lookahead) {
        // The buffer no longer holds it there (a terminator was written over it).
        m_lookahead = ch;
    } else {
        m_failed = true;
    }
}

void CXmlReader::SkipWhitespace() {
    char16_t ch;
    do
        ch = Read();
    while (IsWhitespace(ch));
    Unread(ch);
}

uint32_t CXmlReader::NameToken() {
    if (m_lookahead) {
        // A delimiter is pending: the name is empty (the block's terminator).
        return m_length;
    }
    const uint32_t start = m_pos;
    char16_t ch;
    do
        ch = Read();
    while (!IsNameEnd(ch));
    // At the end of the text a zero already follows the name, so nothing is written. For "a=" the
    // '=' becomes the terminator and, no longer matching the buffer, goes to m_lookahead.
    if (ch) {
        m_data[m_pos - 1] = 0;
        Unread(ch);
    }
    return start;
}

// Skips everything up to the first '<' that does not begin "<?", and puts that '<' back for
// Element. The first instruction must be one of the two names below; later ones may have any name.
bool CXmlReader::Prolog() {
    bool first = true;
    for (;;) {
        const char16_t ch = Read();
        if (!ch)
            return false;
        if (ch != '<')
            continue;
        const char16_t next = Read();
        if (next != '?') {
            Unread(next);
            Unread('<');
            return !m_failed;
        }
        Unread('?');
        const uint32_t name = NameToken();
        if (first && StrCmpI(m_data + name, u"?xml") != 0 && StrCmpI(m_data + name, u"?xml-stylesheet") != 0)
            return false;
        first = false;
        for (char16_t c = Read();; c = Read()) {
            if (!c)
                return false;
            if (c == '?') {
                const char16_t end = Read();
                if (end == '>')
                    break;
                Unread(end);
            }
        }
    }
}

// Called with the '&' already read. A reference cut short by the terminator or by the length limit
// lacks its ';', matches nothing and makes the caller fail.
bool CXmlReader::Entity(char16_t terminator, char16_t* outCh) {
    char16_t text[ENTITY_CHARS + 2] = {'&'};
    unsigned length = 1;
    while (length <= ENTITY_CHARS) {
        const char16_t ch = Read();
        if (!ch)
            break;
        if (ch == terminator) {
            Unread(ch);
            break;
        }
        text[length++] = ch;
        if (ch == ';')
            break;
    }
    text[length] = 0;
    for (const XmlEntity& entity : ENTITIES) {
        if (StrCmpI(text, entity.text) == 0) {
            *outCh = entity.ch;
            return true;
        }
    }
    return false;
}

bool CXmlReader::QuotedValue(uint32_t* outIndex) {
    const char16_t quote = Read();
    if (quote != '"' && quote != '\'')
        return false;
    *outIndex = m_pos;
    m_write = m_pos;
    for (;;) {
        char16_t ch = Read();
        if (!ch)
            return false;
        if (ch == quote)
            break;
        if (ch == '&' && !Entity(quote, &ch))
            return false;
        // For a&lt;b the characters go to places 0, 1 and 2 and the terminator to 3, while reading
        // has already passed the closing quote at 6.
        m_data[m_write++] = ch;
    }
    m_data[m_write] = 0;
    return true;
}

// Text runs to the first "</". Any other '<' is kept as a plain character, so a<b before the end
// tag stays a<b and starts no child.
bool CXmlReader::ElementText(uint32_t* outIndex) {
    *outIndex = m_pos;
    m_write = m_pos;
    for (;;) {
        char16_t ch = Read();
        if (!ch)
            return false;
        if (ch == '<') {
            const char16_t next = Read();
            if (next == '/')
                break;
            Unread(next);
        } else if (ch == '&' && !Entity('<', &ch)) {
            return false;
        }
        m_data[m_write++] = ch;
    }
    m_data[m_write] = 0;
    return true;
}

// After "</": the element's own name and '>'.
bool CXmlReader::EndTag(const CXmlNode* node) {
    SkipWhitespace();
    const uint32_t name = NameToken();
    if (StrCmp(m_data + name, node->m_name.Text()) != 0)
        return false;
    SkipWhitespace();
    if (Read() != '>')
        return false;
    // Leaves the parent's loop standing directly on its next '<'.
    SkipWhitespace();
    return true;
}

bool CXmlReader::Element(CXmlNode* node, unsigned depth) {
    // Each nesting level is one recursive call, so this limits the stack used. The root counts as
    // 1.
    if (depth > XML_MAX_DEPTH)
        return false;
    node->m_flags = m_line & CXmlNode::NODE_LINE_MASK;
    SkipWhitespace();
    if (Read() != '<')
        return false;
    SkipWhitespace();
    node->m_name = Ref(NameToken());
    SkipWhitespace();

    // The end of the text also leaves this loop and then fails at the check for '>'. Attributes
    // are added in order, and a name given twice is kept twice.
    for (char16_t ch = Peek(); ch && ch != '/' && ch != '>'; ch = Peek()) {
        XmlAttrEntry entry;
        entry.name = Ref(NameToken());
        SkipWhitespace();
        if (Read() != '=')
            return false;
        SkipWhitespace();
        uint32_t value = 0;
        if (!QuotedValue(&value))
            return false;
        entry.value = Ref(value);
        node->m_attributes.Add(entry);
        SkipWhitespace();
        if (m_failed)
            return false;
    }

    if (Peek() == '/') {
        Read();
        SkipWhitespace();
        if (Read() != '>')
            return false;
        SkipWhitespace();
        return !m_failed;
    }
    if (Read() != '>')
        return false;

    // Nothing is written while the whitespace is skipped, so the reader can come back here if the
    // content proves to be text. The line goes back with it, or skipped line ends would count
    // twice.
    const unsigned textPos = m_pos;
    const unsigned textLine = m_line;
    SkipWhitespace();
    // Whitespace before a '<' is dropped: an element holding only blanks ends up with neither text
    // nor children.
    if (Peek() == '<') {
        for (;;) {
            if (Read() != '<')
                return false;
            SkipWhitespace();
            const char16_t ch = Read();
            if (ch == '/')
                break;
            if (ch == '!') {
                if (Read() != '-' || Read() != '-')
                    return false;
                for (unsigned dashes = 0;;) {
                    const char16_t c = Read();
                    if (!c)
                        return false;
                    // The count restarts at any other character, so "- ->" does not close the
                    // comment but "--->" does.
                    if (c == '>' && dashes >= 2)
                        break;
                    dashes = c == '-' ? dashes + 1 : 0;
                }
                SkipWhitespace();
                continue;
            }
            Unread(ch);
            // In "< a" a blank stands where the '<' is looked for, so it becomes the pending
            // character and is still read before the name.
            Unread('<');
            if (m_failed)
                return false;
            CXmlNode* child = m_doc->NewNode();
            // Attached before it is parsed, so that Parse frees a half-read child along with the
            // root.
            node->m_children.Add(child);
            if (!Element(child, depth + 1))
                return false;
        }
    } else {
        // The text keeps the whitespace after '>'.
        m_pos = textPos;
        m_line = textLine;
        m_lookahead = 0;
        uint32_t text = 0;
        if (!ElementText(&text))
            return false;
        node->m_text = Ref(text);
    }
    return EndTag(node) && !m_failed;
}

CXmlNode* CXmlReader::Parse() {
    ASSERT(m_pos == 0);
    if (!Prolog()) {
        LogPrintf(LOG_ERROR, u"Xml: parse error line %u", m_line);
        return nullptr;
    }
    CXmlNode* root = m_doc->NewNode();
    if (!Element(root, 1)) {
        LogPrintf(LOG_ERROR, u"Xml: parse error line %u", m_line);
        m_doc->FreeTree(root);
        return nullptr;
    }
    return root;
}

// The text is altered as it is read, so a block can be parsed only once. The nodes refer into the
// block and need it for as long as their strings are used. The block must hold a zero at index
// length, which serves as the empty name.
CXmlNode* XmlParseText(CXmlDoc* doc, XmlStringBlock* block, unsigned length) {
    CXmlReader reader(doc, block, length);
    return reader.Parse();
}
