#include "Vara/Portal/PlRole.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Records the role requests as the model would send them.
class CRequests final : public IPlRoleRequests {
public:
    uint32_t SendRoleRequest(const Guid&, const char16_t* roleName, const char16_t* newName, uint32_t rank,
                             uint32_t flags) override {
        sent.push_back({std::u16string(roleName), newName ? std::u16string(newName) : u"(keep)", rank, flags});
        return static_cast<uint32_t>(sent.size());
    }
    struct Sent {
        std::u16string role, newName;
        uint32_t rank, flags;
    };
    std::vector<Sent> sent;
};

CPlRole* Make(std::vector<std::unique_ptr<CPlRole>>* roles, const char16_t* name, const void* owner, uint32_t rank,
              uint32_t flags) {
    roles->push_back(std::make_unique<CPlRole>(name, owner, uint32_t(roles->size() + 1)));
    roles->back()->SetRank(rank);
    roles->back()->SetFlags(flags);
    return roles->back().get();
}

TEST(PortalRoles, RanksFlagsAndOwnersDecideWhatARoleMayDo) {
    std::vector<std::unique_ptr<CPlRole>> roles;
    const int guild = 0, other = 0;
    CPlRole* leader = Make(&roles, u"leader", &guild, 1, PORTAL_ROLE_FLAG_ADMIN | PORTAL_ROLE_FLAG_DESIGN);
    CPlRole* officer = Make(&roles, u"officer", &guild, 2, PORTAL_ROLE_FLAG_ADMIN | PORTAL_ROLE_FLAG_PEER_ADMIN);
    CPlRole* officer2 = Make(&roles, u"officer2", &guild, 2, PORTAL_ROLE_FLAG_ADMIN);
    CPlRole* invited = Make(&roles, u"invited", &guild, 5, 0);
    CPlRole* foreign = Make(&roles, u"member", &other, 9, 0);

    EXPECT_TRUE(leader->CanAdminister(*officer));
    EXPECT_FALSE(officer->CanAdminister(*leader));
    EXPECT_TRUE(officer->CanAdminister(*officer2));   // peers, with PeerAdmin
    EXPECT_FALSE(officer2->CanAdminister(*officer));  // peers, without it
    EXPECT_FALSE(leader->CanAdminister(*foreign));    // another group
    EXPECT_TRUE(leader->CanDesign(*leader));          // the top rank designs its own
    EXPECT_FALSE(officer->CanDesign(*invited));       // no Design flag

    EXPECT_TRUE(leader->IsMemberRole());
    EXPECT_FALSE(leader->IsOrdinaryMemberRole());
    EXPECT_TRUE(officer->IsOrdinaryMemberRole());
    EXPECT_TRUE(invited->IsPendingRole());
    EXPECT_FALSE(invited->IsMemberRole());
    EXPECT_FALSE(leader->Allows(PORTAL_ROLE_FLAG_JOIN));
    EXPECT_TRUE(officer->Allows(PORTAL_ROLE_FLAG_JOIN));

    CRequests requests;
    const Guid group = {};
    EXPECT_EQ(officer->RequestRank(&requests, group, 2), 0u);  // unchanged: nothing sent
    EXPECT_EQ(officer->RequestRank(&requests, group, 3), 1u);
    officer->RequestNoChange(&requests, group);
    officer->RequestChange(&requests, group, PORTAL_ROLE_FLAG_TALK | 0x10000, u"captain", 4);
    ASSERT_EQ(requests.sent.size(), 3u);
    EXPECT_EQ(requests.sent[0].flags, uint32_t{PORTAL_ROLE_FLAG_NO_FLAGS});
    EXPECT_EQ(requests.sent[0].newName, u"(keep)");
    EXPECT_EQ(requests.sent[1].newName, u"");
    EXPECT_EQ(requests.sent[2].flags, uint32_t{PORTAL_ROLE_FLAG_TALK});  // bits outside the set dropped
    EXPECT_EQ(requests.sent[2].newName, u"captain");
}

}  // namespace
