// The contact list's text filter over any text: a friends list of three
// contacts (one with a note, one whose name the input gives, one without a
// user record's name) filtered by the input's text. No assertion fires;
// each row is shown exactly when its contact matches; spaces added before,
// after and between the words change no answer; a match of the whole text
// is a match of each of its words.
//
// Input: the first bytes up to a zero are the second contact's name
// (letters only, at most 20), the rest is the filter text as 16-bit units.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Services/RapidXml/XParser.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/PlEvent.h"
#include "Vara/Portal/PlObject.h"
#include "Vara/Portal/Portal.h"
#include "Vara/Ui/Controls/CtlGridView.h"
#include "Vara/Ui/Widgets/Contacts/CntList.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/Vara/Ui/UiFuzzSupport.h"

namespace {

const char* const IDS[4] = {"C0000000-0000-0000-0000-000000000001", "70000000-0000-0000-0000-000000000001",
                            "70000000-0000-0000-0000-000000000002", "70000000-0000-0000-0000-000000000003"};

Guid Id(unsigned index) {
    Guid guid{};
    GuidFromStr(IDS[index], &guid);
    return guid;
}

void Apply(void* user, uint32_t kind, const void* arg, uint32_t argBytes, const uint8_t* bytes, uint32_t count) {
    TArray<uint8_t> payload;
    PlEventMakePayload(arg, argBytes, bytes, count, &payload);
    static_cast<PortalClient::CContext*>(user)->OnPortalNetEvent(kind, payload.Data(), payload.Count());
}

void Contacts(PortalClient::CContext* portal, const std::string& name) {
    std::string xml = std::string("<Event><UserId>") + IDS[0] + "</UserId><UserName>Hero</UserName><Status>online"
                      "</Status><Contacts><User><UserId>" + IDS[1] + "</UserId><UserName>Ilse.4821</UserName>"
                      "<Relation><Follow/></Relation><Nickname>old guild ranger</Nickname></User><User><UserId>" +
                      IDS[2] + "</UserId><UserName>" + name + "</UserName><Relation><Follow/><Follower/></Relation>"
                      "</User><User><UserId>" + IDS[3] + "</UserId><Relation><Follow/></Relation></User>"
                      "</Contacts></Event>";
    XParser parser(1 << 16, 1 << 16);
    TArray<uint8_t> buffer;
    PlEventPackUser(parser.Parse(xml.data()), &buffer, 0, 0, &Apply, portal);
}

bool Matches(const PortalClient::CContact& contact, const std::u16string& text) {
    return Ui::CntListMatchesText(contact, text.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // Two words, one of the note and one of a name.
        seeds.Add(FuzzBytes{'F', 'e', 'n', 'n', 0, 'o', 0, 'l', 0, 'd', 0, ' ', 0, 'I', 0, 'l', 0});
        // Doubled and outer spaces.
        seeds.Add(FuzzBytes{'R', 'o', 'o', 'k', 0, ' ', 0, ' ', 0, 'r', 0, ' ', 0, ' ', 0});
        // A private-use unit and a lone surrogate.
        seeds.Add(FuzzBytes{'A', 0, 0x01, 0xE0, 0x00, 0xD8, ' ', 0});
    });
    PortalModelStartup();
    PortalClientContextStartup();
    PortalClient::ContextHooks hooks;
    hooks.clientUserId = [] { return Id(0); };
    PortalClientSetContextHooks(hooks);
    UiFuzzStartup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PortalClient::CContext* portal = PortalClientContextGet();
    if (!portal)
        __builtin_trap();
    portal->Reset();
    size_t at = 0;
    std::string name;
    for (; at < size && data[at]; ++at)
        if (name.size() < 20 && ((data[at] | 0x20) >= 'a' && (data[at] | 0x20) <= 'z'))
            name += static_cast<char>(data[at]);
    ++at;
    if (name.empty())
        name = "Fenn";
    std::u16string text;
    for (; at + 1 < size && text.size() < 300; at += 2)
        if (const char16_t unit = static_cast<char16_t>(data[at] | data[at + 1] << 8))
            text += unit;
    const uint32_t parent = UiFuzzBegin();
    Contacts(portal, name);
    portal->ResolveClientObjects();
    const uint32_t list = FrameCreate(parent, 0, 1, Ui::CntListProc, nullptr);
    Ui::CntListSetTextFilter(list, text.c_str());
    // The words, and the text spread out with spaces.
    std::vector<std::u16string> words;
    std::u16string spread = u"  ";
    for (size_t i = 0; i < text.size();) {
        while (i < text.size() && text[i] == u' ')
            ++i;
        size_t end = i;
        while (end < text.size() && text[end] != u' ')
            ++end;
        if (end > i) {
            words.push_back(text.substr(i, end - i));
            spread += words.back() + u"   ";
        }
        i = end;
    }
    const CtlGridView* grid = CtlGridViewGet(FrameGetChild(list, Ui::CNT_LIST_CHILD_GRID));
    for (unsigned who = 1; who < 4; ++who) {
        const PortalClient::CContact* contact = portal->FindContact(Id(who));
        const uint32_t row = Ui::CntListFindRow(list, Id(who));
        if (!contact || !grid || row == CTL_GRID_VIEW_NO_ROW)
            __builtin_trap();
        const bool match = Matches(*contact, text);
        if (FrameIsShown(grid->GetRowBackground(row) ? FrameGetParent(grid->GetRowBackground(row)) : 0) != match)
            __builtin_trap();
        if (Matches(*contact, spread) != match)
            __builtin_trap();
        if (match)
            for (const std::u16string& word : words)
                if (!Matches(*contact, word))
                    __builtin_trap();
    }
    FrameDestroy(list);
    UiFuzzEnd();
    return 0;
}
