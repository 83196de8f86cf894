// Null-safe readers of replies and the log formatting of XML texts.

#include "Services/RapidXml/XBuilder.h"
#include "Services/RapidXml/XParser.h"

#include <cstring>

// Lets callers hold a null element and still ask for values: the readers test the node, pass the
// question to its virtual methods and otherwise give the caller's default or null. They keep no
// state, and the text they return is not copied. The log half turns a tree into indented text:
// XmlFormatForLog parses raw text in a temporary document and, on success, passes the root to
// XmlNodeToText, which writes through a CXBuilderArray.
const char* XmlAttrText(const IXmlNode* node, const char* name, unsigned nameLength, const char* defaultText,
                        unsigned* outLength) {
    if (node) {
        unsigned length = 0;
        // The pointer is tested, not the length, so an attribute that is present but empty gives
        // its own value and not the default.
        if (const char* value = node->AttributeValue(name, nameLength, &length)) {
            if (outLength)
                *outLength = length;
            return value;
        }
    }
    // A null default leaves outLength as the caller set it, so such callers must check the
    // returned pointer before using the length.
    if (outLength && defaultText)
        *outLength = StrLen(defaultText);
    return defaultText;
}

int64_t XmlAttrInt64(const IXmlNode* node, const char* name, int64_t defaultValue) {
    const char* value = node ? node->AttributeValue(name, STR_ALL, nullptr) : nullptr;
    return value ? StrToInt64(value, nullptr, 10) : defaultValue;
}

int32_t XmlAttrLong(const IXmlNode* node, const char* name, unsigned nameLength, int32_t defaultValue) {
    return node ? node->AttributeInt(name, nameLength, defaultValue) : defaultValue;
}

const char* XmlChildText(const IXmlNode* node, const char* name, unsigned nameLength, const char* defaultText,
                         unsigned* outLength) {
    // FindChild is used instead of ChildValue because ChildValue sets the length to 0 for an
    // absent child, while here it must stay untouched.
    const IXmlNode* child = node ? node->FindChild(name, nameLength) : nullptr;
    if (!child)
        return defaultText;
    if (outLength)
        *outLength = child->ValueLength();
    return child->Value();
}

int32_t XmlChildLong(const IXmlNode* node, const char* name, unsigned nameLength, int32_t defaultValue) {
    return node ? node->ChildInt(name, nameLength, defaultValue) : defaultValue;
}

uint32_t XmlChildUnsigned(const IXmlNode* node, const char* name, uint32_t defaultValue) {
    return node ? node->ChildUnsigned(name, STR_ALL, defaultValue) : defaultValue;
}

int64_t XmlChildInt64(const IXmlNode* node, const char* name, unsigned nameLength, int64_t defaultValue) {
    return node ? node->ChildInt64(name, nameLength, defaultValue) : defaultValue;
}

const IXmlNode* XmlChild(const IXmlNode* node, const char* name, unsigned nameLength) {
    return node ? node->FindChild(name, nameLength) : nullptr;
}

const IXmlNode* XmlNextSibling(const IXmlNode* node, const char* name, unsigned nameLength) {
    return node ? node->NextSibling(name, nameLength) : nullptr;
}

namespace {

// A zero byte after the array's content, not counted.
void Terminate(TArray<uint8_t>* bytes) {
    bytes->GrowFor(bytes->Count() + 1);
    // The count stays as it was, so the next append overwrites this zero.
    bytes->Data()[bytes->Count()] = 0;
}

}  // namespace

void XmlNodeToText(TArray<uint8_t>* outBytes, const IXmlNode* node, const CTokenTable* maskTable) {
    CXBuilderArray writer(outBytes);
    writer.SetIndent(2);
    writer.WriteNodeMasked(node, maskTable);
    Terminate(outBytes);
}

bool XmlFormatForLog(TArray<uint8_t>* outBytes, const char* text, const CTokenTable* maskTable) {
    XParser parser(XML_PARSER_STATIC_BYTES, XML_PARSER_DYNAMIC_BYTES);
    const size_t length = std::strlen(text);
    // Parse changes its text, so it gets a copy. Taken from the parser's own pool, the copy lives
    // as long as the tree that points into it; clearing the pool before the parse would take the
    // text away.
    char* copy = static_cast<char*>(parser.Alloc(length + 1, false, 1));
    std::memcpy(copy, text, length + 1);
    if (const IXmlNode* root = parser.Parse(copy)) {
        // The tree dies with the parser on return, so it must be written out here.
        XmlNodeToText(outBytes, root, maskTable);
        return true;
    }
    const char* where = parser.ErrorPosition();
    // An error at copy + 4 is reported as 5; without a position the report says 1.
    const unsigned position = where ? static_cast<unsigned>(where - copy) + 1 : 1;
    char message[200];
    const unsigned written =
        static_cast<unsigned>(StrPrintf(message, sizeof(message), "Error (char %u): %s", position, parser.ErrorText()));
    const unsigned at = outBytes->Count();
    outBytes->SetCount(at + written);
    std::memcpy(outBytes->Data() + at, message, written);
    Terminate(outBytes);
    return false;
}
