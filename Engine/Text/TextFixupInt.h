#pragma once
// The fix-ups by identity: what a row of the fix-up table does.

#include <cstdint>

#include "Engine/Text/TextFixup.h"

enum TextFixupId : uint8_t {
    FIXUP_M,
    FIXUP_F,
    FIXUP_N,
    FIXUP_P,
    FIXUP_PM,
    FIXUP_PF,
    FIXUP_PN,
    FIXUP_PROPER,
    FIXUP_U,
    FIXUP_ATTRIBUTE_A,
    FIXUP_ATTRIBUTE_B,
    FIXUP_PLUR,
    FIXUP_SING,
    FIXUP_NOSEP,
    FIXUP_COUNT,
    FIXUP_ESCAPE_AUTO_DIGIT_SEPARATOR,
    FIXUP_LBRACKET,
    FIXUP_RBRACKET,
    FIXUP_NULL,
    FIXUP_PM_QUOTED,
    FIXUP_PF_QUOTED,
    FIXUP_PL_QUOTED,
    FIXUP_QUOTED,
    FIXUP_F_QUOTED,
    FIXUP_N_QUOTED,
    FIXUP_BREAK,
    FIXUP_S,
    FIXUP_EN_AN,
    FIXUP_EN_THE,
    FIXUP_KO_I_GA,
    FIXUP_KO_EUN_NEUN,
    FIXUP_KO_EUL_REUL,
    FIXUP_KO_GWA_WA,
    FIXUP_KO_EURO_RO,
    FIXUP_FR_UN,
    FIXUP_FR_LE,
    FIXUP_FR_X,
    FIXUP_FR_AL,
    FIXUP_DE_EIN,
    FIXUP_DE_EINEN,
    FIXUP_DE_EINEM,
    FIXUP_DE_EINES,
    FIXUP_DE_DER,
    FIXUP_DE_DEN,
    FIXUP_DE_DEM,
    FIXUP_DE_DES,
    FIXUP_DE_E,
    FIXUP_DE_EN,
    FIXUP_DE_ER,
    FIXUP_DE_N,
    FIXUP_ES_UN,
    FIXUP_ES_EL,
    FIXUP_ES_ES,
    FIXUP_IDS,
};

enum TextSpanType : uint8_t {
    SPAN_TYPE_FIXUP = 0,
    SPAN_TYPE_WORD = 2,  // letters and digits
    SPAN_TYPE_TEXT = 3,  // separators, control words, escapes and markup tags
};

// Hashes the names of the table and sorts it.
void TextFixupStartup();
