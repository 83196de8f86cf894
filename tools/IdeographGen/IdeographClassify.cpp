#include "IdeographClassify.h"

#include <iconv.h>

#include <cstdio>
#include <cstring>

namespace {

// One encoder from UTF-32LE into a legacy multibyte set.
class CEncoder {
public:
    explicit CEncoder(const char* charset) : m_cd(iconv_open(charset, "UTF-32LE")), m_charset(charset) {}
    ~CEncoder() {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    CEncoder(const CEncoder&) = delete;
    CEncoder& operator=(const CEncoder&) = delete;

    bool Ok() const {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            std::fprintf(stderr, "iconv has no converter to %s\n", m_charset);
        return m_cd != reinterpret_cast<iconv_t>(-1);
    }

    // The code's bytes in the set (0 when it has none); *length gets their count.
    unsigned Encode(uint32_t codePoint, unsigned* length) {
        uint8_t in[4] = {uint8_t(codePoint), uint8_t(codePoint >> 8), uint8_t(codePoint >> 16), 0};
        char out[8];
        char* inPtr = reinterpret_cast<char*>(in);
        char* outPtr = out;
        size_t inLeft = sizeof(in);
        size_t outLeft = sizeof(out);
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        *length = 0;
        if (iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1))
            return 0;
        *length = unsigned(sizeof(out) - outLeft);
        unsigned code = 0;
        for (unsigned i = 0; i < *length; ++i)
            code = (code << 8) | uint8_t(out[i]);
        return code;
    }

private:
    iconv_t m_cd;
    const char* m_charset;
};

}  // namespace

bool IdeographGenClassify(uint8_t* table) {
    CEncoder gb("GB2312");
    CEncoder jis("EUC-JP");
    CEncoder ksc("EUC-KR");
    CEncoder big5("BIG5");
    if (!gb.Ok() || !jis.Ok() || !ksc.Ok() || !big5.Ok())
        return false;
    for (unsigned i = 0; i < IDEOGRAPH_GEN_COUNT; ++i) {
        const uint32_t ch = IDEOGRAPH_GEN_FIRST + i;
        uint8_t cls = 0;
        unsigned length;
        // Every GB 2312 character in this range is one of its hanzi.
        cls |= (gb.Encode(ch, &length) != 0 && length == 2) ? 0x40 : 0x80;
        // JIS X 0208 as EUC-JP: rows 16-47 are level 1, rows 48-84 level 2;
        // three-byte codes are JIS X 0212, which the name rules leave out.
        const unsigned j = jis.Encode(ch, &length);
        if (length == 2 && j >= 0xB0A1 && j <= 0xCFD3)
            cls |= 0x04;
        else if (length == 2 && j >= 0xD0A1 && j <= 0xF4A6)
            cls |= 0x08;
        // KS X 1001 hanja: rows 42-93.
        const unsigned k = ksc.Encode(ch, &length);
        if (length == 2 && k >= 0xCAA1 && k <= 0xFDFE)
            cls |= 0x01;
        // Big5 level 1: 0xA440 to 0xC67E.
        const unsigned b = big5.Encode(ch, &length);
        if (length == 2 && b >= 0xA440 && b <= 0xC67E)
            cls |= 0x10;
        table[i] = cls;
    }
    // The Japanese name set also takes U+4EDD, a level-2 kanji.
    table[0x4EDD - IDEOGRAPH_GEN_FIRST] |= 0x04;
    return true;
}
