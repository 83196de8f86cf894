// Text styles, the default gamepad mapping and the account-feature predicate.

#include "Vara/Const/ConstMisc.h"

#include "Core/Basics/Assert.h"

namespace {

// Each row's first number equals its position, so a row inserted in the middle would break that
// match for the rows after it. Row 15 reads as second 3, flags 66 and the colour 255, 234, 184.
constexpr ConstTextStyle s_textStyle[CONST_TEXT_STYLES] = {
    {0, 0, 0, 255, 255, 255},     {1, 1, 0, 255, 255, 255},    {2, 2, 0, 255, 255, 255},
    {3, 3, 0, 255, 255, 255},     {4, 4, 0, 255, 255, 255},    {5, 5, 0, 255, 255, 255},
    {6, 6, 0, 255, 255, 255},     {7, 7, 0, 255, 255, 255},    {8, 8, 0, 255, 255, 255},
    {9, 9, 0, 255, 255, 255},     {10, 10, 0, 255, 255, 255},  {11, 11, 0, 255, 255, 255},
    {12, 12, 0, 255, 255, 255},   {13, 13, 64, 255, 255, 255}, {14, 3, 0, 180, 180, 180},
    {15, 3, 66, 255, 234, 184},   {16, 3, 66, 160, 160, 160},  {17, 3, 66, 255, 245, 223},
    {18, 5, 64, 255, 234, 184},   {19, 9, 16, 255, 234, 184},  {20, 0, 64, 240, 240, 240},
    {21, 5, 16, 248, 197, 110},   {22, 3, 16, 255, 255, 255},  {23, 5, 64, 255, 234, 184},
    {24, 5, 64, 240, 240, 240},   {25, 11, 0, 240, 240, 240},
};

// The count handed out by ConstGamepadGetButtons comes from the size of this array, so a triple
// added here reaches callers without a further change.
constexpr ConstGamepadButton GAMEPAD_DEFAULT[] = {
    {{126, 27, 125}}, {{127, 34, 125}}, {{129, 9, 125}}, {{131, 2, 125}}, {{132, 5, 125}}, {{135, 6, 125}},
    {{136, 7, 125}},  {{133, 13, 125}}, {{134, 12, 125}}, {{142, 4, 125}}, {{143, 1, 125}}, {{145, 3, 125}},
    {{137, 2, 9}},    {{138, 3, 9}},    {{139, 4, 9}},   {{140, 1, 9}},   {{141, 8, 125}},
};

}  // namespace

const ConstTextStyle& ConstTxtStyleGet(unsigned index) {
    ASSERTMSG(index < CONST_TEXT_STYLES, "index < arrsize(s_textStyle)");
    return s_textStyle[index];
}

// Both outputs are required and both are written for any variant, so a caller may loop over the
// count without testing the pointer. The array has static storage and is not the caller's to free.
void ConstGamepadGetButtons(unsigned variant, const ConstGamepadButton** buttonArray, unsigned* buttonCount) {
    ASSERTMSG(buttonArray, "buttonArray");
    ASSERTMSG(buttonCount, "buttonCount");
    *buttonArray = variant == 0 ? GAMEPAD_DEFAULT : nullptr;
    *buttonCount = variant == 0 ? sizeof GAMEPAD_DEFAULT / sizeof GAMEPAD_DEFAULT[0] : 0;
}

bool ConstAccountFeatureIs8Or9(uint32_t accountFeature) {
    ASSERTMSG(accountFeature < ACCOUNT_FEATURES, "accountFeature < ACCOUNT_FEATURES");
    return accountFeature == 8 || accountFeature == 9;
}

// Unlike ConstAccountFeatureIs8Or9 this accepts any number without an assertion; a value outside
// the list, such as 39, just gives false.
bool ConstAccountFeatureNeedsRefresh(uint32_t accountFeature) {
    return accountFeature == 3 || accountFeature == 17 || accountFeature == 31 || accountFeature == 35 ||
           accountFeature == 36;
}
