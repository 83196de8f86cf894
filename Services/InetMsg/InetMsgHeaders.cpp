// The header list of a message: lookup, adding and removing, joined values
// and value parameters; and the small text helpers of the STS logs.

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Services/InetMsg/InetMsg.h"
#include "Services/InetMsg/InetMsgInt.h"
#include "Services/InetMsg/InetMsgOut.h"

namespace {

// Keeps a message's headers as a linked list of entries, each with its own linked list of values,
// all taken from the message's pool. Names pass through StoredName before they are compared, so
// the long and the compact spelling of a header meet in one entry. Joined text and parameter parts
// are worked out on first request and cached beside the values; a change to the value list drops
// the joined text. Removal just unlinks and gives no memory back. The free functions at the end
// turn messages into log text and read a content range.
constexpr unsigned NAME_CHARS = 200;

// The name an entry is stored under: the compact letter of a known header
// that has one, else the name itself.
void StoredName(const char* name, unsigned length, const char** outName, unsigned* outLength) {
    // STR_ALL asks for measuring here; a null name then counts as length 0 and matches no
    // definition lookup below.
    if (length == STR_ALL)
        length = name ? StrLen(name) : 0;
    *outName = name;
    *outLength = length;
    // One character is taken as compact already, and its case does not matter because FindEntry
    // compares without case. The lookup's result is used unchecked, so it must yield a definition
    // for unknown names too.
    if (length > 1) {
        const InetHeaderDef* def = InetHeaderDefFind(name, length);
        if (def->letter) {
            *outName = InetLetterName(def->letter);
            *outLength = 1;
        }
    }
}

unsigned TrimEnd(const char* text, unsigned start, unsigned end) {
    // Looks at end - 1, so "ab  " with start 0 and end 4 gives 2, and a range of blanks only gives
    // start, a length of 0.
    while (end > start && InetIsBlank(text[end - 1]))
        --end;
    return end;
}

// The unquoted text of a quoted string at text[*at] == '"'; *at moves past
// the closing quote (or to the end when there is none).
void Unquote(TArray<char>* out, const char* text, unsigned* at, unsigned end) {
    unsigned i = *at + 1;
    while (i < end && text[i] != '"') {
        // A backslash gives way to the character after it, even a quote: a\"b comes out as a"b. A
        // backslash that is the very last character is kept.
        if (text[i] == '\\' && i + 1 < end)
            ++i;
        out->Add(text[i]);
        ++i;
    }
    *at = i < end ? i + 1 : end;
}

}  // namespace

// ---- Entries ----

InetHeaderEntry* CInetMsg::FindEntry(const char* storedName, unsigned length) const {
    // The length is compared first, so a name that merely begins with the wanted one does not
    // match.
    for (InetHeaderEntry* entry = m_firstHeader; entry; entry = entry->next) {
        if (entry->nameLength == length && !StrCmpI(entry->name, storedName, length))
            return entry;
    }
    return nullptr;
}

// Without copyName the entry keeps the caller's pointer, so that text must live as long as the
// entry does.
InetHeaderEntry* CInetMsg::AddEntry(const char* storedName, unsigned length, bool copyName) {
    // The entry and its copied name in one piece of the pool.
    const size_t extra = copyName ? length + 1 : 0;
    auto* entry = static_cast<InetHeaderEntry*>(PoolAlloc(sizeof(InetHeaderEntry) + extra, alignof(InetHeaderEntry)));
    const char* name = storedName;
    if (copyName) {
        char* copy = reinterpret_cast<char*>(entry + 1);
        std::memcpy(copy, storedName, length);
        copy[length] = 0;
        name = copy;
    }
    *entry = {nullptr, name, length, nullptr, nullptr, nullptr};
    // Appending at the tail keeps the order of arrival, which later walks over the list reproduce.
    if (m_lastHeader)
        m_lastHeader->next = entry;
    else
        m_firstHeader = entry;
    m_lastHeader = entry;
    return entry;
}

// The text is copied behind the value in the same pool piece, so the caller's buffer may go away
// after the call.
void CInetMsg::AppendValue(InetHeaderEntry* entry, const char* text, unsigned length) {
    auto* value = static_cast<InetHeaderValue*>(PoolAlloc(sizeof(InetHeaderValue) + length + 1, alignof(InetHeaderValue)));
    char* copy = reinterpret_cast<char*>(value + 1);
    // An empty value may come with a null text, which memcpy must not be given even for zero
    // bytes.
    if (length)
        std::memcpy(copy, text, length);
    // The terminator is not part of the stored length; it lets GetHeaderValue hand the text out as
    // a plain C string.
    copy[length] = 0;
    *value = {nullptr, copy, length, nullptr, false};
    if (entry->last)
        entry->last->next = value;
    else
        entry->first = value;
    entry->last = value;
    // The cached join no longer matches the values; GetHeaderJoined builds a new one when asked.
    entry->joined = nullptr;
}

// The list is singly linked, so the walk is needed to find the predecessor. An entry that is not
// in the list changes nothing.
void CInetMsg::UnlinkEntry(InetHeaderEntry* entry) {
    InetHeaderEntry* previous = nullptr;
    for (InetHeaderEntry* at = m_firstHeader; at; previous = at, at = at->next) {
        if (at != entry)
            continue;
        if (previous)
            previous->next = at->next;
        else
            m_firstHeader = at->next;
        // When the only entry goes, previous is null and both ends become null, which is the empty
        // state AddEntry tests for.
        if (m_lastHeader == at)
            m_lastHeader = previous;
        return;
    }
}

const InetHeaderEntry* CInetMsg::FindHeader(const char* name, unsigned length) const {
    const char* stored;
    unsigned storedLength;
    StoredName(name, length, &stored, &storedLength);
    return FindEntry(stored, storedLength);
}

const InetHeaderEntry* CInetMsg::FindHeaderByLetter(char letter) const {
    const char* name = InetLetterName(letter);
    return name ? FindEntry(name, 1) : nullptr;
}

// A header with a letter is stored under that letter, so its full name would not be found. A
// definition with neither letter nor name finds nothing.
const InetHeaderEntry* CInetMsg::FindHeader(const InetHeaderDef& def) const {
    if (def.letter)
        return FindHeaderByLetter(def.letter);
    return def.name ? FindEntry(def.name, def.nameLength) : nullptr;
}

// Gives the first value alone; null means that the header is absent or has no value.
const char* CInetMsg::GetHeaderValue(const char* name) const {
    const InetHeaderEntry* entry = FindHeader(name);
    return entry && entry->first ? entry->first->text : nullptr;
}

const char* CInetMsg::GetHeaderValueByLetter(char letter) const {
    const InetHeaderEntry* entry = FindHeaderByLetter(letter);
    return entry && entry->first ? entry->first->text : nullptr;
}

const char* CInetMsg::GetHeaderValue(const InetHeaderDef& def) const {
    const InetHeaderEntry* entry = FindHeader(def);
    return entry && entry->first ? entry->first->text : nullptr;
}

// Values are quoted where they hold a comma, so that the separators stay clear: the values a and
// b,c give a,"b,c". The result is cached in the entry, hence the cast from const.
const char* CInetMsg::GetHeaderJoined(const InetHeaderEntry* constEntry) {
    if (!constEntry)
        return nullptr;
    auto* entry = const_cast<InetHeaderEntry*>(constEntry);
    if (!entry->joined) {
        TArray<char> joined;
        for (const InetHeaderValue* value = entry->first; value; value = value->next) {
            if (value != entry->first)
                joined.Add(',');
            InetQuoteValue(&joined, value->text, value->length, HDRCHR_COMMA);
        }
        entry->joined = PoolCopy(joined.Data(), joined.Count());
    }
    return entry->joined;
}

void CInetMsg::AddHeader(const char* name, unsigned nameLength, const char* value, unsigned valueLength) {
    const char* stored;
    unsigned storedLength;
    StoredName(name, nameLength, &stored, &storedLength);
    if (valueLength == STR_ALL)
        valueLength = value ? StrLen(value) : 0;
    // Looked up by the stored name, so either spelling sets the same bit. The id picks a 64-bit
    // word and a bit in it: id 70 is bit 6 of word 1. Removal leaves the bit set, so it says that
    // the header may be there, not that it is.
    const InetHeaderDef* def = InetHeaderDefFind(stored, storedLength);
    m_mayHave[def->id >> 6] |= uint64_t{1} << (def->id & 63);
    InetHeaderEntry* entry = FindEntry(stored, storedLength);
    if (entry) {
        const InetHeaderType type = def->type;
        // A header that is already present gains a further value, which only the list and the
        // repeated-line types may have.
        ASSERTMSG(type == TYP_MULTI || type == TYP_LINE, "m_headDefType == TYP_MULTI || m_headDefType == TYP_LINE");
    } else {
        // The name is copied because it can point at the caller's text or at the short-lived array
        // of AddHeaderByLetter.
        entry = AddEntry(stored, storedLength, true);
    }
    AppendValue(entry, value, valueLength);
}

void CInetMsg::AddHeaderByLetter(char letter, const char* value, unsigned length) {
    const char name[2] = {letter, 0};
    AddHeader(name, 1, value, length);
}

void CInetMsg::RemoveAllHeaders() {
    m_firstHeader = nullptr;
    m_lastHeader = nullptr;
}

void CInetMsg::RemoveHeader(const char* name, unsigned length) {
    if (InetHeaderEntry* entry = const_cast<InetHeaderEntry*>(FindHeader(name, length)))
        UnlinkEntry(entry);
}

void CInetMsg::RemoveHeaderByLetter(char letter) {
    if (InetHeaderEntry* entry = const_cast<InetHeaderEntry*>(FindHeaderByLetter(letter)))
        UnlinkEntry(entry);
}

// The value is matched by address, not by its text. The result is the value after the removed one,
// so a caller can remove while walking; null means that the last one was removed or that nothing
// matched.
const InetHeaderValue* CInetMsg::RemoveHeaderValue(const char* name, const InetHeaderValue* value,
                                                   unsigned nameLength) {
    auto* entry = const_cast<InetHeaderEntry*>(FindHeader(name, nameLength));
    if (!entry)
        return nullptr;
    InetHeaderValue* previous = nullptr;
    for (InetHeaderValue* at = entry->first; at; previous = at, at = at->next) {
        if (at != value)
            continue;
        if (previous)
            previous->next = at->next;
        else
            entry->first = at->next;
        if (entry->last == at)
            entry->last = previous;
        entry->joined = nullptr;
        // An entry does not outlive its last value, so the header then counts as absent.
        if (!entry->first)
            UnlinkEntry(entry);
        return at->next;
    }
    return nullptr;
}

const InetHeaderValue* CInetMsg::RemoveHeaderValueByLetter(char letter, const InetHeaderValue* value) {
    const char name[2] = {letter, 0};
    return RemoveHeaderValue(name, value, 1);
}

// ---- Parameters ----

void CInetMsg::BuildParts(InetHeaderValue* value) {
    // Set before parsing, so a value is parsed once. The first part is the main value with a null
    // name: text/xml; charset="utf-8"; x gives (null, text/xml), (charset, utf-8) and (x, null).
    value->partsBuilt = true;
    const char* text = value->text;
    const unsigned end = value->length;
    unsigned at = 0;
    while (at < end && InetIsBlank(text[at]))
        ++at;
    // Points at the link to fill next, so the first part needs no case of its own.
    InetHeaderPart** tail = &value->parts;
    auto addPart = [&](const char* name, const char* partValue) {
        auto* part = static_cast<InetHeaderPart*>(PoolAlloc(sizeof(InetHeaderPart), alignof(InetHeaderPart)));
        *part = {nullptr, name, partValue};
        *tail = part;
        tail = &part->next;
    };
    TArray<char> scratch;
    if (at < end && text[at] == '"') {
        Unquote(&scratch, text, &at, end);
        addPart(nullptr, PoolCopy(scratch.Data(), scratch.Count()));
        // Whatever stands between the closing quote and the next semicolon is dropped.
        while (at < end && text[at] != ';')
            ++at;
    } else {
        const unsigned start = at;
        // In a main value that does not open with a quote, a quoted stretch still hides semicolons
        // and keeps its quotes: a"b;c";d has the main value a"b;c" and the parameter d.
        bool quoted = false;
        while (at < end && (quoted || text[at] != ';')) {
            if (text[at] == '"')
                quoted = !quoted;
            ++at;
        }
        addPart(nullptr, PoolCopy(text + start, TrimEnd(text, start, at) - start));
    }
    // Each turn consumes at least its semicolon, so the loop ends. Two semicolons in a row give a
    // part with an empty name and a null value.
    while (at < end && text[at] == ';') {
        ++at;
        while (at < end && InetIsBlank(text[at]))
            ++at;
        const unsigned nameStart = at;
        while (at < end && text[at] != '=' && text[at] != ';')
            ++at;
        const char* name = PoolCopy(text + nameStart, TrimEnd(text, nameStart, at) - nameStart);
        // A name without an equals sign has a null value, while x= has an empty one.
        if (at >= end || text[at] != '=') {
            addPart(name, nullptr);
            continue;
        }
        ++at;
        while (at < end && InetIsBlank(text[at]))
            ++at;
        if (at < end && text[at] == '"') {
            scratch.Clear();
            Unquote(&scratch, text, &at, end);
            addPart(name, PoolCopy(scratch.Data(), scratch.Count()));
            while (at < end && text[at] != ';')
                ++at;
        } else {
            const unsigned valueStart = at;
            while (at < end && text[at] != ';')
                ++at;
            addPart(name, PoolCopy(text + valueStart, TrimEnd(text, valueStart, at) - valueStart));
        }
    }
}

// A null name asks for the main value. Parsing happens on the first call, which is why the value
// is changed behind its const.
const InetHeaderPart* CInetMsg::FindParam(const InetHeaderValue* constValue, const char* name) {
    if (!constValue)
        return nullptr;
    auto* value = const_cast<InetHeaderValue*>(constValue);
    if (!value->partsBuilt)
        BuildParts(value);
    if (!name)
        return value->parts;
    // Starts behind the main value. Parameter names are compared with their case, unlike header
    // names, and of duplicates the first wins.
    for (const InetHeaderPart* part = value->parts ? value->parts->next : nullptr; part; part = part->next) {
        if (part->name && !StrCmp(part->name, name))
            return part;
    }
    return nullptr;
}

const char* CInetMsg::GetParam(const InetHeaderValue* value, const char* name) {
    const InetHeaderPart* part = FindParam(value, name);
    return part ? part->value : nullptr;
}

// The default stands in for a missing parameter and for one without a value; any other text goes
// to StrToLong as it is.
int32_t CInetMsg::GetParamInt(const InetHeaderValue* value, const char* name, int32_t defaultValue) {
    const char* text = GetParam(value, name);
    if (!text)
        return defaultValue;
    return StrToLong(text, nullptr, 0);
}

// ---- Helpers ----

bool InetMsgIsXmlBody(const CInetMsg* msg, bool defaultValue) {
    // A content type decides alone, even against an .xml extension; the extension counts only when
    // there is no type.
    if (const char* type = msg->GetHeaderValue(INET_CONTENT_TYPE))
        return InetIsXmlContentType(type);
    if (const char* extension = msg->GetExtension(nullptr))
        return !StrCmpI(extension, ".xml");
    return defaultValue;
}

// Service Gw, command Ping, transaction 7, an upper reply mark and sequence 2 give /Gw/Ping#7R2.
// Zero numbers are left out.
void InetMsgFormatName(char* out, unsigned chars, const char* command, const char* service, uint32_t txnId,
                       bool reply, bool upper, uint32_t sequence) {
    if (!chars)
        return;
    TArray<char> name;
    name.Add('/');
    InetUrlEscape(&name, URLCHR_PCHAR, service ? service : "");
    name.Add('/');
    InetUrlEscape(&name, URLCHR_PCHAR, command ? command : "");
    // StrCopy below needs a terminator even when none of the optional parts is appended.
    name.Add(0);
    if (txnId)
        name.AppendPrintf("#%u", txnId);
    if (reply)
        name.AppendPrintf("%s", upper ? "R" : "r");
    if (sequence)
        name.AppendPrintf("%u", sequence);
    StrCopy(out, name.Data(), chars);
}

// Adds one line of text, such as /Gw/Ping#7r - [a x y] for a header a with the values x and y.
void InetMsgSummarize(TArray<char>* out, const CInetMsg* msg) {
    char name[NAME_CHARS + 1];
    InetMsgFormatName(name, sizeof name, msg->GetCommand(), msg->GetService(), msg->GetTxnId(),
                      msg->HasReplyMark(), msg->IsReplyMarkUpper(), msg->GetReplySeq());
    // A terminator left by earlier text would end the string before the new part, so it is taken
    // off first.
    if (out->Count() && !out->Top())
        out->Pop();
    out->AppendPrintf("%s -", name);
    for (const InetHeaderEntry* entry = msg->FirstHeader(); entry; entry = entry->next) {
        out->AppendPrintf(" [%.*s", entry->nameLength, entry->name);
        for (const InetHeaderValue* value = entry->first; value; value = value->next)
            out->AppendPrintf(" %s", value->text);
        out->AppendPrintf("]");
    }
}

// Accepts exactly the form bytes 0-99/500, giving 0, 99 and 500. On false some results may be
// written already: bytes 5-x/9 still sets first to 5.
bool InetParseContentRange(const char* text, uint64_t* first, uint64_t* last, uint64_t* total) {
    if (!text || std::strncmp(text, "bytes ", 6))
        return false;
    const char* at = text + 6;
    auto number = [&at](uint64_t* value) {
        // At least one digit is required, so a star in place of the total is refused.
        if (*at < '0' || *at > '9')
            return false;
        uint64_t result = 0;
        for (; *at >= '0' && *at <= '9'; ++at) {
            // Keeps the next step from wrapping: the largest result let through,
            // 1844674407370955160, grows to at most 18446744073709551609.
            if (result > (UINT64_MAX - 9) / 10)
                return false;
            result = result * 10 + static_cast<unsigned>(*at - '0');
        }
        *value = result;
        return true;
    };
    // Evaluation stops at the first mismatch, the terminator included, so the pointer does not run
    // past the end of the text.
    if (!number(first) || *at++ != '-' || !number(last) || *at++ != '/' || !number(total))
        return false;
    return *at == 0;
}

void InetMsgPrintable(TArray<char>* out, const char* bytes, unsigned count, unsigned maxBytes) {
    unsigned length = 0;
    // The bounds are tested before the byte is read. The text ends at a zero byte, a carriage
    // return or maxBytes, counted before escaping.
    while (length < count && length < maxBytes && bytes[length] && bytes[length] != '\r')
        ++length;
    if (out->Count() && !out->Top())
        out->Pop();
    InetUrlEscape(out, URLCHR_QUERY, bytes, length);
    out->Add(0);
}
