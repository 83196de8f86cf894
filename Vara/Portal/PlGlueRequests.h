#pragma once
// The glue's account side: the login by stored token and the integrated
// login, the portal logout, the linked session, and the account, store and
// listing requests of the portal client context. Every request's answer
// comes back as sub-type 75 {request tag, NetErrorInfo}; what an answer
// carries besides is posted as records of its own:
//   41  the password age of the account's own user information
//       (LoginPasswordAgeEvent: u64 last change, u32 soft nag, u32 0)
//   42  the login information (with the request tag and the account's
//       portal user id), 63 each store item priced for one against the
//       account's purchase limits (items that do not pack are logged)
//   53  a text sent to a session: the channel name, {text, NetErrorInfo}
//   76  a linked session: {NetErrorInfo, 16-byte session id}

#include <cstdint>

#include "Core/Basics/Str.h"
#include "Vara/Portal/PlEvent.h"

struct PortalCliProvider;
struct PortalCliPromptInput;
namespace PortalClient {
class IPlCliAccountRequests;
}

constexpr uint32_t NET_EVENT_PORTAL_PASSWORD_AGE = 41;
constexpr uint32_t NET_EVENT_PORTAL_SESSION = 76;
// Completion lines of the glue's own answers.
constexpr uint16_t PL_GLUE_DONE_SESSION = 2157;
// The login information could not be packed (error 4).
constexpr uint16_t PL_GLUE_LINE_LOGIN_INFO_UNPACKED = 992;

// The account requests of the portal client context over the portal client.
PortalClient::IPlCliAccountRequests* PlGlueAccountRequests();

// The portal login with a stored password token, sealed as the portal's
// announcement handed it out; ends like NetVaraClientPortalLogin.
void NetVaraClientPortalLoginWithToken(const char16_t* loginName, uint32_t tokenVersion, const void* sealed,
                                       unsigned sealedBytes, int language, uint32_t datacenter,
                                       const PortalCliProvider* provider);
// The system's integrated login for the name (no password); ends the same way.
void NetVaraClientPortalLoginDefault(const char16_t* loginName, int language, uint32_t datacenter);
// What a waiting portal login asked for (sub-types 16 and 17): the code of
// the second factor, or the answers to the prompts under the prompts' ids.
// The login ends as it would have (the portal login result, or sub-type 12).
void NetVaraClientPortalLoginText(const char16_t* code, bool whitelist);
void NetVaraClientPortalLoginList(const PortalCliPromptInput* answers, unsigned count, bool whitelist);
// Logs the portal session out; errors are ignored (the portal's word that
// the session ended comes to the listener).
void NetVaraClientPortalLogout();
// A session linked to the portal session: sub-type 76 with tag's answer.
void NetVaraClientPortalSessionRequest();
// Sends a text to a session for the channel ("Subgroup" left out for -1);
// how the sending ended comes back as record 53 for the channel: the text
// and the error information (0 when sent) instead of a sub-type 75 reply.
void NetVaraClientPortalSendMessage(const char16_t* channelName, const char16_t* text, int32_t subgroup,
                                    bool important);
