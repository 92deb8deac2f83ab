// Character properties from the Unicode Character Database (the 8.0 assignments): the general
// category and the simple case mappings, found by a two-stage table look-up.
#pragma once

#include <cstdint>

// General categories as the table numbers them.
enum UnicodeCategory : int16_t {
    UNICODE_CN, UNICODE_LU, UNICODE_LL, UNICODE_LT, UNICODE_LM, UNICODE_LO, UNICODE_MN,
    UNICODE_MC, UNICODE_ME, UNICODE_ND, UNICODE_NL, UNICODE_NO, UNICODE_PC, UNICODE_PD,
    UNICODE_PS, UNICODE_PE, UNICODE_PI, UNICODE_PF, UNICODE_PO, UNICODE_SM, UNICODE_SC,
    UNICODE_SK, UNICODE_SO, UNICODE_ZS, UNICODE_ZL, UNICODE_ZP, UNICODE_CC, UNICODE_CF,
    UNICODE_CS, UNICODE_CO,
};

struct UnicodeProperty {
    int16_t category;
    int32_t upper;  // simple mappings; -1 when there is none
    int32_t lower;
    int32_t title;
};

// The record of a code point; code points past U+10FFFF and unassigned ones get the record of
// category Cn without mappings.
const UnicodeProperty* Unicode_GetProperty(uint32_t codePoint);
