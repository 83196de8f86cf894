/*
 * Keeps the process-wide linked-session id that browser pages use, and builds and checks the
 * addresses of the store's services. The first session registers a network handler and may ask for
 * an id; the portal's reply arrives on another thread, is posted to the asking context as a
 * network event, and the handler stores it and tells the listeners of the live sessions. The id,
 * the session list, the datacenter and the domain are plain statics without a lock, so they belong
 * to the client context thread. Address building and checking read the datacenter and domain
 * current at the time of the call.
 */
#include "Vara/WebBrowser/VaraWebUtil.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Services/PortalCli/PortalCli.h"
#include "Vara/Net/NetCli.h"

namespace VaraWeb {

namespace {

uint8_t s_id[WEB_SESSION_ID_BYTES] = {};
TArray<CWebSession*> s_sessions;
uint32_t s_datacenter = 0;
char s_domain[128] = "vorlane.example/";

// The context that asked for the linked session: the sessions live on its
// thread.
std::atomic<EvtContext*> s_context{nullptr};

// The portal answers a linked-session request on its socket thread: the id
// goes to the asking context as the game connection's record of sub-type 76,
// whose handler sets it there.
class CLinkedSessionResult final : public IPortalCliResultNotify {
public:
    // The one instance is static, so reference counts own nothing and a release must not destroy
    // it.
    void AddRef() override {}
    void Release() override {}
    void OnResult(const StsError&) override {}
    void OnReplyGuid(const Guid& id) override {
        // The GUID's raw bytes are the id, and WebSessionOnNetEvent ignores a record shorter than
        // 16 bytes, so the two sizes must agree.
        static_assert(sizeof id == WEB_SESSION_ID_BYTES);
        if (EvtContext* context = s_context.load(std::memory_order_acquire))
            EvtPostNetEvent(context, 0, NET_EVENT_LINKED_SESSION, &id, sizeof id);
    }
};
CLinkedSessionResult s_linked;

// The context is stored before the request goes out, because the reply may come on the socket
// thread at once. The release store pairs with the acquire load in OnReplyGuid. A later request
// from another context sends the replies there instead.
void PortalRequest() {
    s_context.store(EvtContextGet(), std::memory_order_release);
    PortalCliCreateLinkedSession(&s_linked);
}
WebSessionRequestProc s_request = &PortalRequest;

struct Name {
    const char16_t* name;
    unsigned value;
};
// Outfit 2 has no name here, so FromName cannot return it.
constexpr Name OUTFITS[] = {{u"armor", 0}, {u"clothing", 1}, {u"shapeshift", 3}};
constexpr Name TABS[] = {{u"DodOrero", 0}, {u"Exchange", 1}, {u"RudiruvUzez", 2}};
// Indexed by WebDomainToken; the order must follow that enum.
constexpr const char* DOMAIN_TOKENS[WEB_DOMAIN_TOKENS] = {"dodorero", "exchange", "rudiruvuzez"};
constexpr const char* LANGUAGES[] = {"en", "ko", "fr", "de", "es", "zh"};
// Indexed by datacenter number. The empty entries hold the later codes in place, such as "pek" at
// 6.
constexpr const char* DATACENTERS[] = {"", "dfw", "fra", "", "", "", "pek", "pvg", "can", "sjw"};

template <class T>
int IndexOf(const TArray<T*>& list, const T* item) {
    for (unsigned i = 0; i < list.Count(); ++i)
        if (list[i] == item)
            return static_cast<int>(i);
    return -1;
}

template <unsigned N>
unsigned FromName(const Name (&table)[N], const char16_t* name, unsigned unknown) {
    if (!name)
        return unknown;
    for (const Name& entry : table)
        if (StrCmp(entry.name, name) == 0)
            return entry.value;
    return unknown;
}

}  // namespace

// ---- the web session ----

const uint8_t* CWebSession::GetId() const { return s_id; }

bool CWebSession::HasId() const {
    for (uint8_t byte : s_id)
        if (byte)
            return true;
    return false;
}

// Null and repeated listeners are ignored, so one RemoveNotify undoes any number of AddNotify
// calls.
void CWebSession::AddNotify(IWebSessionNotifyVara* notify) {
    if (notify && IndexOf(m_notify, notify) < 0)
        m_notify.Add(notify);
}

void CWebSession::RemoveNotify(IWebSessionNotifyVara* notify) {
    const int at = IndexOf(m_notify, notify);
    if (at >= 0)
        m_notify.RemoveAt(static_cast<unsigned>(at));
}

// Listeners are not owned. One still registered here is only logged, so owners must call
// RemoveNotify before the session is destroyed.
CWebSession::~CWebSession() {
    if (m_notify.Count())
        LogPrintfA(LOG_ERROR, "TagList Leak: %s", "TTagList<struct VaraWeb::IWebSessionNotifyVara>::~TTagList");
}

CWebSession* WebSessionCreate() {
    auto* session = new CWebSession;
    s_sessions.Add(session);
    if (s_sessions.Count() == 1) {
        // The handler is registered before the request, so that the posted reply finds it. Later
        // sessions share the handler and the id, and ask for nothing.
        EvtRegisterHandler(EVENT_NET, &WebSessionOnNetEvent, 0);
        if (NetVaraClientAccountIsLoggedIn() && s_request)
            s_request();
    }
    return session;
}

void WebSessionDestroy(CWebSession* session) {
    if (!session)
        return;
    const int at = IndexOf(s_sessions, session);
    if (at >= 0)
        s_sessions.RemoveAt(static_cast<unsigned>(at));
    // With no session left nobody follows the network events, so the id is cleared rather than
    // kept to go stale. The next WebSessionCreate then counts as the first again.
    if (!s_sessions.Count()) {
        EvtUnregisterHandler(EVENT_NET, &WebSessionOnNetEvent);
        std::memset(s_id, 0, sizeof s_id);
    }
    delete session;
}

void WebSessionSetId(const uint8_t* id) {
    std::memcpy(s_id, id, sizeof s_id);
    // Both loops run over copies, so a listener may add or remove listeners during its call
    // without shifting the arrays being walked. Listeners receive a pointer to the shared buffer,
    // whose content changes with the next id.
    const TArray<CWebSession*> sessions = s_sessions;
    for (CWebSession* session : sessions) {
        const TArray<IWebSessionNotifyVara*> listeners = session->m_notify;
        for (IWebSessionNotifyVara* notify : listeners)
            notify->OnWebSessionId(s_id);
    }
}

void WebSessionSetRequest(WebSessionRequestProc proc) { s_request = proc ? proc : &PortalRequest; }

void WebSessionOnNetEvent(EvtArgs& args, const void* data) {
    if (args.bytes < sizeof(EventNet) || !data)
        return;
    const auto* header = static_cast<const EventNet*>(data);
    const uint32_t payload = args.bytes - static_cast<uint32_t>(sizeof(EventNet));
    // The header's own length is trusted only up to what really arrived: with 12 payload bytes and
    // dataBytes 16, bytes is 12 and a linked-session record is ignored.
    const uint32_t bytes = header->dataBytes < payload ? header->dataBytes : payload;
    const auto* body = reinterpret_cast<const uint8_t*>(header + 1);
    switch (header->subType) {
        case NET_EVENT_LINKED_SESSION:
            if (bytes >= WEB_SESSION_ID_BYTES && s_sessions.Count())
                WebSessionSetId(body);
            return;
        case NET_EVENT_SESSION_STATE: {
            uint32_t state = 0;
            if (bytes < sizeof state)
                return;
            // Copied out because the body need not be aligned for a 32-bit read.
            std::memcpy(&state, body, sizeof state);
            // State 0 clears the id without calling the listeners; they hear only of ids set
            // through WebSessionSetId. States 1 and 2 keep the old id until the reply replaces it.
            if (state == 0)
                std::memset(s_id, 0, sizeof s_id);
            else if ((state == 1 || state == 2) && s_request)
                s_request();
            return;
        }
        default:
            // Only sub-types not followed here are declined; a followed one that is too short is
            // dropped without declining.
            if (args.decline)
                *args.decline = 1;
    }
}

// ---- names and addresses ----

unsigned WebUtilOutfitFromName(const char16_t* name) { return FromName(OUTFITS, name, CHAR_OUTFITS); }
unsigned WebUtilTabFromName(const char16_t* name) { return FromName(TABS, name, WEBPAGE_TABS); }

const char* WebUtilLanguageString(unsigned language) {
    return language < sizeof LANGUAGES / sizeof LANGUAGES[0] ? LANGUAGES[language] : "";
}

const char* WebUtilDatacenterString(unsigned datacenter) {
    return datacenter < sizeof DATACENTERS / sizeof DATACENTERS[0] ? DATACENTERS[datacenter] : "";
}

void WebUtilSetDatacenter(uint32_t datacenter) { s_datacenter = datacenter; }
uint32_t WebUtilGetDatacenter() { return s_datacenter; }

void WebUtilSetServiceDomain(const char* domain) {
    // A domain longer than 127 characters is cut to fit, and null becomes an empty one.
    std::snprintf(s_domain, sizeof s_domain, "%s", domain ? domain : "");
}

void WebUtilBuildServiceUrl(TString<char>* address, unsigned token) {
    // Emptied first, so an invalid token leaves an empty address rather than the caller's old
    // text.
    address->Assign("");
    ASSERTMSG(token < WEB_DOMAIN_TOKENS, "WebBrowser: Invalid domain token");
    if (token >= WEB_DOMAIN_TOKENS)
        return;
    // A datacenter without a code (3 to 5, or an unknown one) is left out,
    // as datacenter 0 is.
    const char* datacenter = WebUtilDatacenterString(s_datacenter);
    // For example, token 1 in datacenter 2 gives a host that begins "exchange-fra-live.", and in
    // datacenter 4 "exchange-live.".
    address->Assign("https://");
    address->Append(DOMAIN_TOKENS[token]);
    address->Append("-");
    if (datacenter[0]) {
        address->Append(datacenter);
        address->Append("-");
    }
    address->Append("live.");
    address->Append(s_domain);
}

namespace {

// The host of an https address ("" for another scheme); the host is what
// lies between "//" (after a user part) and the next '/', '?', '#' or ':'.
void HttpsHost(const char* url, TString<char>* host) {
    host->Assign("");
    constexpr char SCHEME[] = "https://";
    if (!url || StrCmpI(url, SCHEME, sizeof SCHEME - 1) != 0)
        return;
    const char* start = url + sizeof SCHEME - 1;
    const char* end = start;
    // Browsers read a backslash in an https address as a slash, so it ends the host part here too.
    while (*end && *end != '/' && *end != '?' && *end != '#' && *end != '\\')
        ++end;
    // Leaves start after the last '@' before the end. The user part goes before the port is looked
    // for, since it may hold a ':' itself: "me:pw@host:443" becomes "host:443", then "host".
    for (const char* at = start; at < end; ++at)
        if (*at == '@')
            start = at + 1;
    const char* colon = start;
    while (colon < end && *colon != ':')
        ++colon;
    host->Append(start, 0, static_cast<unsigned>(colon - start));
}

}  // namespace

bool WebUtilIsStoreAddress(const char* url) {
    TString<char> host;
    HttpsHost(url, &host);
    if (!host.Length())
        return false;
    // The service addresses are built anew with the current datacenter and domain, so a store page
    // of another datacenter does not match.
    for (unsigned token = 0; token < WEB_DOMAIN_TOKENS; ++token) {
        TString<char> service, serviceHost;
        WebUtilBuildServiceUrl(&service, token);
        HttpsHost(service.Str(), &serviceHost);
        if (serviceHost.Length() == host.Length() && StrCmpI(serviceHost.Str(), host.Str()) == 0)
            return true;
    }
    return false;
}

void WebUtilAppendPath(TString<char>* address, const char* path) {
    if (!path)
        return;
    // One slash is dropped when both sides have one, and one is added when neither has: "a/" with
    // "/b" and "a" with "b" both give "a/b". An empty path still adds the slash to "a", and an
    // empty address with "b" becomes "/b".
    const unsigned length = address->Length();
    const bool endsWithSlash = length && address->Str()[length - 1] == '/';
    const bool startsWithSlash = path[0] == '/';
    if (endsWithSlash && startsWithSlash)
        ++path;
    else if (!endsWithSlash && !startsWithSlash)
        address->Append("/");
    address->Append(path);
}

void WebUtilStrToUtf8(const char16_t* text, TString<char>* out) { out->AssignToUtf8(text ? text : u""); }

void WebUtilAppendUtf8(TString<char>* address, const char16_t* text) {
    // WebUtilStrToUtf8 replaces its output, so the text is converted apart and then appended.
    TString<char> utf8;
    WebUtilStrToUtf8(text, &utf8);
    address->Append(utf8.Str());
}

}  // namespace VaraWeb
