// Whole-file readers of the STS library: bytes, text, configurations and
// XML documents.

#include <utility>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Path.h"
#include "Services/CharClass/CharClass.h"
#include "Services/Config/Config.h"
#include "Services/RapidXml/XParser.h"
#include "Services/StsLib/StsMonitor.h"
#include "Services/StsLib/StsPlatformInt.h"

// Reads a whole file into memory in layers: raw bytes under a size limit, those bytes decoded to
// wide text, that text turned into UTF-8, and a configuration or XML document built on top. An XML
// result keeps its text, its parser and the root together, because the parser works inside the
// text; StsXmlFree ends all three at once. A failed read leaves the caller's array empty and
// returns false or null, unless createEmpty asks for an empty result.
class CStsXml {
public:
    char16_t name[STS_MONITOR_NAME_CHARS] = {};
    TArray<char> text;
    XParser parser{XML_PARSER_STATIC_BYTES, XML_PARSER_DYNAMIC_BYTES};
    const IXmlNode* root = nullptr;
};

namespace {

// Characters from the start of UTF-8 text to a position in it, counted from 1.
unsigned FileCharPosition(const char* text, const char* at) {
    unsigned position = 1;
    // The parser has cut the text with zeros: only the position bounds the walk.
    for (const char* p = text; at && p < at; ++p) {
        // Bytes of the form 10xxxxxx continue a character and are not counted. For "a", a two-byte
        // letter and "b", with the position on "b", the count goes 1, 2, 3 and stays 3 over the
        // second byte of the letter. A null position gives 1.
        if ((static_cast<uint8_t>(*p) & 0xC0) != 0x80)
            ++position;
    }
    return position;
}

CStsXml* FileNewXml(const char16_t* path, const char16_t* name) {
    CStsXml* xml = MemNew<CStsXml>(MemCategoryGetNetworking());
    StrCopy(xml->name, name ? name : path, STS_MONITOR_NAME_CHARS);
    return xml;
}

}  // namespace

unsigned StsFileGetKind(const char16_t* fileName) {
    const char16_t* extension = PathGetExtensionPtr(fileName);
    if (!StrCmpI(extension, u".ini"))
        return STS_FILE_KIND_INI;
    if (!StrCmpI(extension, u".xml"))
        return STS_FILE_KIND_XML;
    if (!StrCmpI(extension, u".deploy"))
        return STS_FILE_KIND_DEPLOY;
    return STS_FILE_KIND_OTHER;
}

// The limit is inclusive: for 100, up to 101 bytes are requested, 100 pass and 101 fail.
bool StsFileRead(const char16_t* path, TArray<uint8_t>* bytes, uint32_t maxBytes, const char16_t* label) {
    // One byte past the limit tells a file that is too large.
    const uint32_t limit = maxBytes < UINT32_MAX ? maxBytes + 1 : maxBytes;
    if (const unsigned error = StsPlatformReadFile(path, limit, bytes)) {
        LogPrintf(LOG_ERROR, u"%s: read error, %u, {%s}", label, error, path);
        bytes->SetCount(0);
        return false;
    }
    if (bytes->Count() > maxBytes) {
        LogPrintf(LOG_ERROR, u"%s: file too large, {%s}", label, path);
        bytes->SetCount(0);
        return false;
    }
    return true;
}

bool StsFileReadText(const char16_t* path, TArray<char16_t>* text, uint32_t maxBytes) {
    TArray<uint8_t> bytes;
    text->SetCount(0);
    if (!StsFileRead(path, &bytes, maxBytes, u"StsFileReadText"))
        return false;
    // An empty file leaves the text without any element, not even a terminator, so callers look at
    // the count before they use the data.
    if (bytes.Count())
        TextDecodeToWide(bytes.Count(), bytes.Data(), text, true);
    return true;
}

bool StsFileReadUtf8(const char16_t* path, TArray<char>* text, uint32_t maxBytes) {
    TArray<char16_t> wide;
    text->SetCount(0);
    if (!StsFileReadText(path, &wide, maxBytes))
        return false;
    // The first decoded character is left out of the UTF-8 text; with one character or none the
    // body is empty.
    const char16_t* body = wide.Count() > 1 ? wide.Data() + 1 : u"";
    const unsigned bytes = StrCalcUtf8Bytes(body);
    text->SetCount(bytes);
    StrConvertWideToUtf8(text->Data(), body, bytes);
    return true;
}

Config* StsFileReadConfig(const char16_t* path, const char16_t* name, bool createEmpty, uint32_t maxBytes) {
    TArray<char16_t> text;
    const bool read = StsFileReadText(path, &text, maxBytes);
    if (!read && !createEmpty)
        return nullptr;
    return ConfigCreate(name ? name : path, text.Count() ? text.Data() : u"", text.Count() ? text.Count() - 1 : 0);
}

// Null means only that the file could not be read. A parse error still returns a document, with a
// null root, so callers have to check StsXmlGetRoot as well.
CStsXml* StsFileReadXml(const char16_t* path, const char16_t* name, bool createEmpty, uint32_t maxBytes) {
    TArray<char> text;
    if (!StsFileReadUtf8(path, &text, maxBytes))
        return createEmpty ? FileNewXml(path, name) : nullptr;
    CStsXml* xml = FileNewXml(path, name);
    // The text moves in before parsing, so the parser cuts up the buffer that lives as long as the
    // document.
    xml->text = std::move(text);
    if (xml->text.Count() > 1) {
        xml->root = xml->parser.Parse(xml->text.Data());
        if (!xml->root)
            LogPrintfA(LOG_ERROR, "StsFileReadXml: %s at %S(char %u)", xml->parser.ErrorText(), xml->name,
                       FileCharPosition(xml->text.Data(), xml->parser.ErrorPosition()));
    }
    return xml;
}

CStsXml* StsXmlCreateEmpty(const char16_t* name) { return FileNewXml(name, name); }

const IXmlNode* StsXmlGetRoot(const CStsXml* xml) { return xml ? xml->root : nullptr; }

void StsXmlFree(CStsXml* xml) { MemDelete(xml); }
