// Arbitrary configuration text through the reader and every STS parser of
// it: "Network.ini" and "StServer.ini" of the server configuration (then
// queried), the settings lookup and the port tuning table.
//
// Input: byte 0 picks the file (bit 0: the servers file) and the encoding
// (bit 1: the rest is UTF-16 little-endian, else UTF-8); the rest is the text.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Core/Collections/Array.h"
#include "Services/CharClass/CharClass.h"
#include "Services/Config/Config.h"
#include "Services/StsLib/StsMain.h"
#include "Services/StsLib/StsPort.h"
#include "Services/StsLib/StsServer.h"

namespace {

void MachineAddresses(TArray<NetAddress>* addresses) { AddressParseA(&addresses->New(), "10.1.2.5", 0); }

void StartIdentity() {
    static const bool started = [] {
        StsAppSetAddressSource(&MachineAddresses);
        StsAppConfigure(1, u"Fuzz", 1, 6, 0, nullptr);
        StsAppSetProductName(u"Fuzz");
        return true;
    }();
    (void)started;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!size || size > (1u << 16))
        return 0;
    StartIdentity();
    const uint8_t mode = data[0];
    TArray<char16_t> text;
    if (mode & 2) {
        std::vector<uint8_t> bytes = {0xFF, 0xFE};
        bytes.insert(bytes.end(), data + 1, data + size);
        TextDecodeToWide(static_cast<unsigned>(bytes.size()), bytes.data(), &text, true);
    } else {
        TextDecodeToWide(static_cast<unsigned>(size - 1), data + 1, &text, true);
    }
    Config* config = ConfigCreate((mode & 1) ? u"StServer.ini" : u"Network.ini", text.Data(), text.Count() - 1);
    StsServerOnConfig(config);
    TArray<StsServerInfo> infos;
    StsServerGetServerInfos(&infos, nullptr, STS_VISIBILITY_ALL | STS_VISIBILITY_WIDEN_STACK, u"Fuzz", 0, 0);
    StsServerGetHash();
    StsSettingGetNumber(config, u"Fuzz", u"Timeout", 0, 0);
    NetAddress local;
    NetAddress target;
    AddressParseA(&target, "10.1.2.9:6112", 0);
    StsServerChooseLocalAddress(&local, target);
    StsAddressInfo info;
    StsServerGetAddressInfo(&info, target);
    StsPortOnConfig(config);
    StsPortSettings settings;
    StsPortGetSettings(&settings, 6112);
    ConfigDestroy(config);
    return 0;
}
