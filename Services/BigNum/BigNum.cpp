// CBigNum: conversions, comparison and the schoolbook arithmetic.

#include "Services/BigNum/BigNum.h"

#include <sodium.h>

#include <cstring>

#include "Core/Basics/Assert.h"

namespace {

using Words = TArray<uint32_t>;

// Drops zero words from the top, the highest index. Zero is thus a number without words, and the
// top word of any other is nonzero; Compare, BitCount and DivMod depend on this.
void Trim(Words* words) {
    unsigned count = words->Count();
    while (count && !words->Data()[count - 1])
        --count;
    words->SetCount(count);
}

}  // namespace

CBigNum::CBigNum(uint32_t byteCount, const void* bytes) : m_words(64) { SetBytes(byteCount, bytes); }

void CBigNum::Normalize() { Trim(&m_words); }

void CBigNum::SetWord(uint32_t value) {
    m_words.SetCount(value ? 1 : 0);
    if (value)
        m_words[0] = value;
}

// Takes the bytes lowest first: 01 02 03 04 05 become the words 0x04030201 and 0x00000005. The
// source must not lie in this number's own words, which are resized before the copy.
void CBigNum::SetBytes(uint32_t byteCount, const void* bytes) {
    ASSERT(bytes || !byteCount);
    const unsigned count = (byteCount + 3) / 4;
    m_words.SetCount(count);
    if (count) {
        // The last word may get only one to three bytes, so its other bytes are cleared
        // beforehand.
        Data()[count - 1] = 0;
        std::memcpy(Data(), bytes, byteCount);
    }
    Normalize();
}

void CBigNum::Assign(const CBigNum& other) {
    if (this != &other)
        m_words.Assign(other.Data(), other.WordCount());
}

// The pointer leads into the number's own storage and holds only until the number changes. The
// count is a multiple of 4, so the value 5 gives four bytes, three of them zero.
const uint8_t* CBigNum::GetBytes(uint32_t* outByteCount) const {
    ASSERT(outByteCount);
    *outByteCount = 4 * m_words.Count();
    return reinterpret_cast<const uint8_t*>(Data());
}

void CBigNum::Clear() {
    // Wiped while the count still tells the size. sodium_memzero is used because a compiler may
    // drop a plain memset of memory that is not read again.
    if (m_words.Count())
        sodium_memzero(Data(), m_words.Count() * sizeof(uint32_t));
    m_words.SetCount(0);
}

unsigned CBigNum::BitCount() const {
    const unsigned count = m_words.Count();
    if (!count)
        return 0;
    // __builtin_clz is undefined for 0, but a trimmed number's top word is never 0. The value 3
    // gives 32 - 30 = 2.
    return 32 * count - static_cast<unsigned>(__builtin_clz(Data()[count - 1]));
}

// More words means a larger number, which holds only for trimmed operands. With equal counts, the
// highest word that differs decides.
int CBigNum::Compare(const CBigNum& a, const CBigNum& b) {
    if (a.WordCount() != b.WordCount())
        return a.WordCount() < b.WordCount() ? -1 : 1;
    for (unsigned i = a.WordCount(); i-- > 0;) {
        if (a.Data()[i] != b.Data()[i])
            return a.Data()[i] < b.Data()[i] ? -1 : 1;
    }
    return 0;
}

int CBigNum::CompareWord(const CBigNum& a, uint32_t w) {
    if (a.WordCount() > 1)
        return 1;
    const uint32_t value = a.Word(0);
    return value < w ? -1 : value > w ? 1 : 0;
}

// Collects the sum in a separate array and moves it into r last, so r may be a or b. The extra
// word takes the final carry: 0xFFFFFFFF + 1 gives the words 0 and 1.
void CBigNum::Add(CBigNum* r, const CBigNum& a, const CBigNum& b) {
    const CBigNum& longer = a.WordCount() >= b.WordCount() ? a : b;
    const CBigNum& shorter = &longer == &a ? b : a;
    Words out(64);
    out.SetCount(longer.WordCount() + 1);
    uint64_t carry = 0;
    for (unsigned i = 0; i < longer.WordCount(); ++i) {
        carry += uint64_t{longer.Data()[i]} + shorter.Word(i);
        out[i] = static_cast<uint32_t>(carry);
        carry >>= 32;
    }
    out[longer.WordCount()] = static_cast<uint32_t>(carry);
    Trim(&out);
    r->m_words = std::move(out);
}

void CBigNum::AddWord(CBigNum* r, const CBigNum& a, uint32_t w) { Add(r, a, CBigNum(w)); }

// Requires a to be at least b, since a borrow out of the top word is dropped. For the words {0, 1}
// minus 1, the low word becomes 0xFFFFFFFF, and the borrow turns the high word into 0, which Trim
// removes.
void CBigNum::Sub(CBigNum* r, const CBigNum& a, const CBigNum& b) {
    Words out(64);
    out.SetCount(a.WordCount());
    int64_t borrow = 0;
    for (unsigned i = 0; i < a.WordCount(); ++i) {
        const int64_t d = int64_t{a.Data()[i]} - b.Word(i) - borrow;
        out[i] = static_cast<uint32_t>(d);
        borrow = d < 0 ? 1 : 0;
    }
    Trim(&out);
    r->m_words = std::move(out);
}

void CBigNum::Mul(CBigNum* r, const CBigNum& a, const CBigNum& b) {
    if (a.IsZero() || b.IsZero()) {
        r->SetWord(0);
        return;
    }
    Words out(64);
    // The rows below add to what is already in the array, so this relies on SetCount supplying
    // zeroed words.
    out.SetCount(a.WordCount() + b.WordCount());
    for (unsigned i = 0; i < a.WordCount(); ++i) {
        uint64_t carry = 0;
        const uint64_t ai = a.Data()[i];
        for (unsigned j = 0; j < b.WordCount(); ++j) {
            // Cannot overflow: the largest product plus two full 32-bit words is exactly 2^64 - 1.
            carry += ai * b.Data()[j] + out.Data()[i + j];
            out.Data()[i + j] = static_cast<uint32_t>(carry);
            carry >>= 32;
        }
        // Earlier rows have not reached this word yet, so the carry is stored and not added.
        out.Data()[i + b.WordCount()] = static_cast<uint32_t>(carry);
    }
    Trim(&out);
    r->m_words = std::move(out);
}

void CBigNum::MulWord(CBigNum* r, const CBigNum& a, uint32_t w) { Mul(r, a, CBigNum(w)); }

// Each product of two different words occurs twice in a square, so it is computed once and
// doubled. For the words {3, 2}, the cross product 6 becomes 12, and the diagonal adds 9 and 4,
// giving {9, 12, 4}.
void CBigNum::Square(CBigNum* r, const CBigNum& a) {
    const unsigned n = a.WordCount();
    if (!n) {
        r->SetWord(0);
        return;
    }
    Words out(64);
    out.SetCount(2 * n);
    uint32_t* o = out.Data();
    const uint32_t* x = a.Data();
    // The cross products once...
    for (unsigned i = 0; i < n; ++i) {
        uint64_t carry = 0;
        for (unsigned j = i + 1; j < n; ++j) {
            carry += uint64_t{x[i]} * x[j] + o[i + j];
            o[i + j] = static_cast<uint32_t>(carry);
            carry >>= 32;
        }
        o[i + n] = static_cast<uint32_t>(carry);
    }
    // ...doubled...
    uint32_t top = 0;
    // No bit is lost at the top, because the doubled cross products are at most the square itself,
    // which fits 2n words.
    for (unsigned i = 0; i < 2 * n; ++i) {
        const uint32_t word = o[i];
        o[i] = (word << 1) | top;
        top = word >> 31;
    }
    // ...and the squares on the diagonal added.
    uint64_t carry = 0;
    for (unsigned i = 0; i < n; ++i) {
        const uint64_t square = uint64_t{x[i]} * x[i];
        carry += uint64_t{o[2 * i]} + static_cast<uint32_t>(square);
        o[2 * i] = static_cast<uint32_t>(carry);
        carry = (carry >> 32) + (square >> 32) + o[2 * i + 1];
        o[2 * i + 1] = static_cast<uint32_t>(carry);
        carry >>= 32;
    }
    Trim(&out);
    r->m_words = std::move(out);
}

// Shifts by less than a word. A shift of 0 is a case of its own, since word >> 32 would be
// undefined. 0x80000001 shifted by 4 gives the words 0x10 and 0x8.
void CBigNum::ShiftLeft(CBigNum* r, const CBigNum& a, unsigned bits) {
    ASSERT(bits < 32);
    Words out(64);
    out.SetCount(a.WordCount() + 1);
    uint32_t carry = 0;
    for (unsigned i = 0; i < a.WordCount(); ++i) {
        const uint32_t word = a.Data()[i];
        out[i] = bits ? (word << bits) | carry : word;
        carry = bits ? word >> (32 - bits) : 0;
    }
    out[a.WordCount()] = carry;
    Trim(&out);
    r->m_words = std::move(out);
}

void CBigNum::ShiftRight(CBigNum* r, const CBigNum& a, unsigned bits) {
    ASSERT(bits < 32);
    Words out(64);
    out.SetCount(a.WordCount());
    for (unsigned i = 0; i < a.WordCount(); ++i) {
        // For the top word this reads one past the end and relies on Word returning 0 there.
        const uint32_t high = a.Word(i + 1);
        out[i] = bits ? (a.Data()[i] >> bits) | (high << (32 - bits)) : a.Data()[i];
    }
    Trim(&out);
    r->m_words = std::move(out);
}

// Replaces r with a number whose only set bits are the given range: first bit 4 and count 8 give
// 0xFF0. A count of 0 gives zero.
void CBigNum::SetBitRange(CBigNum* r, unsigned firstBit, unsigned bitCount) {
    Words out(64);
    out.SetCount((firstBit + bitCount + 31) / 32);
    for (unsigned bit = firstBit; bit < firstBit + bitCount; ++bit)
        out[bit / 32] |= 1u << (bit % 32);
    Trim(&out);
    r->m_words = std::move(out);
}

// Either result pointer may be null, and a result may be one of the operands, because the work is
// done on copies. For 7 / 3 the shift is 30: the words {0xC0000000, 1} divided by 0xC0000000 give
// 2, and the rest 0x40000000 shifted back gives 1.
void CBigNum::DivMod(CBigNum* quotient, const CBigNum& a, const CBigNum& b, CBigNum* remainder) {
    ASSERT(!b.IsZero());
    if (Compare(a, b) < 0) {
        // Copied first, because the quotient may be a itself and is set to zero before the
        // remainder is assigned.
        const CBigNum rest(a);
        if (quotient)
            quotient->SetWord(0);
        if (remainder)
            remainder->Assign(rest);
        return;
    }
    // Long division on the normalised operands: the divisor's top word gets
    // bit 31 set, so that each quotient word estimate is off by at most two.
    const unsigned shift = static_cast<unsigned>(__builtin_clz(b.Data()[b.WordCount() - 1]));
    CBigNum u;
    CBigNum v;
    ShiftLeft(&u, a, shift);
    ShiftLeft(&v, b, shift);
    const unsigned n = v.WordCount();
    const unsigned m = u.WordCount() - n;
    // An extra zero word on top, so that un[j + n] exists in the first round. The pointers are
    // taken after this, since Add may move the storage.
    u.m_words.Add(0);
    Words q(64);
    q.SetCount(m + 1);
    uint32_t* un = u.Data();
    const uint32_t* vn = v.Data();
    for (unsigned j = m + 1; j-- > 0;) {
        const uint64_t top = (uint64_t{un[j + n]} << 32) | un[j + n - 1];
        uint64_t qhat = top / vn[n - 1];
        uint64_t rhat = top % vn[n - 1];
        // Lowers the estimate with the help of the divisor's second word. Once rhat no longer fits
        // 32 bits the test cannot succeed, and shifting rhat would overflow, so the loop stops.
        // The n > 1 test keeps the indices from going below 0.
        while (qhat > 0xFFFFFFFFu || (n > 1 && qhat * vn[n - 2] > ((rhat << 32) | un[j + n - 2]))) {
            --qhat;
            rhat += vn[n - 1];
            if (rhat > 0xFFFFFFFFu)
                break;
        }
        // Subtracts qhat times the divisor in one pass: carry holds the upper part of the
        // products, borrow that of the subtraction.
        int64_t borrow = 0;
        uint64_t carry = 0;
        for (unsigned i = 0; i < n; ++i) {
            carry += qhat * vn[i];
            const int64_t t = int64_t{un[i + j]} - borrow - static_cast<int64_t>(carry & 0xFFFFFFFFu);
            un[i + j] = static_cast<uint32_t>(t);
            carry >>= 32;
            borrow = t < 0 ? 1 : 0;
        }
        const int64_t t = int64_t{un[j + n]} - borrow - static_cast<int64_t>(carry);
        un[j + n] = static_cast<uint32_t>(t);
        if (t < 0) {
            // The estimate was one too large: add the divisor back.
            --qhat;
            uint64_t add = 0;
            for (unsigned i = 0; i < n; ++i) {
                add += uint64_t{un[i + j]} + vn[i];
                un[i + j] = static_cast<uint32_t>(add);
                add >>= 32;
            }
            un[j + n] += static_cast<uint32_t>(add);
        }
        q[j] = static_cast<uint32_t>(qhat);
    }
    // What is left in u is the remainder, still scaled by the shift. It must be read before u is
    // wiped.
    if (remainder) {
        Trim(&u.m_words);
        ShiftRight(remainder, u, shift);
    }
    u.Clear();
    if (quotient) {
        Trim(&q);
        quotient->m_words = std::move(q);
    }
}

void CBigNum::Mod(CBigNum* r, const CBigNum& a, const CBigNum& m) { DivMod(nullptr, a, m, r); }

// The full product is kept in a local and wiped afterwards, so r may be any of the operands.
void CBigNum::ModMul(CBigNum* r, const CBigNum& a, const CBigNum& b, const CBigNum& m) {
    CBigNum product;
    Mul(&product, a, b);
    Mod(r, product, m);
    product.Clear();
}

// Deterministic: equal seed words and bit counts give equal numbers. Each call changes the seed
// words it uses, so the next call with the same state continues the sequence.
void CBigNum::Random(CBigNum* r, unsigned bits, CBigNum* seedState) {
    // Any fixed word serves: the numbers drawn never leave the program.
    constexpr uint32_t RANDOM_MASK = 0x5A3C96E1u;
    ASSERT(r && seedState && r != seedState);
    Words& state = seedState->m_words;
    // An empty state gets one zero word, since k is used as a divisor below.
    if (!state.Count())
        state.Add(0);
    const unsigned k = state.Count();
    const unsigned outWords = (bits + 31) / 32;
    Words out(64);
    out.SetCount(outWords);
    unsigned b = 0;
    for (unsigned i = 0; i < outWords; ++i) {
        uint32_t c = state[b];
        // True only on the first pass over the state. With k = 2 and three output words, b runs 0,
        // 1, 0, so the third word is not masked.
        if (b == i)
            c ^= RANDOM_MASK;
        uint32_t word = 0;
        for (unsigned step = 0; step < 2; ++step) {
            c = (c * 48271u + c / 44488u) & 0x7FFFFFFFu;
            // Two steps supply 16 bits each, the lower half first.
            word |= (c & 0xFFFFu) << (16 * step);
        }
        out[i] = word;
        state[b] = c;
        b = (b + 1) % k;
    }
    // Cuts the top word so the result stays below 2^bits: 40 bits take two words, and the upper
    // one keeps 8 bits. A multiple of 32 needs no cut, and the mask would come out as 0.
    if (outWords && (bits % 32))
        out[outWords - 1] &= (1u << (bits % 32)) - 1;
    Trim(&out);
    r->m_words = std::move(out);
    // The word after the last one used comes first.
    const unsigned first = outWords % k;
    if (first) {
        Words rotated(64);
        rotated.SetCount(k);
        for (unsigned i = 0; i < k; ++i)
            rotated[i] = state[(first + i) % k];
        state = std::move(rotated);
    }
}
