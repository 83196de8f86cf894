#include "Services/PortalCli/PortalCliAuthRequests.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Language.h"
#include "Services/InetMsg/InetMsgOut.h"
#include "Services/PortalCli/PortalCli.h"
#include "Services/PortalHelpers/PhCommon.h"
#include "Services/Srp/Srp.h"
#include "Services/TlsSrp/TlsSrpClient.h"

#include <cstring>

namespace {

constexpr char PORTAL_SCOPES[] = "_self full_economy";
constexpr unsigned PORTAL_DNS_LABEL_CHARS = 63;

bool PortalHostChar(char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-';
}

void PortalLanguage(CInetMsgOut* msg, int language) {
    if (language < 0 || language >= LANGUAGES)
        return;
    TString<char> code;
    code.AssignToAscii(TStrView<char16_t>(LanguageGetCode(language), StrLen(LanguageGetCode(language)) + 1));
    PhWriteText(msg, "Language", code.Str());
}

// Base64 of secret bytes: the element text, nothing kept beside it.
void PortalSecretElement(CInetMsgOut* msg, const char* name, const void* bytes, unsigned count) {
    msg->ElementBase64(name, bytes, count);
}

}  // namespace

void PortalWipe(void* bytes, size_t count) {
    if (!bytes || !count)
        return;
    volatile uint8_t* at = static_cast<volatile uint8_t*>(bytes);
    while (count--)
        *at++ = 0;
}

bool CPortalSecret::AssignWide(const char16_t* text, unsigned maxChars) {
    Wipe();
    const unsigned length = text ? StrLen(text) : 0;
    if (length > maxChars)
        return false;
    // Three bytes for each unit and the terminator: nothing is cut.
    m_bytes.SetCount(3 * length + 1);
    const unsigned bytes = StrConvertWideToUtf8(m_bytes.Data(), text ? text : u"", m_bytes.Count(), length);
    PortalWipe(m_bytes.Data() + bytes, m_bytes.Count() - bytes);
    m_bytes.SetCount(bytes + 1);
    return true;
}

void CPortalSecret::AssignBytes(const void* bytes, unsigned count) {
    Wipe();
    m_bytes.SetCount(count + 1);
    memcpy(m_bytes.Data(), bytes, count);
    m_bytes[count] = 0;
}

void CPortalSecret::Wipe() {
    PortalWipe(m_bytes.Data(), m_bytes.Count());
    m_bytes.Free();
}

bool PortalCliAuthUtf8(TString<char>* out, const char16_t* text, unsigned maxChars) {
    const unsigned length = text ? StrLen(text) : 0;
    if (length > maxChars) {
        out->Assign("");
        return false;
    }
    out->AssignToUtf8(TStrView<char16_t>(text ? text : u"", length + 1));
    return true;
}

bool PortalCliAuthCheckHostname(const char* host) {
    if (!host || !host[0])
        return false;
    const unsigned length = StrLen(host);
    if (length + 1 > PH_REF_BYTES || length + 1 > 128)
        return false;
    unsigned label = 0;
    for (unsigned i = 0; i < length; ++i) {
        const char ch = host[i];
        if (ch == '.') {
            // Empty labels and labels ending in a hyphen are no DNS names.
            if (!label || host[i - 1] == '-')
                return false;
            label = 0;
            continue;
        }
        if (!PortalHostChar(ch) || (ch == '-' && !label) || ++label > PORTAL_DNS_LABEL_CHARS)
            return false;
    }
    return !label || host[length - 1] != '-';
}

void PortalCliAuthBuildStartTls(CInetMsgOut* msg) {
    PhAuthSetRequestPath(msg, PH_AUTH_START_TLS);
    PhCommonBeginRequest(msg);
    PhCommonEndRequest(msg);
}

void PortalCliAuthBuildGetHostname(CInetMsgOut* msg, const char* loginName, const char* provider) {
    PhAuthSetRequestPath(msg, PH_AUTH_GET_HOSTNAME);
    PhCommonBeginRequest(msg);
    PhWriteText(msg, "LoginName", loginName);
    PhWriteTextOpt(msg, "Provider", provider);
    PhCommonEndRequest(msg);
}

void PortalCliAuthBuildResume(CInetMsgOut* msg, const Guid& userId, const Guid& resumeToken) {
    PhAuthSetRequestPath(msg, PH_AUTH_RESUME);
    PhCommonBeginRequest(msg);
    PhWriteGuid(msg, "UserId", userId);
    PhWriteGuid(msg, "ResumeToken", resumeToken);
    PhWriteText(msg, "Scopes", PORTAL_SCOPES);
    PhCommonEndRequest(msg);
}

void PortalCliAuthBuildStartSsoLogin(CInetMsgOut* msg, const char* provider, const char* loginName, int language,
                                     const PortalCliCredential& credential, bool savePassword) {
    PhAuthSetRequestPath(msg, PH_AUTH_START_SSO_LOGIN);
    PhCommonBeginRequest(msg);
    PhWriteText(msg, "Provider", provider && provider[0] ? provider : "Portal");
    PhWriteText(msg, "LoginName", loginName);
    PhWriteText(msg, "Scopes", PORTAL_SCOPES);
    PortalLanguage(msg, language);
    if (credential.password && !credential.password->IsEmpty()) {
        PortalSecretElement(msg, "Password", credential.password->Str(), credential.password->Bytes());
    } else if (credential.tokenBytes) {
        PortalSecretElement(msg, "PasswordToken", credential.token, credential.tokenBytes);
        if (credential.tokenVersion <= PH_PASSWORD_VL1)
            PhWriteText(msg, "PasswordType", PhCommonGetPasswordTypeName(credential.tokenVersion));
    } else if (credential.keyDataBytes) {
        PortalSecretElement(msg, "KeyData", credential.keyData, credential.keyDataBytes);
    }
    if (savePassword)
        msg->EmptyElement("SavePassword");
    PhCommonEndRequest(msg);
}

void PortalCliAuthBuildUpgradeKeyData(CInetMsgOut* msg, const uint8_t* keyData, unsigned bytes) {
    PhAuthSetRequestPath(msg, PH_AUTH_UPGRADE_SSO_LOGIN);
    PhCommonBeginRequest(msg);
    PortalSecretElement(msg, "KeyData", keyData, bytes);
    PhCommonEndRequest(msg);
}

void PortalCliAuthBuildUpgradeOtp(CInetMsgOut* msg, const char16_t* code, bool whitelistIp) {
    PhAuthSetRequestPath(msg, PH_AUTH_UPGRADE_SSO_LOGIN);
    PhCommonBeginRequest(msg);
    PhWriteWideText(msg, "Otp", code ? code : u"");
    if (whitelistIp)
        msg->EmptyElement("WhitelistIp");
    PhCommonEndRequest(msg);
}

void PortalCliAuthBuildUpgradePrompt(CInetMsgOut* msg, const PortalCliPromptInput* inputs, unsigned count,
                                     bool whitelistIp) {
    PhAuthSetRequestPath(msg, PH_AUTH_UPGRADE_SSO_LOGIN);
    PhCommonBeginRequest(msg);
    for (unsigned i = 0; i < count; ++i) {
        msg->BeginElement("AuthPromptInput");
        PhWriteGuid(msg, "InputId", inputs[i].inputId);
        PhWriteWideText(msg, "InputValue", inputs[i].value ? inputs[i].value : u"");
        msg->EndElement();
    }
    if (whitelistIp)
        msg->EmptyElement("WhitelistIp");
    PhCommonEndRequest(msg);
}

void PortalCliAuthBuildWaitForSsoAuthz(CInetMsgOut* msg, const char* requestId) {
    PhAuthSetRequestPath(msg, PH_AUTH_WAIT_FOR_SSO_AUTHZ);
    PhCommonBeginRequest(msg);
    PhWriteText(msg, "RequestId", requestId);
    PhCommonEndRequest(msg);
}

void PortalCliAuthBuildCreateSsoAccount(CInetMsgOut* msg, uint32_t userCenter, const char16_t* userName,
                                        int language) {
    // A command of its own, outside the Auth command table.
    msg->SetRequest("CreateSsoAccount", "Auth");
    PhCommonBeginRequest(msg);
    PhWriteUIntAlways(msg, "UserCenter", userCenter);
    PhWriteWideText(msg, "UserName", userName ? userName : u"");
    PortalLanguage(msg, language);
    PhCommonEndRequest(msg);
}

void PortalCliAuthBuildChangeMyPassword(CInetMsgOut* msg, const uint8_t* oldToken, unsigned oldTokenBytes,
                                        uint32_t oldType, const char* loginName, const CPortalSecret& password,
                                        CryptRandomFunc random) {
    TArray<uint8_t> salt, verifier;
    TlsSrpMakeVerifier(&salt, &verifier, TLS_SRP_VERSION_SHA1, loginName, password.Str(), random);
    uint8_t legacy[20];
    LegacyPasswordHash(legacy, loginName, password.Str(), password.Bytes());
    PhAuthSetRequestPath(msg, PH_AUTH_CHANGE_MY_PASSWORD);
    PhCommonBeginRequest(msg);
    PortalSecretElement(msg, "OldPasswordHash", oldToken, oldTokenBytes);
    PhWriteText(msg, "OldPasswordType", PhCommonGetPasswordTypeName(oldType));
    PortalSecretElement(msg, "Salt", salt.Data(), salt.Count());
    PortalSecretElement(msg, "Verifier", verifier.Data(), verifier.Count());
    PhWriteText(msg, "PasswordType", PhCommonGetPasswordTypeName(PH_PASSWORD_SRP2));
    PortalSecretElement(msg, "Vl1PasswordHash", legacy, sizeof legacy);
    PhCommonEndRequest(msg);
    PortalWipe(legacy, sizeof legacy);
    PortalWipe(verifier.Data(), verifier.Count());
}

void PortalCliAuthBuildChangeMyLoginName(CInetMsgOut* msg, const char* oldLoginName, const CPortalSecret& password,
                                         uint32_t passwordType, const char* newLoginName, CryptRandomFunc random) {
    TArray<uint8_t> newHash, oldHash;
    TlsSrpPasswordDigest(&newHash, passwordType, newLoginName, password.Str(), random);
    TlsSrpPasswordDigest(&oldHash, passwordType, oldLoginName, password.Str(), random);
    uint8_t legacy[20];
    LegacyPasswordHash(legacy, newLoginName, password.Str(), password.Bytes());
    const char* type = PhCommonGetPasswordTypeName(passwordType);
    PhAuthSetRequestPath(msg, PH_AUTH_CHANGE_MY_LOGIN_NAME);
    PhCommonBeginRequest(msg);
    PhWriteText(msg, "LoginName", newLoginName);
    PortalSecretElement(msg, "PasswordHash", newHash.Data(), newHash.Count());
    PhWriteText(msg, "PasswordType", type);
    PortalSecretElement(msg, "OldPasswordHash", oldHash.Data(), oldHash.Count());
    PhWriteText(msg, "OldPasswordType", type);
    PortalSecretElement(msg, "Vl1PasswordHash", legacy, sizeof legacy);
    PhCommonEndRequest(msg);
    PortalWipe(legacy, sizeof legacy);
    PortalWipe(newHash.Data(), newHash.Count());
    PortalWipe(oldHash.Data(), oldHash.Count());
}

void PortalCliAuthBuildLogout(CInetMsgOut* msg) {
    PhAuthSetRequestPath(msg, PH_AUTH_LOGOUT_MY_CLIENT);
    PhCommonBeginRequest(msg);
    PhCommonEndRequest(msg);
}

void PortalCliChangeMyLoginName(const char16_t* oldLoginName, const char16_t* password, uint32_t passwordType,
                                const char16_t* newLoginName, IPortalCliResultNotify* result) {
    TString<char> oldName, newName;
    CPortalSecret secret;
    if (!PortalCliAuthUtf8(&oldName, oldLoginName, PORTAL_LOGIN_NAME_CHARS) ||
        !PortalCliAuthUtf8(&newName, newLoginName, PORTAL_LOGIN_NAME_CHARS) ||
        !secret.AssignWide(password, PORTAL_PASSWORD_CHARS)) {
        StsError error(PORTAL_AUTH_ERROR_TOO_LONG);
        error.server = PORTAL_CLI_SERVER;
        error.module = PORTAL_AUTH_MODULE;
        error.line = __LINE__;
        if (result)
            result->OnResult(error);
        return;
    }
    CInetMsgOut msg;
    PortalCliAuthBuildChangeMyLoginName(&msg, oldName.Str(), secret, passwordType, newName.Str(), CryptRandomSecure);
    PortalCliSendTransaction(&msg, PORTAL_CLI_REPLY_PASS_FAIL, result);
}
