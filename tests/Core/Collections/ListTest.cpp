/*
 * Checks an intrusive doubly linked list, where the link sits inside the node and the list finds
 * it by a byte offset. The offset is fixed in the type for NodeList and given at run time for
 * TList. Most checks change a list and then read it in both directions, so that a wrong pointer
 * either way shows up. A node's link belongs to one list at a time, and linking it elsewhere takes
 * it out of the first.
 */
#include "Core/Collections/List.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/Support/TestAssertion.h"

namespace {

struct Node {
    char name;
    TLink<Node> link;
    explicit Node(char n) : name(n) {}
};

using NodeList = TListDeclare<Node, offsetof(Node, link)>;

std::string Forward(const TList<Node>& list) {
    std::string s;
    for (Node* n = list.Head(); n; n = list.Next(n))
        s += n->name;
    return s;
}

// Follows the backward pointers. A change that repaired only the forward ones would pass Forward
// and fail here.
std::string Backward(const TList<Node>& list) {
    std::string s;
    for (Node* n = list.Tail(); n; n = list.Prev(n))
        s += n->name;
    return s;
}

}  // namespace

TEST(List, LinksAfterAndBeforeAndMovesLinkedNodes) {
    Node a('a'), b('b'), c('c'), d('d');
    NodeList list;
    EXPECT_EQ(list.Head(), nullptr);
    EXPECT_EQ(list.Tail(), nullptr);
    list.InsertTail(&b);                      // before null: the tail
    list.InsertHead(&a);                      // after null: the front
    // Starting from a, b: d goes behind b, then c goes in front of d, which gives a, b, c, d.
    list.Link(&d, LIST_LINK_AFTER, &b);
    list.Link(&c, LIST_LINK_BEFORE, &d);
    EXPECT_EQ(Forward(list), "abcd");
    EXPECT_EQ(Backward(list), "dcba");

    list.Link(&a, LIST_LINK_BEFORE, nullptr);  // linking a linked node moves it
    EXPECT_EQ(Forward(list), "bcda");
    EXPECT_EQ(Backward(list), "adcb");

    NodeList other;
    other.InsertTail(&c);  // from one list to another
    EXPECT_EQ(Forward(list), "bda");
    EXPECT_EQ(Forward(other), "c");

    EXPECT_TRUE(d.link.IsLinked());
    // The link works out its own offset within the node while it is linked; the result must agree
    // with the offset the list type was given.
    EXPECT_EQ(d.link.CalcLinkOffset(), static_cast<int>(offsetof(Node, link)));
    d.link.Unlink();
    EXPECT_FALSE(d.link.IsLinked());
    d.link.Unlink();  // unlinking an unlinked node changes nothing
    EXPECT_EQ(Forward(list), "ba");
    EXPECT_EQ(Backward(list), "ab");
}

TEST(List, NodesLeaveTheirListWhenDestroyedAndListsReleaseTheirNodes) {
    Node a('a'), c('c');
    NodeList list;
    list.InsertTail(&a);
    {
        // b dies at the end of this block while it sits between a and c. Its link has to join
        // those two, or the list would keep a pointer to a dead node.
        Node b('b');
        list.InsertTail(&b);
        list.InsertTail(&c);
        EXPECT_EQ(Forward(list), "abc");
    }
    EXPECT_EQ(Forward(list), "ac");
    EXPECT_EQ(Backward(list), "ca");
    {
        // Inserting a here takes it out of list. When doomed ends, it must release a, which
        // outlives it, and list is left holding c alone.
        NodeList doomed;
        doomed.InsertTail(&a);
    }
    EXPECT_FALSE(a.link.IsLinked());
    list.UnlinkAll();
    EXPECT_FALSE(c.link.IsLinked());
    EXPECT_EQ(list.Head(), nullptr);
}

TEST(List, LinkRangeMovesRuns) {
    Node n[6] = {Node('a'), Node('b'), Node('c'), Node('d'), Node('e'), Node('f')};
    NodeList source, target;
    for (Node& node : n)
        source.InsertTail(&node);

    // The range includes both ends, so b and c move together. After null means the front, which in
    // an empty target makes them the whole list.
    target.LinkRange(&source, &n[1], &n[2], LIST_LINK_AFTER, nullptr);
    EXPECT_EQ(Forward(source), "adef");
    EXPECT_EQ(Forward(target), "bc");
    target.LinkRange(&source, &n[4], nullptr, LIST_LINK_BEFORE, &n[2]);  // e..tail before c
    EXPECT_EQ(Forward(source), "ad");
    EXPECT_EQ(Forward(target), "befc");
    EXPECT_EQ(Backward(target), "cfeb");

    NodeList empty;
    empty.LinkRange(&target, nullptr, nullptr, LIST_LINK_AFTER, nullptr);  // a whole list
    EXPECT_EQ(target.Head(), nullptr);
    EXPECT_EQ(Forward(empty), "befc");
    EXPECT_EQ(Backward(empty), "cfeb");
    // Before null appends: "ad" followed by "befc".
    source.LinkRange(&empty, nullptr, nullptr, LIST_LINK_BEFORE, nullptr);
    EXPECT_EQ(Forward(source), "adbefc");
    EXPECT_EQ(Backward(source), "cfebda");
}

TEST(List, MoveHeadToTailWalksAPendingListWhileNodesLeaveIt) {
    // Both lists built at run time, as a walk's pending list is, one of them
    // empty: neither terminator has been used before the first move.
    for (const bool targetHasNode : {false, true}) {
        Node a('a'), b('b'), c('c'), d('d'), x('x');
        TList<Node> pending(offsetof(Node, link));
        TList<Node> target(offsetof(Node, link));
        if (targetHasNode)
            target.InsertTail(&x);
        const std::string before = targetHasNode ? "x" : "";
        EXPECT_EQ(target.MoveHeadToTail(&pending), nullptr) << "an empty list gives nothing";
        for (Node* n : {&a, &b, &c, &d})
            pending.InsertTail(n);

        std::string walked;
        // Taking the head afresh on each turn keeps no pointer to a next node, so nodes may leave
        // the pending list in the loop body. Once a has moved, c is unlinked, and the walk goes on
        // with b and d.
        while (Node* n = target.MoveHeadToTail(&pending)) {
            walked += n->name;
            if (n == &a)
                c.link.Unlink();  // leaves the pending list during the walk
        }
        EXPECT_EQ(walked, "abd");
        EXPECT_EQ(Forward(target), before + "abd");
        EXPECT_EQ(Backward(target), "dba" + before);
        EXPECT_EQ(pending.Head(), nullptr);
        EXPECT_EQ(pending.Tail(), nullptr);

        // The moved nodes are ordinary members: they unlink and relink.
        b.link.Unlink();
        pending.InsertTail(&b);
        EXPECT_EQ(Forward(target), before + "ad");
        EXPECT_EQ(Backward(target), "da" + before);
        EXPECT_EQ(Forward(pending), "b");
        EXPECT_EQ(Backward(pending), "b");
    }
}

TEST(List, MovingAListKeepsItsNodes) {
    Node a('a'), b('b');
    NodeList list;
    list.InsertTail(&a);
    list.InsertTail(&b);
    // The end nodes point back at the terminator inside the list object, so a move has to redirect
    // them to the new object. Unlinking b afterwards goes through those redirected pointers.
    TList<Node> moved(std::move(list));
    EXPECT_EQ(Forward(moved), "ab");
    EXPECT_EQ(Backward(moved), "ba");
    EXPECT_EQ(list.Head(), nullptr);
    b.link.Unlink();
    EXPECT_EQ(Forward(moved), "a");
}

using ListDeathTest = TestDataHome;

// Each case breaks one precondition: a list without an offset, a node linked next to itself, a
// link type outside the two valid values, a new offset while nodes are linked, and a range taken
// from the list that receives it.
TEST_F(ListDeathTest, MisuseIsAnAssertion) {
    Node a('a'), b('b');
    TList<Node> unset;
    EXPECT_ASSERTION(unset.InsertTail(&a), "m_linkOffset != static_cast<int>(LINK_OFFSET_UNINIT)");
    NodeList list;
    list.InsertTail(&a);
    EXPECT_ASSERTION(list.Link(&a, LIST_LINK_AFTER, &a), "node != existingNode");
    EXPECT_ASSERTION(list.Link(&b, static_cast<ListLinkType>(3), nullptr),
                     "(linkType == LIST_LINK_AFTER) || (linkType == LIST_LINK_BEFORE)");
    EXPECT_ASSERTION(list.SetLinkOffset(0), "!Head()");
    NodeList other;
    EXPECT_ASSERTION(other.LinkRange(&list, &a, &a, static_cast<ListLinkType>(0), nullptr),
                     "No valid case for switch variable 'linkType'");
    EXPECT_ASSERTION(list.LinkRange(&list, &a, &a, LIST_LINK_AFTER, nullptr), "sourceTerminator != &m_terminator");
}
