#pragma once
// The quality-assurance context serves testers: up to three browser panels
// (tool panels showing a local HTML page: the examine, event and macro
// pages) fed with JSON about the selected agent and about agents the game
// server describes; which panels were open is remembered in the
// development context's value 1 (bit n: target n). It also opens the
// support dialog and starts bug reports.
//
// The panels and their web views come from the host (the tool panels and
// the HTML page kit); without them a browser does not open and the toggle
// logs that panels are absent. The pages call functions named by the page
// itself: only identifier-form names are called, and every text reaches
// the page as an escaped JSON string.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Vara/World/Frame/WldContext.h"
#include "Vara/World/Qa/QaCliBugSubmitter.h"
#include "Vara/World/Qa/QaCliMsg.h"

namespace QaClient {

constexpr uint32_t BROWSER_TARGETS = 3;
// "examine.html", "event.html", "macros.html".
const char16_t* BrowserPageName(uint32_t target);

// A page shown in a panel: scripts run in it.
class IQaPage {
public:
    virtual ~IQaPage() = default;
    virtual void Execute(const char16_t* script) = 0;
    // Repaint pacing.
    virtual void Advance(uint32_t elapsedMs) { (void)elapsedMs; }
};

class IQaHost {
public:
    // A 250 x 350 "QA Efficiency" panel showing the page file; null when
    // no panel can be made.
    virtual IQaPage* OpenPage(const char16_t* pagePath, const char16_t* pageName) {
        (void)pagePath, (void)pageName;
        return nullptr;
    }
    // False when there is no support dialog to open.
    virtual bool OpenSupportDialog() { return false; }
    // The name of a skill or buff definition (content type 47); null when
    // there is none.
    virtual const char16_t* GetSkillName(uint32_t skillId) { return (void)skillId, nullptr; }
    // The screenshot upload server (the bug-report service's host, port 80).
    virtual const char16_t* GetUploadHost() { return u""; }
    virtual uint16_t GetUploadPort() { return 80; }

protected:
    ~IQaHost() = default;
};


// Installs the host (null: panels absent, no names, no upload server).
void QaSetHost(IQaHost* host);

// Agent types as the selection reports them.
enum : uint32_t { QA_AGENT_CHARACTER = 0, QA_AGENT_GADGET = 10, QA_AGENT_ATTACK_TARGET = 11, QA_AGENT_NONE = ~0u };

class CContext;

class CBrowser {
public:
    CBrowser(uint32_t target, IQaPage* page) : m_target(target), m_page(page) {}
    ~CBrowser();
    CBrowser(const CBrowser&) = delete;
    CBrowser& operator=(const CBrowser&) = delete;

    uint32_t GetTarget() const { return m_target; }
    // The page's registrations; false (nothing kept) for a name that is not
    // of identifier form.
    bool SetSelectionCallback(const char16_t* function);
    bool AddNamedCallback(const char16_t* name, const char16_t* function);
    bool AddRequestCallback(uint32_t requestId, const char16_t* function);
    void ForgetRequest(uint32_t requestId);

    void Advance(uint32_t elapsedMs);
    void OnSelectionChanged(uint32_t agentId, uint32_t agentType);
    void OnExamine(uint32_t requestId, const QaExamine& answer);
    void OnDetail(uint32_t requestId, const QaDetail& answer);
    // True when the page registered the name; it is called with it.
    bool Notify(const char16_t* name);

private:
    struct Callback {
        uint32_t requestId;
        TString<char16_t> name;
        TString<char16_t> function;
    };
    // "function(json);" in the page.
    void Call(const TString<char16_t>& function, const TString<char16_t>& json);
    const Callback* TakeRequest(uint32_t requestId, Callback* taken);

    uint32_t m_target;
    IQaPage* m_page;
    TString<char16_t> m_selectionCallback;
    TArray<Callback> m_requestCallbacks;
    TArray<Callback> m_namedCallbacks;
};

class CContext {
public:
    CContext() = default;
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    void Advance(uint32_t elapsedMs);
    // False when the host has no support dialog.
    bool OpenSupportDialog();
    // Subject, description and the screenshot bytes must be given (the
    // screenshot may be empty). The listener hears once whether the report
    // went, unless it is forgotten first.
    void SubmitBugReport(const BugReportTexts& texts, const void* screenshot, uint32_t screenshotBytes,
                         IBugReportNotify* notify = nullptr);
    // The listener goes: the reports under way tell it nothing more.
    void ForgetBugReportNotify(IBugReportNotify* notify);
    // Opens or closes the target's browser; the open set goes to the
    // development context.
    void ToggleBrowser(uint32_t target);
    bool NotifyBrowsers(const char16_t* name);
    // Opens the browsers the development context remembers.
    void RestoreBrowsers();
    void CloseAll();
    // The panel of the target was closed by its user.
    void OnPanelClosed(uint32_t target);

    CBrowser* GetBrowser(uint32_t target) const { return target < BROWSER_TARGETS ? m_browsers[target] : nullptr; }
    // The page's requests: sends 315 or 316 and files the answer's callback.
    // False (nothing filed) without a game connection or with a bad name.
    bool RequestExamine(uint32_t target, uint32_t agentId, const char16_t* function);
    bool RequestDetail(uint32_t target, uint32_t agentId, const char16_t* function);

    // The selection listener's call.
    void OnSelectionChanged(uint32_t agentId, uint32_t agentType);
    void OnExamineAnswer(uint32_t requestId, const QaExamine& answer);
    void OnDetailAnswer(uint32_t requestId, const QaDetail& answer);

    unsigned GetPendingSubmitters() const { return m_submitters.Count(); }

private:
    struct PendingRequest {
        uint32_t requestId;
        uint32_t target;
    };
    bool Request(uint32_t target, uint32_t agentId, const char16_t* function, bool detail);
    CBrowser* TakeRequest(uint32_t requestId);
    void DestroyBrowser(uint32_t target);
    void StoreMask();

    CBrowser* m_browsers[BROWSER_TARGETS] = {};
    TArray<PendingRequest> m_requests;
    TArray<CBugSubmitter*> m_submitters;
    uint32_t m_nextRequestId = 1;
};

// Identifier form: a letter, '_' or '$', then letters, digits, '_', '$',
// with '.' between such names.
bool QaIsFunctionName(const char16_t* name);

}  // namespace QaClient

constexpr unsigned PROP_SLOT_QA_CLIENT = 63;
using CQaContextSlot = TWorldContextSlot<QaClient::CContext, PROP_SLOT_QA_CLIENT>;

inline QaClient::CContext* QaClientContext() { return CQaContextSlot::Get(); }
void QaCliContextStartup();
