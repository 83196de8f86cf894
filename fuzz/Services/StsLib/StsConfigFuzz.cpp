// Arbitrary configuration text through the reader and every STS parser of
// it: "Network.ini" and "StServer.ini" of the server configuration (then
// queried), the settings lookup and the port tuning table.
//
// Input: byte 0 picks the file (bit 0: the servers file) and the encoding
// (bit 1: the rest is UTF-16 little-endian, else UTF-8); the rest is the text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Core/Collections/Array.h"
#include "Services/CharClass/CharClass.h"
#include "Services/Config/Config.h"
#include "Services/StsLib/StsMain.h"
#include "Services/StsLib/StsPort.h"
#include "Services/StsLib/StsServer.h"
#include "fuzz/FuzzSeeds.h"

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

// The two files as an operator writes them (the project reads them and
// writes neither): the sections, keys and value lists the parsers take, a
// few lines of each kind, settings of every section form.
constexpr char NETWORK_TEXT[] =
    "; datacenters and the networks of their addresses\r\n"
    "[Datacenters]\r\n"
    "center = East, 1\r\n"
    "center = West, 2\r\n"
    "[Addresses]\r\n"
    "Addr = East, lan, 10.1.2.*\r\n"
    "Addr = East, dmz, 10.1.3.5-9, 20 - 29\r\n"
    "Addr = West, wan, 10.9.9.*, [fe80::1]\r\n"
    "[Network.*]\r\n"
    "Timeout = 10\r\n"
    "[Network.East]\r\n"
    "Timeout.Fuzz = 30\r\n";
constexpr char SERVERS_TEXT[] =
    "[Rights]\n"
    "Right = Server, lan, East\n"
    "Right = Basic, wan\n"
    "[Systems]\n"
    "Addr = 10.1.2.5, Game Auth, 1, a\n"
    "Addr = 10.1.2.6 10.1.2.7, Auth, 2\n"
    "Addr = *, Far, 0, \"d\"\n"
    "Host = auth.example, Auth, s\n"
    "[Systems.Game]\n"
    "Fuzz = 6112, 1, self\n"
    "[Systems.Auth]\n"
    "Auth = 7000 7001, 0, main\n"
    "[Systems.Far]\n"
    "Far = 7100, 0, far\n"
    "[Tcpip]\n"
    "Address = 10.1.2.9, 10.1.2.5:6112 1 6 0 0\n"
    "Port = 6112, 65536, 65536, 1, 32768, 32768, 0\n"
    "Port = 0x1F90, 16384, 1048576, 0\n"
    "[Network.*.lan]\n"
    "Timeout.Override = 5   ; a comment\n"
    "[Network.East.lan]\n"
    "Timeout.Fuzz.1 = 7\n";

FuzzBytes Seed(uint8_t mode, const char* text) {
    const std::string narrow(text);
    return FuzzJoin({mode}, mode & 2 ? FuzzWide(std::u16string(narrow.begin(), narrow.end())) : FuzzText(narrow));
}

}  // namespace

// Seeds: each file in UTF-8 and in UTF-16.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        for (const uint8_t mode : {0, 1, 2, 3})
            seeds.Add(Seed(mode, mode & 1 ? SERVERS_TEXT : NETWORK_TEXT));
    });
    return 0;
}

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
