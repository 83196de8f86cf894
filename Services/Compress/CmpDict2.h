#pragma once
// Resumable decoder of plain compressed streams. The archive reader feeds a
// compressed file in pieces as they come from disk and takes the content in
// windows of its choosing: a call stops when its input runs dry or its output
// window is full and the next call continues exactly there, with the last
// 32 KiB of content kept as history for matches. It needs the content size in
// advance and stops there. Input pieces are whole 32-bit words.

#include "Services/Compress/CmpHuff.h"

#include <cstdint>

constexpr uint32_t CMP_DICT2_HISTORY = 32768;

struct CmpDict2State {
    // Set by the caller before every call; the decoder advances them.
    const uint8_t* input;
    uint32_t inputBytes;
    uint8_t* output;
    uint32_t outputAvail;

    uint32_t produced;               // content bytes decoded since the reset
    uint32_t totalUncompressedSize;  // set by the caller before the reset, above 0
    unsigned state;                  // 0 to 13; 12 done, 13 failed

    uint64_t bits;  // next stream bits, left-aligned
    unsigned bitCount;
    unsigned minLength;
    uint32_t symbolsLeft;  // in the current block
    uint32_t current;      // the literal, or the length (code, then bytes left) of a match
    uint32_t distance;     // distance code, then distance value + 1
    uint32_t historyPos;   // the ring's oldest byte
    uint8_t history[CMP_DICT2_HISTORY];
    CHuffDecodeTable litLen;
    CHuffDecodeTable dist;
};

void CmpDict2Reset(CmpDict2State* state);

// Decodes until the input is short (and final is false), the output window is
// full, or the content is complete; true in those cases. False once the stream
// is found corrupt, and for every call after that until a reset. Pass final
// with the last piece of input: missing bits then read as zero, and input left
// over at the end is corrupt.
bool CmpDict2Decode(CmpDict2State* state, bool final);

bool CmpDict2IsDone(const CmpDict2State* state);
