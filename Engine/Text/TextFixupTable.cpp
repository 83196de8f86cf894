// The fix-up table: 56 rows, sorted by the hash of their names at start-up.

#include <algorithm>

#include "Core/Basics/Str.h"
#include "Engine/Text/TextFixupInt.h"

namespace {

// A fix-up as written by hand, before hashing. TextFixupStartup turns each one into a
// TextFixupRow, which keeps the hash but not the name, so lookups never compare strings.
struct FixupName {
    const char16_t* name;  // null: a row known only by its hash
    // Read only when name is null. Named rows write 0 here and get their hash at start-up.
    uint32_t hash;
    uint8_t language;
    uint8_t type;
    uint8_t position;
    uint8_t fixup;
};

// The two wildcards have different values, 6 for a language and 2 for a position, and 2 is also
// the number of FR, so ANY and ANYWHERE must not change places in a row.
constexpr uint8_t ANY = FIXUP_LANGUAGE_ANY;
constexpr uint8_t EN = 0;
constexpr uint8_t KO = 1;
constexpr uint8_t FR = 2;
constexpr uint8_t DE = 3;
constexpr uint8_t ES = 4;
constexpr uint8_t SEP = FIXUP_POSITION_AFTER_SEPARATOR;
constexpr uint8_t WORD = FIXUP_POSITION_AFTER_WORD;
constexpr uint8_t ANYWHERE = FIXUP_POSITION_ANY;

// The array size is fixed: an extra row does not compile, but a missing one leaves a zero-filled
// entry with hash 0, so change TEXT_FIXUP_ROWS along with the rows. Names that end in a quote are
// hashed with it, and a lookup has to hash the same characters. Among rows of one name, the order
// here decides which is found first.
constexpr FixupName NAMES[TEXT_FIXUP_ROWS] = {
    {u"m", 0, ANY, FIXUP_TYPE_ATTRIBUTE, SEP, FIXUP_M},
    {u"f", 0, ANY, FIXUP_TYPE_ATTRIBUTE, SEP, FIXUP_F},
    {u"n", 0, ANY, FIXUP_TYPE_ATTRIBUTE, SEP, FIXUP_N},
    {u"p", 0, ANY, FIXUP_TYPE_ATTRIBUTE, SEP, FIXUP_P},
    {u"pm", 0, ANY, FIXUP_TYPE_ATTRIBUTE, SEP, FIXUP_PM},
    {u"pf", 0, ANY, FIXUP_TYPE_ATTRIBUTE, SEP, FIXUP_PF},
    {u"pn", 0, ANY, FIXUP_TYPE_ATTRIBUTE, SEP, FIXUP_PN},
    {u"proper", 0, ANY, FIXUP_TYPE_ATTRIBUTE, SEP, FIXUP_PROPER},
    {u"u", 0, ANY, FIXUP_TYPE_ATTRIBUTE, SEP, FIXUP_U},
    {nullptr, 0x0477E01A, ANY, FIXUP_TYPE_ATTRIBUTE, SEP, FIXUP_ATTRIBUTE_A},
    {nullptr, 0x7E23DCAA, ANY, FIXUP_TYPE_ATTRIBUTE, SEP, FIXUP_ATTRIBUTE_B},
    {u"plur", 0, ANY, FIXUP_TYPE_ATTRIBUTE, ANYWHERE, FIXUP_PLUR},
    {u"sing", 0, ANY, FIXUP_TYPE_ATTRIBUTE, ANYWHERE, FIXUP_SING},
    {u"nosep", 0, ANY, FIXUP_TYPE_ATTRIBUTE, ANYWHERE, FIXUP_NOSEP},
    {u"#:\"", 0, ANY, FIXUP_TYPE_ATTRIBUTE, WORD, FIXUP_COUNT},
    {u"sep", 0, ANY, FIXUP_TYPE_ESCAPE, ANYWHERE, FIXUP_ESCAPE_AUTO_DIGIT_SEPARATOR},
    {u"lbracket", 0, ANY, FIXUP_TYPE_ESCAPE, ANYWHERE, FIXUP_LBRACKET},
    {u"rbracket", 0, ANY, FIXUP_TYPE_ESCAPE, ANYWHERE, FIXUP_RBRACKET},
    {u"null", 0, ANY, FIXUP_TYPE_ESCAPE, ANYWHERE, FIXUP_NULL},
    {u"pm:\"", 0, ANY, FIXUP_TYPE_PLURAL, WORD, FIXUP_PM_QUOTED},
    {u"pf:\"", 0, ANY, FIXUP_TYPE_PLURAL, WORD, FIXUP_PF_QUOTED},
    {u"pl:\"", 0, ANY, FIXUP_TYPE_PLURAL, WORD, FIXUP_PL_QUOTED},
    {u"\"", 0, ANY, FIXUP_TYPE_PLURAL, WORD, FIXUP_QUOTED},
    {u"f:\"", 0, ANY, FIXUP_TYPE_REPLACE, WORD, FIXUP_F_QUOTED},
    {u"n:\"", 0, ANY, FIXUP_TYPE_REPLACE, WORD, FIXUP_N_QUOTED},
    {u"b", 0, ANY, FIXUP_TYPE_BREAK, ANYWHERE, FIXUP_BREAK},
    {u"s", 0, EN, FIXUP_TYPE_PLURAL, WORD, FIXUP_S},
    {u"s", 0, ES, FIXUP_TYPE_PLURAL, WORD, FIXUP_S},
    {u"s", 0, FR, FIXUP_TYPE_PLURAL, WORD, FIXUP_S},
    {u"s", 0, DE, FIXUP_TYPE_PLURAL, WORD, FIXUP_S},
    {u"an", 0, EN, FIXUP_TYPE_ARTICLE, ANYWHERE, FIXUP_EN_AN},
    {u"the", 0, EN, FIXUP_TYPE_ARTICLE, ANYWHERE, FIXUP_EN_THE},
    {u"이가", 0, KO, FIXUP_TYPE_PARTICLE, ANYWHERE, FIXUP_KO_I_GA},
    {u"은는", 0, KO, FIXUP_TYPE_PARTICLE, ANYWHERE, FIXUP_KO_EUN_NEUN},
    {u"을를", 0, KO, FIXUP_TYPE_PARTICLE, ANYWHERE, FIXUP_KO_EUL_REUL},
    {u"과와", 0, KO, FIXUP_TYPE_PARTICLE, ANYWHERE, FIXUP_KO_GWA_WA},
    {u"으로로", 0, KO, FIXUP_TYPE_PARTICLE, ANYWHERE, FIXUP_KO_EURO_RO},
    {u"un", 0, FR, FIXUP_TYPE_ARTICLE, ANYWHERE, FIXUP_FR_UN},
    {u"le", 0, FR, FIXUP_TYPE_ARTICLE, ANYWHERE, FIXUP_FR_LE},
    {u"x", 0, FR, FIXUP_TYPE_PLURAL, WORD, FIXUP_FR_X},
    {u"al", 0, FR, FIXUP_TYPE_PLURAL, WORD, FIXUP_FR_AL},
    {u"ein", 0, DE, FIXUP_TYPE_ARTICLE, ANYWHERE, FIXUP_DE_EIN},
    {u"einen", 0, DE, FIXUP_TYPE_ARTICLE, ANYWHERE, FIXUP_DE_EINEN},
    {u"einem", 0, DE, FIXUP_TYPE_ARTICLE, ANYWHERE, FIXUP_DE_EINEM},
    {u"eines", 0, DE, FIXUP_TYPE_ARTICLE, ANYWHERE, FIXUP_DE_EINES},
    {u"der", 0, DE, FIXUP_TYPE_ARTICLE, ANYWHERE, FIXUP_DE_DER},
    {u"den", 0, DE, FIXUP_TYPE_ARTICLE, ANYWHERE, FIXUP_DE_DEN},
    {u"dem", 0, DE, FIXUP_TYPE_ARTICLE, ANYWHERE, FIXUP_DE_DEM},
    {u"des", 0, DE, FIXUP_TYPE_ARTICLE, ANYWHERE, FIXUP_DE_DES},
    {u"e", 0, DE, FIXUP_TYPE_PLURAL, WORD, FIXUP_DE_E},
    {u"en", 0, DE, FIXUP_TYPE_PLURAL, WORD, FIXUP_DE_EN},
    {u"er", 0, DE, FIXUP_TYPE_PLURAL, WORD, FIXUP_DE_ER},
    {u"n", 0, DE, FIXUP_TYPE_PLURAL, WORD, FIXUP_DE_N},
    {u"un", 0, ES, FIXUP_TYPE_ARTICLE, ANYWHERE, FIXUP_ES_UN},
    {u"el", 0, ES, FIXUP_TYPE_ARTICLE, ANYWHERE, FIXUP_ES_EL},
    {u"es", 0, ES, FIXUP_TYPE_PLURAL, WORD, FIXUP_ES_ES},
};

// All zero until TextFixupStartup fills it, and only read after that.
constinit TextFixupRow s_rows[TEXT_FIXUP_ROWS] = {};

// The wildcard counts on either side: a row for ANY fits every language, and a caller that passes
// 6 accepts a row of any language.
bool Matches(uint8_t a, uint8_t b, uint8_t any) { return a == b || a == any || b == any; }

}  // namespace

// Has to finish before the first lookup and before other threads read the rows, because it writes
// s_rows without a lock.
void TextFixupStartup() {
    for (unsigned i = 0; i < TEXT_FIXUP_ROWS; ++i) {
        const FixupName& row = NAMES[i];
        s_rows[i] = TextFixupRow{row.name ? StrHashI(row.name) : row.hash, row.language, row.type, row.position,
                                 row.fixup};
    }
    // The sort must be stable because TextFixupFind returns the first match. "un" is written for
    // FR and then for ES, so a lookup with language 6 gets the FR row; an unstable sort could swap
    // them.
    std::stable_sort(s_rows, s_rows + TEXT_FIXUP_ROWS,
                     [](const TextFixupRow& a, const TextFixupRow& b) { return a.hash < b.hash; });
}

const TextFixupRow* TextFixupFind(uint32_t hash, unsigned language, unsigned position) {
    // The binary search lands on the first row of the hash, or on the next larger hash if there is
    // none, and relies on the order made at start-up.
    const TextFixupRow* row = std::lower_bound(s_rows, s_rows + TEXT_FIXUP_ROWS, hash,
                                               [](const TextFixupRow& r, uint32_t h) { return r.hash < h; });
    // Walks the rows that share the hash. For "s" in French (2) it passes the EN (0) and ES (4)
    // rows and returns the third. The bounds test comes first because a hash above all others
    // starts at the end of the table.
    for (; row < s_rows + TEXT_FIXUP_ROWS && row->hash == hash; ++row) {
        if (Matches(row->language, static_cast<uint8_t>(language), FIXUP_LANGUAGE_ANY) &&
            Matches(row->position, static_cast<uint8_t>(position), FIXUP_POSITION_ANY))
            return row;
    }
    // Also reached when the name exists but does not fit: "s" at position 0 gives null, as its
    // rows all ask for position 1.
    return nullptr;
}

// No end marker follows the rows; callers count to TEXT_FIXUP_ROWS.
const TextFixupRow* TextFixupRows() { return s_rows; }
