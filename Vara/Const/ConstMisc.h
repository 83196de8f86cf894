#pragma once
// Small constant tables: the interface text styles, the default gamepad
// mapping, and an account-feature predicate.

#include <cstdint>

struct ConstTextStyle {
    uint32_t index;
    uint32_t second;
    uint32_t flags;
    uint32_t red;
    uint32_t green;
    uint32_t blue;
};
constexpr unsigned CONST_TEXT_STYLES = 26;
// index < CONST_TEXT_STYLES (asserted).
const ConstTextStyle& ConstTxtStyleGet(unsigned index);

struct ConstGamepadButton {
    uint32_t codes[3];
};
// Variant 0: the 17 default triples; any other variant: null and 0.
void ConstGamepadGetButtons(unsigned variant, const ConstGamepadButton** buttonArray, unsigned* buttonCount);

constexpr uint32_t ACCOUNT_FEATURES = 39;
// True for account features 8 and 9 (feature < ACCOUNT_FEATURES, asserted).
bool ConstAccountFeatureIs8Or9(uint32_t accountFeature);
// True for the account features after whose change the panels refresh as a
// whole: 3, 17, 31, 35 and 36.
bool ConstAccountFeatureNeedsRefresh(uint32_t accountFeature);
