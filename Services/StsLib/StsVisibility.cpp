// Visibility masks: letters, names and the outward search order.

#include "Core/Basics/Str.h"
#include "Services/StsLib/StsServerInt.h"

namespace {

struct VisibilityLetter {
    char16_t letter;
    uint32_t mask;
};

// Lowercase letters other than x select classes and capitals select widening, so case matters. s
// and c share one mask, as do S and C, which means the letter originally typed can't be recovered
// from a mask.
constexpr VisibilityLetter VISIBILITY_LETTERS[] = {
    {u'p', STS_VISIBILITY_PROCESS},         {u's', STS_VISIBILITY_STACK},
    {u'c', STS_VISIBILITY_STACK},           {u'm', STS_VISIBILITY_MACHINE},
    {u'd', STS_VISIBILITY_DATACENTER},      {u'a', STS_VISIBILITY_ALL},
    {u'S', STS_VISIBILITY_WIDEN_STACK},     {u'C', STS_VISIBILITY_WIDEN_STACK},
    {u'M', STS_VISIBILITY_WIDEN_MACHINE},   {u'D', STS_VISIBILITY_WIDEN_DATACENTER},
    {u'x', STS_VISIBILITY_EXCLUDE_SELF},
};

struct VisibilityName {
    const char16_t* name;
    uint32_t mask;
};

constexpr VisibilityName VISIBILITY_NAMES[] = {
    {u"All", STS_VISIBILITY_ALL},
    {u"Datacenter", STS_VISIBILITY_DATACENTER},
    {u"Machine", STS_VISIBILITY_MACHINE},
    {u"Stack", STS_VISIBILITY_STACK},
};

// The widening levels in search order, each with the classes of its level
// and of the level above it.
struct VisibilityLevel {
    uint32_t bit;
    uint32_t classes;
    uint32_t above;
};

constexpr VisibilityLevel VISIBILITY_LEVELS[] = {
    {STS_VISIBILITY_WIDEN_STACK, STS_VISIBILITY_STACK, STS_VISIBILITY_MACHINE},
    {STS_VISIBILITY_WIDEN_MACHINE, STS_VISIBILITY_MACHINE, STS_VISIBILITY_DATACENTER},
    {STS_VISIBILITY_WIDEN_DATACENTER, STS_VISIBILITY_DATACENTER, STS_VISIBILITY_ALL},
};

}  // namespace

// Letters replace the default rather than add to it. A null or empty string yields defaultMask and
// succeeds; an unknown letter fails the whole string and leaves defaultMask in *mask, because the
// letters are gathered in a local and stored only at the end.
bool StsVisibilityParse(uint32_t* mask, const char16_t* letters, uint32_t defaultMask) {
    *mask = defaultMask;
    if (!letters || !letters[0])
        return true;
    uint32_t parsed = 0;
    for (const char16_t* p = letters; *p; ++p) {
        const VisibilityLetter* found = nullptr;
        for (const VisibilityLetter& letter : VISIBILITY_LETTERS) {
            if (letter.letter == *p)
                found = &letter;
        }
        if (!found)
            return false;
        parsed |= found->mask;
    }
    *mask = parsed;
    return true;
}

void StsVisibilityFormat(char16_t* text, unsigned chars, uint32_t mask) {
    char16_t letters[STS_VISIBILITY_TEXT_CHARS];
    unsigned count = 0;
    // Ordered from widest to narrowest, since the loop stops at the first class whose bits are all
    // present in the mask. At most one class letter is written.
    constexpr VisibilityLetter CLASSES[] = {{u'a', STS_VISIBILITY_ALL},
                                  {u'd', STS_VISIBILITY_DATACENTER},
                                  {u'm', STS_VISIBILITY_MACHINE},
                                  {u's', STS_VISIBILITY_STACK},
                                  {u'p', STS_VISIBILITY_PROCESS}};
    for (const VisibilityLetter& letter : CLASSES) {
        if ((mask & letter.mask) == letter.mask) {
            letters[count++] = letter.letter;
            break;
        }
    }
    // Each option is tested on its own, so up to four letters follow the class letter. The buffer
    // therefore needs room for five letters and the terminator.
    constexpr VisibilityLetter OPTIONS[] = {{u'x', STS_VISIBILITY_EXCLUDE_SELF},
                                  {u'S', STS_VISIBILITY_WIDEN_STACK},
                                  {u'M', STS_VISIBILITY_WIDEN_MACHINE},
                                  {u'D', STS_VISIBILITY_WIDEN_DATACENTER}};
    for (const VisibilityLetter& letter : OPTIONS) {
        if (mask & letter.mask)
            letters[count++] = letter.letter;
    }
    letters[count] = 0;
    StrCopy(text, letters, chars);
}

// Fills out with the masks to try in turn and returns their count. With the S and M bits set, the
// result is the stack classes, then the machine classes, then the caller's full mask joined with
// the datacenter classes: three masks. All three widening bits give four, the size of out.
unsigned StsVisibilityWiden(uint32_t mask, uint32_t out[4]) {
    // Bits outside the classes, such as exclude-self, are carried into every step.
    const uint32_t options = mask & ~STS_VISIBILITY_CLASSES;
    unsigned count = 0;
    const VisibilityLevel* last = nullptr;
    for (const VisibilityLevel& level : VISIBILITY_LEVELS) {
        if (mask & level.bit) {
            out[count++] = level.classes | options;
            last = &level;
        }
    }
    // Without a widening bit there is a single search, with the mask unchanged.
    if (!last) {
        out[0] = mask;
        return 1;
    }
    out[count++] = mask | last->above;
    return count;
}

// On an unknown name *mask is left untouched, unlike StsVisibilityParse, which stores its default
// first.
bool StsVisibilityFromName(const char16_t* name, uint32_t* mask) {
    for (const VisibilityName& entry : VISIBILITY_NAMES) {
        if (!StrCmpI(entry.name, name)) {
            *mask = entry.mask;
            return true;
        }
    }
    return false;
}
