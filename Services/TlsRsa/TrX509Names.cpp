// Names in certificates: the comparison of distinguished names (RFC 5280
// section 7.1) and the match of a certificate against the host it is for
// (RFC 6125 section 6).

#include <cstring>

#include "Services/TlsRsa/TrDer.h"
#include "Services/TlsRsa/TrX509.h"

namespace {

// Universal tags of the string types a name's attribute may hold.
enum EX509StringTag : uint32_t {
    X509_UTF8_STRING = 12,
    X509_NUMERIC_STRING = 18,
    X509_PRINTABLE_STRING = 19,
    X509_TELETEX_STRING = 20,
    X509_IA5_STRING = 22,
    X509_VISIBLE_STRING = 26,
    X509_UNIVERSAL_STRING = 28,
    X509_BMP_STRING = 30,
};

// Markers of the canonical form: each RDN, each attribute, and how its value
// is held.
constexpr uint8_t X509_CANON_RDN = 0x01;
constexpr uint8_t X509_CANON_STRING = 0x02;
constexpr uint8_t X509_CANON_RAW = 0x03;
constexpr uint8_t X509_CANON_UNPARSED = 0xFF;

void X509Append(TArray<uint8_t>* out, const uint8_t* bytes, uint32_t count) {
    const unsigned at = out->Count();
    out->SetCount(at + count);
    if (count)
        std::memcpy(out->Data() + at, bytes, count);
}

void X509AppendLength(TArray<uint8_t>* out, uint32_t length) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(length >> 24), static_cast<uint8_t>(length >> 16),
                              static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
    X509Append(out, bytes, sizeof bytes);
}

void X509AppendUtf8(TArray<uint8_t>* out, uint32_t c) {
    if (c < 0x80) {
        out->Add(static_cast<uint8_t>(c));
    } else if (c < 0x800) {
        out->Add(static_cast<uint8_t>(0xC0 | (c >> 6)));
        out->Add(static_cast<uint8_t>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out->Add(static_cast<uint8_t>(0xE0 | (c >> 12)));
        out->Add(static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F)));
        out->Add(static_cast<uint8_t>(0x80 | (c & 0x3F)));
    } else {
        out->Add(static_cast<uint8_t>(0xF0 | (c >> 18)));
        out->Add(static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F)));
        out->Add(static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F)));
        out->Add(static_cast<uint8_t>(0x80 | (c & 0x3F)));
    }
}

// The next code point of a string of the tag; false at its end or on a
// broken encoding (*broken set).
bool X509NextCodePoint(uint32_t tag, const uint8_t* bytes, uint32_t length, uint32_t* at, uint32_t* c,
                       bool* broken) {
    if (*at >= length)
        return false;
    switch (tag) {
        case X509_UTF8_STRING: {
            const uint8_t lead = bytes[*at];
            uint32_t need;
            uint32_t value;
            if (lead < 0x80) {
                need = 0;
                value = lead;
            } else if ((lead & 0xE0) == 0xC0) {
                need = 1;
                value = lead & 0x1F;
            } else if ((lead & 0xF0) == 0xE0) {
                need = 2;
                value = lead & 0x0F;
            } else if ((lead & 0xF8) == 0xF0) {
                need = 3;
                value = lead & 0x07;
            } else {
                *broken = true;
                return false;
            }
            if (length - *at - 1 < need) {
                *broken = true;
                return false;
            }
            for (uint32_t i = 1; i <= need; ++i) {
                const uint8_t next = bytes[*at + i];
                if ((next & 0xC0) != 0x80) {
                    *broken = true;
                    return false;
                }
                value = value << 6 | (next & 0x3F);
            }
            // Shortest forms only, no surrogates, nothing past the last plane.
            constexpr uint32_t LEAST[4] = {0, 0x80, 0x800, 0x10000};
            if (value < LEAST[need] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
                *broken = true;
                return false;
            }
            *at += need + 1;
            *c = value;
            return true;
        }
        case X509_BMP_STRING:
            if (length % 2) {
                *broken = true;
                return false;
            }
            *c = static_cast<uint32_t>(bytes[*at]) << 8 | bytes[*at + 1];
            *at += 2;
            return true;
        case X509_UNIVERSAL_STRING:
            if (length % 4) {
                *broken = true;
                return false;
            }
            *c = static_cast<uint32_t>(bytes[*at]) << 24 | static_cast<uint32_t>(bytes[*at + 1]) << 16 |
                 static_cast<uint32_t>(bytes[*at + 2]) << 8 | bytes[*at + 3];
            *at += 4;
            if (*c > 0x10FFFF) {
                *broken = true;
                return false;
            }
            return true;
        case X509_TELETEX_STRING:
            // Read as Latin-1, as the authorities that still write it mean it.
            *c = bytes[(*at)++];
            return true;
        default:
            *c = bytes[(*at)++];
            if (*c >= 0x80) {
                *broken = true;
                return false;
            }
            return true;
    }
}

bool X509IsStringTag(uint32_t tag) {
    switch (tag) {
        case X509_UTF8_STRING:
        case X509_NUMERIC_STRING:
        case X509_PRINTABLE_STRING:
        case X509_TELETEX_STRING:
        case X509_IA5_STRING:
        case X509_VISIBLE_STRING:
        case X509_UNIVERSAL_STRING:
        case X509_BMP_STRING:
            return true;
        default:
            return false;
    }
}

// A string value prepared for comparison, as UTF-8: white space characters
// mapped to spaces, leading and trailing spaces dropped and the others
// folded to one, ASCII letters in lower case. False when the value is no
// string of a known type or its encoding is broken.
bool X509PrepareString(const DerElement& value, TArray<uint8_t>* out) {
    if (value.tagClass != DER_CLASS_UNIVERSAL || value.constructed || !X509IsStringTag(value.number))
        return false;
    bool broken = false;
    bool pendingSpace = false;
    bool any = false;
    uint32_t at = 0;
    uint32_t c;
    while (X509NextCodePoint(value.number, value.content, value.length, &at, &c, &broken)) {
        if (c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85) {
            pendingSpace = any;
            continue;
        }
        if (pendingSpace)
            out->Add(' ');
        pendingSpace = false;
        any = true;
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        X509AppendUtf8(out, c);
    }
    return !broken;
}

// One attribute (SEQUENCE { type, value }) in canonical form.
bool X509CanonicalAttribute(DerCursor attribute, TArray<uint8_t>* out) {
    DerElement type;
    DerElement value;
    if (!DerReadTlv(&attribute, &type) || type.tagClass != DER_CLASS_UNIVERSAL || type.number != DER_TAG_OID ||
        !DerReadTlv(&attribute, &value) || attribute.left)
        return false;
    X509AppendLength(out, type.length);
    X509Append(out, type.content, type.length);
    TArray<uint8_t> prepared;
    if (X509PrepareString(value, &prepared)) {
        out->Add(X509_CANON_STRING);
        X509AppendLength(out, prepared.Count());
        X509Append(out, prepared.Data(), prepared.Count());
    } else {
        // Not a string this comparison prepares: the same encoding only.
        out->Add(X509_CANON_RAW);
        X509AppendLength(out, value.elementLength);
        X509Append(out, value.element, value.elementLength);
    }
    return true;
}

bool X509CanonicalLess(const TArray<uint8_t>& a, const TArray<uint8_t>& b) {
    const unsigned common = a.Count() < b.Count() ? a.Count() : b.Count();
    const int order = common ? std::memcmp(a.Data(), b.Data(), common) : 0;
    return order < 0 || (!order && a.Count() < b.Count());
}

// A multi-valued RDN is a set: its attributes in a fixed order.
bool X509CanonicalRdn(DerCursor rdn, TArray<uint8_t>* out) {
    TArray<TArray<uint8_t>> attributes;
    while (rdn.left) {
        DerCursor attribute;
        if (!DerReadSequence(&rdn, &attribute))
            return false;
        TArray<uint8_t> canonical;
        if (!X509CanonicalAttribute(attribute, &canonical))
            return false;
        unsigned at = attributes.Count();
        while (at && X509CanonicalLess(canonical, attributes[at - 1]))
            --at;
        attributes.InsertAt(at) = std::move(canonical);
    }
    out->Add(X509_CANON_RDN);
    X509AppendLength(out, attributes.Count());
    for (const TArray<uint8_t>& attribute : attributes)
        X509Append(out, attribute.Data(), attribute.Count());
    return true;
}

inline uint8_t X509Lower(uint8_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 32) : c; }

bool X509EqualNoCase(const uint8_t* a, const uint8_t* b, uint32_t bytes) {
    for (uint32_t i = 0; i < bytes; ++i) {
        if (X509Lower(a[i]) != X509Lower(b[i]))
            return false;
    }
    return true;
}

bool X509IsLdh(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'; }

// A presented DNS name against the host, ASCII letters in either case. A
// star may begin or end the first label and stands for one or more
// letters, digits or hyphens of one label (beside other characters,
// "f*.example.net": zero or more), when at least two labels follow it; an
// internationalised label ("xn--") takes a whole-label star only.
bool X509MatchDnsName(const uint8_t* name, uint32_t nameBytes, const uint8_t* host, uint32_t hostBytes) {
    if (!nameBytes || !hostBytes)
        return false;
    const auto* firstDot = static_cast<const uint8_t*>(std::memchr(name, '.', nameBytes));
    const uint32_t labelBytes = firstDot ? static_cast<uint32_t>(firstDot - name) : nameBytes;
    const auto* star = static_cast<const uint8_t*>(std::memchr(name, '*', labelBytes));
    // No wildcard: the whole name, and a star anywhere else never matches.
    if (!star)
        return nameBytes == hostBytes && !std::memchr(name, '*', nameBytes) && X509EqualNoCase(name, host, hostBytes);
    // One star, in the first label, with at least two labels after it that
    // are not empty, and no star after it.
    const uint32_t suffixBytes = nameBytes - labelBytes;  // from the first dot
    if (!firstDot || std::memchr(star + 1, '*', nameBytes - static_cast<uint32_t>(star + 1 - name)))
        return false;
    const uint8_t* suffix = firstDot;
    const auto* secondDot = static_cast<const uint8_t*>(std::memchr(suffix + 1, '.', suffixBytes - 1));
    if (!secondDot || secondDot == suffix + 1 || secondDot == name + nameBytes - 1)
        return false;
    for (const uint8_t* p = suffix + 1; p + 1 < name + nameBytes; ++p) {
        if (p[0] == '.' && p[1] == '.')
            return false;
    }
    const uint32_t prefixBytes = static_cast<uint32_t>(star - name);
    const uint32_t afterBytes = labelBytes - prefixBytes - 1;  // between the star and the dot
    const bool partial = labelBytes > 1;
    // The star begins or ends its label ("f*", "*o", never "f*o").
    if (prefixBytes && afterBytes)
        return false;
    if (partial && labelBytes >= 4 && X509EqualNoCase(name, reinterpret_cast<const uint8_t*>("xn--"), 4))
        return false;
    // The host's first label against the pattern's.
    if (hostBytes < suffixBytes)
        return false;
    const uint32_t hostLabelBytes = hostBytes - suffixBytes;
    if (hostLabelBytes < prefixBytes + afterBytes || (!partial && !hostLabelBytes))
        return false;
    if (!X509EqualNoCase(host + hostLabelBytes, suffix, suffixBytes) || !X509EqualNoCase(host, name, prefixBytes) ||
        !X509EqualNoCase(host + hostLabelBytes - afterBytes, star + 1, afterBytes))
        return false;
    if (partial && hostLabelBytes >= 4 && X509EqualNoCase(host, reinterpret_cast<const uint8_t*>("xn--"), 4))
        return false;
    for (uint32_t i = prefixBytes; i < hostLabelBytes - afterBytes; ++i) {
        if (!X509IsLdh(host[i]))
            return false;
    }
    return true;
}

// ---- IP address literals ----

bool X509ParseIpv4(const char* text, uint32_t bytes, uint8_t out[4]) {
    uint32_t part = 0;
    uint32_t at = 0;
    while (part < 4) {
        uint32_t value = 0;
        uint32_t digits = 0;
        while (at < bytes && text[at] >= '0' && text[at] <= '9' && digits < 3) {
            value = value * 10 + static_cast<uint32_t>(text[at] - '0');
            ++at;
            ++digits;
        }
        if (!digits || value > 255)
            return false;
        out[part++] = static_cast<uint8_t>(value);
        if (part < 4) {
            if (at >= bytes || text[at] != '.')
                return false;
            ++at;
        }
    }
    return at == bytes;
}

int X509HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Groups of up to four hex digits, one "::" at most, and an IPv4 address
// in the last 32 bits if wanted.
bool X509ParseIpv6(const char* text, uint32_t bytes, uint8_t out[16]) {
    uint8_t head[16] = {};
    uint8_t tail[16] = {};
    uint32_t headBytes = 0;
    uint32_t tailBytes = 0;
    bool gap = false;
    uint32_t at = 0;
    if (bytes >= 2 && text[0] == ':' && text[1] == ':') {
        gap = true;
        at = 2;
    } else if (bytes && text[0] == ':') {
        return false;
    }
    while (at < bytes) {
        uint8_t* group = gap ? tail : head;
        uint32_t& count = gap ? tailBytes : headBytes;
        if (headBytes + tailBytes + 2 > 16)
            return false;
        // An IPv4 tail: a dot before the next colon.
        const char* colon = static_cast<const char*>(std::memchr(text + at, ':', bytes - at));
        const uint32_t end = colon ? static_cast<uint32_t>(colon - text) : bytes;
        if (!colon && std::memchr(text + at, '.', bytes - at)) {
            if (headBytes + tailBytes + 4 > 16 || !X509ParseIpv4(text + at, bytes - at, group + count))
                return false;
            count += 4;
            at = bytes;
            break;
        }
        if (end == at || end - at > 4)
            return false;
        uint32_t value = 0;
        for (uint32_t i = at; i < end; ++i) {
            const int digit = X509HexValue(text[i]);
            if (digit < 0)
                return false;
            value = value << 4 | static_cast<uint32_t>(digit);
        }
        group[count++] = static_cast<uint8_t>(value >> 8);
        group[count++] = static_cast<uint8_t>(value);
        at = end;
        if (at == bytes)
            break;
        ++at;  // the colon
        if (at < bytes && text[at] == ':') {
            if (gap)
                return false;
            gap = true;
            ++at;
        } else if (at == bytes) {
            return false;  // a colon at the end
        }
    }
    if (gap ? headBytes + tailBytes > 14 : headBytes != 16)
        return false;
    std::memset(out, 0, 16);
    std::memcpy(out, head, headBytes);
    std::memcpy(out + 16 - tailBytes, tail, tailBytes);
    return true;
}

// The host as an IP address: 4 or 16 bytes, 0 when it is a DNS name.
uint32_t X509HostAddress(const char* host, uint32_t hostBytes, uint8_t out[16]) {
    if (X509ParseIpv4(host, hostBytes, out))
        return 4;
    if (std::memchr(host, ':', hostBytes) && X509ParseIpv6(host, hostBytes, out))
        return 16;
    return 0;
}

}  // namespace

bool X509NameCanonical(const uint8_t* name, uint32_t nameBytes, TArray<uint8_t>* out) {
    out->Clear();
    DerCursor rdns = {name, nameBytes};
    while (rdns.left) {
        DerCursor rdn;
        if (!DerReadSet(&rdns, &rdn) || !X509CanonicalRdn(rdn, out)) {
            // A name this reading cannot take apart equals only itself.
            out->Clear();
            out->Add(X509_CANON_UNPARSED);
            X509Append(out, name, nameBytes);
            return false;
        }
    }
    return true;
}

bool X509NamesEqual(const uint8_t* a, uint32_t aBytes, const uint8_t* b, uint32_t bBytes) {
    if (aBytes == bBytes && (!aBytes || !std::memcmp(a, b, aBytes)))
        return true;
    TArray<uint8_t> first;
    TArray<uint8_t> second;
    X509NameCanonical(a, aBytes, &first);
    X509NameCanonical(b, bBytes, &second);
    return first.Count() == second.Count() && !std::memcmp(first.Data(), second.Data(), first.Count());
}

bool X509MatchHostName(const X509Cert& cert, const char* host, uint32_t hostBytes) {
    if (!host || !hostBytes)
        return false;
    const auto* hostText = reinterpret_cast<const uint8_t*>(host);
    uint8_t address[16];
    const uint32_t addressBytes = X509HostAddress(host, hostBytes, address);
    bool anyDnsName = false;
    if (cert.subjectAltName) {
        DerCursor names = {cert.subjectAltName, cert.subjectAltNameBytes};
        while (names.left) {
            DerElement name;
            if (!DerReadTlv(&names, &name))
                return false;
            if (name.tagClass != DER_CLASS_CONTEXT || name.constructed)
                continue;
            // dNSName is [2], an IA5String; iPAddress is [7], the address's bytes.
            if (name.number == 2) {
                anyDnsName = true;
                if (!addressBytes && X509MatchDnsName(name.content, name.length, hostText, hostBytes))
                    return true;
            } else if (name.number == 7 && addressBytes && name.length == addressBytes &&
                       !std::memcmp(name.content, address, addressBytes)) {
                return true;
            }
        }
    }
    // A certificate that names no DNS host in its alternative names names
    // it in its subject's common names; an address is never read there.
    if (anyDnsName || addressBytes)
        return false;
    DerCursor rdns = {cert.subject, cert.subjectBytes};
    while (rdns.left) {
        DerCursor rdn;
        if (!DerReadSet(&rdns, &rdn))
            return false;
        while (rdn.left) {
            DerCursor attribute;
            uint32_t oid;
            DerElement value;
            if (!DerReadSequence(&rdn, &attribute) || !DerReadOid(&attribute, &oid) ||
                !DerReadTlv(&attribute, &value))
                return false;
            if (oid != DER_OID_COMMON_NAME)
                continue;
            TArray<uint8_t> text;
            bool broken = false;
            uint32_t at = 0;
            uint32_t c;
            if (value.tagClass != DER_CLASS_UNIVERSAL || value.constructed || !X509IsStringTag(value.number))
                continue;
            while (X509NextCodePoint(value.number, value.content, value.length, &at, &c, &broken))
                X509AppendUtf8(&text, c);
            if (!broken && X509MatchDnsName(text.Data(), text.Count(), hostText, hostBytes))
                return true;
        }
    }
    return false;
}
