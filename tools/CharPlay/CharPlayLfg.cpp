// The group-finding steps of vl2-charplay.
#include "tools/CharPlay/CharPlayLfg.h"

#include <cstdarg>
#include <cstdio>

#include "Vara/Lfg/Cli/LfgCliContext.h"
#include "Vara/Net/NetCli.h"
#include "tools/CharPlay/CharPlayGuild.h"
#include "tools/CharPlay/CharPlayPortal.h"
#include "tools/CharPlay/CharPlayPrint.h"

namespace {

using namespace LfgClient;

// The player's party channel.
constexpr char PARTY_ID[] = "0000D001-0000-0000-0000-00000000D001";
// Used both for the member in listing 7 and for the blocked contact in Watch(). The two must stay
// the same text, or that member would no longer be the blocked user.
constexpr char BLOCKED_ID[] = "00000050-0000-0000-0000-000000000050";

__attribute__((format(printf, 1, 2))) void Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CharPlayVPrint("lfg", format, args);
    va_end(args);
}

// Users by kind and number: friends (F), guild mates (G), strangers (S).
std::string UserId(char kind, unsigned n) {
    // The result is 36 characters plus the terminator as long as n fits three hex digits (up to
    // 4095). Kind G with n = 5 gives 0000A005-0000-0000-0000-000000000005; a kind other than F or
    // G gets E.
    char text[40];
    std::snprintf(text, sizeof text, "0000%c%03X-0000-0000-0000-000000000%03X", kind == 'F' ? 'F' : kind == 'G' ? 'A' : 'E',
                  n, n);
    return text;
}
// The number is decimal here but hexadecimal in UserId: friend 12 is named F12, while the id
// carries 00C.
std::string UserName(char kind, unsigned n) { return std::string(1, kind) + std::to_string(n); }

std::string ChannelName(unsigned n) {
    char text[16];
    // Pads to two digits, so 7 becomes party-07 and 12 becomes party-12. ListingXml and
    // FindListingNumbered both take the name from here, which is how a listing sent is found
    // again.
    std::snprintf(text, sizeof text, "party-%02u", n);
    return text;
}

// The cached listing of channel party-n, or null.
const CLfgGroupData* FindListingNumbered(CContext* lfg, unsigned n) {
    const std::string channel = ChannelName(n);
    // Widening character by character is enough because the channel name is plain ASCII.
    const std::u16string wide(channel.begin(), channel.end());
    return lfg->FindListing(wide.c_str());
}

// Listing n: every third recruits friends, the next guild mates, the next
// strangers; one to three members; a description on every other one, a
// world of its own on every fourth; listing 7 has the blocked user in it.
std::string ListingXml(unsigned n, unsigned reasonIndex) {
    const char kinds[] = {'F', 'G', 'S'};
    const char kind = kinds[n % 3];
    // Division comes before the remainder, so the size changes after every three listings: n = 7
    // gives 1 + (7 / 3) % 3 = 3 members, and n = 10 gives 1 + 3 % 3 = 1.
    const unsigned members = 1 + n / 3 % 3;
    std::string mi;
    for (unsigned m = 0; m < members; ++m) {
        // Only the last member of listing 7 is replaced: its members are G28, G29 and the blocked
        // user.
        const bool blocked = n == 7 && m == members - 1;
        // Each member adds three fields, id, name and a number counting from 1, each closed by a
        // semicolon. Numbering users from n * 4 keeps listings apart, since none has more than
        // three members: listing 3 uses 12 and 13, listing 4 starts at 16.
        mi += (blocked ? std::string(BLOCKED_ID) : UserId(kind, n * 4 + m)) + ";" +
              (blocked ? std::string("Blocked") : UserName(kind, n * 4 + m)) + ";" + std::to_string(1 + m) + ";";
    }
    char guid[40];
    std::snprintf(guid, sizeof guid, "0000C%03u-0000-0000-0000-000000000000", n);
    // Odd listings carry an id and a text joined by a semicolon, such as
    // "0000C007-0000-0000-0000-000000000000;Listing 7". Even ones send an empty DSC element.
    const std::string description = n % 2 ? std::string(guid) + ";Listing " + std::to_string(n) : "";
    // The world is the account's own unless n is a multiple of 4, so listings 4 and 8 print as
    // "other" in PrintListing. CrCnt repeats the number of members written into MI and has to
    // agree with it.
    return "<Channel><Name>" + ChannelName(n) + "</Name><AppData><LFG-ON>" + std::to_string(reasonIndex) +
           "</LFG-ON><DSC>" + description + "</DSC><LNG>1</LNG><MI>" + mi + "</MI><WID>" +
           std::to_string(n % 4 ? NetVaraClientAccountGetCurrentWorldId() : 4242) + "</WID><CrCnt>" +
           std::to_string(members) + "</CrCnt><MxCnt>5</MxCnt></AppData></Channel>";
}

// The player's own party as a listing: its channel name is PARTY_ID, the same id the party events
// use, and the player is its single member.
std::string OwnPartyXml() {
    return std::string("<Channel><Name>") + PARTY_ID + "</Name><AppData><LFG-ON>0</LFG-ON><DSC></DSC><MI>" +
           CHARPLAY_PLAYER_ID + ";Hero;1;</MI><WID>" + std::to_string(NetVaraClientAccountGetCurrentWorldId()) +
           "</WID><CrCnt>1</CrCnt><MxCnt>5</MxCnt></AppData></Channel>";
}

std::string Listing(const std::string& channels, bool newBeginning) {
    // The reply names the reason being searched at the moment it is built, so "lfg-search" should
    // come before the steps that send listings. "lfg-index" marks its reply as a new beginning;
    // "lfg-move" sends its own without that mark.
    const int index = LfgConstGetReasonIndex(LfgClientContext()->GetSearchReason());
    return "<Reply><Query>" + std::to_string(index) + "</Query>" + (newBeginning ? "<NewBeginning/>" : "") +
           "<Objects>" + channels + "</Objects></Reply>";
}

class CPrinter final : public ILfgContextNotify {
public:
    void OnListingsChanged() override { Print("listings changed: %u cached", LfgClientContext()->ListingCount()); }
    void OnOwnReasonChanged() override {
        Print("own reason %d", LfgConstGetReasonIndex(LfgClientContext()->GetOwnReason()));
    }
    // True from the first "lfg-" step until CharPlayLfgStop. It makes Watch() run its setup once
    // and lets the stop do nothing when no such step was called.
    bool m_watching = false;
};

CPrinter s_printer;

void PrintListing(int slot, const CLfgGroupData& listing) {
    // The narrowed name and description are temporaries that last until Print returns, including
    // the quoted one built inside the conditional, so passing their c_str() is valid.
    Print("%2d: %s, %u members (%u friends, %u guild mates), world %s, %s%s", slot,
          CharPlayNarrow(listing.GetGroupName().Str()).c_str(), listing.GetMemberCount(),
          listing.CountMembersRelationAtLeast4(), listing.CountMembersRelation2(),
          listing.GetWorldId() == NetVaraClientAccountGetCurrentWorldId() ? "ours" : "other",
          listing.GetDescription().IsEmpty() ? "no description" : ("'" + CharPlayNarrow(listing.GetDescription().Str()) + "'").c_str(),
          listing.IsOpen() ? "" : ", closed");
}

// The panels' pass over the page: every listing the default filter shows.
void PrintPage() {
    CContext* lfg = LfgClientContext();
    LfgFilter filter;
    CContext::InitFilter(&filter, u"", lfg->GetSearchReason());
    int position = 0;
    unsigned shown = 0;
    // Each call moves position past the listing it returns, so the slot just shown is position -
    // 1. A null result ends the page.
    while (const CLfgGroupData* listing = lfg->EnumerateListings(&position, lfg->GetDefaultFilter(), filter)) {
        PrintListing(position - 1, *listing);
        ++shown;
    }
    // Asks once more from where the loop ended, to show whether a finished enumeration stays
    // finished. ListingCount() counts the whole cache, so it can exceed the number shown.
    Print("page: %u shown of %u cached; again: %s", shown, lfg->ListingCount(),
          lfg->EnumerateListings(&position, lfg->GetDefaultFilter(), filter) ? "more" : "nothing");
}

// Setup shared by every "lfg-" step. It runs on the first one and returns at once on later ones.
void Watch() {
    CContext* lfg = LfgClientContext();
    if (s_printer.m_watching)
        return;
    s_printer.m_watching = true;
    // Added before Initialize(), so that anything reported during initialisation is already
    // printed.
    lfg->AddNotify(&s_printer);
    lfg->Initialize();
    // The lambda captures nothing and so depends on no local of this function. The hook stays set
    // until CharPlayLfgStop clears it.
    CContext::SetOpenDialogHook([](const LfgReasonRecord* reason) {
        Print("dialog 27 (%u) for reason %d", LFG_DIALOG_ARGUMENT, LfgConstGetReasonIndex(reason));
    });
    // The player's portal user: the friends of every listing that recruits
    // them, and a blocked user.
    std::string contacts;
    // Steps through the listings with n % 3 == 0 below 60 and adds three users for each, the
    // largest listing size, using the same n * 4 + m as ListingXml. Listing 3 therefore finds F12
    // to F14 among the contacts. Members of friend listings from 60 on are not contacts.
    for (unsigned n = 0; n < 60; n += 3)
        for (unsigned m = 0; m < 3; ++m)
            contacts += "<User><UserId>" + UserId('F', n * 4 + m) + "</UserId><UserName>" + UserName('F', n * 4 + m) +
                        "</UserName><Relation><Follow/><Follower/></Relation></User>";
    // This contact has only the Block relation, without the follow pair that the friends carry.
    contacts += std::string("<User><UserId>") + BLOCKED_ID +
                "</UserId><UserName>Blocked</UserName><Relation><Block/></Relation></User>";
    CharPlayPortalUser(std::string("<Reply><UserId>") + CHARPLAY_PLAYER_ID +
                       "</UserId><UserName>Hero</UserName><Status>online</Status><Contacts>" + contacts +
                       "</Contacts></Reply>");
}

}  // namespace

void CharPlayLfgStartup() { CLfgContextSlot::Register(); }

void CharPlayLfgMessages() {
    LfgSetServices(LfgPortalServices());
    LfgSetPortal(LfgPortalModel());
    RegisterMessages();
}

// Claims every name that starts with "lfg-": an unknown one, or one with the wrong argument count,
// returns true with *ok false. Watch() runs before the name is examined, so even such a step sets
// up the printer and the contacts. Steps that check no count ignore extra arguments.
bool CharPlayLfgCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    if (name.rfind("lfg-", 0) != 0)
        return false;
    *ok = true;
    Watch();
    CContext* lfg = LfgClientContext();
    if (name == "lfg-guild-mates") {
        // The guild's members: the guild mates of every listing that recruits them.
        std::string members;
        // The counterpart of the friends in Watch(), for listings with k % 3 == 1. Listing 1 gives
        // G4 to G6, the same ids ListingXml writes. Until this step has run, the tool has not sent
        // these users as guild members.
        for (unsigned k = 1; k < 60; k += 3)
            for (unsigned m = 0; m < 3; ++m)
                members += "<User><UserId>" + UserId('G', k * 4 + m) + "</UserId><UserName>" + UserName('G', k * 4 + m) +
                           "</UserName><UserRole>member</UserRole></User>";
        CharPlayGuildEvent("<Members>" + members + "</Members>");
    } else if (name == "lfg-search" && n.size() == 1) {
        lfg->SetSearchReason(LfgConstGetReasonByIndex(n[0]));
        *ok = lfg->GetSearchReason() != nullptr;
        Print("searching reason %d", LfgConstGetReasonIndex(lfg->GetSearchReason()));
    } else if (name == "lfg-advertise" && n.size() == 1) {
        // The group is listed before its description and language are set; each answer is printed,
        // and a refusal does not fail the step.
        lfg->ListOwnGroup(LfgConstGetReasonByIndex(n[0]));
        Print("description %s", lfg->SetOwnDescription(u"LF healer") ? "taken" : "refused");
        // Exactly LFG_GROUP_DESCRIPTION_MAX_CHARS characters, so the printed answer shows how the
        // limit itself is treated.
        const std::u16string tooLong(LFG_GROUP_DESCRIPTION_MAX_CHARS, u'x');
        Print("description of %u characters %s", LFG_GROUP_DESCRIPTION_MAX_CHARS,
              lfg->SetOwnDescription(tooLong.c_str()) ? "taken" : "refused");
        Print("language 2 %s", lfg->SetOwnLanguage(2) ? "taken" : "refused");
    } else if (name == "lfg-party") {
        // Puts the player into the party channel as admin. "lfg-party-left" sends the same event
        // with the role "none", which is how the player leaves it.
        CharPlayPortalChannel(std::string("<Event><Channel>") + PARTY_ID +
                              "</Channel><Type>vl2:Party.Ui?</Type><Members><User><UserId>" + CHARPLAY_PLAYER_ID +
                              "</UserId><UserName>Hero</UserName><Role>admin</Role></User></Members></Event>");
    } else if (name == "lfg-party-listed" && n.size() == 1) {
        // The game server lists the party under the reason: its app data says so.
        CharPlayPortalChannel(std::string("<Event><Channel>") + PARTY_ID +
                              "</Channel><Type>vl2:Party.Ui?</Type><AppData><LFG-ON scope='vl2cn'>" +
                              std::to_string(n[0]) + "</LFG-ON></AppData></Event>");
        Print("own group channel %s", lfg->HasOwnGroupChannel() ? "present" : "absent");
    } else if (name == "lfg-party-left") {
        CharPlayPortalChannel(std::string("<Event><Channel>") + PARTY_ID +
                              "</Channel><Type>vl2:Party.Ui?</Type><Members><User><UserId>" + CHARPLAY_PLAYER_ID +
                              "</UserId><UserName>Hero</UserName><Role>none</Role></User></Members></Event>");
        Print("own group channel %s", lfg->HasOwnGroupChannel() ? "present" : "absent");
    } else if (name == "lfg-index" && n.size() == 1) {
        // The own party first, then listings 1 to n - 1.
        std::string channels = OwnPartyXml();
        // The count includes the own party: n = 5 sends it with listings 1 to 4, while 0 and 1
        // send the party alone.
        for (unsigned i = 1; i < n[0]; ++i)
            channels += ListingXml(i, 0);
        CharPlayPortalListing(Listing(channels, true));
        Print("%u cached", lfg->ListingCount());
    } else if (name == "lfg-advance") {
        // Goes a tenth of a second past the refresh delay, so one step is enough for the delay to
        // run out.
        lfg->Advance(LFG_REFRESH_DELAY_SECONDS + 0.1f);
    } else if (name == "lfg-page") {
        PrintPage();
    } else if (name == "lfg-move" && n.size() == 2) {
        // Listings n[0] (shown) and n[1] (not reached) move to reason 1.
        CharPlayPortalListing(Listing(ListingXml(n[0], 1) + ListingXml(n[1], 1), false));
        // Shows what became of both listings: no longer cached, still open, or kept but closed.
        for (uint32_t k : n) {
            const CLfgGroupData* listing = FindListingNumbered(lfg, k);
            Print("%s %s", ChannelName(k).c_str(), !listing ? "removed" : listing->IsOpen() ? "open" : "closed");
        }
    } else if (name == "lfg-join" && n.size() == 1) {
        // Only a cached listing can be joined. An unknown number fails the step and no request is
        // made.
        const CLfgGroupData* listing = FindListingNumbered(lfg, n[0]);
        *ok = listing != nullptr;
        if (listing) {
            lfg->JoinListing(*listing);
            Print("joined %s; next request in %u ms", ChannelName(n[0]).c_str(), lfg->GetRequestWaitMs());
        }
    } else if (name == "lfg-withdraw") {
        lfg->UnlistOwnGroup();
    } else if (name == "lfg-available") {
        Print("server availability %u, group finding %s", lfg->GetServerAvailability(),
              lfg->IsAvailable() ? "available" : "not yet available");
    } else {
        *ok = false;
    }
    return true;
}

// Undoes Watch() and is harmless when no "lfg-" step ran.
void CharPlayLfgStop() {
    if (!s_printer.m_watching)
        return;
    CContext* lfg = LfgClientContext();
    // The printer leaves first, so clearing the search and the listings below prints no further
    // change lines.
    lfg->RemoveNotify(&s_printer);
    lfg->ClearSearch();
    lfg->ResetListings();
    lfg->Shutdown();
    // Clears the hook set in Watch(), so no dialog line is printed after the stop. With m_watching
    // false again, a later "lfg-" step would repeat the whole setup.
    CContext::SetOpenDialogHook(nullptr);
    s_printer.m_watching = false;
}
