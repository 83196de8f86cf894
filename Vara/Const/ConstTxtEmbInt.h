#pragma once
// The embedded text table's entries.

#include "Core/Basics/Language.h"
#include "Vara/Const/ConstTxtEmb.h"

struct TextEmbEntry {
    uint32_t id;  // the entry's index
    const char* name;
    const char* text[LANGUAGES];  // English, Korean, French, German, Spanish, Chinese; null: none
};

extern const TextEmbEntry TEXT_EMB_TABLE[TEXTEMBS];
