#pragma once
// The web session and small helpers of the game's browser host.
//
// The web session is one 16-byte linked-session id, obtained from the portal
// after login, that store pages get to authenticate their own requests; it
// is one value for the whole process, all zero while unknown. Browser
// owners make a CWebSession to hear when it changes. Client context thread
// only.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Engine/Event/Evt.h"

namespace VaraWeb {

constexpr unsigned WEB_SESSION_ID_BYTES = 16;
// Network event sub-types the session follows (event 35).
constexpr uint32_t NET_EVENT_LINKED_SESSION = 76;
constexpr uint32_t NET_EVENT_SESSION_STATE = 91;

class IWebSessionNotifyVara {
public:
    virtual void OnWebSessionId(const uint8_t* id) = 0;

protected:
    ~IWebSessionNotifyVara() = default;
};

class CWebSession {
public:
    // The shared id.
    const uint8_t* GetId() const;
    // Whether any byte of the shared id is non-zero.
    bool HasId() const;
    void AddNotify(IWebSessionNotifyVara* notify);
    void RemoveNotify(IWebSessionNotifyVara* notify);

private:
    friend CWebSession* WebSessionCreate();
    friend void WebSessionDestroy(CWebSession* session);
    friend void WebSessionSetId(const uint8_t* id);
    CWebSession() = default;
    ~CWebSession();
    TArray<IWebSessionNotifyVara*> m_notify;
};

// The first session registers the network handler and, with the account
// logged in, asks the portal for a linked session.
CWebSession* WebSessionCreate();
// The last session unregisters the handler and clears the shared id.
void WebSessionDestroy(CWebSession* session);
// Sets the shared id and tells every session's listeners, in order.
void WebSessionSetId(const uint8_t* id);
// The network event handler: sub-type 76 sets the id from its 16 bytes;
// 91's state 0 clears it, states 1 and 2 ask for a new linked session;
// other sub-types are declined.
void WebSessionOnNetEvent(EvtArgs& args, const void* data);
// How the linked session is asked for (the portal client's by default;
// tests put their own).
using WebSessionRequestProc = void (*)();
void WebSessionSetRequest(WebSessionRequestProc proc);

// ---- Page argument names ----
constexpr unsigned CHAR_OUTFITS = 4;
constexpr unsigned WEBPAGE_TABS = 3;
// "armor" 0, "clothing" 1, "shapeshift" 3; CHAR_OUTFITS for another name.
unsigned WebUtilOutfitFromName(const char16_t* name);
// "DodOrero" 0, "Exchange" 1, "RudiruvUzez" 2; WEBPAGE_TABS for another.
unsigned WebUtilTabFromName(const char16_t* name);

// The text language's code ("en", "ko", "fr", "de", "es", "zh"); "" past 5.
const char* WebUtilLanguageString(unsigned language);
// The datacenter's code; "" for one without (0, 3, 4, 5) and past 9.
const char* WebUtilDatacenterString(unsigned datacenter);

// The account's datacenter, as the account login chose it.
void WebUtilSetDatacenter(uint32_t datacenter);
uint32_t WebUtilGetDatacenter();
// The web services' base domain (a setting ending in "/").
void WebUtilSetServiceDomain(const char* domain);

enum WebDomainToken : unsigned {
    WEB_DOMAIN_DODORERO = 0,
    WEB_DOMAIN_EXCHANGE = 1,
    WEB_DOMAIN_RUDIRUVUZEZ = 2,
    WEB_DOMAIN_TOKENS = 3,
};
// The base address of one of the store's web services:
// https://{token}-{datacenter}-live.{domain} (without the datacenter part
// for datacenter 0 or one without a code).
void WebUtilBuildServiceUrl(TString<char>* address, unsigned token);
// Whether a page address belongs to one of the store's web services: an
// https address whose host (after any user part, before any port) is one
// of WebUtilBuildServiceUrl's, compared without regard to ASCII case.
bool WebUtilIsStoreAddress(const char* url);
// Appends the path with exactly one "/" between the two.
void WebUtilAppendPath(TString<char>* address, const char* path);
// Appends the text's UTF-8 bytes.
void WebUtilAppendUtf8(TString<char>* address, const char16_t* text);
void WebUtilStrToUtf8(const char16_t* text, TString<char>* out);

}  // namespace VaraWeb
