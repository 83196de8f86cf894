#pragma once
// TList and TLink: the intrusive doubly linked list. The link lives inside the
// node, so linking never allocates.
//
// A link holds the address of the previous link and the address of the next
// node; bit 0 of the latter marks the list's terminator, whose "node" address
// is the terminator's own address minus the link offset, so that every
// next-link computation is the same. A link outside any list points to itself.
// A node unlinks itself when it is destroyed.

#include "Core/Basics/Assert.h"

#include <cstddef>
#include <cstdint>

using unsigned_ptr = uintptr_t;

constexpr unsigned LINK_OFFSET_UNINIT = 0xDDDDDDDD;

enum ListLinkType {
    LIST_LINK_AFTER = 1,
    LIST_LINK_BEFORE = 2,
};

template <class T>
class TList;

// Whether a node pointer is a terminator.
inline bool TermCheck(const void* ptr) { return reinterpret_cast<unsigned_ptr>(ptr) & 1; }

template <class T>
class TLink {
public:
    constexpr TLink() : m_prevLink(this), m_next(1) {}
    // A copied node starts outside every list; assigning keeps each node's place.
    constexpr TLink(const TLink&) : TLink() {}
    TLink& operator=(const TLink&) { return *this; }
    ~TLink() { Unlink(); }

    bool IsLinked() const { return m_prevLink != this; }

    // The byte offset of this link inside its node, found through the previous
    // link, which points at this link's node.
    int CalcLinkOffset() const {
        return static_cast<int>(reinterpret_cast<unsigned_ptr>(this) - (m_prevLink->m_next & ~unsigned_ptr{1}));
    }

    // Joins the neighbours and leaves this link pointing to itself.
    void Unlink() {
        if (!IsLinked())
            return;
        const unsigned_ptr node = m_prevLink->m_next & ~unsigned_ptr{1};
        const int offset = static_cast<int>(reinterpret_cast<unsigned_ptr>(this) - node);
        TLink* next = NextLink(offset);
        m_prevLink->m_next = m_next;
        next->m_prevLink = m_prevLink;
        m_prevLink = this;
        m_next = node | 1;
    }

    // Links `link` (not in a list) right after this one.
    void InsertAfter(TLink* link, int linkOffset) {
        ASSERT(linkOffset == CalcLinkOffset());
        ASSERT(!((unsigned_ptr)link & 3));
        TLink* next = NextLink(linkOffset);
        link->m_prevLink = this;
        link->m_next = m_next;
        next->m_prevLink = link;
        m_next = reinterpret_cast<unsigned_ptr>(link) - static_cast<unsigned_ptr>(linkOffset);
    }

private:
    friend class TList<T>;

    TLink* NextLink(int offset) const {
        return reinterpret_cast<TLink*>((m_next & ~unsigned_ptr{1}) + static_cast<unsigned_ptr>(offset));
    }

    TLink* m_prevLink;
    unsigned_ptr m_next;  // the next node; bit 0: the next is the terminator
};

template <class T>
class TList {
public:
    constexpr TList() = default;
    constexpr explicit TList(int linkOffset) : m_linkOffset(linkOffset) {}
    TList(const TList&) = delete;
    TList& operator=(const TList&) = delete;
    // Takes over the other list's nodes.
    TList(TList&& other) noexcept : m_linkOffset(other.m_linkOffset) {
        if (!other.Head())
            return;
        TLink<T>* first = other.GetLink(other.Head());
        TLink<T>* last = other.m_terminator.m_prevLink;
        m_terminator.m_prevLink = last;
        m_terminator.m_next = other.m_terminator.m_next;
        first->m_prevLink = &m_terminator;
        last->m_next = TermNode();
        other.m_terminator.m_prevLink = &other.m_terminator;
        other.m_terminator.m_next = other.TermNode();
    }
    ~TList() { UnlinkAll(); }

    // Sets where the link lies in every node; the list must be empty.
    void SetLinkOffset(int offset) {
        ASSERT(!Head());
        m_linkOffset = offset;
        m_terminator.m_prevLink = &m_terminator;
        m_terminator.m_next = TermNode();
    }
    int LinkOffset() const { return m_linkOffset; }

    TLink<T>* GetLink(const T* node) const {
        return reinterpret_cast<TLink<T>*>(reinterpret_cast<unsigned_ptr>(node) + static_cast<unsigned_ptr>(m_linkOffset));
    }

    T* Head() const { return NodeOrNull(m_terminator.m_next); }
    T* Tail() const { return m_terminator.m_prevLink == &m_terminator ? nullptr : NodeOf(m_terminator.m_prevLink); }
    T* Next(const T* node) const { return NodeOrNull(GetLink(node)->m_next); }
    T* Prev(const T* node) const {
        const TLink<T>* prev = GetLink(node)->m_prevLink;
        return prev == &m_terminator ? nullptr : NodeOf(prev);
    }
    bool IsEmpty() const { return !Head(); }

    // Moves node (unlinking it from wherever it is) after existingNode (the
    // front when null) or before it (the tail when null).
    void Link(T* node, ListLinkType linkType, T* existingNode = nullptr) {
        ASSERT(node != existingNode);
        ASSERT(m_linkOffset != static_cast<int>(LINK_OFFSET_UNINIT));
        ASSERT((linkType == LIST_LINK_AFTER) || (linkType == LIST_LINK_BEFORE));
        PrepareTerminator();
        TLink<T>* link = GetLink(node);
        link->Unlink();
        TLink<T>* after;
        if (linkType == LIST_LINK_AFTER)
            after = existingNode ? GetLink(existingNode) : &m_terminator;
        else
            after = (existingNode ? GetLink(existingNode) : &m_terminator)->m_prevLink;
        after->InsertAfter(link, m_linkOffset);
    }
    void InsertHead(T* node) { Link(node, LIST_LINK_AFTER, nullptr); }
    void InsertTail(T* node) { Link(node, LIST_LINK_BEFORE, nullptr); }
    void Unlink(T* node) { GetLink(node)->Unlink(); }

    // Moves the run firstNode..lastNode (null: the head, the tail) of another
    // list after or before existingNode of this one.
    void LinkRange(TList* list, T* firstNode, T* lastNode, ListLinkType linkType, T* existingNode) {
        ASSERT(m_linkOffset == list->m_linkOffset);
        const TLink<T>* sourceTerminator = &list->m_terminator;
        ASSERT(sourceTerminator != &m_terminator);
        PrepareTerminator();
        if (!firstNode)
            firstNode = list->Head();
        if (!lastNode)
            lastNode = list->Tail();
        ASSERT(firstNode);
        TLink<T>* firstLink = GetLink(firstNode);
        TLink<T>* lastLink = GetLink(lastNode);
        TLink<T>* beforeLink = nullptr;
        switch (linkType) {
        case LIST_LINK_AFTER:
            beforeLink = existingNode ? GetLink(existingNode) : &m_terminator;
            break;
        case LIST_LINK_BEFORE:
            beforeLink = (existingNode ? GetLink(existingNode) : &m_terminator)->m_prevLink;
            break;
        default:
            ASSERT_NO_VALID_CASE(linkType);
            return;
        }
        ASSERT(firstLink != beforeLink);
        const unsigned_ptr lastNextNode = lastLink->m_next;
        ASSERT(lastNextNode);

        // Out of the source...
        TLink<T>* prevOfFirst = firstLink->m_prevLink;
        TLink<T>* afterLast = lastLink->NextLink(m_linkOffset);
        prevOfFirst->m_next = lastNextNode;
        afterLast->m_prevLink = prevOfFirst;
        // ...and in after beforeLink.
        TLink<T>* afterBefore = beforeLink->NextLink(m_linkOffset);
        firstLink->m_prevLink = beforeLink;
        lastLink->m_next = beforeLink->m_next;
        afterBefore->m_prevLink = lastLink;
        beforeLink->m_next = reinterpret_cast<unsigned_ptr>(firstNode);
    }

    // Moves the head of another list with the same link offset to this
    // list's tail and returns it (null when that list is empty): a walk that
    // takes each node in turn from a pending list, with both ends known, so
    // neither link's offset is looked up through its neighbours.
    T* MoveHeadToTail(TList* from) {
        ASSERT(m_linkOffset == from->m_linkOffset && from != this);
        T* node = from->Head();
        if (!node)
            return nullptr;
        PrepareTerminator();
        TLink<T>* link = GetLink(node);
        from->m_terminator.m_next = link->m_next;
        link->NextLink(m_linkOffset)->m_prevLink = &from->m_terminator;
        TLink<T>* last = m_terminator.m_prevLink;
        link->m_prevLink = last;
        link->m_next = TermNode();
        m_terminator.m_prevLink = link;
        last->m_next = reinterpret_cast<unsigned_ptr>(node);
        return node;
    }

    // Unlinks every node (each left pointing to itself).
    void UnlinkAll() {
        while (T* node = Head())
            GetLink(node)->Unlink();
    }

private:
    T* NodeOf(const TLink<T>* link) const {
        return reinterpret_cast<T*>(reinterpret_cast<unsigned_ptr>(link) - static_cast<unsigned_ptr>(m_linkOffset));
    }
    static T* NodeOrNull(unsigned_ptr next) { return (next & 1) ? nullptr : reinterpret_cast<T*>(next); }
    unsigned_ptr TermNode() const {
        return (reinterpret_cast<unsigned_ptr>(&m_terminator) - static_cast<unsigned_ptr>(m_linkOffset)) | 1;
    }
    // A list built at compile time gets its terminator's node address on first use.
    void PrepareTerminator() {
        if (m_terminator.m_prevLink == &m_terminator)
            m_terminator.m_next = TermNode();
    }

    int m_linkOffset = static_cast<int>(LINK_OFFSET_UNINIT);
    TLink<T> m_terminator;
};

// A list whose nodes carry their link at a fixed offset.
template <class T, size_t OFFSET>
class TListDeclare : public TList<T> {
public:
    constexpr TListDeclare() : TList<T>(static_cast<int>(OFFSET)) {}
};
