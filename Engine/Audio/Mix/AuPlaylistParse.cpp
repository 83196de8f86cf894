// The playlist readers.

#include "Engine/Audio/Mix/AuPlaylistParse.h"

#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/PlatformFile.h"
#include "Core/Platform/Common/Path.h"
#include "Engine/Audio/Platform/AuPlatform.h"

namespace {

bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only the text is lowered, so word must be given in lower case. Reaching end before the word is
// complete counts as no match.
bool StartsWithI(const uint8_t* at, const uint8_t* end, const char* word) {
    for (; *word; ++word, ++at)
        if (at >= end || LowerAscii(static_cast<char>(*at)) != *word)
            return false;
    return true;
}

// Adds one entry: UTF-8 bytes [begin, end), trimmed.
void AddEntry(const uint8_t* begin, const uint8_t* end, TArray<TString<char16_t>>* entries) {
    while (begin < end && IsSpace(*begin))
        ++begin;
    while (end > begin && IsSpace(end[-1]))
        --end;
    const size_t bytes = static_cast<size_t>(end - begin);
    // Entries of up to 259 bytes pass, leaving room for the terminator in narrow. Once the list is
    // full, further entries are dropped silently and parsing goes on.
    if (bytes == 0 || bytes >= AU_PLAYLIST_ENTRY_CHARS || entries->Count() >= AU_PLAYLIST_MAX_ENTRIES)
        return;
    char narrow[AU_PLAYLIST_ENTRY_CHARS];
    std::memcpy(narrow, begin, bytes);
    narrow[bytes] = 0;
    // The first test finds a zero byte inside the entry, which would otherwise cut the path short
    // without notice. The second drops anything with a URL scheme, wherever it stands in the text.
    if (std::strchr(narrow, 0) != narrow + bytes || std::strstr(narrow, "://"))
        return;
    // UTF-8 never needs fewer bytes than UTF-16 needs units, so 259 bytes fit here with their
    // terminator.
    char16_t wide[AU_PLAYLIST_ENTRY_CHARS];
    StrConvertUtf8ToWide(wide, narrow, AU_PLAYLIST_ENTRY_CHARS);
    if (wide[0])
        entries->Add(TString<char16_t>(wide));
}

void ParseM3u(const uint8_t* p, const uint8_t* end, TArray<TString<char16_t>>* entries) {
    while (p < end) {
        const uint8_t* line = p;
        while (p < end && *p != '\n' && *p != '\r')
            ++p;
        // An empty line can only be met at the very start, since runs of breaks are skipped below.
        // A '#' in the first column marks a comment or a directive such as #EXTINF.
        if (line < p && *line != '#')
            AddEntry(line, p, entries);
        // Taking the whole run of breaks handles LF, CR and CR LF alike and swallows blank lines.
        while (p < end && (*p == '\n' || *p == '\r'))
            ++p;
    }
}

// Keeps the values of the file keys in the order they are written; the number in the key is
// skipped, not used for sorting. Section headers, titles and lengths fail the key test and are
// passed over.
void ParsePls(const uint8_t* p, const uint8_t* end, TArray<TString<char16_t>>* entries) {
    while (p < end) {
        const uint8_t* line = p;
        while (p < end && *p != '\n' && *p != '\r')
            ++p;
        const uint8_t* at = line;
        while (at < p && IsSpace(*at))
            ++at;
        if (StartsWithI(at, p, "file")) {
            at += 4;
            // "File12=a.mp3" leaves at on the '=', and the entry is "a.mp3". In "Filename=x" it
            // stops on the 'n', so that line is ignored.
            while (at < p && *at >= '0' && *at <= '9')
                ++at;
            if (at < p && *at == '=')
                AddEntry(at + 1, p, entries);
        }
        while (p < end && (*p == '\n' || *p == '\r'))
            ++p;
    }
}

// The value of a quoted attribute that starts at `at`, with the five XML
// entities decoded, into out (UTF-8).
bool XmlAttribute(const uint8_t* at, const uint8_t* tagEnd, uint8_t* out, size_t outBytes, size_t* outLength) {
    while (at < tagEnd && IsSpace(*at))
        ++at;
    if (at >= tagEnd || *at != '=')
        return false;
    ++at;
    // XML allows blanks on both sides of the '=' and either kind of quote; the value ends only at
    // the same quote that opened it.
    while (at < tagEnd && IsSpace(*at))
        ++at;
    if (at >= tagEnd || (*at != '"' && *at != '\''))
        return false;
    const uint8_t quote = *at++;
    size_t n = 0;
    static constexpr struct {
        const char* name;
        char value;
    } ENTITIES[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    while (at < tagEnd && *at != quote) {
        uint8_t c = *at++;
        if (c == '&') {
            for (const auto& entity : ENTITIES) {
                // The '&' has already been consumed, so only the rest of the name is compared: for
                // "&amp;" that is "amp;", 4 bytes. If no entity matches, the '&' is kept as it
                // stands.
                const size_t len = std::strlen(entity.name) - 1;
                if (static_cast<size_t>(tagEnd - at) >= len && std::memcmp(at, entity.name + 1, len) == 0) {
                    c = static_cast<uint8_t>(entity.value);
                    // Decoding is a single pass: the decoded character is not looked at again, so
                    // "&amp;lt;" yields the text "&lt;".
                    at += len;
                    break;
                }
            }
        }
        // Keeps one byte of out spare. With the caller's 260-byte buffer a value may have 259
        // bytes, the same limit as AddEntry; a longer one fails as a whole instead of being cut.
        if (n + 1 >= outBytes)
            return false;
        out[n++] = c;
    }
    // The tag ended before the closing quote, so the value is incomplete and outLength stays
    // unset.
    if (at >= tagEnd)
        return false;
    *outLength = n;
    return true;
}

// A scan for tags, not a full XML parser: it looks at each '<' to '>' span by itself, with no
// nesting or document checks. A tag without its '>' ends the scan, and the entries found so far
// stay. For example, <media src="a&amp;b.mp3"/> adds "a&b.mp3".
void ParseXml(const uint8_t* p, const uint8_t* end, TArray<TString<char16_t>>* entries) {
    while (p < end) {
        const uint8_t* open = static_cast<const uint8_t*>(std::memchr(p, '<', static_cast<size_t>(end - p)));
        if (!open)
            break;
        const uint8_t* close = static_cast<const uint8_t*>(std::memchr(open, '>', static_cast<size_t>(end - open)));
        if (!close)
            break;
        const char* attribute = nullptr;
        if (StartsWithI(open + 1, close, "media"))
            attribute = "src";
        else if (StartsWithI(open + 1, close, "ref"))
            attribute = "href";
        if (attribute) {
            const size_t attributeLength = std::strlen(attribute);
            for (const uint8_t* at = open + 1; at + attributeLength < close; ++at) {
                // The blank before the name keeps "src" from matching the tail of a longer
                // attribute name. Reading at[-1] is in range because at starts one past the '<'.
                if (!IsSpace(at[-1]) || !StartsWithI(at, close, attribute))
                    continue;
                uint8_t value[AU_PLAYLIST_ENTRY_CHARS];
                size_t length = 0;
                if (XmlAttribute(at + attributeLength, close, value, sizeof value, &length))
                    AddEntry(value, value + length, entries);
                // Only the first matching attribute counts, whether or not its value could be
                // read.
                break;
            }
        }
        p = close + 1;
    }
}

}  // namespace

int AuPlaylistKindOf(const char16_t* path) {
    const char16_t* ext = PathGetExtensionPtr(path);
    if (!StrCmpI(ext, u".m3u") || !StrCmpI(ext, u".m3u8"))
        return AU_PLAYLIST_M3U;
    if (!StrCmpI(ext, u".pls"))
        return AU_PLAYLIST_PLS;
    if (!StrCmpI(ext, u".wpl") || !StrCmpI(ext, u".asx") || !StrCmpI(ext, u".wax"))
        return AU_PLAYLIST_XML;
    return -1;
}

// Clears entries before any check, so a refused input leaves them empty. The readers themselves
// report no failure: input without a usable entry gives true and an empty list.
bool AuPlaylistParse(const uint8_t* bytes, uint32_t length, int kind, TArray<TString<char16_t>>* entries) {
    entries->Clear();
    DATA_CHECK(bytes || length == 0, false, "playlist: no bytes");
    DATA_CHECK(length <= AU_PLAYLIST_MAX_BYTES, false, "playlist: %u bytes", length);
    const uint8_t* p = bytes;
    const uint8_t* end = bytes + length;
    // A UTF-8 byte-order mark would otherwise stick to the first line and hide a leading '#' or
    // file key, or spoil the first path.
    if (length >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        p += 3;
    switch (kind) {
    case AU_PLAYLIST_M3U:
        ParseM3u(p, end, entries);
        return true;
    case AU_PLAYLIST_PLS:
        ParsePls(p, end, entries);
        return true;
    case AU_PLAYLIST_XML:
        ParseXml(p, end, entries);
        return true;
    default:
        return DATA_CHECK_OK(false, "playlist: unknown kind %i", kind);
    }
}

bool AuPlaylistLoad(const char16_t* path, TArray<TString<char16_t>>* files) {
    files->Clear();
    if (!path || !path[0])
        return false;
    const int kind = AuPlaylistKindOf(path);
    // Tested before opening, so that a folder or a pipe with a playlist extension is never opened.
    if (kind < 0 || !AuPlatformIsRegularFile(path))
        return false;
    CPlatformFile* file = nullptr;
    unsigned error = 0;
    if (!FileOpen(path, FILE_OPEN_READ, FILE_OPEN_MODE_OPEN_EXISTING, &file, &error) || !file)
        return false;
    uint32_t size = 0;
    const uint8_t* data = file->Lock(&size);
    TArray<TString<char16_t>> entries;
    const bool parsed = data && AuPlaylistParse(data, size, kind, &entries);
    // The lock is given back and the file released before the result is tested, so a failed parse
    // takes the same way out.
    file->Unlock(data);
    file->Release();
    if (!parsed)
        return false;
    char16_t folder[PATH_MAX_CHARS];
    PathGetDirectory(folder, path, PATH_MAX_CHARS);
    for (const TString<char16_t>& entry : entries) {
        char16_t full[PATH_MAX_CHARS];
        // An entry "a.mp3" is looked up beside the playlist rather than in the working directory;
        // an absolute entry is used as written.
        if (PathIsRelative(entry.Str()))
            PathJoin(full, folder, entry.Str(), PATH_MAX_CHARS);
        else
            StrCopy(full, entry.Str(), PATH_MAX_CHARS);
        if (AuPlatformIsRegularFile(full))
            files->Add(TString<char16_t>(full));
    }
    // True means that the playlist was read; files may still be empty when none of its entries
    // exists.
    return true;
}
