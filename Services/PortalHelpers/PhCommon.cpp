#include "Services/PortalHelpers/PhCommon.h"
#include "Services/PortalHelpers/PhTables.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/StrFormat.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Startup.h"
#include "Services/InetMsg/InetMsgOut.h"
#include "Services/RapidAppData/RapidAppData.h"
#include "Services/RapidXml/XParser.h"
#include "Services/TokenTable/TokenTable.h"

#include <cstring>

namespace {

constexpr TokenTableEntry s_protocolTokens[] = {
    {"Account", PH_PROTOCOL_ACCOUNT},     {"Auth", PH_PROTOCOL_AUTH},
    {"Auth2f", PH_PROTOCOL_AUTH2F},       {"Channel", PH_PROTOCOL_CHANNEL},
    {"Gate", PH_PROTOCOL_GATE},           {"Vara", PH_PROTOCOL_VARA},
    {"DodOrero", PH_PROTOCOL_DODORERO},   {"Group", PH_PROTOCOL_GROUP},
    {"Index", PH_PROTOCOL_INDEX},         {"ItemSearch", PH_PROTOCOL_ITEM_SEARCH},
    {"Ladder", PH_PROTOCOL_LADDER},       {"Leaderboard", PH_PROTOCOL_LEADERBOARD},
    {"Mail", PH_PROTOCOL_MAIL},           {"Presence", PH_PROTOCOL_PRESENCE},
    {"Deda.dud.Wallet", PH_PROTOCOL_WALLET},
};

constexpr TokenTableEntry s_authTokens[] = {
    {"Invalid", PH_AUTH_INVALID},
    {"BanUser", PH_AUTH_BAN_USER},
    {"ChangeLoginName", PH_AUTH_CHANGE_LOGIN_NAME},
    {"ChangeMyLoginName", PH_AUTH_CHANGE_MY_LOGIN_NAME},
    {"ChangeMyPassword", PH_AUTH_CHANGE_MY_PASSWORD},
    {"ChangePassword", PH_AUTH_CHANGE_PASSWORD},
    {"ChangeUserName", PH_AUTH_CHANGE_USER_NAME},
    {"CheckUserName", PH_AUTH_CHECK_USER_NAME},
    {"CreateAccount", PH_AUTH_CREATE_ACCOUNT},
    {"GetHostname", PH_AUTH_GET_HOSTNAME},
    {"GetUserEmail", PH_AUTH_GET_USER_EMAIL},
    {"GetUserInfo", PH_AUTH_GET_USER_INFO},
    {"GrantRole", PH_AUTH_GRANT_ROLE},
    {"LoginFinish", PH_AUTH_LOGIN_FINISH},
    {"LogoutMyClient", PH_AUTH_LOGOUT_MY_CLIENT},
    {"ResendMail", PH_AUTH_RESEND_MAIL},
    {"ResetLoginName", PH_AUTH_RESET_LOGIN_NAME},
    {"ResetPassword", PH_AUTH_RESET_PASSWORD},
    {"Resume", PH_AUTH_RESUME},
    {"RequestVaraToken", PH_AUTH_REQUEST_VARA_TOKEN},
    {"SearchVaraAccounts", PH_AUTH_SEARCH_VARA_ACCOUNTS},
    {"SetRole", PH_AUTH_SET_ROLE},
    {"StartSsoLogin", PH_AUTH_START_SSO_LOGIN},
    {"StartTls", PH_AUTH_START_TLS},
    {"UpgradeSsoLogin", PH_AUTH_UPGRADE_SSO_LOGIN},
    {"WaitForSsoAuthz", PH_AUTH_WAIT_FOR_SSO_AUTHZ},
};

constexpr TokenTableEntry s_accountTokens[] = {
    {"LinkVaraAccount", PH_ACCOUNT_LINK_VARA_ACCOUNT},
    {"ListVaraAccounts", PH_ACCOUNT_LIST_VARA_ACCOUNTS},
    {"ListMyVaraAccounts", PH_ACCOUNT_LIST_MY_VARA_ACCOUNTS},
    {"RemoveVaraAccount", PH_ACCOUNT_REMOVE_VARA_ACCOUNT},
    {"SetUserData", PH_ACCOUNT_SET_USER_DATA},
};

constexpr TokenTableEntry s_passwordTokens[] = {
    {"srp", PH_PASSWORD_SRP},
    {"srp2", PH_PASSWORD_SRP2},
    {"vl1", PH_PASSWORD_VL1},
    {"ssoPasswordToken", PH_PASSWORD_SSO_TOKEN},
};

CTokenTable* s_protocols;
CTokenTable* s_authCommands;
CTokenTable* s_accountCommands;
CTokenTable* s_passwordTypes;

void PhCommonShutdown() {
    MemDelete(s_protocols);
    MemDelete(s_authCommands);
    MemDelete(s_accountCommands);
    MemDelete(s_passwordTypes);
    s_protocols = s_authCommands = s_accountCommands = s_passwordTypes = nullptr;
}

template <unsigned N>
CTokenTable* PhMakeTable(const TokenTableEntry (&entries)[N]) {
    return MemNew<CTokenTable>(MemCategoryGetServices(), N, entries);
}

const CTokenTable& PhTable(const CTokenTable* table) {
    ASSERT(table);
    return *table;
}

// Cuts wide text to maxChars characters and converts it; the UTF-8 buffer
// holds three bytes for every character kept.
void PhWideToUtf8(char* out, unsigned outBytes, const char16_t* wide, unsigned maxChars) {
    out[0] = 0;
    if (wide)
        StrConvertWideToUtf8(out, wide, outBytes, StrLen(wide) < maxChars ? StrLen(wide) : maxChars);
}

// The longest wide text a reader returns, terminator included.
constexpr unsigned PH_WIDE_TEXT_MAX = 130;

// The uppercase GUID text, written digit by digit: requests carry many ids,
// and the general formatter costs more than the rest of a request.
void PhAppendGuid(char* out, unsigned outBytes, const Guid& id) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    if (outBytes < 37) {
        GuidToStr(id, out, outBytes);
        return;
    }
    char* at = out;
    auto put = [&at](uint32_t value, unsigned digits) {
        for (unsigned i = digits; i-- > 0;)
            *at++ = HEX[(value >> (4 * i)) & 0xF];
    };
    put(id.data1, 8);
    *at++ = '-';
    put(id.data2, 4);
    *at++ = '-';
    put(id.data3, 4);
    *at++ = '-';
    put(id.data4[0], 2);
    put(id.data4[1], 2);
    *at++ = '-';
    for (unsigned i = 2; i < 8; ++i)
        put(id.data4[i], 2);
    *at = 0;
}

}  // namespace

bool PhUserRef::IsValid() const { return name[0] != 0 || !GuidIsZero(id); }
void PhUserRef::SetName(const char16_t* wide) { PhWideToUtf8(name, sizeof name, wide, PH_WIDE_USER_NAME_CHARS); }
bool PhGroupRef::IsValid() const { return name[0] != 0 || !GuidIsZero(id); }
void PhGroupRef::SetName(const char16_t* wide) {
    PhWideToUtf8(name, sizeof name, wide, PH_WIDE_GROUP_NAME_CHARS);
}
void PhChannelRef::SetName(const char16_t* wide) {
    PhWideToUtf8(name, sizeof name, wide, (PH_CHANNEL_NAME_BYTES - 1) / 3);
}

void PhCommonStartup() {
    if (s_protocols)
        return;
    s_protocols = PhMakeTable(s_protocolTokens);
    s_authCommands = PhMakeTable(s_authTokens);
    s_accountCommands = PhMakeTable(s_accountTokens);
    s_passwordTypes = PhMakeTable(s_passwordTokens);
    StartupRegisterExit(PhCommonShutdown);
    PhTablesStartup();
}

const char* PhCommonGetProtocolName(uint32_t id) {
    const char* name = nullptr;
    return PhTable(s_protocols).FindName(int32_t(id), &name) ? name : "Invalid";
}

uint32_t PhCommonGetProtocolId(const char* name) {
    int32_t id;
    return (name && PhTable(s_protocols).FindId(name, &id)) ? uint32_t(id) : PH_PROTOCOL_UNKNOWN;
}

const CTokenTable& PhAuthCommandTable() { return PhTable(s_authCommands); }
const CTokenTable& PhAccountCommandTable() { return PhTable(s_accountCommands); }

const char* PhCommonGetCommandName(const CTokenTable& commands, uint32_t command) {
    const char* name = nullptr;
    return commands.FindName(int32_t(command), &name) ? name : "Invalid";
}

void PhCommonSetRequestPath(CInetMsgOut* msg, uint32_t protocol, const CTokenTable& commands, uint32_t command) {
    PhCommonSetRequestPathNamed(msg, PhCommonGetProtocolName(protocol), commands, command);
}

void PhCommonSetRequestPathNamed(CInetMsgOut* msg, const char* protocol, const CTokenTable& commands,
                                 uint32_t command) {
    ASSERT(msg && protocol);
    msg->SetRequest(PhCommonGetCommandName(commands, command), protocol);
}

void PhAuthSetRequestPath(CInetMsgOut* msg, uint32_t command) {
    PhCommonSetRequestPath(msg, PH_PROTOCOL_AUTH, PhAuthCommandTable(), command);
}

const char* PhCommonGetPasswordTypeName(uint32_t type) {
    const char* name = nullptr;
    return PhTable(s_passwordTypes).FindName(int32_t(type), &name) ? name : "Invalid";
}

uint32_t PhCommonGetPasswordTypeId(const char* name) {
    int32_t id;
    return (name && PhTable(s_passwordTypes).FindId(name, &id)) ? uint32_t(id) : PH_PASSWORD_UNKNOWN;
}

void PhCommonBeginRequest(CInetMsgOut* msg) { msg->BeginElement("Request"); }

void PhCommonEndRequest(CInetMsgOut* msg) {
    msg->EndElement();
    msg->EndHead();
}

void PhCommonGuidText(const Guid& id, char* out, unsigned outBytes) { PhAppendGuid(out, outBytes, id); }

void PhCommonMakeUserRef(const PhUserRef& ref, char* out, unsigned outBytes) {
    ASSERTMSG(ref.IsValid(), "userRef.IsValid()");
    char id[40];
    PhAppendGuid(id, sizeof id, ref.id);
    if (!GuidIsZero(ref.id))
        StrPrintf(out, outBytes, ref.name[0] ? "$%s;%s" : "$%s", id, ref.name);
    else
        StrPrintf(out, outBytes, "@%s", ref.name);
}

void PhCommonMakeGroupRef(const PhGroupRef& ref, char* out, unsigned outBytes) {
    ASSERTMSG(ref.IsValid(), "groupRef.IsValid()");
    if (ref.name[0]) {
        StrPrintf(out, outBytes, "@%s", ref.name);
        return;
    }
    char id[40];
    PhAppendGuid(id, sizeof id, ref.id);
    StrPrintf(out, outBytes, "$%s", id);
}

void PhCommonMakeChannelRef(const PhChannelRef& ref, char* out, unsigned outBytes) {
    ASSERTMSG(ref.IsValid(), "channelRef.IsValid()");
    if (ref.name[0]) {
        // A name that fits is copied as it is; the formatter cuts one that
        // does not.
        const size_t length = strlen(ref.name);
        const bool prefix = !memchr(ref.name, '$', length);
        if (outBytes && length + prefix < outBytes) {
            if (prefix)
                out[0] = '$';
            memcpy(out + prefix, ref.name, length + 1);
            return;
        }
        StrPrintf(out, outBytes, prefix ? "$%s" : "%s", ref.name);
        return;
    }
    char user[PH_REF_BYTES];
    PhCommonMakeUserRef(ref.user, user, sizeof user);
    StrPrintf(out, outBytes, "@user:%s", user);
}

void PhCommonWriteUserTarget(CInetMsgOut* msg, const PhUserRef& ref) {
    char text[PH_REF_BYTES];
    PhCommonMakeUserRef(ref, text, sizeof text);
    msg->AddHeaderByLetter('t', text);
}

void PhCommonWriteSender(CInetMsgOut* msg, const PhUserRef& ref) {
    ASSERTMSG(msg, "out");
    char text[PH_REF_BYTES];
    PhCommonMakeUserRef(ref, text, sizeof text);
    msg->AddHeaderByLetter('f', text);
}

void PhCommonWriteGuidTarget(CInetMsgOut* msg, const Guid& id) {
    char text[40];
    text[0] = '$';
    PhAppendGuid(text + 1, sizeof text - 1, id);
    msg->AddHeaderByLetter('t', text);
}

void PhCommonWriteChannelTarget(CInetMsgOut* msg, const PhChannelRef& ref) {
    if (!ref.IsValid())
        return;
    char text[PH_REF_BYTES];
    PhCommonMakeChannelRef(ref, text, sizeof text);
    msg->AddHeaderByLetter('t', text);
}

void PhCommonWriteGroupTarget(CInetMsgOut* msg, const PhGroupRef& ref) {
    if (!ref.IsValid())
        return;
    char text[PH_REF_BYTES];
    PhCommonMakeGroupRef(ref, text, sizeof text);
    msg->AddHeaderByLetter('t', text);
}

void PhCommonWriteTarget(CInetMsgOut* msg, const char* text) { msg->AddHeaderByLetter('t', text); }

void PhWriteTextOpt(CInetMsgOut* msg, const char* name, const char* value) {
    if (value && value[0])
        msg->Element(name, value);
}

void PhWriteTextIfSet(CInetMsgOut* msg, const char* name, const char* value) {
    if (value)
        msg->Element(name, value);
}

void PhWriteText(CInetMsgOut* msg, const char* name, const char* value) {
    ASSERTMSG(value != nullptr, "value != NULL");
    msg->Element(name, value);
}

void PhWriteWideTextOpt(CInetMsgOut* msg, const char* name, const char16_t* value) {
    if (value && value[0])
        msg->ElementWide(name, value);
}

void PhWriteWideText(CInetMsgOut* msg, const char* name, const char16_t* value) {
    ASSERTMSG(value != nullptr, "value != NULL");
    msg->ElementWide(name, value);
}

void PhWriteGuidOpt(CInetMsgOut* msg, const char* name, const Guid& value) {
    if (!GuidIsZero(value))
        PhWriteGuid(msg, name, value);
}

void PhWriteGuid(CInetMsgOut* msg, const char* name, const Guid& value) {
    ASSERTMSG(!GuidIsZero(value), "!value.IsZero()");
    char text[40];
    PhAppendGuid(text, sizeof text, value);
    msg->Element(name, text);
}

void PhWriteUIntOpt(CInetMsgOut* msg, const char* name, uint32_t value) {
    if (value)
        PhWriteUIntAlways(msg, name, value);
}

void PhWriteUInt(CInetMsgOut* msg, const char* name, uint32_t value) {
    ASSERTMSG(value != 0, "value != 0");
    PhWriteUIntAlways(msg, name, value);
}

void PhWriteUIntAlways(CInetMsgOut* msg, const char* name, uint32_t value) { msg->ElementInt64(name, value); }

void PhWriteUInt64(CInetMsgOut* msg, const char* name, uint64_t value) {
    char text[24];
    StrPrintf(text, sizeof text, "%llu", static_cast<unsigned long long>(value));
    msg->Element(name, text);
}

void PhWriteFlag(CInetMsgOut* msg, const char* name, uint32_t mask, uint32_t bit) {
    if (mask & bit)
        msg->EmptyElement(name);
}

void PhWriteFlags(CInetMsgOut* msg, uint32_t mask, const PhFlagName* names, unsigned count) {
    for (unsigned i = 0; i < count; ++i)
        PhWriteFlag(msg, names[i].name, mask, names[i].bit);
}

void PhWriteAttrOpt(CInetMsgOut* msg, const char* name, const char* value) {
    if (value && value[0])
        msg->Attribute(name, value);
}

void PhWriteAttr(CInetMsgOut* msg, const char* name, const char* value) {
    ASSERTMSG(value != nullptr, "value != NULL");
    msg->Attribute(name, value);
}

void PhWriteAppData(CInetMsgOut* msg, const IXmlNode* element) {
    if (!element)
        return;
    const bool wrap = StrCmpI(element->Name(), "AppData") != 0;
    if (wrap)
        msg->BeginElement("AppData");
    msg->WriteNode(element);
    if (wrap)
        msg->EndElement();
}

void PhCommonMakeScope(uint32_t number, TString<char>* out) {
    ASSERTMSG(out, "out");
    if (number)
        out->Printf("%s.%u", RAD_GAME_CODE, number);
    else
        out->Assign(RAD_GAME_CODE);
}

uint32_t PhReadDataCenter(const IXmlNode* element) { return XmlChildUnsigned(element, "DataCenter", 0); }
uint32_t PhReadJoinTime(const IXmlNode* element) { return XmlChildUnsigned(element, "JoinTime", 0); }

Guid PhReadGuidChild(const IXmlNode* element, const char* child) {
    Guid id = {};
    const char* text = XmlChildText(element, child, nullptr);
    if (text)
        GuidFromStr(text, &id);
    return id;
}

Guid PhReadUserId(const IXmlNode* element) { return PhReadGuidChild(element, "UserId"); }

const char16_t* PhReadWideChild(const IXmlNode* element, const char* child, unsigned maxChars,
                                TString<char16_t>* pool) {
    if (!pool)
        return nullptr;
    ASSERT(maxChars < PH_WIDE_TEXT_MAX);
    char16_t wide[PH_WIDE_TEXT_MAX];
    StrConvertUtf8ToWide(wide, XmlChildText(element, child, ""), maxChars + 1);
    pool->Assign(wide);
    return pool->Str();
}

const char16_t* PhReadText(const IXmlNode* element, TString<char16_t>* pool) {
    return PhReadWideChild(element, "Text", PH_WIDE_USER_NAME_CHARS, pool);
}

const char16_t* PhReadUserName(const IXmlNode* element, TString<char16_t>* pool) {
    return PhReadWideChild(element, "UserName", PH_WIDE_USER_NAME_CHARS, pool);
}

void PhReadFlag(const IXmlNode* element, const char* child, uint8_t* flags, uint8_t bit) {
    if (XmlChild(element, child))
        *flags = uint8_t(*flags | bit);
    else
        *flags = uint8_t(*flags & ~bit);
}

void PhReadFlag(const IXmlNode* element, const char* child, uint16_t* flags, uint16_t bit) {
    if (XmlChild(element, child))
        *flags = uint16_t(*flags | bit);
    else
        *flags = uint16_t(*flags & ~bit);
}

uint32_t PhReadFlags(const IXmlNode* element, const PhFlagName* names, unsigned count) {
    uint32_t bits = 0;
    for (unsigned i = 0; i < count; ++i)
        if (XmlChild(element, names[i].name))
            bits |= names[i].bit;
    return bits;
}
