/*
 * Turns shader assembly text into a Direct3D 9 token stream. D3d9TokAssemble walks the text line
 * by line, cuts // remarks and outer blanks, takes the first non-empty line as the profile and
 * hands later ones to ReadComment or ReadInstr. The readers share one Cursor over the line: a
 * reader consumes what it recognises and leaves the rest to the next, so they must run in the
 * order of the text. A parsed instruction collects in a D3d9TokInstr, which D3d9TokEncode appends
 * as words. The first error ends the run, and words already appended stay in the output.
 */
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Engine/Gr/D3d9/Tok/TokDecode.h"
#include "Engine/Gr/D3d9/Tok/TokEncode.h"
#include "Engine/Gr/D3d9/Tok/TokError.h"
#include "Engine/Gr/D3d9/Tok/TokOpcodes.h"
#include "Engine/Gr/D3d9/Tok/TokText.h"

namespace {

// The index is the usage number stored in the dcl token, so the order must match the table in
// TokDisasm.cpp.
constexpr const char* USAGE_NAMES[14] = {"position", "blendweight", "blendindices", "normal", "psize",
                                         "texcoord", "tangent", "binormal", "tessfactor", "positiont",
                                         "color", "fog", "depth", "sample"};
// The index is the control value, 1 for gt to 6 for le; entry 0 has no name, so searches start at
// 1.
constexpr const char* COMPARE_NAMES[7] = {nullptr, "gt", "eq", "ge", "lt", "ne", "le"};

// A span of the line being read.
struct Cursor {
    // p is the next unread character, end one past the last. The text is not terminated at end, so
    // test p < end before a read.
    const char* p;
    const char* end;
    unsigned line;
    D3d9TokProfile profile;
    bool vertex;

    void SkipBlanks() {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r'))
            ++p;
    }
    bool Take(char c) {
        if (p < end && *p == c) {
            ++p;
            return true;
        }
        return false;
    }
    // Matches a prefix and does not look at what follows. Where one word starts another, the
    // longer must be tried first.
    bool TakeWord(const char* word) {
        const size_t n = std::strlen(word);
        if (static_cast<size_t>(end - p) >= n && std::memcmp(p, word, n) == 0) {
            p += n;
            return true;
        }
        return false;
    }
    // Reads decimal digits into 32 bits. The check after each digit keeps v below 2^32 before the
    // next multiplication, so the 64-bit sum cannot wrap. On failure *value is untouched, but
    // digits may have been consumed.
    bool Number(uint32_t* value) {
        if (p >= end || *p < '0' || *p > '9')
            return false;
        uint64_t v = 0;
        while (p < end && *p >= '0' && *p <= '9') {
            v = v * 10 + static_cast<unsigned>(*p++ - '0');
            if (v > 0xFFFFFFFFu)
                return false;
        }
        *value = static_cast<uint32_t>(v);
        return true;
    }
};

// Passes the text line in the place where the decoder passes a word index.
#define ASM_CHECK(cond, error, cursor, ...) TOK_CHECK(cond, false, error, (cursor).line, __VA_ARGS__)

bool Component(char c, unsigned* out) {
    switch (c) {
    case 'x':
    case 'r':
        *out = 0;
        return true;
    case 'y':
    case 'g':
        *out = 1;
        return true;
    case 'z':
    case 'b':
        *out = 2;
        return true;
    case 'w':
    case 'a':
        *out = 3;
        return true;
    default:
        return false;
    }
}

struct RegPrefix {
    const char* text;
    uint8_t type;
    int fixedNumber;  // -1: a number follows
};

// Reads a name such as c12 into type and number. A prefix without a usable number gives its
// characters back and the search goes on, so reg->type is meaningful only on success. Both a and t
// give D3D9_REG_ADDR, and both oT and o give D3D9_REG_OUTPUT: the spelling depends on the profile,
// the type does not.
bool ReadRegName(Cursor& c, D3d9TokReg* reg) {
    // Longest names first, so that "oPos" is not read as "o" and "aL" not as "a".
    const RegPrefix prefixes[] = {
        {"oPos", D3D9_REG_RASTOUT, 0},   {"oFog", D3D9_REG_RASTOUT, 1},    {"oPts", D3D9_REG_RASTOUT, 2},
        {"oDepth", D3D9_REG_DEPTHOUT, 0}, {"vPos", D3D9_REG_MISCTYPE, 0},  {"vFace", D3D9_REG_MISCTYPE, 1},
        {"aL", D3D9_REG_LOOP, 0},        {"oD", D3D9_REG_ATTROUT, -1},     {"oT", D3D9_REG_OUTPUT, -1},
        {"oC", D3D9_REG_COLOROUT, -1},   {"o", D3D9_REG_OUTPUT, -1},       {"r", D3D9_REG_TEMP, -1},
        {"v", D3D9_REG_INPUT, -1},       {"c", D3D9_REG_CONST, -1},        {"a", D3D9_REG_ADDR, -1},
        {"t", D3D9_REG_ADDR, -1},        {"i", D3D9_REG_CONSTINT, -1},     {"b", D3D9_REG_CONSTBOOL, -1},
        {"s", D3D9_REG_SAMPLER, -1},     {"l", D3D9_REG_LABEL, -1},        {"p", D3D9_REG_PREDICATE, -1},
    };
    // The raw form xT_N, which the disassembler prints for registers without a name. Type must fit
    // five bits and number eleven, their widths in an operand token.
    if (c.Take('x')) {
        uint32_t type, number;
        if (!c.Number(&type) || !c.Take('_') || !c.Number(&number) || type >= 32 || number > 0x7FF)
            return false;
        reg->type = static_cast<uint8_t>(type);
        reg->number = static_cast<uint16_t>(number);
        return true;
    }
    for (const RegPrefix& prefix : prefixes) {
        const char* save = c.p;
        if (!c.TakeWord(prefix.text))
            continue;
        reg->type = prefix.type;
        if (prefix.fixedNumber >= 0) {
            reg->number = static_cast<uint16_t>(prefix.fixedNumber);
            return true;
        }
        uint32_t number;
        if (c.Number(&number) && number <= 0x7FF) {
            reg->number = static_cast<uint16_t>(number);
            return true;
        }
        c.p = save;
    }
    return false;
}

// Reads an optional index in brackets; having none is a success. In c10[a0.y] the register number
// stays 10, relNumber is 0 and relComponent 1. Without a component, x is assumed.
bool ReadRelative(Cursor& c, D3d9TokReg* reg) {
    if (!c.Take('['))
        return true;
    reg->relative = true;
    D3d9TokReg rel;
    if (!ReadRegName(c, &rel) || (rel.type != D3D9_REG_ADDR && rel.type != D3D9_REG_LOOP))
        return false;
    reg->relType = rel.type;
    reg->relNumber = rel.number;
    reg->relComponent = 0;
    if (c.Take('.')) {
        unsigned comp;
        if (c.p >= c.end || !Component(*c.p++, &comp))
            return false;
        reg->relComponent = static_cast<uint8_t>(comp);
    }
    return c.Take(']');
}

bool ReadComponents(Cursor& c, unsigned* comps, unsigned* n) {
    *n = 0;
    while (c.p < c.end && *n < 4 && Component(*c.p, &comps[*n])) {
        ++c.p;
        ++*n;
    }
    return *n > 0;
}

bool ReadDst(Cursor& c, D3d9TokDst* dst) {
    if (!ReadRegName(c, &dst->reg) || !ReadRelative(c, &dst->reg))
        return false;
    dst->writeMask = 0xF;
    if (!c.Take('.'))
        return true;
    if (c.Take('_')) {
        dst->writeMask = 0;
        return true;
    }
    unsigned comps[4], n;
    if (!ReadComponents(c, comps, &n))
        return false;
    dst->writeMask = 0;
    for (unsigned i = 0; i < n; ++i) {
        // Components must rise strictly, which rules out repeats and swaps: .xz sets bits 0 and 2,
        // mask 5, while .zx is refused.
        if (i && comps[i] <= comps[i - 1])
            return false;
        dst->writeMask = static_cast<uint8_t>(dst->writeMask | 1u << comps[i]);
    }
    return true;
}

// Reads prefix, register, modifier suffix and swizzle in that order, as in -c3_bias.x. Prefix and
// suffix share one modifier field, so they are merged here, or refused where no single value
// covers both.
bool ReadSrc(Cursor& c, D3d9TokSrc* src) {
    bool neg = false;
    src->modifier = D3D9_SRC_NONE;
    if (c.Take('-'))
        neg = true;
    else if (c.Take('!'))
        src->modifier = D3D9_SRC_NOT;
    else if (c.TakeWord("1-"))
        src->modifier = D3D9_SRC_COMP;
    if (!ReadRegName(c, &src->reg) || !ReadRelative(c, &src->reg))
        return false;
    uint8_t suffix = D3D9_SRC_NONE;
    if (c.TakeWord("_bias"))
        suffix = D3D9_SRC_BIAS;
    else if (c.TakeWord("_bx2"))
        suffix = D3D9_SRC_SIGN;
    else if (c.TakeWord("_x2"))
        suffix = D3D9_SRC_X2;
    else if (c.TakeWord("_dz"))
        suffix = D3D9_SRC_DZ;
    else if (c.TakeWord("_dw"))
        suffix = D3D9_SRC_DW;
    else if (c.TakeWord("_abs"))
        suffix = D3D9_SRC_ABS;
    else if (c.TakeWord("_mod")) {
        uint32_t mod;
        if (!c.Number(&mod) || mod > 15)
            return false;
        src->modifier = static_cast<uint8_t>(mod);
    }
    if (suffix != D3D9_SRC_NONE) {
        if (src->modifier != D3D9_SRC_NONE)
            return false;
        // The negated form of a suffix is the next value (BIASNEG after BIAS,
        // ABSNEG after ABS); _dz and _dw have none.
        if (neg && (suffix == D3D9_SRC_DZ || suffix == D3D9_SRC_DW))
            return false;
        src->modifier = static_cast<uint8_t>(neg ? suffix + 1 : suffix);
    } else if (neg) {
        if (src->modifier != D3D9_SRC_NONE)
            return false;
        src->modifier = D3D9_SRC_NEG;
    }
    src->swizzle = D3D9_SWIZZLE_IDENTITY;
    if (!c.Take('.'))
        return true;
    unsigned comps[4], n;
    if (!ReadComponents(c, comps, &n))
        return false;
    src->swizzle = 0;
    // Each component takes two bits, x lowest, and the last one given fills the remaining places:
    // .xy becomes x, y, y, y, which is 0x54.
    for (unsigned i = 0; i < 4; ++i)
        src->swizzle = static_cast<uint8_t>(src->swizzle | comps[i < n ? i : n - 1] << (2 * i));
    return true;
}

// The opcode word with its suffixes: controls, result modifiers, a dcl usage.
bool ReadMnemonic(Cursor& c, D3d9TokInstr* instr, D3d9TokError* error) {
    const char* start = c.p;
    while (c.p < c.end && ((*c.p >= 'a' && *c.p <= 'z') || (*c.p >= '0' && *c.p <= '9')))
        ++c.p;
    unsigned length = static_cast<unsigned>(c.p - start);
    uint32_t opcode = D3d9TokFindOpcode(start, length);
    // texldp and texldb are texld with a control value, so they are tried once the lookup has
    // found nothing, which it reports as D3D9_OPCODES.
    if (opcode == D3D9_OPCODES && length == 6 && std::memcmp(start, "texld", 5) == 0 &&
        (start[5] == 'p' || start[5] == 'b')) {
        opcode = D3D9_OP_TEXLD;
        instr->controls = start[5] == 'p' ? D3D9_TEXLD_PROJECT : D3D9_TEXLD_BIAS;
    }
    ASM_CHECK(opcode < D3D9_OPCODES, error, c, "shader text line %u: unknown instruction '%.*s'", c.line, length,
              start);
    instr->opcode = static_cast<uint16_t>(opcode);
    const D3d9TokOpInfo& info = D3d9TokGetOpInfo(opcode);
    instr->hasDst = info.hasDst != 0;
    if (opcode == D3D9_OP_DCL)
        instr->dclToken = 0x80000000u;
    // Each pass handles one suffix. Flags add up in dst.modifiers, while a later control value or
    // dcl token replaces an earlier one. Flag words are tested before the dcl branches, so
    // dcl_texcoord1_centroid gets both its usage and its flag.
    while (c.Take('_')) {
        const char* word = c.p;
        while (c.p < c.end && ((*c.p >= 'a' && *c.p <= 'z') || (*c.p >= '0' && *c.p <= '9')))
            ++c.p;
        const unsigned n = static_cast<unsigned>(c.p - word);
        auto is = [&](const char* text) { return std::strlen(text) == n && std::memcmp(word, text, n) == 0; };
        uint32_t value = 0;
        bool matched = true;
        if (is("sat"))
            instr->dst.modifiers |= D3D9_DST_SATURATE;
        else if (is("pp"))
            instr->dst.modifiers |= D3D9_DST_PARTIAL;
        else if (is("centroid"))
            instr->dst.modifiers |= D3D9_DST_CENTROID;
        else if (is("dmod8"))
            instr->dst.modifiers |= 0x8;
        else if (n > 5 && std::memcmp(word, "shift", 5) == 0) {
            // This cursor is limited to the word, so number.p == number.end proves that the digits
            // reach its end; _shift2z is refused.
            Cursor number{word + 5, word + n, c.line, c.profile, c.vertex};
            matched = number.Number(&value) && number.p == number.end && value < 16;
            instr->dst.shift = static_cast<uint8_t>(value);
        } else if (n > 1 && word[0] == 'c' && word[1] >= '0' && word[1] <= '9') {
            Cursor number{word + 1, word + n, c.line, c.profile, c.vertex};
            matched = number.Number(&value) && number.p == number.end && value < 256;
            instr->controls = static_cast<uint8_t>(value);
        } else if (opcode == D3D9_OP_DCL && n > 2 && word[0] == '0' && word[1] == 'x') {
            char* endp = nullptr;
            char buffer[16] = {};
            // Copies at most 15 characters, so the zeroed buffer keeps a terminator for strtoul.
            // Words longer than 0x and eight digits are refused just below.
            std::memcpy(buffer, word, n < 15 ? n : 15);
            instr->dclToken = static_cast<uint32_t>(std::strtoul(buffer, &endp, 16));
            matched = n <= 10 && endp == buffer + n;
        } else if (opcode == D3D9_OP_DCL && (is("2d") || is("cube") || is("volume"))) {
            // The sampler type sits from bit 27 up: 2d gives 0x90000000, cube 0x98000000 and
            // volume 0xA0000000.
            instr->dclToken = 0x80000000u | (is("2d") ? 2u : is("cube") ? 3u : 4u) << 27;
        } else if (opcode == D3D9_OP_DCL) {
            matched = false;
            // Looks for a usage name followed by an optional index below 16. texcoord3 is usage 5
            // with index 3, so 0x80030005. For positiont the entry position matches first, but the
            // leftover t is no number and the search goes on.
            for (unsigned u = 0; u < 14 && !matched; ++u) {
                const unsigned ul = static_cast<unsigned>(std::strlen(USAGE_NAMES[u]));
                if (n < ul || std::memcmp(word, USAGE_NAMES[u], ul) != 0)
                    continue;
                uint32_t index = 0;
                Cursor number{word + ul, word + n, c.line, c.profile, c.vertex};
                if (number.p < number.end && !(number.Number(&index) && number.p == number.end && index < 16))
                    continue;
                instr->dclToken = 0x80000000u | u | index << 16;
                matched = true;
            }
        } else {
            matched = false;
            for (unsigned k = 1; k < 7 && !matched; ++k) {
                if (is(COMPARE_NAMES[k])) {
                    instr->controls = static_cast<uint8_t>(k);
                    matched = true;
                }
            }
        }
        ASM_CHECK(matched, error, c, "shader text line %u: unknown suffix '_%.*s'", c.line, n, word);
    }
    instr->dclUsage = static_cast<uint8_t>(instr->dclToken & 0x1F);
    return true;
}

// Reads one literal, up to a comma or blank, as 32 raw bits. The opcode picks the syntax: floats
// for def, integers for the rest, and also true or false for defb.
bool ReadValue(Cursor& c, uint32_t opcode, uint32_t* out) {
    const char* start = c.p;
    while (c.p < c.end && *c.p != ',' && *c.p != ' ' && *c.p != '\t' && *c.p != '\r')
        ++c.p;
    const unsigned n = static_cast<unsigned>(c.p - start);
    char text[64];
    if (n == 0 || n >= sizeof(text))
        return false;
    std::memcpy(text, start, n);
    text[n] = 0;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it, so an old value must not linger until
    // the check below.
    errno = 0;
    // Hex gives the bits directly whatever the opcode, which lets a def carry a pattern such as a
    // particular NaN. Eight digits at most keep the value within 32 bits.
    if (n > 2 && text[0] == '0' && text[1] == 'x') {
        const unsigned long bits = std::strtoul(text, &end, 16);
        *out = static_cast<uint32_t>(bits);
        return end == text + n && n <= 10;
    }
    if (opcode == D3D9_OP_DEFB && (std::strcmp(text, "true") == 0 || std::strcmp(text, "false") == 0)) {
        *out = text[0] == 't';
        return true;
    }
    if (opcode == D3D9_OP_DEF) {
        const float value = std::strtof(text, &end);
        std::memcpy(out, &value, sizeof(*out));
        return end == text + n;
    }
    const long long value = std::strtoll(text, &end, 10);
    *out = static_cast<uint32_t>(value);
    // Signed and unsigned spellings are both accepted, so -1 and 4294967295 give the same
    // 0xFFFFFFFF.
    return end == text + n && errno == 0 && value >= -2147483648LL && value <= 0xFFFFFFFFLL;
}

// Parses an optional predicate in parentheses, the mnemonic, then operands split by commas. The
// mnemonic must be read before the operands because it sets the opcode and hasDst, which decide
// how they are read.
bool ReadInstr(Cursor& c, D3d9TokInstr* instr, D3d9TokError* error) {
    if (c.Take('(')) {
        instr->predicated = true;
        ASM_CHECK(ReadSrc(c, &instr->predicate) && c.Take(')'), error, c, "shader text line %u: bad predicate",
                  c.line);
        c.SkipBlanks();
    }
    if (!ReadMnemonic(c, instr, error))
        return false;
    const bool isDef =
        instr->opcode == D3D9_OP_DEF || instr->opcode == D3D9_OP_DEFI || instr->opcode == D3D9_OP_DEFB;
    unsigned operand = 0;
    c.SkipBlanks();
    while (c.p < c.end) {
        if (operand) {
            ASM_CHECK(c.Take(','), error, c, "shader text line %u: ',' expected", c.line);
            c.SkipBlanks();
        }
        if (operand == 0 && instr->hasDst) {
            // These were set from the mnemonic's suffixes, so they are carried across the reading
            // of the operand, whose text has neither.
            const uint8_t modifiers = instr->dst.modifiers;
            const uint8_t shift = instr->dst.shift;
            ASM_CHECK(ReadDst(c, &instr->dst), error, c, "shader text line %u: bad destination", c.line);
            instr->dst.modifiers = modifiers;
            instr->dst.shift = shift;
        } else if (isDef) {
            // Operand 0 was the register. Were it not, index would wrap to a huge number and fail
            // the bound.
            const unsigned index = operand - 1;
            ASM_CHECK(index < (instr->opcode == D3D9_OP_DEFB ? 1u : 4u) && ReadValue(c, instr->opcode,
                                                                                     &instr->defValue[index]),
                      error, c, "shader text line %u: bad value %u", c.line, index);
        } else {
            ASM_CHECK(instr->srcCount < D3D9_TOK_MAX_SOURCES && ReadSrc(c, &instr->src[instr->srcCount]), error, c,
                      "shader text line %u: bad source %u", c.line, instr->srcCount);
            ++instr->srcCount;
        }
        ++operand;
        c.SkipBlanks();
    }
    // A definition needs its register and its exact values: five operands, or two for defb. Other
    // instructions need at least their destination; their number of sources is not compared with
    // the opcode here.
    const unsigned wanted = isDef ? (instr->opcode == D3D9_OP_DEFB ? 2u : 5u) : instr->hasDst ? 1u : 0u;
    ASM_CHECK(isDef ? operand == wanted : operand >= wanted, error, c, "shader text line %u: %u operands", c.line,
              operand);
    return true;
}

// Writes a comment block from blank-separated integers. The head word holds the length, so a zero
// keeps its place until the words are counted.
bool ReadComment(Cursor& c, TArray<uint32_t>* out, D3d9TokError* error) {
    const unsigned head = out->Add(0);
    c.SkipBlanks();
    while (c.p < c.end) {
        uint32_t word;
        // The count includes the head, so a count of 0x7FFF here makes the new word payload number
        // 0x7FFF, the most a 15-bit length can express.
        ASM_CHECK(ReadValue(c, D3D9_OP_DEFI, &word) && out->Count() - head <= 0x7FFF, error, c,
                  "shader text line %u: bad comment word", c.line);
        out->Add(word);
        c.SkipBlanks();
    }
    (*out)[head] = D3d9TokCommentToken(out->Count() - head - 1);
    return true;
}

// Expects the whole line to be a profile: vs_3_0 gives 0xFFFE0300, ps_2_0 gives 0xFFFF0200. Each
// number has one byte.
bool ReadVersion(Cursor& c, uint32_t* version) {
    const bool vertex = c.TakeWord("vs_");
    if (!vertex && !c.TakeWord("ps_"))
        return false;
    uint32_t major, minor;
    if (!c.Number(&major) || !c.Take('_') || !c.Number(&minor) || major > 255 || minor > 255)
        return false;
    c.SkipBlanks();
    *version = (vertex ? 0xFFFE0000u : 0xFFFF0000u) | major << 8 | minor;
    return c.p == c.end;
}

}  // namespace

// Appends to out without clearing it. Line numbers start at 1 and count blank lines too.
bool D3d9TokAssemble(const char* text, TArray<uint32_t>* out, D3d9TokError* error) {
    bool haveVersion = false;
    unsigned line = 0;
    const char* p = text;
    D3d9TokProfile profile = D3D9_PROFILE_VS_2_0;
    while (*p) {
        ++line;
        const char* lineEnd = p;
        while (*lineEnd && *lineEnd != '\n')
            ++lineEnd;
        const char* next = *lineEnd ? lineEnd + 1 : lineEnd;
        const char* stop = p;
        while (stop < lineEnd && !(stop[0] == '/' && stop + 1 < lineEnd && stop[1] == '/'))
            ++stop;
        Cursor c{p, stop, line, profile, true};
        c.SkipBlanks();
        // Trailing blanks go now, so that for the readers p == end means the line is fully read.
        while (c.end > c.p && (c.end[-1] == ' ' || c.end[-1] == '\t' || c.end[-1] == '\r'))
            --c.end;
        p = next;
        if (c.p == c.end)
            continue;
        if (!haveVersion) {
            uint32_t version;
            ASM_CHECK(ReadVersion(c, &version), error, c, "shader text line %u: profile such as vs_3_0 expected",
                      line);
            out->Add(version);
            profile = D3d9TokNamingProfile(version);
            haveVersion = true;
            continue;
        }
        if (c.TakeWord("comment")) {
            if (!ReadComment(c, out, error))
                return false;
            continue;
        }
        // A new instruction for each line, because the readers set flags and raise srcCount
        // without resetting them first.
        D3d9TokInstr instr;
        if (!ReadInstr(c, &instr, error))
            return false;
        D3d9TokEncode(instr, out);
    }
    TOK_CHECK(haveVersion, false, error, line, "shader text: no profile line");
    out->Add(D3D9_TOK_END);
    return true;
}
