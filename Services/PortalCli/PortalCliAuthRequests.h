#pragma once
// The login conversation's requests (protocol Auth) and the care its
// secrets need: UTF-8 copies sized for every character of the input (three
// bytes each and the terminator), refused when the input is longer than
// allowed rather than cut before it is hashed; copies wiped when they go;
// the server-named host checked before it names the TLS peer.
//
// Bodies carry secrets ("Password", "PasswordToken", "KeyData", "Otp",
// "InputValue", "ResumeToken", hashes, salt and verifier): the transport's
// logs keep bodies out, and nothing here logs them.

#include <cstdint>

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Services/Crypt/CptCbc.h"

class CInetMsgOut;

constexpr uint32_t PORTAL_AUTH_MODULE = 7006;
constexpr unsigned PORTAL_LOGIN_NAME_CHARS = 64;
constexpr unsigned PORTAL_PASSWORD_CHARS = 100;
constexpr unsigned PORTAL_OTP_CHARS = 7;
// Error codes of the login.
constexpr uint32_t PORTAL_AUTH_ERROR_BAD_REPLY = 4;  // also a host name that cannot name the peer
constexpr uint32_t PORTAL_AUTH_ERROR_NO_SESSION = 7;
constexpr uint32_t PORTAL_AUTH_ERROR_TOKEN = 11;
constexpr uint32_t PORTAL_AUTH_ERROR_TOO_LONG = 51;  // also a login this client does not offer

// A UTF-8 copy of secret text, zeroed when it is replaced or goes.
class CPortalSecret {
public:
    CPortalSecret() = default;
    ~CPortalSecret() { Wipe(); }
    CPortalSecret(const CPortalSecret&) = delete;
    CPortalSecret& operator=(const CPortalSecret&) = delete;

    // False (and nothing held) when the text has more than maxChars units.
    bool AssignWide(const char16_t* text, unsigned maxChars);
    void AssignBytes(const void* bytes, unsigned count);
    void Wipe();
    const char* Str() const { return m_bytes.Count() ? m_bytes.Data() : ""; }
    unsigned Bytes() const { return m_bytes.Count() ? m_bytes.Count() - 1 : 0; }
    bool IsEmpty() const { return Bytes() == 0; }

private:
    TArray<char> m_bytes;  // with a terminator
};

// Zeroes memory in a way the compiler keeps.
void PortalWipe(void* bytes, size_t count);

// The UTF-8 of at most maxChars units; false (out empty) when longer.
bool PortalCliAuthUtf8(TString<char>* out, const char16_t* text, unsigned maxChars);
// A host the portal names for the login: a DNS name (letters, digits,
// hyphens inside labels, dots between labels of 1 to 63 characters, an
// optional final dot) that fits in 128 characters with its terminator.
bool PortalCliAuthCheckHostname(const char* host);

struct PortalCliCredential {
    const CPortalSecret* password = nullptr;  // when not empty, the credential
    const uint8_t* token = nullptr;           // else the token (protected form removed)
    unsigned tokenBytes = 0;
    uint32_t tokenVersion = 0;
    const uint8_t* keyData = nullptr;         // else the integrated login's first token
    unsigned keyDataBytes = 0;
};

struct PortalCliPromptInput {
    Guid inputId;
    const char16_t* value;
};

// language: 0..5, or -1 for none.
void PortalCliAuthBuildStartTls(CInetMsgOut* msg);
void PortalCliAuthBuildGetHostname(CInetMsgOut* msg, const char* loginName, const char* provider);
void PortalCliAuthBuildResume(CInetMsgOut* msg, const Guid& userId, const Guid& resumeToken);
void PortalCliAuthBuildStartSsoLogin(CInetMsgOut* msg, const char* provider, const char* loginName, int language,
                                     const PortalCliCredential& credential, bool savePassword);
void PortalCliAuthBuildUpgradeOtp(CInetMsgOut* msg, const char16_t* code, bool whitelistIp);
void PortalCliAuthBuildUpgradePrompt(CInetMsgOut* msg, const PortalCliPromptInput* inputs, unsigned count,
                                     bool whitelistIp);
// The integrated login's next token ("KeyData").
void PortalCliAuthBuildUpgradeKeyData(CInetMsgOut* msg, const uint8_t* keyData, unsigned bytes);
void PortalCliAuthBuildWaitForSsoAuthz(CInetMsgOut* msg, const char* requestId);
void PortalCliAuthBuildCreateSsoAccount(CInetMsgOut* msg, uint32_t userCenter, const char16_t* userName,
                                        int language);
// The password upgrade: the old token, then a fresh srp2 salt and verifier
// and the 20-byte legacy hash of (login name, password).
void PortalCliAuthBuildChangeMyPassword(CInetMsgOut* msg, const uint8_t* oldToken, unsigned oldTokenBytes,
                                        uint32_t oldType, const char* loginName, const CPortalSecret& password,
                                        CryptRandomFunc random);
void PortalCliAuthBuildChangeMyLoginName(CInetMsgOut* msg, const char* oldLoginName, const CPortalSecret& password,
                                         uint32_t passwordType, const char* newLoginName, CryptRandomFunc random);
void PortalCliAuthBuildLogout(CInetMsgOut* msg);

// Auth / ChangeMyLoginName, pass/fail. Names of more than 64 characters or
// a password of more than 100 end at once in OnResult with code 51.
class IPortalCliResultNotify;
void PortalCliChangeMyLoginName(const char16_t* oldLoginName, const char16_t* password, uint32_t passwordType,
                                const char16_t* newLoginName, IPortalCliResultNotify* result);
