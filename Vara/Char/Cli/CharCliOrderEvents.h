#pragma once
// The character notifications that the order manager and the agent raise by
// their slot number, as lists for the listener interface and the character's
// forwarders (NotifyEventN). Values are 32-bit words.

// The order manager's forwarders, by the number of values they pass on.
#define CHAR_ORDER_EVENTS_0(X) \
    X(5) X(6) X(7) X(28) X(29) X(30) X(34) X(46) X(57) X(58) X(60) X(61) X(62) X(63) X(64) X(65) X(66) X(74) \
        X(75) X(101) X(112) X(133) X(134)
#define CHAR_ORDER_EVENTS_1(X) X(24) X(26) X(33) X(73) X(80) X(81) X(82) X(100) X(103) X(109) X(111) X(126)
#define CHAR_ORDER_EVENTS_2(X) X(4) X(56) X(59) X(102) X(106) X(124) X(125)
#define CHAR_ORDER_EVENTS_3(X) X(107) X(110)
#define CHAR_ORDER_EVENTS_4(X) X(108) X(117) X(123)
#define CHAR_ORDER_EVENTS_5(X) X(104) X(116)

// The character's own notification operations (the primary interface), by
// the number of values: 17 and 18 also clear and set the second flag word's
// bit 1; 85 is the profession code's, 105 the skill bar's.
#define CHAR_PRIMARY_EVENTS_0(X) X(122)
#define CHAR_PRIMARY_EVENTS_1(X) X(19) X(20) X(85)
#define CHAR_PRIMARY_EVENTS_2(X) X(83) X(105)

// The listener slots by the number of values: the forwarders' and the
// primary operations', and those only the agent raises.
#define CHAR_NOTIFY_SLOTS_0(X) \
    CHAR_ORDER_EVENTS_0(X) CHAR_PRIMARY_EVENTS_0(X) X(17) X(77) X(78) X(135) X(136)
#define CHAR_NOTIFY_SLOTS_1(X) CHAR_ORDER_EVENTS_1(X) CHAR_PRIMARY_EVENTS_1(X) X(18)
#define CHAR_NOTIFY_SLOTS_2(X) CHAR_ORDER_EVENTS_2(X) CHAR_PRIMARY_EVENTS_2(X) X(10)
#define CHAR_NOTIFY_SLOTS_3(X) CHAR_ORDER_EVENTS_3(X)
#define CHAR_NOTIFY_SLOTS_4(X) CHAR_ORDER_EVENTS_4(X)
#define CHAR_NOTIFY_SLOTS_5(X) CHAR_ORDER_EVENTS_5(X)
// Listener slots with an agent record.
#define CHAR_NOTIFY_SLOTS_RECORD(X) X(38) X(76) X(94) X(130)
