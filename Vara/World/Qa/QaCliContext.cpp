// The quality-assurance context and its browsers.

#include "Vara/World/Qa/QaCliContext.h"

#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Path.h"
#include "Services/Json/Old/JsoWriter.h"
#include "Vara/World/Development/DevContext.h"

namespace QaClient {

namespace {

class CQaNoHost final : public IQaHost {};
CQaNoHost s_noHost;
// Never null, since QaSetHost puts the no-host object back for null. The code below therefore
// calls it without a test.
IQaHost* s_host = &s_noHost;

constexpr unsigned PAGE_PATH_CHARS = 260;

// Indexed by browser target, so the order must match the target numbers.
const char16_t* const PAGE_NAMES[BROWSER_TARGETS] = {u"examine.html", u"event.html", u"macros.html"};

bool IsNameStart(char16_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$'; }
bool IsNamePart(char16_t c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

// The piece, with a comma right before the closing brace taken away.
void CloseObject(TString<char16_t>* json) {
    // Each member is written with a comma after it, so {"agentId" : 5, closes as {"agentId" : 5}.
    if (json->Length() && json->Str()[json->Length() - 1] == u',')
        json->SetLength(json->Length() - 1);
    json->AppendChar(u'}');
}

// The name goes in as it stands and must need no escaping. The value is escaped, and null is
// written as an empty text.
void AppendMember(TString<char16_t>* json, const char16_t* name, const char16_t* value) {
    json->AppendPrintf(u"\"%s\" : ", name);
    JsoAppendEscaped(json, value ? value : u"");
    json->AppendChar(u',');
}

const char16_t* AgentTypeName(uint32_t agentType) {
    switch (agentType) {
    case QA_AGENT_CHARACTER: return u"Character";
    case QA_AGENT_GADGET: return u"Gadget";
    case QA_AGENT_ATTACK_TARGET: return u"Gadget (Attack Target)";
    default: return u"Other";
    }
}

// Only 0 and 1 have a text; any other status shows as empty.
const char16_t* SkillStatusName(uint8_t status) {
    return status == 0 ? u"Recharging" : status == 1 ? u"Fails Consider" : u"";
}

// A skill the content does not know shows with no name.
const char16_t* SkillName(uint32_t skillId) {
    const char16_t* name = s_host->GetSkillName(skillId);
    return DATA_CHECK_OK(name, "quality assurance: no skill definition %u", skillId) ? name : u"";
}

}  // namespace

// Only the pointer is kept, so the host must outlive its use or be replaced with null first.
void QaSetHost(IQaHost* host) { s_host = host ? host : &s_noHost; }

const char16_t* BrowserPageName(uint32_t target) { return target < BROWSER_TARGETS ? PAGE_NAMES[target] : nullptr; }

// Accepts dotted names such as page.onSelect, and refuses "1a", "a..b" and "a.". Call puts the
// name into a script without quotes, so anything beyond a plain name would run as script text.
bool QaIsFunctionName(const char16_t* name) {
    if (!name || !IsNameStart(*name))
        return false;
    for (const char16_t* c = name + 1; *c; ++c) {
        if (*c == u'.') {
            // At the end of the text c[1] is the terminator, which starts no name, so a trailing
            // dot is refused here.
            if (!IsNameStart(c[1]))
                return false;
            continue;
        }
        if (!IsNamePart(*c))
            return false;
    }
    return true;
}

// ---- Browsers ----

CBrowser::~CBrowser() { MemDelete(m_page); }

// Null or an empty name turns the callback off. A refused name leaves the earlier callback in
// place.
bool CBrowser::SetSelectionCallback(const char16_t* function) {
    if (!function || !*function) {
        m_selectionCallback.Clear();
        return true;
    }
    if (!DATA_CHECK_OK(QaIsFunctionName(function), "quality assurance: page function name refused"))
        return false;
    m_selectionCallback = function;
    return true;
}

bool CBrowser::AddNamedCallback(const char16_t* name, const char16_t* function) {
    if (!name || !DATA_CHECK_OK(QaIsFunctionName(function), "quality assurance: page function name refused"))
        return false;
    // A name keeps one function: adding it again replaces the function, so Notify finds no stale
    // one.
    for (Callback& callback : m_namedCallbacks)
        if (callback.name == name) {
            callback.function = function;
            return true;
        }
    Callback& callback = m_namedCallbacks.New();
    callback.requestId = 0;
    callback.name = name;
    callback.function = function;
    return true;
}

// Adds without looking for duplicates, since CContext::Request uses a new number for each request.
bool CBrowser::AddRequestCallback(uint32_t requestId, const char16_t* function) {
    if (!DATA_CHECK_OK(QaIsFunctionName(function), "quality assurance: page function name refused"))
        return false;
    Callback& callback = m_requestCallbacks.New();
    callback.requestId = requestId;
    callback.function = function;
    return true;
}

void CBrowser::ForgetRequest(uint32_t requestId) {
    for (unsigned i = 0; i < m_requestCallbacks.Count(); ++i)
        if (m_requestCallbacks[i].requestId == requestId) {
            m_requestCallbacks.RemoveAt(i);
            return;
        }
}

// Moves the callback out and removes its entry before the caller runs it, so a request is answered
// once. The result is only tested for null; the callback itself is in *taken.
const CBrowser::Callback* CBrowser::TakeRequest(uint32_t requestId, Callback* taken) {
    for (unsigned i = 0; i < m_requestCallbacks.Count(); ++i)
        if (m_requestCallbacks[i].requestId == requestId) {
            *taken = std::move(m_requestCallbacks[i]);
            m_requestCallbacks.RemoveAt(i);
            return taken;
        }
    return nullptr;
}

// Both parts become script source as they stand. The function must have passed QaIsFunctionName,
// and the texts within json must already be escaped.
void CBrowser::Call(const TString<char16_t>& function, const TString<char16_t>& json) {
    TString<char16_t> script;
    script.AppendPrintf(u"%s(%s);", function.Str(), json.Str());
    m_page->Execute(script.Str());
}

void CBrowser::Advance(uint32_t elapsedMs) { m_page->Advance(elapsedMs); }

// With no agent selected the page gets {"agentId" : 0} without an agentType member, whatever id
// was passed.
void CBrowser::OnSelectionChanged(uint32_t agentId, uint32_t agentType) {
    if (m_selectionCallback.IsEmpty())
        return;
    TString<char16_t> json;
    json.AppendPrintf(u"{\"agentId\" : %d,", agentType == QA_AGENT_NONE ? 0 : agentId);
    if (agentType != QA_AGENT_NONE)
        AppendMember(&json, u"agentType", AgentTypeName(agentType));
    CloseObject(&json);
    Call(m_selectionCallback, json);
}

void CBrowser::OnExamine(uint32_t requestId, const QaExamine& answer) {
    Callback callback;
    if (!DATA_CHECK_OK(TakeRequest(requestId, &callback), "quality assurance: no callback for request %u", requestId))
        return;
    TString<char16_t> json;
    json.AppendPrintf(u"{\"agentId\" : %d,", answer.agentId);
    AppendMember(&json, u"appearance", answer.appearance);
    AppendMember(&json, u"spawn", answer.spawn);
    AppendMember(&json, u"behaviorPackage", answer.behaviorPackage);
    AppendMember(&json, u"script", answer.script);
    AppendMember(&json, u"species", answer.species);
    CloseObject(&json);
    // The examine page reads its text through one more level of quoting.
    TString<char16_t> doubled;
    for (unsigned i = 0; i < json.Length(); ++i) {
        // Only backslashes are doubled: an escaped quote \" becomes \\" and turns back into \"
        // when the page's first level of quoting is read.
        doubled.AppendChar(json.Str()[i]);
        if (json.Str()[i] == u'\\')
            doubled.AppendChar(u'\\');
    }
    Call(callback.function, doubled);
}

// Builds the answer as one object and, unlike OnExamine, passes it with a single level of
// escaping. Positions, health and attributes go as quoted texts, while agentId and level go as
// numbers.
void CBrowser::OnDetail(uint32_t requestId, const QaDetail& answer) {
    Callback callback;
    if (!DATA_CHECK_OK(TakeRequest(requestId, &callback), "quality assurance: no callback for request %u", requestId))
        return;
    TString<char16_t> json;
    json.AppendPrintf(u"{\"agentId\" : %d,\"level\" : %d,", answer.agentId, answer.level);
    AppendMember(&json, u"handlerName", answer.handlerName);
    json.AppendPrintf(u"\"charPosition\" : \"%g, %g, %g\",", answer.position[0], answer.position[1],
                      answer.position[2]);
    json.AppendPrintf(u"\"currentHealth\" : \"%g\",\"maximumHealth\" : \"%g\",", answer.currentHealth,
                      answer.maximumHealth);
    AppendMember(&json, u"teamName", answer.teamName);
    for (unsigned i = 0; i < QA_ATTRIBUTES; ++i)
        json.AppendPrintf(u"\"attribute%d\" : \"%d\",", i, answer.attributes[i]);
    json.Append(u"\"skills\" : [");
    for (unsigned i = 0; i < answer.skillCount; ++i) {
        // List entries put their comma in front, because CloseObject takes away only the one at
        // the end of the object.
        json.Append(i ? u", { \"name\" : " : u"{ \"name\" : ");
        JsoAppendEscaped(&json, SkillName(answer.skills[i]));
        json.Append(u", \"status\" : ");
        JsoAppendEscaped(&json, SkillStatusName(answer.skillStatuses[i]));
        json.Append(u" }");
    }
    json.Append(u"],\"buffs\" : [");
    for (unsigned i = 0; i < answer.buffCount; ++i) {
        json.Append(i ? u", { \"name\" : " : u"{ \"name\" : ");
        JsoAppendEscaped(&json, SkillName(answer.buffs[i]));
        json.Append(u" }");
    }
    // This comma keeps the rule that each member ends with one, and CloseObject removes it.
    json.Append(u"],");
    CloseObject(&json);
    Call(callback.function, json);
}

// Builds a script object in single quotes, so the quote and the backslash are escaped by hand:
// it's becomes { 'name' : 'it\'s' }. Answers whether this browser had a callback of that name.
bool CBrowser::Notify(const char16_t* name) {
    for (const Callback& callback : m_namedCallbacks)
        if (callback.name == name) {
            TString<char16_t> json(u"{ 'name' : '");
            for (const char16_t* c = name; *c; ++c) {
                if (*c == u'\'' || *c == u'\\')
                    json.AppendChar(u'\\');
                json.AppendChar(*c);
            }
            json.Append(u"' }");
            Call(callback.function, json);
            return true;
        }
    return false;
}

// ---- The context ----

CContext::~CContext() {
    CloseAll();
    // A submitter whose upload still runs stays with the socket layer,
    // which may yet call it; one whose upload ended is freed.
    for (CBugSubmitter* submitter : m_submitters)
        if (submitter->HasEnded())
            MemDelete(submitter);
}

void CContext::Advance(uint32_t elapsedMs) {
    for (CBrowser* browser : m_browsers)
        if (browser)
            browser->Advance(elapsedMs);
    // The index moves on only when a submitter stays, since removing one brings another into its
    // place.
    for (unsigned i = 0; i < m_submitters.Count();) {
        if (m_submitters[i]->Advance()) {
            MemDelete(m_submitters[i]);
            m_submitters.RemoveAt(i);
        } else {
            ++i;
        }
    }
}

bool CContext::OpenSupportDialog() { return s_host->OpenSupportDialog(); }

// The submitter takes the texts and the screenshot into its own arrays, so the caller's buffers
// are needed only during this call. The report itself goes out from a later Advance, even without
// a screenshot.
void CContext::SubmitBugReport(const BugReportTexts& texts, const void* screenshot, uint32_t screenshotBytes,
                               IBugReportNotify* notify) {
    ASSERTMSG(texts.subject && texts.description && (screenshot || !screenshotBytes),
              "subject && description && screenshotBytes");
    auto* submitter = MemNew<CBugSubmitter>(WldMemCategory(), texts, screenshot, screenshotBytes,
                                            s_host->GetUploadHost(), s_host->GetUploadPort());
    submitter->SetNotify(notify);
    m_submitters.Add(submitter);
    submitter->Start();
}

// A listener that goes away before its report has ended must call this. The report is still sent,
// with nobody told. One listener may wait for several reports, so all are looked through.
void CContext::ForgetBugReportNotify(IBugReportNotify* notify) {
    for (CBugSubmitter* submitter : m_submitters)
        if (submitter->GetNotify() == notify)
            submitter->SetNotify(nullptr);
}

void CContext::ToggleBrowser(uint32_t target) {
    ASSERTMSG(target < BROWSER_TARGETS, "browserTarget < BROWSER_TARGETS");
    if (m_browsers[target]) {
        DestroyBrowser(target);
    } else {
        char16_t folder[PAGE_PATH_CHARS + 1];
        // A variable that is missing or empty falls back to the relative folder.
        if (!EnvGetVariable(u"QABrowser", PAGE_PATH_CHARS + 1, folder) || !folder[0])
            StrCopy(folder, u"QualityAssurance\\", PAGE_PATH_CHARS + 1);
        char16_t path[2 * PAGE_PATH_CHARS];
        PathJoin(path, folder, PAGE_NAMES[target], 2 * PAGE_PATH_CHARS);
        IQaPage* page = s_host->OpenPage(path, PAGE_NAMES[target]);
        // Returns before StoreMask, so a page that could not open leaves the stored mask as it
        // was.
        if (!page) {
            LogPrintfA(LOG_ERROR, "Quality assurance: no tool panels here: the %s page stays closed",
                       target == 0 ? "examine" : target == 1 ? "event" : "macro");
            return;
        }
        // The browser owns the page from here on and deletes it in its destructor.
        m_browsers[target] = MemNew<CBrowser>(WldMemCategory(), target, page);
    }
    StoreMask();
}

// Goes through the browsers in target order and stops at the first that has the callback, so one
// notice reaches one page at most.
bool CContext::NotifyBrowsers(const char16_t* name) {
    for (CBrowser* browser : m_browsers)
        if (browser && browser->Notify(name))
            return true;
    return false;
}

// Expects the browsers to be closed, since toggling an open one would close it. The mask is read
// once into a local: with 5, targets 0 and 2 open, although opening 0 has already stored 1.
void CContext::RestoreBrowsers() {
    uint32_t mask = 0;
    DevelopmentContext()->GetValue1(&mask);
    for (uint32_t target = 0; target < BROWSER_TARGETS; ++target)
        if (mask >> target & 1)
            ToggleBrowser(target);
}

// Does not store the mask, so the stored value still names the pages that were open and
// RestoreBrowsers can bring them back.
void CContext::CloseAll() {
    for (CBrowser*& browser : m_browsers) {
        MemDelete(browser);
        browser = nullptr;
    }
    m_requests.Clear();
}

// For a panel that was closed from its own side. The mask is stored, so the page stays closed at
// the next restore.
void CContext::OnPanelClosed(uint32_t target) {
    if (!DATA_CHECK_OK(GetBrowser(target), "quality assurance: panel %u closed with no browser", target))
        return;
    DestroyBrowser(target);
    StoreMask();
}

// Drops the target's open requests along with the browser. Otherwise a late answer could reach a
// new browser at the same target, which has no callback for it.
void CContext::DestroyBrowser(uint32_t target) {
    for (unsigned i = 0; i < m_requests.Count();)
        if (m_requests[i].target == target)
            m_requests.RemoveAt(i);
        else
            ++i;
    MemDelete(m_browsers[target]);
    m_browsers[target] = nullptr;
}

void CContext::StoreMask() {
    uint32_t mask = 0;
    // Bit n stands for target n, the same layout that RestoreBrowsers reads.
    for (uint32_t target = 0; target < BROWSER_TARGETS; ++target)
        mask |= (m_browsers[target] ? 1u : 0u) << target;
    DevelopmentContext()->SetValue1(&mask);
}

// A request is recorded twice: here from its number to the target, and in the browser from its
// number to the function. The answer needs both to find its way back.
bool CContext::Request(uint32_t target, uint32_t agentId, const char16_t* function, bool detail) {
    CBrowser* browser = GetBrowser(target);
    // Checked before anything is sent, so the later AddRequestCallback cannot refuse the name and
    // leave a sent request without its callback.
    if (!browser || !QaIsFunctionName(function))
        return false;
    // The number is used up even when sending fails, which leaves a gap but no entry in either
    // list.
    const uint32_t requestId = m_nextRequestId++;
    if (!(detail ? QaSendDetailRequest(requestId, agentId) : QaSendExamineRequest(requestId, agentId)))
        return false;
    browser->AddRequestCallback(requestId, function);
    m_requests.Add({requestId, target});
    return true;
}

bool CContext::RequestExamine(uint32_t target, uint32_t agentId, const char16_t* function) {
    return Request(target, agentId, function, false);
}
bool CContext::RequestDetail(uint32_t target, uint32_t agentId, const char16_t* function) {
    return Request(target, agentId, function, true);
}

// Removes the entry as it is found, so a repeated answer finds nothing. Null means an unknown
// number, such as one whose browser has closed since.
CBrowser* CContext::TakeRequest(uint32_t requestId) {
    for (unsigned i = 0; i < m_requests.Count(); ++i)
        if (m_requests[i].requestId == requestId) {
            CBrowser* browser = GetBrowser(m_requests[i].target);
            m_requests.RemoveAt(i);
            return browser;
        }
    return nullptr;
}

void CContext::OnSelectionChanged(uint32_t agentId, uint32_t agentType) {
    for (CBrowser* browser : m_browsers)
        if (browser)
            browser->OnSelectionChanged(agentId, agentType);
}

// An answer whose request is gone is dropped without a data-check line, since closing a page while
// its answer is on the way is normal.
void CContext::OnExamineAnswer(uint32_t requestId, const QaExamine& answer) {
    if (CBrowser* browser = TakeRequest(requestId))
        browser->OnExamine(requestId, answer);
}

void CContext::OnDetailAnswer(uint32_t requestId, const QaDetail& answer) {
    if (CBrowser* browser = TakeRequest(requestId))
        browser->OnDetail(requestId, answer);
}

}  // namespace QaClient

void QaCliContextStartup() { CQaContextSlot::Register(); }
