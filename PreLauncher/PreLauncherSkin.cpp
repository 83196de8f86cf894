// The skin file: the window's size, the publisher's page and the controls
// in drawing order.
//
//   <PreLauncher size="1280,800" page="https://...">
//     <Fill rect="0,0,1280,800" colour="FF1B2330"/>
//     <Link name="ie" rect="40,340,1240,380" colour="FF8FC7FF" textColour="FFFFFFFF" text="..."/>
//     <Button name="startgame_btn" rect="1000,700,1240,760" colour="FF3A7D2C" textColour="FFFFFFFF" text="Play"/>
//   </PreLauncher>
//
// Rectangles are left,top,right,bottom in client pixels; colours 0xAARRGGBB
// in hexadecimal; format a list of words (center, right, vcenter, bottom,
// wrap, bold, underline, larger, largest).

#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Dialog/Dialog.h"
#include "PreLauncher/PreLauncher.h"
#include "Services/Url/Url.h"
#include "Services/Xml/Xml.h"

namespace {

// Bounds the window's width and height; ReadInts accepts numbers up to twice this, 8192, in either
// direction.
constexpr int32_t SKIN_SIZE_MAX = 4096;
constexpr unsigned SKIN_CONTROLS_MAX = 256;

struct FormatWord {
    const char* word;
    uint32_t flag;
};
constexpr FormatWord s_formatWords[] = {
    {"center", DIALOG_TEXT_CENTER}, {"right", DIALOG_TEXT_RIGHT},         {"vcenter", DIALOG_TEXT_VCENTER},
    {"bottom", DIALOG_TEXT_BOTTOM}, {"wrap", DIALOG_TEXT_WRAP},           {"bold", DIALOG_TEXT_BOLD},
    {"underline", DIALOG_TEXT_UNDERLINE}, {"larger", DIALOG_TEXT_LARGER}, {"largest", DIALOG_TEXT_LARGEST},
};

// A null text becomes an empty string, so callers can pass an attribute on without testing it.
void Utf8(const char16_t* text, TString<char>* out) { out->AssignToUtf8(TStrView<char16_t>(text ? text : u"")); }

// Up to `count` integers separated by commas; false unless exactly count.
bool ReadInts(const char16_t* text, int32_t* values, unsigned count) {
    if (!text)
        return false;
    for (unsigned i = 0; i < count; ++i) {
        const char16_t* start = text;
        const bool negative = *text == u'-';
        if (negative)
            ++text;
        int64_t value = 0;
        // Stops as soon as the value passes 8192, so a long run of digits cannot overflow: "99999"
        // stops at 9999 and is refused below.
        while (*text >= u'0' && *text <= u'9' && value <= SKIN_SIZE_MAX * 2)
            value = value * 10 + (*text++ - u'0');
        // No digit was read when text still stands at the start, or just after the minus sign: ""
        // and "-" both fail.
        if (text == start + (negative ? 1 : 0) || value > SKIN_SIZE_MAX * 2)
            return false;
        values[i] = static_cast<int32_t>(negative ? -value : value);
        if (i + 1 < count && *text++ != u',')
            return false;
    }
    // Anything after the last number fails the whole list. Spaces are not skipped either, so
    // "1280, 800" is refused while "1280,800" is read.
    return *text == 0;
}

// Only a missing attribute takes the fallback; one that is present but empty has no digits and
// fails. On failure *colour is left untouched.
bool ReadColour(const char16_t* text, uint32_t fallback, uint32_t* colour) {
    if (!text) {
        *colour = fallback;
        return true;
    }
    uint32_t value = 0;
    unsigned digits = 0;
    for (; *text; ++text, ++digits) {
        const char16_t c = *text;
        const int digit = c >= u'0' && c <= u'9' ? c - u'0'
                          : c >= u'a' && c <= u'f' ? c - u'a' + 10
                          : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                                 : -1;
        // A ninth digit is refused before the shift, which would push the top bits out of value.
        if (digit < 0 || digits == 8)
            return false;
        value = value << 4 | static_cast<uint32_t>(digit);
    }
    // Six digits carry no alpha and are made opaque: "3A7D2C" becomes 0xFF3A7D2C. Eight digits
    // keep the alpha they give.
    if (digits != 8 && digits != 6)
        return false;
    *colour = digits == 6 ? value | 0xFF000000u : value;
    return true;
}

// Joins the flags of all listed words, so "center,bold" gives DIALOG_TEXT_CENTER |
// DIALOG_TEXT_BOLD. Words are matched in exact case, and an empty list is valid and gives 0. One
// unknown word fails the list, with the flags found before it already in *format.
bool ReadFormat(const char16_t* text, uint32_t* format) {
    *format = 0;
    TString<char> words;
    Utf8(text, &words);
    const char* p = words.Str();
    while (*p) {
        while (*p == ',' || *p == ' ')
            ++p;
        const char* end = p;
        while (*end && *end != ',' && *end != ' ')
            ++end;
        // Only separators were left, as after "bold, ": this is the end of the list, not an
        // unknown word.
        if (end == p)
            break;
        bool known = false;
        for (const FormatWord& word : s_formatWords) {
            // The word in the list is not terminated at its end, so its length is compared first;
            // otherwise "large" would match the start of "larger".
            if (StrLen(word.word) == static_cast<unsigned>(end - p) && StrCmp(p, word.word, end - p) == 0) {
                *format |= word.flag;
                known = true;
            }
        }
        if (!known)
            return false;
        p = end;
    }
    return true;
}

bool ReadControl(const CXmlNode* node, PreLauncherSkinControl* control) {
    Utf8(node->Name(), &control->className);
    Utf8(node->GetAttribute(u"name", u""), &control->name);
    Utf8(node->GetAttribute(u"text", u""), &control->text);
    int32_t rect[4];
    // Equal edges pass, giving an empty rectangle; only reversed ones are refused, such as
    // "100,0,50,20" with its right edge left of its left edge.
    if (!ReadInts(node->GetAttribute(u"rect", nullptr), rect, 4) || rect[2] < rect[0] || rect[3] < rect[1]) {
        LogPrintf(LOG_ERROR, u"Skin: line %u: the control has no rectangle", node->Line());
        return false;
    }
    control->rect = {rect[0], rect[1], rect[2], rect[3]};
    if (!ReadColour(node->GetAttribute(u"colour", nullptr), 0xFF808080u, &control->colour) ||
        !ReadColour(node->GetAttribute(u"textColour", nullptr), 0xFFFFFFFFu, &control->textColour) ||
        !ReadFormat(node->GetAttribute(u"format", u""), &control->format)) {
        LogPrintf(LOG_ERROR, u"Skin: line %u: a colour or format cannot be read", node->Line());
        return false;
    }
    return true;
}

// Fills *skin as it reads, so a false return can leave it half filled; PreLauncherSkinLoad then
// replaces the contents with the built-in skin.
bool ReadSkin(const CXmlNode* root, PreLauncherSkin* skin) {
    int32_t size[2];
    if (StrCmp(root->Name(), u"PreLauncher") != 0 || !ReadInts(root->GetAttribute(u"size", nullptr), size, 2) ||
        size[0] <= 0 || size[1] <= 0 || size[0] > SKIN_SIZE_MAX || size[1] > SKIN_SIZE_MAX) {
        LogPrintf(LOG_ERROR, u"Skin: the root is not a pre-launcher window of a usable size");
        return false;
    }
    skin->width = size[0];
    skin->height = size[1];
    // Without a page attribute the address that PreLauncherSkinLoad put in beforehand stays.
    if (const char16_t* page = root->GetAttribute(u"page", nullptr)) {
        Utf8(page, &skin->page);
        // Only a web address is handed to the browser.
        DATA_CHECK(UrlIsWebAddress(skin->page.Str()), false, "Skin: the page is not a web address");
    }
    DATA_CHECK(root->ChildCount() <= SKIN_CONTROLS_MAX, false, "Skin: %u controls", root->ChildCount());
    for (unsigned i = 0; i < root->ChildCount(); ++i) {
        // One unreadable control gives up the whole skin, so the window never shows part of one.
        if (!ReadControl(root->GetChild(i), &skin->controls.New()))
            return false;
    }
    return true;
}

void AddDefault(PreLauncherSkin* skin, const char* className, const char* name, WinRect rect, uint32_t colour,
                uint32_t textColour, uint32_t format, const char* text) {
    PreLauncherSkinControl& control = skin->controls.New();
    control.className.Assign(className);
    control.name.Assign(name);
    control.text.Assign(text);
    control.rect = rect;
    control.colour = colour;
    control.textColour = textColour;
    control.format = format;
}

}  // namespace

// Sets every field and clears the controls first, so it can be called on a skin that a failed read
// left half filled.
void PreLauncherSkinDefault(PreLauncherSkin* skin) {
    skin->width = 1280;
    skin->height = 800;
    skin->page.Assign(PRE_LAUNCHER_DEFAULT_PAGE);
    skin->controls.Clear();
    // The background comes first because controls are drawn in list order; added later, it would
    // cover the others.
    AddDefault(skin, "Fill", "", {0, 0, 1280, 800}, 0xFF1B2330, 0, 0, "");
    AddDefault(skin, "Text", "", {48, 40, 700, 120}, 0, 0xFFFFFFFF, DIALOG_TEXT_LARGEST | DIALOG_TEXT_BOLD,
               "Vorlane 2");
    AddDefault(skin, "Link", PRE_LAUNCHER_PAGE_CONTROL, {48, 360, 1232, 400}, 0xFF8FC7FF, 0xFFFFFFFF,
               DIALOG_TEXT_CENTER | DIALOG_TEXT_LARGER, "News and events: open the publisher's page");
    AddDefault(skin, "Button", PRE_LAUNCHER_START_BUTTON, {1000, 700, 1232, 760}, 0xFF3A7D2C, 0xFFFFFFFF, 0,
               "Play");
    AddDefault(skin, "Button", PRE_LAUNCHER_CLOSE_BUTTON, {1216, 16, 1264, 56}, 0xFF40485A, 0xFFFFFFFF, 0, "X");
}

bool PreLauncherSkinLoad(const char16_t* path, PreLauncherSkin* skin) {
    skin->controls.Clear();
    // Must come before ReadSkin, which sets the page only when the file names one.
    skin->page.Assign(PRE_LAUNCHER_DEFAULT_PAGE);
    CXmlNode* root = XmlLoadFile(path);
    // A file that did not load gives a null root and counts as not read, the same as a skin that
    // ReadSkin refuses.
    const bool read = root && ReadSkin(root, skin);
    // The tree can go now: ReadSkin has converted the names and texts into the skin's own strings.
    XmlDocFree(root);
    if (!read) {
        LogPrintf(LOG_ERROR, u"Skin: '%s' cannot be used; the built-in skin is shown", path);
        PreLauncherSkinDefault(skin);
    }
    // The result only tells which skin was loaded; on false *skin is still complete and can be
    // shown.
    return read;
}
