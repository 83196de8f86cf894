/*
 * Maps page addresses to files and loads them. CWebUiPath splits an address into a kind and a
 * path, where an add-on path is relative to the add-ons directory and a file path is a decimal
 * file id. GetFilePath turns either into a file name, using WebUiResolveUnder to keep add-on paths
 * below their directory. CWebUiReader::Read puts these steps together: parse, check with IsValid,
 * then hand the file name to the loader or report failure to the handler.
 */
#include "Vara/Ui/Services/WebUi/WuPath.h"

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Path.h"
#include "Services/File3/FileId.h"
#include "Vara/Ui/Services/WebUi/WuContext.h"

namespace Ui {

namespace {

// Needs no length check: at the end of text the terminator differs from the prefix character and
// ends the loop.
bool WuStartsWith(const char16_t* text, const char16_t* prefix) {
    for (; *prefix; ++text, ++prefix)
        if (*text != *prefix)
            return false;
    return true;
}

}  // namespace

void CWebUiPath::SetFromUrl(const char16_t* text) {
    m_kind = WEB_UI_PATH_NONE;
    m_path[0] = 0;
    if (!text)
        return;
    if (WuStartsWith(text, u"coui://"))
        text += 7;
    if (WuStartsWith(text, u"addon/")) {
        text += 6;
        m_kind = WEB_UI_PATH_ADDON;
    } else if (WuStartsWith(text, u"file/")) {
        text += 5;
        m_kind = WEB_UI_PATH_FILE;
    } else {
        // An address with neither prefix counts as an add-on path, less one leading slash.
        if (*text == u'/')
            ++text;
        m_kind = WEB_UI_PATH_ADDON;
    }
    unsigned n = 0;
    // Stops at the query, and cuts a longer path to fit m_path with its terminator.
    while (text[n] && text[n] != u'?' && n < WEB_UI_PATH_CHARS - 1) {
        m_path[n] = text[n];
        ++n;
    }
    m_path[n] = 0;
}

void CWebUiPath::SetFileId(uint32_t id) {
    TString<char16_t> text;
    text.Printf(u"%u", id);
    StrCopy(m_path, text.Str(), WEB_UI_PATH_CHARS);
    m_kind = WEB_UI_PATH_FILE;
}

void CWebUiPath::SetExtension(const char16_t* ext) {
    unsigned length = StrLen(m_path);
    unsigned nameStart = 0;
    // The search for a dot starts after the last slash, so the folder in "v1.2/page" is not
    // mistaken for a name with an extension.
    for (unsigned i = 0; i < length; ++i)
        if (PathIsSlash(m_path[i]))
            nameStart = i + 1;
    for (unsigned i = length; i > nameStart; --i)
        if (m_path[i - 1] == u'.') {
            length = i - 1;
            break;
        }
    m_path[length] = 0;
    const unsigned room = WEB_UI_PATH_CHARS - length;
    // ext brings its own dot: "a/page.html" with ".js" becomes "a/page.js".
    StrCopy(m_path + length, ext ? ext : u"", room);
}

void CWebUiPath::PrependAddOn(const char16_t* name) {
    if (m_kind != WEB_UI_PATH_ADDON || !name)
        return;
    // m_path is a source of the join, so the result is built in a separate buffer.
    char16_t joined[WEB_UI_PATH_CHARS];
    PathJoin(joined, name, m_path, WEB_UI_PATH_CHARS);
    StrCopy(m_path, joined, WEB_UI_PATH_CHARS);
}

// Reads the leading digits only, so "123.png" is 123. No digits, or a number above 32 bits, gives
// 0, which the callers treat as no file.
uint32_t CWebUiPath::FileId() const {
    uint64_t value = 0;
    for (const char16_t* p = m_path; *p >= u'0' && *p <= u'9'; ++p) {
        value = value * 10 + static_cast<uint64_t>(*p - u'0');
        if (value > 0xFFFFFFFFull)
            return 0;
    }
    return static_cast<uint32_t>(value);
}

void CWebUiPath::GetUrl(TString<char16_t>* out) const {
    out->Clear();
    switch (m_kind) {
    case WEB_UI_PATH_FILE: out->Printf(u"coui://file/%s", m_path); break;
    case WEB_UI_PATH_ADDON: {
        out->Printf(u"coui://addon/%s", m_path);
        // Addresses use '/', whichever separator the stored path has.
        for (unsigned i = 0; i < out->Length(); ++i)
            if (out->Data()[i] == u'\\')
                out->Data()[i] = u'/';
        break;
    }
    default: break;
    }
}

void CWebUiPath::GetFilePath(TString<char16_t>* out) const {
    out->Clear();
    if (!m_path[0])
        return;
    if (m_kind == WEB_UI_PATH_FILE) {
        const uint32_t id = FileId();
        if (!id)
            return;
        char16_t name[64] = {};
        FileConvertIdToPath(id, 0, name);
        out->Assign(name);
    } else if (m_kind == WEB_UI_PATH_ADDON) {
        char16_t directory[WEB_UI_PATH_CHARS];
        WebUiGetAddOnsDirectory(directory);
        // The answer can be ignored because a refused path leaves out empty, which is how this
        // method reports failure.
        WebUiResolveUnder(directory, m_path, out);
    }
}

bool CWebUiPath::IsValid() const {
    switch (m_kind) {
    case WEB_UI_PATH_FILE: return FileId() != 0;
    case WEB_UI_PATH_ADDON: {
        char16_t directory[WEB_UI_PATH_CHARS];
        WebUiGetAddOnsDirectory(directory);
        TString<char16_t> full;
        GetFilePath(&full);
        const unsigned dirLength = StrLen(directory);
        // dirLength must not be 0, as a comparison of no characters would accept any path.
        return !full.IsEmpty() && dirLength && StrCmp(full.Str(), directory, dirLength) == 0;
    }
    default: return false;
    }
}

// Resolves '.' and '..' on the text alone, before the directory is put in front: "a/./b/../c.js"
// keeps "a/c.js". out is empty whenever the answer is false.
bool WebUiResolveUnder(const char16_t* directory, const char16_t* relative, TString<char16_t>* out) {
    out->Clear();
    if (!directory || !directory[0] || !relative || !relative[0])
        return false;
    // An absolute relative part would name a file anywhere.
    if (PathIsSlash(relative[0]))
        return false;
    // The segments kept after the directory, '/'-separated.
    TArray<TString<char16_t>> kept;
    const char16_t* p = relative;
    while (*p) {
        const char16_t* start = p;
        while (*p && !PathIsSlash(*p))
            ++p;
        const unsigned n = static_cast<unsigned>(p - start);
        if (*p)
            ++p;
        if (n == 0 || (n == 1 && start[0] == u'.'))
            continue;
        if (n == 2 && start[0] == u'.' && start[1] == u'.') {
            // A '..' with no segment left to drop would climb out of the directory, so the whole
            // path is refused.
            if (!kept.Count())
                return false;
            kept.SetCount(kept.Count() - 1);
            continue;
        }
        TString<char16_t> segment;
        segment.Append(start, 0, n);
        kept.Add(segment);
    }
    // A path such as "a/.." names the directory itself and no file in it.
    if (!kept.Count())
        return false;
    out->Assign(directory);
    if (!PathIsSlash(out->Str()[out->Length() - 1]))
        out->AppendChar(u'/');
    for (unsigned i = 0; i < kept.Count(); ++i) {
        if (i)
            out->AppendChar(u'/');
        out->Append(kept[i].Str());
    }
    // A length equal to the limit is refused too, as the terminator needs the last place in a
    // buffer of that size.
    if (out->Length() >= WEB_UI_PATH_CHARS) {
        out->Clear();
        return false;
    }
    return true;
}

CWebUiReader::CWebUiReader() : m_loader(new TwAssetLoader) {}

CWebUiReader::~CWebUiReader() { m_loader->Destroy(); }

void CWebUiReader::Update() { m_loader->Update(); }

bool CWebUiReader::CanRead(const char16_t* address) {
    return address && (WuStartsWith(address, u"addon/") || WuStartsWith(address, u"file/"));
}

void CWebUiReader::Read(const char16_t* address, IWebLoadHandler* response) {
    // Holds the handler for the whole call, so it outlives its own OnFailed.
    TRef<IWebLoadHandler> keep(response);
    CWebUiPath path;
    path.SetFromUrl(address);
    if (!path.IsValid()) {
        response->OnFailed();
        return;
    }
    TString<char16_t> file;
    path.GetFilePath(&file);
    m_loader->Load(file.Str(), response, 2);
}

}  // namespace Ui
