// The connect record of an accepted link, read from its first message.

#include "Core/Basics/Str.h"
#include "Services/InetMsg/InetMsg.h"
#include "Services/RapidXml/XParser.h"
#include "Services/StsInetSocket/StsInetSocket.h"
#include "Services/StsLib/StsMain.h"

namespace {

uint32_t ConnectChild(const IXmlNode* parent, const char* name, bool* present = nullptr) {
    const IXmlNode* child = parent->FindChild(name);
    if (present)
        *present = child && child->ValueLength();
    return child ? StrToUnsigned(child->Value(), nullptr, 10) : 0;
}

void ConnectText(char* out, unsigned chars, const char* text) { StrCopy(out, text ? text : "", chars); }

// The framework's program for -1.
int32_t ConnectProgram(uint32_t value) {
    const int32_t program = static_cast<int32_t>(value);
    return program == -1 ? static_cast<int32_t>(StsProgramHashId()) : program;
}

bool ConnectFromXml(CInetMsg* msg, StsConnectRecord* record) {
    const IXmlNode* root = msg->GetXml();
    if (!root || StrCmp(root->Name(), "Connect"))
        return false;
    bool hasConnType = false;
    bool hasProcess = false;
    bool hasProgram = false;
    bool hasBuild = false;
    record->connType = ConnectChild(root, "ConnType", &hasConnType);
    record->process = ConnectChild(root, "Process", &hasProcess);
    record->program = ConnectProgram(ConnectChild(root, "Program", &hasProgram));
    record->build = ConnectChild(root, "Build", &hasBuild);
    record->productType = ConnectChild(root, "ProductType");
    record->appIndex = ConnectChild(root, "AppIndex");
    record->deployment = ConnectChild(root, "Deployment");
    record->epoch = ConnectChild(root, "Epoch");
    record->notifyFlags = ConnectChild(root, "NotifyFlags");
    record->versionFlags = ConnectChild(root, "VersionFlags");
    record->targetProductType = ConnectChild(root, "ConnProductType");
    record->targetAppIndex = ConnectChild(root, "ConnAppIndex");
    record->targetDeployment = ConnectChild(root, "ConnDeployment");
    record->targetEpoch = ConnectChild(root, "ConnEpoch");
    const IXmlNode* name = root->FindChild("ProductName");
    ConnectText(record->productName, sizeof record->productName, name ? name->Value() : nullptr);
    const IXmlNode* target = root->FindChild("ConnProductName");
    ConnectText(record->targetProductName, sizeof record->targetProductName, target ? target->Value() : nullptr);
    const IXmlNode* address = root->FindChild("Address");
    if (!address || !AddressParseA(&record->remoteAddress, address->Value(), 0))
        return false;
    return hasConnType && record->connType && hasProcess && record->process && hasProgram && hasBuild;
}

bool ConnectFromHeader(CInetMsg* msg, const InetHeaderEntry* header, StsConnectRecord* record) {
    const InetHeaderValue* value = header->first;
    const char* leading = msg->GetParam(value, nullptr);
    record->connType = leading ? StrToUnsigned(leading, nullptr, 0) : 0;
    auto number = [&](const char* name) { return static_cast<uint32_t>(msg->GetParamInt(value, name, 0)); };
    record->productType = number("product");
    record->appIndex = number("index");
    record->deployment = number("deployment");
    record->epoch = number("epoch");
    record->notifyFlags = number("notify");
    record->versionFlags = number("version");
    record->process = number("process");
    record->program = ConnectProgram(number("program"));
    record->build = number("build");
    ConnectText(record->productName, sizeof record->productName, msg->GetParam(value, "productName"));
    const char* address = msg->GetParam(value, "address");
    if (!address || !AddressParseA(&record->remoteAddress, address, 0))
        return false;
    return record->connType && record->process && record->build && record->program;
}

}  // namespace

bool StsInetParseConnect(CInetMsg* msg, StsConnectRecord* record) {
    *record = StsConnectRecord();
    if (!msg->IsRequest())
        return false;
    if (!msg->IsHttp() && !StrCmp(msg->GetService(), "Sts") &&
        StsInetInternalNumber(msg->GetCommand()) == STS_INET_MSG_CONNECT)
        return ConnectFromXml(msg, record);
    if (const InetHeaderEntry* header = msg->FindHeader("X-Sts-Connect"); header && header->first)
        return ConnectFromHeader(msg, header, record);
    record->connType = STS_INET_CONNTYPE_HTTP;
    if (const InetHeaderEntry* upgrade = msg->FindHeader(INET_UPGRADE)) {
        for (const InetHeaderValue* value = upgrade->first; value; value = value->next) {
            if (!StrCmpI(value->text, "websocket"))
                record->connType = STS_INET_CONNTYPE_WEBSOCKET;
        }
    }
    return true;
}
