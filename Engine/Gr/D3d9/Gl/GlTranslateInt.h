#pragma once
// The translator's GLSL writer, shared by the statement writer
// (GlTranslateEmit.cpp) and the stage writer (GlTranslateStage.cpp).

#include <cstdint>

#include "Engine/Gr/D3d9/Gl/GlTranslate.h"
#include "Engine/Gr/D3d9/Tok/TokError.h"

struct GlTranslateWriter {
    const GlShader& shader;
    const GlProgramOptions& options;
    TString<char>* out;
    D3d9TokError* error;
    char stage;  // 'v' or 'p': the prefix of the stage's uniforms
    unsigned depth = 0;   // flow-control blocks open
    unsigned loops = 0;   // loop counters named
    bool inFunction = false;
    unsigned deadCode = 0;

    void Put(const char* text) { out->Append(text); }
    void PutChar(char c) { out->AppendChar(c); }
    template <class... A>
    void Printf(const char* format, const A&... args) {
        out->AppendPrintf(format, args...);
    }
    void Indent() {
        for (unsigned i = 0; i <= depth; ++i)
            Put("  ");
    }
    bool Fail(uint32_t offset, const char* what) {
        D3d9TokSetError(error, offset, "shader tokens: %s (word %u)", what, offset);
        return false;
    }
};

// Whether bit n of a register mask is set.
inline bool GlTranslateIsDefined(const uint32_t* mask, unsigned n) { return mask[n / 32 & 7] >> (n % 32) & 1; }

// The name of a varying by its semantic, shared by both stages.
inline void GlTranslatePutVaryingName(GlTranslateWriter& w, uint8_t usage, uint8_t usageIndex) {
    w.Printf("vl_%u_%u", usage, usageIndex);
}

// Writes the stream's statements: vl_main0() and a function per label.
// False, with the reason, for an instruction it cannot write.
bool GlTranslateWriteBody(GlTranslateWriter& w);
