#pragma once
// The support dialog (dialog 76): a help page of three sections, each with
// a button that opens a web page in the system browser, and a bug report
// form behind the second tab. The form takes a category and sub-category
// from a fixed tree, a one-line summary, a description, two flags
// (blocking, exploit) and a screenshot of the game taken while the dialog
// hides itself, and hands the report to the quality-assurance context,
// which sends it over the game connection. A report carries what the
// player wrote, the account's user type name and the picture: no login
// or key. The report tab is only offered in gameplay. The dialog
// manager's slot 96 opens it (the game menu's Support button, the chat's
// support commands). Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Frame/Frame.h"

namespace QaClient {
struct BugReportTexts;
class IBugReportNotify;
}

constexpr uint32_t DLG_SUPPORT_SLOT = 96;
constexpr uint32_t DLG_SUPPORT_DIALOG = 76;
constexpr uint32_t DLG_SUPPORT_PAGES = 2;
enum : uint32_t { DLG_SUPPORT_PAGE_HELP = 0, DLG_SUPPORT_PAGE_REPORT = 1 };

// The help page: section i's heading, body and button are children 3i,
// 3i + 1 and 3i + 2.
constexpr uint32_t DLG_SUPPORT_HELP_SECTIONS = 3;

// The report form's children.
enum DlgSupportFormChild : uint32_t {
    DLG_SUPPORT_FORM_DESCRIPTION = 0,
    DLG_SUPPORT_FORM_CATEGORY = 1,
    DLG_SUPPORT_FORM_SUBCATEGORY = 2,
    DLG_SUPPORT_FORM_SUMMARY = 3,
    DLG_SUPPORT_FORM_SUBMIT = 4,
    DLG_SUPPORT_FORM_SCREENSHOT = 5,
    DLG_SUPPORT_FORM_STATUS = 6,
    DLG_SUPPORT_FORM_NOTE = 7,
    DLG_SUPPORT_FORM_BLOCKING = 8,
    DLG_SUPPORT_FORM_EXPLOIT = 9,
    DLG_SUPPORT_FORM_NOTICE = 10,
};
constexpr uint32_t DLG_SUPPORT_SUMMARY_CHARS = 50;
constexpr uint32_t DLG_SUPPORT_DESCRIPTION_CHARS = 1000;

constexpr uint32_t DLG_SUPPORT_TEXT_TITLE = 34999;
constexpr uint32_t DLG_SUPPORT_TEXT_OUTSIDE_PLAY = 117653;
constexpr uint32_t DLG_SUPPORT_TEXT_NO_CATEGORY = 192125;
constexpr uint32_t DLG_SUPPORT_TEXT_NO_SUBCATEGORY = 192158;
constexpr uint32_t DLG_SUPPORT_TEXT_INCOMPLETE = 192184;
constexpr uint32_t DLG_SUPPORT_TEXT_SUBMITTED = 192097;
// The notice of a report that did not go (the form keeps what was typed).
constexpr uint32_t DLG_SUPPORT_TEXT_NOT_SENT = 192098;
// The screenshot status: taken, taken again, none.
constexpr uint32_t DLG_SUPPORT_TEXT_SCREENSHOT_TAKEN = 192162;
constexpr uint32_t DLG_SUPPORT_TEXT_SCREENSHOT_AGAIN = 192175;
constexpr uint32_t DLG_SUPPORT_TEXT_SCREENSHOT_NONE = 117637;

// The forum thread the help page and a submission open.
extern const char16_t* const DLG_SUPPORT_FORUM_THREAD;

// The category tree the form offers.
struct DlgSupportSubCategory {
    const char16_t* name;  // sent
    uint32_t label;        // shown
};
struct DlgSupportCategory {
    const char16_t* name;
    uint32_t label;
    uint32_t secondText;
    const DlgSupportSubCategory* subs;
    uint32_t subCount;
};
constexpr uint32_t DLG_SUPPORT_CATEGORIES = 9;
const DlgSupportCategory& DlgSupportCategoryGet(uint32_t index);
// The name a report gives an account user type (empty for an unknown one).
const char16_t* DlgSupportUserTypeName(uint32_t userType);

void DlgSupportProc(const FrameMsgHeader* hdr, void* in, void* out);

// What the dialog asks of the program; empty members take the defaults
// (the quality-assurance context, the screenshot service, the browser,
// the view and the command line, the login's user type, the text language).
struct DlgSupportHooks {
    // Takes the report; notify hears later whether it went.
    void (*submit)(const QaClient::BugReportTexts& texts, const TArray<uint8_t>& screenshot,
                   QaClient::IBugReportNotify* notify);
    // Starts a capture whose coded picture goes to done(bytes, user) (empty
    // bytes: it failed); false when none can start now.
    bool (*capture)(void (*done)(TArray<uint8_t>* bytes, void* user), void* user);
    bool (*openUrlById)(unsigned urlId);
    bool (*openUrl)(const char16_t* url);
    // The report tab is offered (gameplay, without the flag "yotd").
    bool (*reportAllowed)();
    bool (*inGameplay)();
    uint32_t (*userType)();
    const char16_t* (*languageCode)();
};
void DlgSupportSetHooks(const DlgSupportHooks& hooks);
