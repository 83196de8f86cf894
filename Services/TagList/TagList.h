#pragma once
// TTagList: the listener list of a listener interface. It holds interface
// pointers ("tags") in registration order and notifies them safely while
// listeners register or unregister during the call.
//
// Nodes come from pooled blocks (21 nodes first, each later block twice the
// last, at most 2730 nodes). A notification walks behind a marker node with a
// null tag, so removed nodes are never visited and nodes added at the tail are
// reached; a null tag met on the way is another notification's marker.

#include "Core/Basics/Assert.h"

#include <cstdint>
#include <string_view>

// Reports a listener list destroyed with listeners left ("TagList Leak: %s").
void TagListReportLeak(const char* listName);

// Node pool and linking, shared by every TTagList instance.
class CTagListBase {
public:
    static constexpr unsigned FIRST_BLOCK_NODES = 21;
    static constexpr unsigned MAX_BLOCK_NODES = 2730;

    struct Node {
        void* tag;
        Node* next;
        Node* prev;
    };

    constexpr CTagListBase() = default;
    CTagListBase(const CTagListBase&) = delete;
    CTagListBase& operator=(const CTagListBase&) = delete;

    // Node counts of the blocks allocated so far, oldest first (for tests and reports).
    unsigned BlockCount() const;
    unsigned BlockNodes(unsigned index) const;

protected:
    // Destruction: reports listeners left under the list's name, frees the blocks.
    void Destroy(const char* listName);

    void AddTag(void* tag, Node* before);
    bool RemoveTag(void* tag);
    bool HasTag(const void* tag) const;
    Node* FindTag(const void* tag) const;

    // A walk's first step: the marker goes in right behind the first node,
    // the first to notify (as if placed at the front and moved past it). The
    // list is not empty. Always inline, as is the walk: a notification is one
    // marker move per listener and should cost no more (a call to the walk
    // from every notifying site cost the inventory and stats stream a tenth
    // of its time).
    [[gnu::always_inline]] Node* BeginNotify() {
        Node* marker = TakeNode();
        marker->tag = nullptr;
        PlaceBetween(marker, m_head, m_head->next);
        return marker;
    }
    // The next node to notify, or null when the walk is over (the marker is then freed).
    [[gnu::always_inline]] Node* NextNotify(Node* marker) {
        for (Node* node = marker->next; node; node = marker->next) {
            // The marker moves past the node before its listener runs: the
            // two neighbours trade places.
            Node* before = marker->prev;
            Node* after = node->next;
            node->prev = before;
            if (before)
                before->next = node;
            else
                m_head = node;
            PlaceBetween(marker, node, after);
            if (node->tag)
                return node;
            // A null tag is the marker of an outer notification of this list.
        }
        // The marker is the tail: unlink it and give it back.
        Node* before = marker->prev;
        if (before)
            before->next = nullptr;
        else
            m_head = nullptr;
        m_tail = before;
        PutNode(marker);
        return nullptr;
    }

    Node* m_head = nullptr;
    Node* m_tail = nullptr;

private:
    struct Block {
        Block* next;
        unsigned count;
    };

    Node* TakeNode() {
        Node* node = m_free;
        if (!node)
            node = AddBlock();
        m_free = node->next;
        return node;
    }
    // Grows the pool by one block; its first free node.
    Node* AddBlock();
    // Links the marker in between the node, a member of the list, and the
    // node that followed it (read by the caller before it relinked anything).
    void PlaceBetween(Node* marker, Node* node, Node* after) {
        marker->prev = node;
        marker->next = after;
        node->next = marker;
        if (after)
            after->prev = marker;
        else
            m_tail = marker;
    }
    void PutNode(Node* node) {
        node->tag = nullptr;
        node->prev = nullptr;
        node->next = m_free;
        m_free = node;
    }
    void LinkBefore(Node* node, Node* before);
    void UnlinkNode(Node* node) {
        if (node->prev)
            node->prev->next = node->next;
        else
            m_head = node->next;
        if (node->next)
            node->next->prev = node->prev;
        else
            m_tail = node->prev;
        node->next = node->prev = nullptr;
    }

    Node* m_free = nullptr;
    Block* m_blocks = nullptr;
    unsigned m_lastBlockNodes = 0;
};

namespace TagListDetail {

// The name of T as the compiler spells it.
template <class T>
constexpr std::string_view TypeName() {
    constexpr std::string_view full = __PRETTY_FUNCTION__;
    constexpr std::string_view key = "T = ";
    constexpr size_t start = full.find(key) + key.size();
    constexpr size_t end = full.find_first_of(";]", start);
    return full.substr(start, end - start);
}

// "TTagList<struct I>::~TTagList", the name the leak report gives a list.
template <class I>
struct TListName {
    static constexpr std::string_view PREFIX = "TTagList<struct ";
    static constexpr std::string_view SUFFIX = ">::~TTagList";
    static constexpr std::string_view NAME = TypeName<I>();
    static constexpr auto Build() {
        struct Text {
            char chars[PREFIX.size() + NAME.size() + SUFFIX.size() + 1] = {};
        } text;
        size_t n = 0;
        for (char c : PREFIX)
            text.chars[n++] = c;
        for (char c : NAME)
            text.chars[n++] = c;
        for (char c : SUFFIX)
            text.chars[n++] = c;
        return text;
    }
    static constexpr auto VALUE = Build();
};

}  // namespace TagListDetail

template <class I>
class TTagList : public CTagListBase {
public:
    constexpr TTagList() = default;
    ~TTagList() { Destroy(TagListDetail::TListName<I>::VALUE.chars); }

    // Appends the listener: listeners are notified in registration order.
    void Add(I* tag) {
        ASSERT(tag);
        AddTag(tag, nullptr);
    }
    // Puts the listener before beforeTag's node, or at the front when null.
    void Insert(I* tag, I* beforeTag) {
        ASSERT(tag);
        Node* before = beforeTag ? FindTag(beforeTag) : m_head;
        ASSERT(!beforeTag || before);
        AddTag(tag, before);
    }
    // Removes the first registration of the listener; whether it was there.
    bool Remove(I* tag) { return tag && RemoveTag(tag); }
    bool IsRegistered(const I* tag) const { return tag && HasTag(tag); }
    bool IsEmpty() const { return !m_head; }

    // Calls method on every listener in list order; the arguments are passed
    // by reference to each of them. Always inline, so that the method is
    // known where the walk calls it.
    template <class M, class... A>
    [[gnu::always_inline]] void Notify(M method, A&&... args) {
        // Most lists are empty most of the time: no marker to place then, and
        // with no listener running none can register during the call either.
        if (!m_head)
            return;
        Node* marker = BeginNotify();
        Node* node = marker->prev;
        if (!node->tag)  // the first node is an outer notification's marker
            node = NextNotify(marker);
        for (; node; node = NextNotify(marker))
            (static_cast<I*>(node->tag)->*method)(args...);
    }
};
