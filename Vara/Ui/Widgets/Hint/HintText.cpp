/*
 * Turns input actions into readable key texts, either for one label or as parameters of a hint's
 * body. Both paths look the action up in the binding context and pass its text through PlainText,
 * which rejects empty or invalid text; a label then gets nothing, while the body gets the no-key
 * text.
 */
#include "Vara/Ui/Widgets/Hint/HintText.h"

#include <string>

#include "Core/Basics/Str.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/World/Input/IbContext.h"

namespace Ui {

namespace {

// The short form: the key labels sit on small pictures.
constexpr uint32_t HT_KEY_STYLE_LABEL = 1;

const InputBinding::CAction* Action(uint32_t action) {
    InputBinding::CContext* bindings = InputBinding::InputBindingContext();
    return bindings ? bindings->GetAction(action) : nullptr;
}

// The bind's text as plain characters; false when it has none or holds
// characters plain text may not.
bool PlainText(const std::string& text, char16_t* out, unsigned chars) {
    out[0] = 0;
    if (text.empty())
        return false;
    StrConvertUtf8ToWide(out, text.c_str(), chars);
    // Text that fails validation is cleared, so out never keeps rejected characters.
    if (!TextValidateLiteral(out))
        out[0] = 0;
    return out[0] != 0;
}

// One parameter of the body: the action's key (primary, else secondary) as
// a literal, or the no-key text.
void KeyParam(uint32_t action, TArray<char16_t>* coded) {
    const InputBinding::CAction* bound = Action(action);
    char16_t key[HINT_KEY_TEXT_CHARS];
    if (bound && bound->HasBind() && PlainText(bound->GetText(0), key, HINT_KEY_TEXT_CHARS))
        UiLiteral(coded, key);
    else
        TextSetBufferStr(coded, HINT_TEXT_NO_KEY);
}

}  // namespace

bool HintPrimaryKeyText(uint32_t action, char16_t* out, unsigned chars) {
    // Checked before out[0] is written, as a buffer of no characters has no room for the
    // terminator.
    if (!chars)
        return false;
    out[0] = 0;
    const InputBinding::CAction* bound = Action(action);
    if (!bound)
        return false;
    const InputBinding::CBind& primary = bound->Bind(InputBinding::BIND_PRIMARY);
    return primary.Kind() != InputBinding::INPUT_BIND_NONE &&
           PlainText(primary.GetText(HT_KEY_STYLE_LABEL), out, chars);
}

void HintBodyText(const HintClient::HintDef* hint, TArray<char16_t>* out) {
    out->Clear();
    if (!hint || !hint->text || !hint->text[0])
        return;
    uint32_t actions[HintClient::HINT_ACTIONS_MAX];
    unsigned count = 0;
    // Without a first action the further ones are ignored; with one, the total is cut off at
    // HINT_ACTIONS_MAX.
    if (hint->firstAction != HintClient::HINT_ACTION_NONE) {
        actions[count++] = hint->firstAction;
        for (uint32_t i = 0; i < hint->furtherActionCount && count < HintClient::HINT_ACTIONS_MAX; ++i)
            actions[count++] = hint->furtherActions[i];
    }
    if (!count) {
        // The + 1 copies the terminator along.
        out->Assign(hint->text, StrLen(hint->text) + 1);
        return;
    }
    // The parameters point into these arrays, so keys must stay alive and unchanged until the body
    // is built below.
    TArray<char16_t> keys[HintClient::HINT_ACTIONS_MAX];
    TextParam params[HintClient::HINT_ACTIONS_MAX];
    for (unsigned i = 0; i < count; ++i) {
        KeyParam(actions[i], &keys[i]);
        params[i] = TextParam::Coded(TEXT_PARAM_CODED_FIRST + i, TextCoded{keys[i].Data()});
    }
    TextSetBufferCodedWithParamArray(out, TextCoded{hint->text}, params, count);
}

}  // namespace Ui
