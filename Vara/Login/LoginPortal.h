#pragma once
// The platform service's part of the account login: the portal checks the
// account name and the password (over TLS), then hands out the game token
// with which the game connection's account login goes on. Its results reach
// the client context as network events: sub-type 11 (the portal login that
// starts the account login), 16 (a second factor is asked for), 17 (the
// prompts to answer) or a failed sub-type 12.
//
// Start, Stop and the login hooks: client context thread. The portal's
// answers arrive on the transport's threads and only post events.

#include <cstdint>

// Starts the portal link: the STS library, the portal client pointed at
// "host:port" under the name its certificate must carry (null or empty: the
// gate's DNS name), with the TLS trust anchors of the PEM file added (null
// or empty: none added; with no anchors at all no portal can be trusted).
// False when the address is empty or the anchors cannot be read.
bool LoginPortalStart(uint32_t programId, const char* address, const char* name, const char16_t* trustFile);
// Ends the link and the STS library; a login still running ends unanswered.
void LoginPortalStop();
bool LoginPortalIsStarted();

// The login context's hooks: a login by name and password (a hash login or
// an empty password ends at once with a failure: the portal takes
// passwords), its cancel, and the code of a second factor.
void LoginPortalBeginLogin(const char16_t* name, const char16_t* password, const uint8_t* hash, unsigned hashBytes,
                           uint32_t flags, uint32_t language, bool rememberPassword);
// A login with the portal's stored password token (a token that does not
// open, or one without a name, ends at once with a failure).
void LoginPortalBeginTokenLogin(const char16_t* name, uint32_t tokenVersion, const void* sealed,
                                unsigned sealedBytes, uint32_t flags, uint32_t language);
void LoginPortalCancel();
// The game connection's logout hook: logs the portal session out. The
// account is logged out once the portal answers (or has no session), and
// also when the portal ends the session by itself.
void LoginPortalLogout();
// The game connection's re-login hook (its retries and silent re-logins;
// any thread): a new game token for the portal session, posted as the portal
// login with the retry's values; without a session, a failed account login.
void LoginPortalRelogin(uint32_t datacenter, bool silent, uint64_t triedMask, uint64_t unusableMask,
                        uint32_t retryCount);
void LoginPortalSubmitCode(const char16_t* code, bool remember);
// The answers to the prompts of the last challenge (sub-type 17), in the
// prompts' order; answers that do not match the prompts one for one are
// logged and not sent, and a challenge is answered once.
void LoginPortalSubmitPrompts(const char16_t* const* answers, unsigned count, bool remember);
// Whether a remembered password token (sealed as announced) opens for this user.
bool LoginPortalTokenIsReadable(const void* sealed, unsigned bytes);
// What the portal said of the last login that got through it: whether the
// account's e-mail address is verified, and the second factor it asked for
// (a LoginClient::LoginAuthType, LOGIN_AUTH_NONE without one).
void LoginPortalGetSession(bool* emailVerified, uint32_t* authType);

// The portal's address as given to LoginPortalStart ("" before), and
// whether the last login failed because no connection to it could be made.
const char* LoginPortalGetAddress();
bool LoginPortalWasUnreachable();
// The error of a login that could not reach the portal.
constexpr uint16_t LOGIN_PORTAL_ERROR_UNREACHABLE = 7;

// The words for a login's error, its number after them in brackets ("wrong
// account name or password (error 11)"; "cannot reach the login service at
// ADDRESS" for the portal or the login server); play: Play was pressed,
// with no logged-in account ("log in first"). Errors without words of
// their own read "error N".
void LoginFormatError(uint32_t code, bool play, char* text, unsigned bytes);
