// Name keys and mangled full names.

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Vara/Content/ContentTypes.h"

namespace {
constexpr unsigned NAME_BUFFER_CHARS = 512;
}  // namespace

ContentName::ContentName(const char16_t* text) : m_text(text), m_hash(StrHashName(text, true)) {}

// Splits at the last dot only, so "a.b.c" gives the parts "a.b" and "c"; a name without a dot is
// mangled as one part.
void MangleFullName(const char16_t* name, char16_t* out, unsigned chars) {
    ASSERTMSG(chars >= Content::MANGLE_FULL_NAME_BUFFER_SIZE, "chars >= Content::MANGLE_FULL_NAME_BUFFER_SIZE");
    char16_t copy[NAME_BUFFER_CHARS];
    StrCopy(copy, name, NAME_BUFFER_CHARS);
    char16_t* dot = nullptr;
    for (char16_t* c = copy; *c; ++c) {
        if (*c == u'.')
            dot = c;
    }
    if (!dot) {
        MangleNamePart(copy, out, STR_MANGLE_PART_CHARS);
        return;
    }
    *dot = 0;
    MangleNamePart(copy, out, STR_MANGLE_PART_CHARS);
    // The dot takes the last place of the first part's range, so the second part, written at
    // STR_MANGLE_PART_CHARS, follows it directly.
    out[STR_MANGLE_PART_CHARS - 1] = u'.';
    MangleNamePart(dot + 1, out + STR_MANGLE_PART_CHARS, STR_MANGLE_PART_CHARS);
}
