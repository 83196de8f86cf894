#include "Services/Json/JsUnicode.h"

namespace {

bool HexValue(char ch, unsigned* value) {
    if (ch >= '0' && ch <= '9')
        *value = static_cast<unsigned>(ch - '0');
    else if (ch >= 'a' && ch <= 'f')
        *value = static_cast<unsigned>(ch - 'a' + 10);
    else if (ch >= 'A' && ch <= 'F')
        *value = static_cast<unsigned>(ch - 'A' + 10);
    else
        return false;
    return true;
}

// On failure *unit holds only the digits read so far, so it counts only with JS_ERROR_NONE. The
// end is tested before the digit: "12" with two characters left is cut, not a wrong token.
uint32_t ReadHex4(const char* p, unsigned left, uint32_t* unit) {
    *unit = 0;
    for (unsigned i = 0; i < 4; ++i) {
        if (i >= left || !p[i])
            return JS_ERROR_END_OF_STREAM;
        unsigned digit;
        if (!HexValue(p[i], &digit))
            return JS_ERROR_TOKEN;
        *unit = *unit << 4 | digit;
    }
    return JS_ERROR_NONE;
}

}  // namespace

uint32_t JsReadUnicodeEscape(const char** cursor, unsigned left, uint32_t* outChar) {
    const char* p = *cursor;
    uint32_t unit;
    if (const uint32_t code = ReadHex4(p, left, &unit))
        return code;
    p += 4;
    // Cannot wrap: four digits were read, so `left` was at least 4.
    left -= 4;
    uint32_t low;
    // D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. If no valid low surrogate
    // follows, the high one is returned alone and the text after it stays unread.
    if (unit >= 0xD800 && unit <= 0xDBFF && left >= 6 && p[0] == '\\' && p[1] == 'u' &&
        !ReadHex4(p + 2, left - 2, &low) && low >= 0xDC00 && low <= 0xDFFF) {
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        p += 6;
    }
    *cursor = p;
    *outChar = unit;
    return JS_ERROR_NONE;
}

uint32_t JsUtf8Decode(const char** cursor, const char* end) {
    const auto* p = reinterpret_cast<const unsigned char*>(*cursor);
    const auto* stop = reinterpret_cast<const unsigned char*>(end);
    const unsigned lead = *p;
    unsigned more;
    uint32_t ch;
    uint32_t least;
    if (lead < 0x80) {
        *cursor += 1;
        return lead;
    }
    // C0 and C1 could only begin overlong forms, and leads above F4 would pass U+10FFFF; they end
    // in the last branch with stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        ch = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        ch = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        ch = lead & 0x07;
        least = 0x10000;
    } else {
        *cursor += 1;
        return JS_REPLACEMENT_CHAR;
    }
    if (static_cast<size_t>(stop - p) <= more) {
        *cursor += 1;
        return JS_REPLACEMENT_CHAR;
    }
    for (unsigned i = 1; i <= more; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            *cursor += 1;
            return JS_REPLACEMENT_CHAR;
        }
        ch = ch << 6 | (p[i] & 0x3F);
    }
    // E0 80 80 has well-formed bytes but decodes to 0, below its least value 0x800. As only one
    // byte is passed, the two 80 bytes then give a replacement each.
    if (ch < least || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
        *cursor += 1;
        return JS_REPLACEMENT_CHAR;
    }
    *cursor += 1 + more;
    return ch;
}

// Returns the number of bytes used and adds no terminator. U+20AC gives E2 82 AC.
unsigned JsUtf8Encode(uint32_t ch, char bytes[4]) {
    if ((ch >= 0xD800 && ch <= 0xDFFF) || ch > 0x10FFFF)
        ch = JS_REPLACEMENT_CHAR;
    unsigned count;
    if (ch < 0x80) {
        bytes[0] = static_cast<char>(ch);
        count = 1;
    } else if (ch < 0x800) {
        bytes[0] = static_cast<char>(0xC0 | ch >> 6);
        bytes[1] = static_cast<char>(0x80 | (ch & 0x3F));
        count = 2;
    } else if (ch < 0x10000) {
        bytes[0] = static_cast<char>(0xE0 | ch >> 12);
        bytes[1] = static_cast<char>(0x80 | (ch >> 6 & 0x3F));
        bytes[2] = static_cast<char>(0x80 | (ch & 0x3F));
        count = 3;
    } else {
        bytes[0] = static_cast<char>(0xF0 | ch >> 18);
        bytes[1] = static_cast<char>(0x80 | (ch >> 12 & 0x3F));
        bytes[2] = static_cast<char>(0x80 | (ch >> 6 & 0x3F));
        bytes[3] = static_cast<char>(0x80 | (ch & 0x3F));
        count = 4;
    }
    return count;
}

void JsWideToUtf8(TString<char>* out, const char16_t* text, unsigned length) {
    out->Clear();
    if (!text)
        return;
    if (length == STR_ALL)
        length = StrLen(text);
    for (unsigned i = 0; i < length; ++i) {
        uint32_t ch = text[i];
        // The increment inside the sum skips the low surrogate, which would otherwise be written
        // again.
        if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            ch = 0x10000 + ((ch - 0xD800) << 10) + (text[++i] - 0xDC00u);
        JsUtf8Append(out, ch);
    }
}

void JsUtf8ToWide(TString<char16_t>* out, const char* text, unsigned length) {
    out->Clear();
    if (!text)
        return;
    if (length == STR_ALL)
        length = StrLen(text);
    const char* end = text + length;
    // A zero byte ends the text even within `length`; the bound check also gives the decoder the
    // byte it needs.
    while (text < end && *text) {
        const uint32_t ch = JsUtf8Decode(&text, end);
        if (ch >= 0x10000) {
            out->AppendChar(static_cast<char16_t>(0xD800 + ((ch - 0x10000) >> 10)));
            out->AppendChar(static_cast<char16_t>(0xDC00 + ((ch - 0x10000) & 0x3FF)));
        } else {
            out->AppendChar(static_cast<char16_t>(ch));
        }
    }
}
