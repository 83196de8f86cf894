// The contacts widgets' texts.

#include "Vara/Ui/Widgets/Contacts/CntText.h"

#include "Engine/Text/TextApi.h"
#include "Vara/Ui/UiConst.h"

namespace Ui {

// Writes the text into the caller's array as the one literal parameter of a coded line, taking
// null as empty.
void CntLiteral(TArray<char16_t>* coded, const char16_t* text) {
    TextSetBufferStrWithParams(coded, UI_TEXT_LITERAL_LINE,
                               {TextParam::Literal(UI_TEXT_PARAM_LITERAL, TextLiteral{text ? text : u""})});
}

}  // namespace Ui
