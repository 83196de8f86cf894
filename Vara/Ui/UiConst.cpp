/*
 * Answers lookups into the interface's fixed tables and wraps plain words as coded text. The font,
 * combat-log and team lookups check their index first and give a neutral result, such as null or
 * an empty text, when it lies outside the table. A team's colour is found by Guid in the content
 * context, and the way back compares record pointers. Words become coded text by being the one
 * literal parameter of a fixed text line.
 */
#include "Vara/Ui/UiConst.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/Str.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/World/Input/IbContext.h"

namespace {

constexpr const char* FONT_NAMES[UI_FONTS] = {
    "BANNER_SUB",   "HW",           "HW_LARGE",  "NORMAL",       "NORMAL_EM", "NORMAL_LARGE",  "NORMAL_SMALL",
    "HEADING_A",    "HEADING_A_EM", "HEADING_B", "HEADING_B_EM", "HEADING_C", "HEADING_C_EM", "WORLD_MAP_LABEL",
};

// Types n and n + 7 share a colour.
constexpr UiColor COMBAT_LOG_COLORS[7] = {
    {224, 85, 224, 255}, {241, 45, 45, 255}, {255, 255, 255, 255}, {45, 197, 14, 255},
    {243, 132, 0, 255},  {45, 197, 14, 255}, {243, 132, 0, 255},
};

// The null entries at 5, 6, 12 and 13 hold the two halves seven apart, as the colour table's
// pairing needs.
constexpr const char16_t* COMBAT_LOG_NAMES[UI_COMBAT_LOG_TYPES] = {
    u"IN_BUFF",  u"IN_CRITICAL",  u"IN_FUMBLE",  u"IN_HEAL",  u"IN_STRIKE",  nullptr, nullptr,
    u"OUT_BUFF", u"OUT_CRITICAL", u"OUT_FUMBLE", u"OUT_HEAL", u"OUT_STRIKE", nullptr, nullptr,
};

}  // namespace

TextCoded UiConstCombatLogTypeName(unsigned type) {
    // The range test has to come first, because the second test indexes the table.
    if (type >= UI_COMBAT_LOG_TYPES || !COMBAT_LOG_NAMES[type]) {
        ASSERTMSG(false, "No valid case for switch variable 'EUiCombatLogType'");
        return TextCoded{};
    }
    return TextEncodeStrWithParams(UI_TEXT_LITERAL_LINE,
                                   {TextParam::Literal(UI_TEXT_PARAM_LITERAL, TextLiteral{COMBAT_LOG_NAMES[type]})});
}

const char* UiConstFontName(uint32_t font) { return font < UI_FONTS ? FONT_NAMES[font] : nullptr; }

// Type 9 takes entry 9 % 7 = 2, white, as type 2 does. Types without a name still have a colour.
void UiConstCombatLogTypeColor(UiColor* out, unsigned type) {
    if (type >= UI_COMBAT_LOG_TYPES) {
        ASSERTMSG(false, "No valid case for switch variable 'EUiCombatLogType'");
        *out = {};
        return;
    }
    *out = COMBAT_LOG_COLORS[type % 7];
}

namespace {

// A colour record found by its Guid, kept only when it is of type 320.
const void* TeamColorRecord(uint32_t team) {
    Content::CContext* content = ContentContext();
    if (!content)
        return nullptr;
    Guid guid;
    static_assert(sizeof guid == sizeof UI_TEAM_COLOR_GUID_WORDS[0]);
    // The words are copied as they lie in memory; the size check above keeps the copy within both
    // objects.
    std::memcpy(&guid, UI_TEAM_COLOR_GUID_WORDS[team], sizeof guid);
    const void* record = content->FindByGuid(guid);
    if (!record ||
        BytesLoadLe32(static_cast<const uint8_t*>(record) + ContentSchema::RECORD_TYPE) !=
            Content::CONTENT_TYPE_TEAM_COLOR)
        return nullptr;
    return record;
}

}  // namespace

const void* UiConstPvpDefaultTeamColor() { return TeamColorRecord(3); }

const void* UiConstTeamColorGet(uint32_t team) {
    switch (team) {
    case 0:
    case 1:
    case 2: return TeamColorRecord(team);
    case 3: return UiConstPvpDefaultTeamColor();
    default: ASSERT_NO_VALID_CASE(team); return nullptr;
    }
}

// Null is refused before the search: a team with no record also answers null, and would otherwise
// count as a match.
uint32_t UiConstTeamFromColor(const void* record) {
    if (!record)
        return UI_TEAMS;
    for (uint32_t team = 0; team < UI_TEAMS; ++team)
        if (UiConstTeamColorGet(team) == record)
            return team;
    return UI_TEAMS;
}

void UiLiteral(TArray<char16_t>* out, const char16_t* text) {
    TextSetBufferStrWithParams(out, UI_TEXT_LITERAL_LINE,
                               {TextParam::Literal(UI_TEXT_PARAM_LITERAL, TextLiteral{text ? text : u""})});
}

TArray<char16_t> UiLiteral(const char16_t* text) {
    TArray<char16_t> coded;
    UiLiteral(&coded, text);
    return coded;
}

void UiSetLiteralText(uint32_t textFrame, const char16_t* text) {
    if (!textFrame)
        return;
    TArray<char16_t> coded;
    UiLiteral(&coded, text);
    CtlTextSetCodedText(textFrame, coded.Data());
}

void UiActionKeyName(uint32_t action, char16_t* out, unsigned chars) {
    if (!chars)
        return;
    // Ends the string before anything can go wrong, so the check at the bottom reads an empty text
    // when there is no binding to convert.
    out[0] = 0;
    InputBinding::CContext* bindings = InputBinding::InputBindingContext();
    const InputBinding::CAction* bound = bindings ? bindings->GetAction(action) : nullptr;
    // Having no bindings context is accepted silently; only an action that an existing context
    // does not know asserts.
    ASSERTMSG(!bindings || bound, "action");
    if (bound)
        StrConvertUtf8ToWide(out, bound->GetText(0).c_str(), chars);
    if (!TextValidateLiteral(out))
        out[0] = 0;
}

TArray<char16_t> UiText(uint32_t textId) {
    TArray<char16_t> coded;
    TextSetBufferStr(&coded, textId);
    return coded;
}
