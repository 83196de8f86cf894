#include "Services/OwnerRing/OwnerRing.h"

#include <gtest/gtest.h>

TEST(OwnerRing, OwnerSpreadsOverTheRingAndStaysAfterTheHeadLeaves) {
    int buffer = 0, other = 0;
    COwnerRingLink head, a, b, lone;
    head.MakeRingOfOne();
    head.SetOwner(&buffer);
    a.InsertBefore(&head);
    b.InsertBefore(&head);
    EXPECT_EQ(a.GetOwner(), &buffer);
    EXPECT_EQ(head.Next(), &a);
    EXPECT_EQ(b.Next(), &head);

    lone.SetOwner(&other);
    EXPECT_EQ(lone.Next(), &lone);
    EXPECT_EQ(head.GetOwner(), &buffer);

    b.SetOwner(&other);
    EXPECT_EQ(head.GetOwner(), &other);
    EXPECT_EQ(a.GetOwner(), &other);

    // The buffer goes: the rest stay linked to each other with no owner.
    head.SetOwner(nullptr);
    head.Unlink();
    EXPECT_EQ(a.Next(), &b);
    EXPECT_EQ(b.Next(), &a);
    EXPECT_EQ(a.GetOwner(), nullptr);
    EXPECT_EQ(b.GetOwner(), nullptr);
    EXPECT_EQ(head.Next(), &head);
}
