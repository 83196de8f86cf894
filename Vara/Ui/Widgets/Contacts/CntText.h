#pragma once
// The contacts widgets' texts: a plain text as the coded text a control shows.

#include "Core/Collections/Array.h"

namespace Ui {

void CntLiteral(TArray<char16_t>* coded, const char16_t* text);

}  // namespace Ui
