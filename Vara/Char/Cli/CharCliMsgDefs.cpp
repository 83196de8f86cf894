// The field lists of the character messages, in the framework's numbering,
// and the tables that pair each id with its list and its record size.

#include "Vara/Char/Cli/CharCliMsgDefs.h"

#include "Vara/Char/Cli/CharCliMsgRecords.h"

namespace {

// Describes the layout of each character message as data that other code can walk. A message list
// opens with MsgId, names its fields in order and closes with MsgEnd; a field that repeats or may
// be absent points to a second list with its inner fields. The path runs from a table entry,
// chosen by id, to its list and on into nested lists. Srv and Cli messages are numbered
// separately, so one number can mean a different layout in each table. Being constant-initialized,
// the lists are ready before any run-time initializer runs.
constinit MsgFieldDef s_defSrv17[] = {MsgId(17), MsgEnd()};
// constinit makes the build fail if the initializer is not a constant expression, so MsgId,
// MsgField and MsgEnd must stay usable at compile time. It does not make the array const: the
// elements can still be written at run time, and a write would be seen by everyone who reaches the
// list through the table.
constinit MsgFieldDef s_defSrv18[] = {MsgId(18), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv19[] = {MsgId(19), MsgField(MP_DWORD_PACKED), MsgEnd()};
// A message without fields still has a list, in which MsgEnd follows MsgId directly. Its table
// entry therefore has a real list to point to, like the others, and a walk over it stops after the
// id.
constinit MsgFieldDef s_defSrv20[] = {MsgId(20), MsgEnd()};
constinit MsgFieldDef s_defSrv21[] = {MsgId(21), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv22[] = {MsgId(22), MsgField(MP_BYTE), MsgEnd()};
// Both fields have the same kind, so only their position tells them apart. Swapping the two
// entries would give an identical list, which means that the order of meaning has to be kept by
// the record and by the code that uses it.
constinit MsgFieldDef s_defSrv23[] = {MsgId(23), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
// The ids jump here from 23 to 75. Seven Srv lists come before this one, so the table entry for id
// 75 sits at index 7, and an id cannot be used as an index.
constinit MsgFieldDef s_defSrv75[] = {MsgId(75), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv76[] = {MsgId(76), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv77[] = {MsgId(77), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv78[] = {MsgId(78), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv79[] = {MsgId(79), MsgField(MP_WORD), MsgEnd()};
// Four fields of one kind in a row give no hint of an order mistake. When a field is added or
// taken out, do it at the same position in CharMsgSrv80, since the list and the record are joined
// only by the table entry.
constinit MsgFieldDef s_defSrv80[] = {MsgId(80), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
// Inner list for one element of the array in Srv81. It has no MsgId because it is a part and not a
// message, but it needs its own MsgEnd to mark where one element stops. MP_DWORD_PACKED and
// MP_DWORD are different kinds, so the two fields cannot trade places even though both names speak
// of a DWORD.
constinit MsgFieldDef s_defSrv81_scores[] = {MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD), MsgEnd()};
// The arguments of an array field are its kind, its element count or limit, and the list for one
// element. Here at most 255 elements of two fields follow the leading value, so a full message
// holds 1 + 255 * 2 = 511 values. The definition states an upper limit and no minimum.
constinit MsgFieldDef s_defSrv81[] = {MsgId(81), MsgField(MP_DWORD_PACKED), MsgField(MP_ARRAY_VAR_SMALL, 255, s_defSrv81_scores), MsgEnd()};
// Three different kinds in one message, so the order is significant for each of them: reading the
// MP_WORD as the MP_QWORD or the other way round would misread all that comes after it.
constinit MsgFieldDef s_defSrv82[] = {MsgId(82), MsgField(MP_DWORD_PACKED), MsgField(MP_WORD), MsgField(MP_QWORD), MsgEnd()};
constinit MsgFieldDef s_defSrv83[] = {MsgId(83), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv84[] = {MsgId(84), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv85[] = {MsgId(85), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv86[] = {MsgId(86), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv87[] = {MsgId(87), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv88[] = {MsgId(88), MsgField(MP_WORD), MsgEnd()};
// An element of a single field still needs a list of its own, because an array field takes a list
// and not a bare kind. It must stand before Srv89, since C++ looks the name up at the point where
// it is used.
constinit MsgFieldDef s_defSrv89_vipCooldowns[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
// MP_ARRAY_FIXED takes an exact count and not a limit, so there are six values in each message.
// The 6 is part of the layout: changing it changes the message itself and calls for the same
// change in the array of the record.
constinit MsgFieldDef s_defSrv89[] = {MsgId(89), MsgField(MP_ARRAY_FIXED, 6, s_defSrv89_vipCooldowns), MsgEnd()};
constinit MsgFieldDef s_defSrv90[] = {MsgId(90), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv91[] = {MsgId(91), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv92[] = {MsgId(92), MsgField(MP_WORD), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv93[] = {MsgId(93), MsgEnd()};
constinit MsgFieldDef s_defSrv94[] = {MsgId(94), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv95[] = {MsgId(95), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgEnd()};
// First of three inner lists for Srv96. They are declared in the order in which the message uses
// them, which makes the long line below easier to compare with its parts.
constinit MsgFieldDef s_defSrv96_ids[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
// These elements are MP_BYTE while the ids beside them are MP_DWORD_PACKED. Because the two are
// separate arrays, the message carries the three ids as one block and then the three tiers as
// another, not three pairs.
constinit MsgFieldDef s_defSrv96_tiers[] = {MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv96_doneBits[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
// Two fixed arrays are followed by one of variable length. With the leading value the fixed part
// is always 1 + 3 + 3 = 7 values, and doneBits adds from then on, up to 255 more. The two counts
// of 3 are separate literals, so changing one leaves the other as it was.
constinit MsgFieldDef s_defSrv96[] = {MsgId(96), MsgField(MP_DWORD_PACKED), MsgField(MP_ARRAY_FIXED, 3, s_defSrv96_ids), MsgField(MP_ARRAY_FIXED, 3, s_defSrv96_tiers), MsgField(MP_ARRAY_VAR_SMALL, 255, s_defSrv96_doneBits), MsgEnd()};
// Same list of kinds as Srv80. Equal layouts are still written out per message, because the id is
// the first entry of the list and one array can hold only one id.
constinit MsgFieldDef s_defSrv97[] = {MsgId(97), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv98[] = {MsgId(98), MsgField(MP_DWORD_PACKED), MsgEnd()};
// Eight fields with the small ones scattered: an MP_WORD and an MP_BYTE near the front, then three
// packed values, then two MP_BYTE at the end. Grouping them by size would be a change of layout,
// not a tidy-up.
constinit MsgFieldDef s_defSrv99[] = {MsgId(99), MsgField(MP_DWORD_PACKED), MsgField(MP_WORD), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv100[] = {MsgId(100), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv101[] = {MsgId(101), MsgField(MP_DWORD_PACKED), MsgEnd()};
// The four MP_BYTE fields at the end are separate entries and not an array, so no count or nested
// list is involved. Their meaning hangs on position alone.
constinit MsgFieldDef s_defSrv102[] = {MsgId(102), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv103[] = {MsgId(103), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv104[] = {MsgId(104), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv105[] = {MsgId(105), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv106[] = {MsgId(106), MsgField(MP_DWORD_PACKED), MsgEnd()};
// Inner list of the array that closes Srv107. Cli31 has an equal one under its own name; the two
// are independent, so an edit here does not reach the Cli side.
constinit MsgFieldDef s_defSrv107_list[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
// After two leading values this has the same tail as Cli31: three MP_BYTE fields and an array of
// at most 5 packed values. If the limit or the element changes in one of them, check the other, as
// both write the 5 as a plain literal.
constinit MsgFieldDef s_defSrv107[] = {MsgId(107), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgField(MP_ARRAY_VAR_SMALL, 5, s_defSrv107_list), MsgEnd()};
// The fields after the first one match Cli32 exactly: MP_DWORD, then two MP_BYTE. The leading
// packed value is what the Srv layout has in addition, so the two cannot share a list or a record.
constinit MsgFieldDef s_defSrv108[] = {MsgId(108), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgEnd()};
// Stands to Cli33 as Srv108 does to Cli32: one packed value in front, then the same MP_DWORD and
// MP_BYTE.
constinit MsgFieldDef s_defSrv109[] = {MsgId(109), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv110[] = {MsgId(110), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv111[] = {MsgId(111), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv112[] = {MsgId(112), MsgField(MP_DWORD_PACKED), MsgEnd()};
// Srv111 to Srv115 share one shape, a single packed value, and differ only in id. The id is thus
// the one thing that separates them, and a copied line whose MsgId was left unchanged would still
// compile.
constinit MsgFieldDef s_defSrv113[] = {MsgId(113), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv114[] = {MsgId(114), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv115[] = {MsgId(115), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv116[] = {MsgId(116), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv117[] = {MsgId(117), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv118[] = {MsgId(118), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv119[] = {MsgId(119), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
// One element has three fields, so the MsgEnd here closes an element and not the message. Leaving
// it out would let a walk run past the end of this array.
constinit MsgFieldDef s_defSrv120_entries[] = {MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
// Three single values and then at most 8 entries of three fields each, which makes 3 + 8 * 3 = 27
// values in a full message. The array comes last, so the fields before it keep their place
// whatever the number of entries.
constinit MsgFieldDef s_defSrv120[] = {MsgId(120), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_ARRAY_VAR_SMALL, 8, s_defSrv120_entries), MsgEnd()};
// Id 121 has no list, so from here on the distance between id and table index grows by one: 120 is
// at index 52 and 122 at index 53. Srv122, Srv123 and Srv124 differ only in the kind of the third
// field.
constinit MsgFieldDef s_defSrv122[] = {MsgId(122), MsgField(MP_QWORD), MsgField(MP_QWORD), MsgField(MP_DWORD_PACKED), MsgEnd()};
// The last field is a plain MP_DWORD where Srv122 has the packed kind. The two look alike at a
// glance but are read differently, so one list cannot stand in for the other.
constinit MsgFieldDef s_defSrv123[] = {MsgId(123), MsgField(MP_QWORD), MsgField(MP_QWORD), MsgField(MP_DWORD), MsgEnd()};
constinit MsgFieldDef s_defSrv124[] = {MsgId(124), MsgField(MP_QWORD), MsgField(MP_QWORD), MsgField(MP_QWORD), MsgEnd()};
constinit MsgFieldDef s_defSrv125[] = {MsgId(125), MsgField(MP_DWORD_PACKED), MsgField(MP_QWORD), MsgEnd()};
constinit MsgFieldDef s_defSrv126[] = {MsgId(126), MsgField(MP_DWORD_PACKED), MsgField(MP_QWORD), MsgEnd()};
constinit MsgFieldDef s_defSrv127[] = {MsgId(127), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
// Equals Srv122 with a packed value in front. The pairs do not run in step with the ids: Srv128
// goes with Srv122, Srv129 with Srv124 and Srv130 with Srv123.
constinit MsgFieldDef s_defSrv128[] = {MsgId(128), MsgField(MP_DWORD_PACKED), MsgField(MP_QWORD), MsgField(MP_QWORD), MsgField(MP_DWORD_PACKED), MsgEnd()};
// The three MP_QWORD fields of Srv124 after a packed value. With three equal kinds in a row, their
// order has to be taken from the record.
constinit MsgFieldDef s_defSrv129[] = {MsgId(129), MsgField(MP_DWORD_PACKED), MsgField(MP_QWORD), MsgField(MP_QWORD), MsgField(MP_QWORD), MsgEnd()};
// Srv123 with a packed value in front, so its last field must stay the plain MP_DWORD, unlike the
// packed one that ends Srv128.
constinit MsgFieldDef s_defSrv130[] = {MsgId(130), MsgField(MP_DWORD_PACKED), MsgField(MP_QWORD), MsgField(MP_QWORD), MsgField(MP_DWORD), MsgEnd()};
constinit MsgFieldDef s_defSrv131[] = {MsgId(131), MsgField(MP_DWORD_PACKED), MsgField(MP_QWORD), MsgEnd()};
constinit MsgFieldDef s_defSrv132[] = {MsgId(132), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
// Here both DWORD kinds appear on either side of an MP_BYTE: packed, plain, byte, packed. Choosing
// the wrong one of the two would still compile, so compare each entry with the intended layout.
constinit MsgFieldDef s_defSrv133[] = {MsgId(133), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv134[] = {MsgId(134), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv135[] = {MsgId(135), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv136[] = {MsgId(136), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv137[] = {MsgId(137), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
// Starts straight with its MP_WORD fields. A leading packed value is common in this set but is no
// rule, so code must not assume one when it handles messages in general.
constinit MsgFieldDef s_defSrv138[] = {MsgId(138), MsgField(MP_WORD), MsgField(MP_WORD), MsgField(MP_WORD), MsgEnd()};
// Elements are packed DWORDs. Read as 32-bit words, the limit of 32 elements used below gives room
// for 32 * 32 = 1024 bits.
constinit MsgFieldDef s_defSrv139_bits[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
// Elements are MP_WORD here, unlike the packed values of the bits array in the same message, which
// is why the two arrays need separate lists.
constinit MsgFieldDef s_defSrv139_collectibles[] = {MsgField(MP_WORD), MsgEnd()};
// Uses both variable array kinds in one message: MP_ARRAY_VAR_SMALL for at most 32 elements and
// MP_ARRAY_VAR_LARGE for at most 512. The second array begins where the first one ends, so its
// place depends on how many elements the first one has.
constinit MsgFieldDef s_defSrv139[] = {MsgId(139), MsgField(MP_WORD), MsgField(MP_ARRAY_VAR_SMALL, 32, s_defSrv139_bits), MsgField(MP_ARRAY_VAR_LARGE, 512, s_defSrv139_collectibles), MsgEnd()};
// MP_DWORD3_PACKED is a single entry with a kind of its own and not three packed fields. MP_STRING
// takes a size as its second argument and no nested list, since its contents have no inner fields.
constinit MsgFieldDef s_defSrv140[] = {MsgId(140), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD3_PACKED), MsgField(MP_STRING, 8), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv141[] = {MsgId(141), MsgEnd()};
constinit MsgFieldDef s_defSrv142[] = {MsgId(142), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD), MsgEnd()};
constinit MsgFieldDef s_defSrv143[] = {MsgId(143), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv144[] = {MsgId(144), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
// The same one-byte element is declared again for Srv147, Srv149 and Cli44. Each copy belongs to
// its own message, so a change to the appearance element has to be made in all four.
constinit MsgFieldDef s_defSrv146_appearance[] = {MsgField(MP_BYTE), MsgEnd()};
// One element is a group of three MP_WORD fields. In a fixed array of 11 this gives 11 * 3 = 33
// words, laid out group by group and not as three runs of eleven.
constinit MsgFieldDef s_defSrv146_attributes[] = {MsgField(MP_WORD), MsgField(MP_WORD), MsgField(MP_WORD), MsgEnd()};
// Two fixed arrays stand between single fields. Because their counts are exact, the number of
// values never varies: 1 + 45 + 3 + 1 + 33 + 3 = 86. Adding to either array moves all the fields
// behind it, so the record has to follow in the same step.
constinit MsgFieldDef s_defSrv146[] = {MsgId(146), MsgField(MP_DWORD_PACKED), MsgField(MP_ARRAY_FIXED, 45, s_defSrv146_appearance), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED), MsgField(MP_ARRAY_FIXED, 11, s_defSrv146_attributes), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgEnd()};
constinit MsgFieldDef s_defSrv147_appearance[] = {MsgField(MP_BYTE), MsgEnd()};
// Carries the first part of Srv146: the packed value, the 45 appearance bytes and three MP_BYTE
// fields. The part from the second packed value onwards is absent here.
constinit MsgFieldDef s_defSrv147[] = {MsgId(147), MsgField(MP_DWORD_PACKED), MsgField(MP_ARRAY_FIXED, 45, s_defSrv147_appearance), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv148[] = {MsgId(148), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv149_appearance[] = {MsgField(MP_BYTE), MsgEnd()};
// The smallest of the Srv layouts with appearance data, and the same shape as Cli44: one packed
// value and 45 bytes. The 45 is written out in Srv146, Srv147, Srv149 and Cli44, so those four
// places must move together.
constinit MsgFieldDef s_defSrv149[] = {MsgId(149), MsgField(MP_DWORD_PACKED), MsgField(MP_ARRAY_FIXED, 45, s_defSrv149_appearance), MsgEnd()};
constinit MsgFieldDef s_defSrv150[] = {MsgId(150), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD), MsgEnd()};
// Srv153 starts in the same way and has one more MP_WORD at the end. Reading one with the list of
// the other would leave a word over or ask for a word that is not there.
constinit MsgFieldDef s_defSrv151[] = {MsgId(151), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_defSrv152[] = {MsgId(152), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv153[] = {MsgId(153), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_WORD), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_defSrv154[] = {MsgId(154), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv155[] = {MsgId(155), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
// One packed value and three plain MP_DWORD fields. This shape returns in Srv289, Srv344, Srv346,
// Srv353, Srv355, Srv359, Srv361 and Srv363, so the id decides what the three values mean.
constinit MsgFieldDef s_defSrv156[] = {MsgId(156), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgEnd()};
constinit MsgFieldDef s_defSrv157[] = {MsgId(157), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv158[] = {MsgId(158), MsgField(MP_DWORD_PACKED), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_defSrv159[] = {MsgId(159), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv160_recipes[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
// Allows at most 64 recipes. Srv162 has an array of the same name with a limit of 128, so the two
// limits are not interchangeable and neither is derived from the other.
constinit MsgFieldDef s_defSrv160[] = {MsgId(160), MsgField(MP_DWORD_PACKED), MsgField(MP_ARRAY_VAR_SMALL, 64, s_defSrv160_recipes), MsgEnd()};
constinit MsgFieldDef s_defSrv161[] = {MsgId(161), MsgField(MP_DWORD_PACKED), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_defSrv162_recipes[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
// One element is one packed DWORD. Taken as 32-bit words, the limit of 4 used by Srv162 covers 4 *
// 32 = 128 bits.
constinit MsgFieldDef s_defSrv162_bits[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
// The two limits fit each other: 4 words of 32 bits give 128 bits, the same number as the limit
// for recipes. If one of them is raised, work the other out again. The arrays have separate
// lengths, so the limits alone do not force both to be filled to the same extent.
constinit MsgFieldDef s_defSrv162[] = {MsgId(162), MsgField(MP_DWORD_PACKED), MsgField(MP_ARRAY_VAR_SMALL, 128, s_defSrv162_recipes), MsgField(MP_ARRAY_VAR_SMALL, 4, s_defSrv162_bits), MsgEnd()};
constinit MsgFieldDef s_defSrv163[] = {MsgId(163), MsgField(MP_DWORD_PACKED), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_defSrv164[] = {MsgId(164), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv165[] = {MsgId(165), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv166[] = {MsgId(166), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv167[] = {MsgId(167), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv168[] = {MsgId(168), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv169[] = {MsgId(169), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv170[] = {MsgId(170), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_defSrv171_bits[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
// The array is the whole body: no single field stands before it. At its limit of 255 words of 32
// bits it has room for 255 * 32 = 8160 bits.
constinit MsgFieldDef s_defSrv171[] = {MsgId(171), MsgField(MP_ARRAY_VAR_SMALL, 255, s_defSrv171_bits), MsgEnd()};
constinit MsgFieldDef s_defSrv172[] = {MsgId(172), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_defSrv173[] = {MsgId(173), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv174[] = {MsgId(174), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv175[] = {MsgId(175), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv176[] = {MsgId(176), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv177[] = {MsgId(177), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv178[] = {MsgId(178), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv179[] = {MsgId(179), MsgField(MP_DWORD_PACKED), MsgField(MP_WORD), MsgEnd()};
// Four separate MP_WORD fields after the packed value. Srv294 has the same layout, and Cli51 and
// Cli108 hold the four words without the leading value.
constinit MsgFieldDef s_defSrv180[] = {MsgId(180), MsgField(MP_DWORD_PACKED), MsgField(MP_WORD), MsgField(MP_WORD), MsgField(MP_WORD), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_defSrv181[] = {MsgId(181), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_defSrv182_unlockBits[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
// Uses the LARGE array kind for up to 512 words, which is room for 512 * 32 = 16384 bits. Srv464
// has the same layout and limit under its own id.
constinit MsgFieldDef s_defSrv182[] = {MsgId(182), MsgField(MP_DWORD_PACKED), MsgField(MP_ARRAY_VAR_LARGE, 512, s_defSrv182_unlockBits), MsgEnd()};
constinit MsgFieldDef s_defSrv183[] = {MsgId(183), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD), MsgEnd()};
// Id 184 is left out, so the list before this one belongs to id 183. The two differ in their
// second field, plain MP_DWORD there and packed here.
constinit MsgFieldDef s_defSrv185[] = {MsgId(185), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
// Seven fields in which both DWORD kinds occur: packed first, two plain ones, then the MP_WORD and
// MP_BYTE, and two packed ones to finish. The kinds are mixed by position, so a block of entries
// should not be copied from a neighbour without checking each one.
constinit MsgFieldDef s_defSrv186[] = {MsgId(186), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgField(MP_WORD), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
// Seven plain MP_DWORD fields follow the MP_BYTE. They are written one by one and not as a fixed
// array, so the record side can name each value; dropping one entry would shift those behind it
// without any complaint from the compiler.
constinit MsgFieldDef s_defSrv187[] = {MsgId(187), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgEnd()};
// Four plain values, where Srv190 has two and Srv191 one, each time after a packed value. The
// number of MP_DWORD entries is what tells these layouts apart.
constinit MsgFieldDef s_defSrv188[] = {MsgId(188), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgEnd()};
constinit MsgFieldDef s_defSrv189[] = {MsgId(189), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv190[] = {MsgId(190), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgEnd()};
constinit MsgFieldDef s_defSrv191[] = {MsgId(191), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD), MsgEnd()};
constinit MsgFieldDef s_defSrv192[] = {MsgId(192), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv193[] = {MsgId(193), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv194[] = {MsgId(194), MsgEnd()};
// Srv488 has a matching inner list for its own array. The two messages have equal layouts, so the
// id alone separates them.
constinit MsgFieldDef s_defSrv195_firstSetBits[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
// Holds at most 255 words, so 8160 bits when each is taken as 32 bits. A single message cannot
// carry more than this, and raising the number means changing the record as well.
constinit MsgFieldDef s_defSrv195[] = {MsgId(195), MsgField(MP_ARRAY_VAR_SMALL, 255, s_defSrv195_firstSetBits), MsgEnd()};
constinit MsgFieldDef s_defSrv196[] = {MsgId(196), MsgEnd()};
constinit MsgFieldDef s_defSrv197[] = {MsgId(197), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv198[] = {MsgId(198), MsgField(MP_DWORD_PACKED), MsgEnd()};
// Id 199 is skipped just before this. The string has a size of 96 and sits between packed values,
// so the fields after it do not start at a place that can be worked out from the list alone if the
// text varies in length.
constinit MsgFieldDef s_defSrv200[] = {MsgId(200), MsgField(MP_DWORD_PACKED), MsgField(MP_STRING, 96), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgEnd()};
// An element may itself contain a string. The size of 96 then applies to each element separately
// and not to the array as a whole.
constinit MsgFieldDef s_defSrv201_entries[] = {MsgField(MP_STRING, 96), MsgField(MP_DWORD), MsgEnd()};
// Seven fields come before the array, a string among them. With 32 entries of two fields the
// message reaches 7 + 32 * 2 = 71 values. The 96 here and the 96 in the inner list are separate
// literals for separate strings.
constinit MsgFieldDef s_defSrv201[] = {MsgId(201), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgField(MP_DWORD_PACKED), MsgField(MP_STRING, 96), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_ARRAY_VAR_SMALL, 32, s_defSrv201_entries), MsgEnd()};
// Packed, packed, byte, packed is a shape that Srv215, Srv237, Srv402, Srv408 and Srv421 have as
// well. The last packed value is easily lost when copying from the lists that stop at the byte,
// such as Srv205.
constinit MsgFieldDef s_defSrv202[] = {MsgId(202), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv203[] = {MsgId(203), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv204[] = {MsgId(204), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv205[] = {MsgId(205), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv206[] = {MsgId(206), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
// One entry is a packed value and a byte, kept together as a pair. This differs from Srv96, where
// values of these two kinds travel in two separate arrays.
constinit MsgFieldDef s_defSrv207_entries[] = {MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
// The variable array comes first and two single fields follow it. Their place therefore depends on
// the number of entries: they are values 1 and 2 when there are none, and values 21 and 22 when
// all 10 entries of two fields are present.
constinit MsgFieldDef s_defSrv207[] = {MsgId(207), MsgField(MP_ARRAY_VAR_SMALL, 10, s_defSrv207_entries), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv208[] = {MsgId(208), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv209[] = {MsgId(209), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv210[] = {MsgId(210), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv211[] = {MsgId(211), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv212_itemDefs[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
// The limit of 10 equals that of Srv207, but an element here is only a packed value without the
// byte. The single MP_BYTE stands before the array and applies once per message.
constinit MsgFieldDef s_defSrv212[] = {MsgId(212), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_ARRAY_VAR_SMALL, 10, s_defSrv212_itemDefs), MsgEnd()};
constinit MsgFieldDef s_defSrv213[] = {MsgId(213), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv214[] = {MsgId(214), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv215[] = {MsgId(215), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv216[] = {MsgId(216), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv217[] = {MsgId(217), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv218[] = {MsgId(218), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_defSrv219[] = {MsgId(219), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv220[] = {MsgId(220), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv221[] = {MsgId(221), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv222[] = {MsgId(222), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv223[] = {MsgId(223), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv224[] = {MsgId(224), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv225[] = {MsgId(225), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv226[] = {MsgId(226), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv227[] = {MsgId(227), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv228_unlockBits[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
// The limit is only 4 words, or 128 bits, while Srv182 has an inner list of the same name with a
// limit of 512. The shared name does not mean a shared size.
constinit MsgFieldDef s_defSrv228[] = {MsgId(228), MsgField(MP_DWORD_PACKED), MsgField(MP_ARRAY_VAR_SMALL, 4, s_defSrv228_unlockBits), MsgEnd()};
constinit MsgFieldDef s_defSrv229[] = {MsgId(229), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv230[] = {MsgId(230), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv231[] = {MsgId(231), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv232[] = {MsgId(232), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv233[] = {MsgId(233), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv234[] = {MsgId(234), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv235[] = {MsgId(235), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv236[] = {MsgId(236), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
// Differs from Srv238 in having a byte and a further packed value at the end. The first two fields
// are alike in both, so a mix-up would show only after them.
constinit MsgFieldDef s_defSrv237[] = {MsgId(237), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv238[] = {MsgId(238), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv239_bits[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
// Two MP_BYTE fields stand between the leading value and an array of at most 32 words, or 1024
// bits. They are ordinary fields: the array entry has its own limit, so neither byte has to be
// declared as its length.
constinit MsgFieldDef s_defSrv239[] = {MsgId(239), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgField(MP_ARRAY_VAR_SMALL, 32, s_defSrv239_bits), MsgEnd()};
constinit MsgFieldDef s_defSrv240[] = {MsgId(240), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv241[] = {MsgId(241), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv242[] = {MsgId(242), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv243[] = {MsgId(243), MsgEnd()};
constinit MsgFieldDef s_defSrv244[] = {MsgId(244), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED), MsgEnd()};
// The string is held to a size of 32 here, where other messages use 96 or 128. Text written for
// one of those layouts may not fit this one.
constinit MsgFieldDef s_defSrv245[] = {MsgId(245), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_STRING, 32), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv246[] = {MsgId(246), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv247[] = {MsgId(247), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv248[] = {MsgId(248), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv249[] = {MsgId(249), MsgField(MP_DWORD_PACKED), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_defSrv250[] = {MsgId(250), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv251[] = {MsgId(251), MsgEnd()};
constinit MsgFieldDef s_defSrv252[] = {MsgId(252), MsgEnd()};
constinit MsgFieldDef s_defSrv253[] = {MsgId(253), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv254[] = {MsgId(254), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv255_answers[] = {MsgField(MP_BYTE), MsgEnd()};
// Elements are single MP_BYTE values, at most 32 of them, and there is no other field. It differs
// from a fixed array in that the number can change from message to message.
constinit MsgFieldDef s_defSrv255[] = {MsgId(255), MsgField(MP_ARRAY_VAR_SMALL, 32, s_defSrv255_answers), MsgEnd()};
constinit MsgFieldDef s_defSrv256[] = {MsgId(256), MsgField(MP_DWORD_PACKED), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_defSrv257[] = {MsgId(257), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
// MP_DWORD2 is one entry, so each point is one element with one field. Splitting it into two
// MP_DWORD entries would be a different layout as far as the list is concerned.
constinit MsgFieldDef s_defSrv258_points[] = {MsgField(MP_DWORD2), MsgEnd()};
// Up to 10 points and then one packed value, the same layout as Cli91. Both limits are literals,
// so a change on one side should be carried over to the other by hand.
constinit MsgFieldDef s_defSrv258[] = {MsgId(258), MsgField(MP_ARRAY_VAR_SMALL, 10, s_defSrv258_points), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv259_points[] = {MsgField(MP_DWORD2), MsgEnd()};
// After the leading packed value this is the layout of Cli92: a byte, up to 255 points and a
// closing packed value. That last value comes after an array of varying length, so it has to be
// reached by walking the elements first.
constinit MsgFieldDef s_defSrv259[] = {MsgId(259), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_ARRAY_VAR_SMALL, 255, s_defSrv259_points), MsgField(MP_DWORD_PACKED), MsgEnd()};
// Holds one MP_DWORD2 directly, where Srv258 and Srv259 hold arrays of them. No nested list is
// needed as there is just one.
constinit MsgFieldDef s_defSrv260[] = {MsgId(260), MsgField(MP_DWORD2), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv261[] = {MsgId(261), MsgField(MP_DWORD), MsgEnd()};
constinit MsgFieldDef s_defSrv262[] = {MsgId(262), MsgField(MP_DWORD_PACKED), MsgEnd()};
// Id 263 is missing, so the table index is now the id less 73: id 264 sits at index 191.
constinit MsgFieldDef s_defSrv264[] = {MsgId(264), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv265[] = {MsgId(265), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_defSrv266[] = {MsgId(266), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv267[] = {MsgId(267), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv268[] = {MsgId(268), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv269[] = {MsgId(269), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv270[] = {MsgId(270), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_defSrv271_unlockBits[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
// Uses MP_ARRAY_VAR_LARGE with a limit of 256, half that of Srv182 and Srv464, and has no leading
// packed value before it. As 32-bit words the 256 elements give 8192 bits.
constinit MsgFieldDef s_defSrv271[] = {MsgId(271), MsgField(MP_ARRAY_VAR_LARGE, 256, s_defSrv271_unlockBits), MsgEnd()};
constinit MsgFieldDef s_defSrv272[] = {MsgId(272), MsgField(MP_DWORD_PACKED), MsgEnd()};
// Fields of an optional block, which is present or absent as a whole. None of the three values can
// therefore be left out alone, and all three belong together.
constinit MsgFieldDef s_defSrv273_composite[] = {MsgField(MP_QWORD), MsgField(MP_QWORD), MsgField(MP_QWORD), MsgEnd()};
// The second optional block of Srv273. Its outer fields are plain MP_DWORD and its two inner ones
// packed, so the order of the four cannot be changed freely.
constinit MsgFieldDef s_defSrv273_body[] = {MsgField(MP_DWORD), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD), MsgEnd()};
// The count argument of MP_OPTIONAL is 0 because a block has no element count; the argument is
// there so that the nested list can come third. With both blocks absent the message has three
// values; with both present it has 3 + 3 + 4 = 10. The blocks are independent entries, so one can
// be present without the other.
constinit MsgFieldDef s_defSrv273[] = {MsgId(273), MsgField(MP_DWORD_PACKED), MsgField(MP_STRING, 128), MsgField(MP_BYTE), MsgField(MP_OPTIONAL, 0, s_defSrv273_composite), MsgField(MP_OPTIONAL, 0, s_defSrv273_body), MsgEnd()};
constinit MsgFieldDef s_defSrv274[] = {MsgId(274), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv275[] = {MsgId(275), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv276[] = {MsgId(276), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv277[] = {MsgId(277), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv278[] = {MsgId(278), MsgField(MP_DWORD_PACKED), MsgField(MP_STRING, 128), MsgEnd()};
constinit MsgFieldDef s_defSrv279[] = {MsgId(279), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv280[] = {MsgId(280), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
// MP_BYTE16 is a single field, not an array of sixteen, so it takes neither a count nor a nested
// list. Srv318, Srv322, Srv430 and Cli134 have this same layout.
constinit MsgFieldDef s_defSrv281[] = {MsgId(281), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE16), MsgEnd()};
constinit MsgFieldDef s_defSrv282[] = {MsgId(282), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv283[] = {MsgId(283), MsgField(MP_DWORD_PACKED), MsgField(MP_QWORD), MsgEnd()};
constinit MsgFieldDef s_defSrv284[] = {MsgId(284), MsgField(MP_DWORD_PACKED), MsgField(MP_STRING, 128), MsgEnd()};
constinit MsgFieldDef s_defSrv285[] = {MsgId(285), MsgField(MP_DWORD_PACKED), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_defSrv286[] = {MsgId(286), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv287[] = {MsgId(287), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv288[] = {MsgId(288), MsgField(MP_DWORD_PACKED), MsgEnd()};
// The three MP_DWORD values are of the plain kind. Turning them into packed ones to match the
// first field would alter how they are read, and the size given by the record would not reveal it.
constinit MsgFieldDef s_defSrv289[] = {MsgId(289), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgEnd()};
constinit MsgFieldDef s_defSrv290[] = {MsgId(290), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv291[] = {MsgId(291), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv292[] = {MsgId(292), MsgField(MP_DWORD_PACKED), MsgField(MP_STRING, 32), MsgEnd()};
// Two strings of equal kind and size stand side by side, so nothing in the list shows which is
// which. Their order has to agree with the record; Srv317 has the same two without the packed
// value in front.
constinit MsgFieldDef s_defSrv293[] = {MsgId(293), MsgField(MP_DWORD_PACKED), MsgField(MP_STRING, 32), MsgField(MP_STRING, 32), MsgEnd()};
constinit MsgFieldDef s_defSrv294[] = {MsgId(294), MsgField(MP_DWORD_PACKED), MsgField(MP_WORD), MsgField(MP_WORD), MsgField(MP_WORD), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_defSrv295[] = {MsgId(295), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv296[] = {MsgId(296), MsgField(MP_DWORD_PACKED), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_defSrv297[] = {MsgId(297), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv298_unlockBits[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
// A limit of 32 words gives room for 1024 bits. Among the arrays named unlockBits the limits are
// 4, 32, 256 and 512, so take the number from the message in hand.
constinit MsgFieldDef s_defSrv298[] = {MsgId(298), MsgField(MP_DWORD_PACKED), MsgField(MP_ARRAY_VAR_SMALL, 32, s_defSrv298_unlockBits), MsgEnd()};
constinit MsgFieldDef s_defSrv299[] = {MsgId(299), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_defSrv300[] = {MsgId(300), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv301[] = {MsgId(301), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv303[] = {MsgId(303), MsgField(MP_BYTE), MsgEnd()};
// The string lies in the middle, with a packed value and an MP_QWORD behind it. A reader has to
// get past the string correctly before those two can be found.
constinit MsgFieldDef s_defSrv304[] = {MsgId(304), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_STRING, 128), MsgField(MP_DWORD_PACKED), MsgField(MP_QWORD), MsgEnd()};
// A list whose only field is a string, which makes an array of strings possible. The 128 bounds
// one text, not the three together.
constinit MsgFieldDef s_defSrv305_texts[] = {MsgField(MP_STRING, 128), MsgEnd()};
// At most 3 texts of size 128 each, so the texts together are bounded by 3 * 128 = 384. Fewer may
// be present, since the array is a variable one.
constinit MsgFieldDef s_defSrv305[] = {MsgId(305), MsgField(MP_DWORD_PACKED), MsgField(MP_ARRAY_VAR_SMALL, 3, s_defSrv305_texts), MsgEnd()};
constinit MsgFieldDef s_defSrv306[] = {MsgId(306), MsgEnd()};
constinit MsgFieldDef s_defSrv307[] = {MsgId(307), MsgEnd()};
// Two bytes and then four plain MP_DWORD values, with no packed field at all. The body is of one
// fixed form: no strings, arrays or optional blocks.
constinit MsgFieldDef s_defSrv308[] = {MsgId(308), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgEnd()};
constinit MsgFieldDef s_defSrv309[] = {MsgId(309), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv310[] = {MsgId(310), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv311[] = {MsgId(311), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv312[] = {MsgId(312), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
// A string and an MP_BYTE16 follow each other here. They are different kinds: the string carries a
// size argument of 32, while MP_BYTE16 needs none.
constinit MsgFieldDef s_defSrv313[] = {MsgId(313), MsgField(MP_DWORD_PACKED), MsgField(MP_STRING, 32), MsgField(MP_BYTE16), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv314[] = {MsgId(314), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv315[] = {MsgId(315), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv316[] = {MsgId(316), MsgEnd()};
constinit MsgFieldDef s_defSrv317[] = {MsgId(317), MsgField(MP_STRING, 32), MsgField(MP_STRING, 32), MsgEnd()};
constinit MsgFieldDef s_defSrv318[] = {MsgId(318), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE16), MsgEnd()};
constinit MsgFieldDef s_defSrv319[] = {MsgId(319), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv320[] = {MsgId(320), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv321[] = {MsgId(321), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv322[] = {MsgId(322), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE16), MsgEnd()};
constinit MsgFieldDef s_defSrv323[] = {MsgId(323), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv324[] = {MsgId(324), MsgField(MP_DWORD_PACKED), MsgField(MP_STRING, 32), MsgEnd()};
constinit MsgFieldDef s_defSrv325[] = {MsgId(325), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv326[] = {MsgId(326), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv327[] = {MsgId(327), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv328[] = {MsgId(328), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv329[] = {MsgId(329), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv330[] = {MsgId(330), MsgEnd()};
// Id 331 has no list, so the index in the table is now the id less 75.
constinit MsgFieldDef s_defSrv332[] = {MsgId(332), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv333[] = {MsgId(333), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv334[] = {MsgId(334), MsgEnd()};
constinit MsgFieldDef s_defSrv335[] = {MsgId(335), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD2), MsgEnd()};
// MP_BUFFER_VAR_LARGE takes a size limit but no nested list, so its contents are not described any
// further here and pass as one block. Cli120 is defined with the same limit of 8064; the two
// numbers are separate literals and should be kept equal if the same data is meant to fit both
// ways.
constinit MsgFieldDef s_defSrv336[] = {MsgId(336), MsgField(MP_BUFFER_VAR_LARGE, 8064), MsgEnd()};
constinit MsgFieldDef s_defSrv337[] = {MsgId(337), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv338[] = {MsgId(338), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv339[] = {MsgId(339), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv340[] = {MsgId(340), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv341[] = {MsgId(341), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv342[] = {MsgId(342), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv343[] = {MsgId(343), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
// One of a run of layouts with a packed value and three plain ones. Srv350 and Srv352, close by,
// have just two plain values, so the count should be checked when a line is copied.
constinit MsgFieldDef s_defSrv344[] = {MsgId(344), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgEnd()};
constinit MsgFieldDef s_defSrv345[] = {MsgId(345), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv346[] = {MsgId(346), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgEnd()};
constinit MsgFieldDef s_defSrv347[] = {MsgId(347), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv348[] = {MsgId(348), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv349[] = {MsgId(349), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv350[] = {MsgId(350), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgEnd()};
constinit MsgFieldDef s_defSrv351[] = {MsgId(351), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv352[] = {MsgId(352), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgEnd()};
constinit MsgFieldDef s_defSrv353[] = {MsgId(353), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgEnd()};
constinit MsgFieldDef s_defSrv354[] = {MsgId(354), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv355[] = {MsgId(355), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgEnd()};
constinit MsgFieldDef s_defSrv356_legends[] = {MsgField(MP_BYTE), MsgEnd()};
// The array holds at most 2 bytes and may hold fewer. Someone reading the record must go by the
// number of elements present and not take two for granted.
constinit MsgFieldDef s_defSrv356[] = {MsgId(356), MsgField(MP_DWORD_PACKED), MsgField(MP_ARRAY_VAR_SMALL, 2, s_defSrv356_legends), MsgEnd()};
constinit MsgFieldDef s_defSrv357[] = {MsgId(357), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv358_legends[] = {MsgField(MP_BYTE), MsgEnd()};
// Like Srv356 but with a second packed value before the array. Each of the two messages has its
// own inner list, although the lists have the same contents.
constinit MsgFieldDef s_defSrv358[] = {MsgId(358), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_ARRAY_VAR_SMALL, 2, s_defSrv358_legends), MsgEnd()};
constinit MsgFieldDef s_defSrv359[] = {MsgId(359), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgEnd()};
constinit MsgFieldDef s_defSrv360[] = {MsgId(360), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv361[] = {MsgId(361), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgEnd()};
constinit MsgFieldDef s_defSrv362[] = {MsgId(362), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv363[] = {MsgId(363), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgEnd()};
constinit MsgFieldDef s_defSrv364[] = {MsgId(364), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv365[] = {MsgId(365), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv366[] = {MsgId(366), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv367[] = {MsgId(367), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv368[] = {MsgId(368), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
// Id 369 is missing ahead of this line. Adding a list for such a gap later means inserting its
// table entry between 368 and 370, which moves all later entries up by one index.
constinit MsgFieldDef s_defSrv370[] = {MsgId(370), MsgField(MP_DWORD_PACKED), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_defSrv371_words[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
// A packed value followed by up to 255 packed values. Srv503 and Srv475 have the same shape, while
// Srv474 puts two bytes between the leading value and the array.
constinit MsgFieldDef s_defSrv371[] = {MsgId(371), MsgField(MP_DWORD_PACKED), MsgField(MP_ARRAY_VAR_SMALL, 255, s_defSrv371_words), MsgEnd()};
constinit MsgFieldDef s_defSrv372_counts[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
// The limit is 4 and the array is a variable one, so fewer counts may come. That is the difference
// from Srv419, where the 4 is an exact count.
constinit MsgFieldDef s_defSrv372[] = {MsgId(372), MsgField(MP_DWORD_PACKED), MsgField(MP_ARRAY_VAR_SMALL, 4, s_defSrv372_counts), MsgEnd()};
constinit MsgFieldDef s_defSrv373[] = {MsgId(373), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv374[] = {MsgId(374), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv375_upgrades[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
// Six single fields, then a fixed array of 4. The message always has 6 + 4 = 10 values, and the
// MP_BYTE in fourth place is the only one that is not packed.
constinit MsgFieldDef s_defSrv375[] = {MsgId(375), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_ARRAY_FIXED, 4, s_defSrv375_upgrades), MsgEnd()};
constinit MsgFieldDef s_defSrv376[] = {MsgId(376), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv377[] = {MsgId(377), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv378[] = {MsgId(378), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv379_ratings[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
// Exactly five ratings after the leading value, in each message. Since the count is fixed, a
// rating without meaning still needs a value in its place.
constinit MsgFieldDef s_defSrv379[] = {MsgId(379), MsgField(MP_DWORD_PACKED), MsgField(MP_ARRAY_FIXED, 5, s_defSrv379_ratings), MsgEnd()};
constinit MsgFieldDef s_defSrv380[] = {MsgId(380), MsgEnd()};
constinit MsgFieldDef s_defSrv381[] = {MsgId(381), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv382[] = {MsgId(382), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv383_heroes[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
// Uses the LARGE array kind although the limit is only 8. The kind can therefore not be worked out
// from the limit: Srv81 allows 255 elements and uses the SMALL kind. Keep the kind when the limit
// changes.
constinit MsgFieldDef s_defSrv383[] = {MsgId(383), MsgField(MP_ARRAY_VAR_LARGE, 8, s_defSrv383_heroes), MsgEnd()};
constinit MsgFieldDef s_defSrv384[] = {MsgId(384), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv385[] = {MsgId(385), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv386[] = {MsgId(386), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv387[] = {MsgId(387), MsgField(MP_DWORD_PACKED), MsgEnd()};
// Two MP_DWORD3_PACKED fields in a row, each a single entry of that kind. As they are equal in
// kind, only their order says which is the first and which the second.
constinit MsgFieldDef s_defSrv388[] = {MsgId(388), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD3_PACKED), MsgField(MP_DWORD3_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv389[] = {MsgId(389), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv390[] = {MsgId(390), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv391[] = {MsgId(391), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv392[] = {MsgId(392), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv393_quests[] = {MsgField(MP_WORD), MsgEnd()};
// Quests are MP_WORD elements, at most 64. Srv394 repeats both the element and the limit under its
// own id, so a wider quest element would have to be introduced in both inner lists.
constinit MsgFieldDef s_defSrv393[] = {MsgId(393), MsgField(MP_DWORD_PACKED), MsgField(MP_ARRAY_VAR_SMALL, 64, s_defSrv393_quests), MsgEnd()};
constinit MsgFieldDef s_defSrv394_quests[] = {MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_defSrv394[] = {MsgId(394), MsgField(MP_DWORD_PACKED), MsgField(MP_ARRAY_VAR_SMALL, 64, s_defSrv394_quests), MsgEnd()};
constinit MsgFieldDef s_defSrv395[] = {MsgId(395), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv396[] = {MsgId(396), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv397[] = {MsgId(397), MsgEnd()};
constinit MsgFieldDef s_defSrv398[] = {MsgId(398), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_defSrv399[] = {MsgId(399), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv400[] = {MsgId(400), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv401[] = {MsgId(401), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
// Srv401 with one more packed value at the end. The records differ accordingly, so each table
// entry must take the size of its own record.
constinit MsgFieldDef s_defSrv402[] = {MsgId(402), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv403[] = {MsgId(403), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv404[] = {MsgId(404), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv405[] = {MsgId(405), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv406[] = {MsgId(406), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv407[] = {MsgId(407), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv408[] = {MsgId(408), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv409[] = {MsgId(409), MsgField(MP_BYTE), MsgEnd()};
// First of the inner lists of Srv410, the longest message here. Twenty-three of them come before
// it: three array elements, nineteen optional blocks and one list nested a level deeper. A
// currency entry is a pair of packed values.
constinit MsgFieldDef s_defSrv410_currencies[] = {MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv410_items[] = {MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
// Same contents as the items list just above, but kept apart because the message holds two arrays,
// each with its own length.
constinit MsgFieldDef s_defSrv410_selectableItems[] = {MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
// From here on the inner lists describe optional blocks and not array elements. They look the
// same, as a list does not record how it is used; that is decided by the MsgField entry which
// points to it.
constinit MsgFieldDef s_defSrv410_achievementPoints[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv410_achievement[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
// One byte in a block of its own. Making it optional separates a value of zero from no value at
// all, which a plain MP_BYTE field in the message could not do.
constinit MsgFieldDef s_defSrv410_byteValue[] = {MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv410_typeGenericDataId[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv410_guildMission[] = {MsgField(MP_BYTE), MsgEnd()};
// The block just before this one holds an MP_BYTE, this one an MP_BYTE16. They are separate
// optional blocks, so a message can carry either, both or neither as far as the list is concerned.
constinit MsgFieldDef s_defSrv410_guildMissionOp[] = {MsgField(MP_BYTE16), MsgEnd()};
constinit MsgFieldDef s_defSrv410_typeLadder[] = {MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv410_typeLeaderboard[] = {MsgField(MP_BYTE16), MsgEnd()};
constinit MsgFieldDef s_defSrv410_typeLevelUp[] = {MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv410_typeMap[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv410_typeMonthly[] = {MsgField(MP_BYTE), MsgEnd()};
// Five fields of four different kinds in one block. They come and go together: when the block is
// absent, none of the five has a place in the message.
constinit MsgFieldDef s_defSrv410_typeTourn[] = {MsgField(MP_BYTE16), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_QWORD), MsgEnd()};
constinit MsgFieldDef s_defSrv410_typeRankUp[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
// Here the third value is a plain MP_DWORD after two packed ones, and a byte closes the block. The
// change of kind in the middle is the part to watch when editing.
constinit MsgFieldDef s_defSrv410_typeRewardCoordinator[] = {MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD), MsgField(MP_BYTE), MsgEnd()};
// Equal in contents to the WvwRankUp block near the end of the group, yet each is a separate list
// for a separate optional field.
constinit MsgFieldDef s_defSrv410_typePvpTrackTier[] = {MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv410_typeTaskSubRegion[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv410_typeTrait[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
// Has to come before the typeDefault list, which points to it, just as that list has to come
// before the message. This is the one place in the group where a nested list has a nested list of
// its own.
constinit MsgFieldDef s_defSrv410_typeDefault_items[] = {MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
// A block that contains a variable array, so the nesting is two deep: message, optional block,
// item. With 255 items of two fields it holds 4 + 255 * 2 = 514 values at most. If the block is
// absent the whole array goes with it; if present, the array may still have few or no elements.
constinit MsgFieldDef s_defSrv410_typeDefault[] = {MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgField(MP_ARRAY_VAR_SMALL, 255, s_defSrv410_typeDefault_items), MsgEnd()};
constinit MsgFieldDef s_defSrv410_typeWvwRankUp[] = {MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
// The outline is three single fields, three variable arrays and nineteen optional blocks, which
// with MsgId and MsgEnd makes 27 entries. The list itself does not link the blocks to the leading
// fields or limit how many are present; each is its own optional field. Blocks are told apart by
// position, and several have equal contents, so a new one must take the same place here and in the
// record.
constinit MsgFieldDef s_defSrv410[] = {MsgId(410), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED), MsgField(MP_ARRAY_VAR_SMALL, 255, s_defSrv410_currencies), MsgField(MP_ARRAY_VAR_SMALL, 255, s_defSrv410_items), MsgField(MP_ARRAY_VAR_SMALL, 255, s_defSrv410_selectableItems), MsgField(MP_OPTIONAL, 0, s_defSrv410_achievementPoints), MsgField(MP_OPTIONAL, 0, s_defSrv410_achievement), MsgField(MP_OPTIONAL, 0, s_defSrv410_byteValue), MsgField(MP_OPTIONAL, 0, s_defSrv410_typeGenericDataId), MsgField(MP_OPTIONAL, 0, s_defSrv410_guildMission), MsgField(MP_OPTIONAL, 0, s_defSrv410_guildMissionOp), MsgField(MP_OPTIONAL, 0, s_defSrv410_typeLadder), MsgField(MP_OPTIONAL, 0, s_defSrv410_typeLeaderboard), MsgField(MP_OPTIONAL, 0, s_defSrv410_typeLevelUp), MsgField(MP_OPTIONAL, 0, s_defSrv410_typeMap), MsgField(MP_OPTIONAL, 0, s_defSrv410_typeMonthly), MsgField(MP_OPTIONAL, 0, s_defSrv410_typeTourn), MsgField(MP_OPTIONAL, 0, s_defSrv410_typeRankUp), MsgField(MP_OPTIONAL, 0, s_defSrv410_typeRewardCoordinator), MsgField(MP_OPTIONAL, 0, s_defSrv410_typePvpTrackTier), MsgField(MP_OPTIONAL, 0, s_defSrv410_typeTaskSubRegion), MsgField(MP_OPTIONAL, 0, s_defSrv410_typeTrait), MsgField(MP_OPTIONAL, 0, s_defSrv410_typeDefault), MsgField(MP_OPTIONAL, 0, s_defSrv410_typeWvwRankUp), MsgEnd()};
// The MP_DWORD is the plain kind, where many two-field messages have a packed one. A byte comes
// first, so this is not the layout of Srv437 turned round, which starts with a packed value.
constinit MsgFieldDef s_defSrv411[] = {MsgId(411), MsgField(MP_BYTE), MsgField(MP_DWORD), MsgEnd()};
constinit MsgFieldDef s_defSrv412_itemIds[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
// Another LARGE array with a limit below 255, here 200 ids. It has no field in front, so a message
// with no elements has an empty body apart from the array itself.
constinit MsgFieldDef s_defSrv412[] = {MsgId(412), MsgField(MP_ARRAY_VAR_LARGE, 200, s_defSrv412_itemIds), MsgEnd()};
// Two bytes come before the packed value in each ingredient. The order within an element matters
// as much as the order within a message.
constinit MsgFieldDef s_defSrv413_ingredients[] = {MsgField(MP_BYTE), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED), MsgEnd()};
// At most 4 ingredients of three fields, so a full message has 2 + 4 * 3 = 14 values. The byte
// before the array belongs to the message and occurs once.
constinit MsgFieldDef s_defSrv413[] = {MsgId(413), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_ARRAY_VAR_SMALL, 4, s_defSrv413_ingredients), MsgEnd()};
constinit MsgFieldDef s_defSrv414[] = {MsgId(414), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv416[] = {MsgId(416), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv417[] = {MsgId(417), MsgField(MP_DWORD), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv418[] = {MsgId(418), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv419_tracks[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
// Exactly four tracks, since the array is fixed. Cli114 has the same layout of one packed value
// and four more, though nothing in the definitions ties the two together.
constinit MsgFieldDef s_defSrv419[] = {MsgId(419), MsgField(MP_DWORD_PACKED), MsgField(MP_ARRAY_FIXED, 4, s_defSrv419_tracks), MsgEnd()};
constinit MsgFieldDef s_defSrv420[] = {MsgId(420), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv421[] = {MsgId(421), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv422[] = {MsgId(422), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv423[] = {MsgId(423), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv424[] = {MsgId(424), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv425[] = {MsgId(425), MsgField(MP_WORD), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv426[] = {MsgId(426), MsgField(MP_BYTE), MsgEnd()};
// Id 427 is skipped, as 415 was a little earlier, so the index is now the id less 78. The fourth
// field is the only plain MP_DWORD among three packed ones.
constinit MsgFieldDef s_defSrv428[] = {MsgId(428), MsgField(MP_DWORD_PACKED), MsgField(MP_WORD), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv429[] = {MsgId(429), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv430[] = {MsgId(430), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE16), MsgEnd()};
constinit MsgFieldDef s_defSrv431[] = {MsgId(431), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv432[] = {MsgId(432), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv433[] = {MsgId(433), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_QWORD), MsgEnd()};
// The MP_BYTE16 comes first here and not after a packed value. Code that takes the first field for
// a packed value would misread this message and Srv441.
constinit MsgFieldDef s_defSrv434[] = {MsgId(434), MsgField(MP_BYTE16), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv435[] = {MsgId(435), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv436[] = {MsgId(436), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv437[] = {MsgId(437), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD), MsgEnd()};
constinit MsgFieldDef s_defSrv438[] = {MsgId(438), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv439[] = {MsgId(439), MsgEnd()};
constinit MsgFieldDef s_defSrv440[] = {MsgId(440), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
// The two fields of Srv430 in the opposite order. Cli117 shares this order, so compare with that
// one and not with Srv430.
constinit MsgFieldDef s_defSrv441[] = {MsgId(441), MsgField(MP_BYTE16), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv442[] = {MsgId(442), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv443[] = {MsgId(443), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv444[] = {MsgId(444), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_defSrv445[] = {MsgId(445), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv446[] = {MsgId(446), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
// Two bytes between two packed values, the same as Cli59. Srv448 just below has one byte less,
// which shifts its last packed value forward.
constinit MsgFieldDef s_defSrv447[] = {MsgId(447), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv448[] = {MsgId(448), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv449[] = {MsgId(449), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv450[] = {MsgId(450), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv451[] = {MsgId(451), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv452[] = {MsgId(452), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv453[] = {MsgId(453), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv454[] = {MsgId(454), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv455[] = {MsgId(455), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv456[] = {MsgId(456), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv457[] = {MsgId(457), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv458[] = {MsgId(458), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD), MsgEnd()};
constinit MsgFieldDef s_defSrv459[] = {MsgId(459), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
// Begins like Srv402 and then adds a packed value and an MP_WORD. Id 460 has no list, so in the
// table this entry follows 459 directly.
constinit MsgFieldDef s_defSrv461[] = {MsgId(461), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_defSrv462[] = {MsgId(462), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv463[] = {MsgId(463), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_defSrv464_unlockBits[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
// Has the limit and kind of Srv182, 512 words in a LARGE array. As the two arrays have the same
// element and limit, compare both when the number of bits grows past 16384.
constinit MsgFieldDef s_defSrv464[] = {MsgId(464), MsgField(MP_DWORD_PACKED), MsgField(MP_ARRAY_VAR_LARGE, 512, s_defSrv464_unlockBits), MsgEnd()};
constinit MsgFieldDef s_defSrv465[] = {MsgId(465), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv466[] = {MsgId(466), MsgEnd()};
constinit MsgFieldDef s_defSrv467[] = {MsgId(467), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv468[] = {MsgId(468), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgEnd()};
// The three lists of Srv469 go from the element lists to the message. The element here and the one
// for traits have equal contents but are used with different counts.
constinit MsgFieldDef s_defSrv469_specializations[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv469_traits[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
// The counts are related by number: 3 specializations and 9 traits, which is three times as many.
// Both arrays are fixed and flat, so the traits are one run of nine and any grouping into threes
// has to be done by index. The message always has 1 + 3 + 9 = 13 values.
constinit MsgFieldDef s_defSrv469[] = {MsgId(469), MsgField(MP_DWORD_PACKED), MsgField(MP_ARRAY_FIXED, 3, s_defSrv469_specializations), MsgField(MP_ARRAY_FIXED, 9, s_defSrv469_traits), MsgEnd()};
constinit MsgFieldDef s_defSrv470[] = {MsgId(470), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv471[] = {MsgId(471), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv472[] = {MsgId(472), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_STRING, 128), MsgEnd()};
constinit MsgFieldDef s_defSrv473[] = {MsgId(473), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_WORD), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv474_words[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
// The two bytes come before the array and keep their place whatever its length. A full message has
// 3 + 255 = 258 values.
constinit MsgFieldDef s_defSrv474[] = {MsgId(474), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgField(MP_ARRAY_VAR_SMALL, 255, s_defSrv474_words), MsgEnd()};
constinit MsgFieldDef s_defSrv475_knownSubRegions[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
// A SMALL array with room for 255 entries. These are taken as separate values and not as a bit
// set, so the limit is a number of entries as it stands.
constinit MsgFieldDef s_defSrv475[] = {MsgId(475), MsgField(MP_DWORD_PACKED), MsgField(MP_ARRAY_VAR_SMALL, 255, s_defSrv475_knownSubRegions), MsgEnd()};
constinit MsgFieldDef s_defSrv476[] = {MsgId(476), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv477[] = {MsgId(477), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv478[] = {MsgId(478), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv479[] = {MsgId(479), MsgField(MP_DWORD_PACKED), MsgEnd()};
// Packed values and words alternate, packed, word, packed, word. The two words are therefore not
// neighbours, and a record with them side by side would not follow the order of this list.
constinit MsgFieldDef s_defSrv480[] = {MsgId(480), MsgField(MP_DWORD_PACKED), MsgField(MP_WORD), MsgField(MP_DWORD_PACKED), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_defSrv481[] = {MsgId(481), MsgField(MP_DWORD_PACKED), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_defSrv482[] = {MsgId(482), MsgField(MP_DWORD_PACKED), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_defSrv483_ids[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
// An array in the middle, then two strings of size 128 and a word. Three parts of the message can
// vary in length, so the closing MP_WORD can be reached only by going through all of them in
// order. With 32 ids there are 3 + 32 + 2 + 1 = 38 values.
constinit MsgFieldDef s_defSrv483[] = {MsgId(483), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_ARRAY_VAR_SMALL, 32, s_defSrv483_ids), MsgField(MP_STRING, 128), MsgField(MP_STRING, 128), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_defSrv484[] = {MsgId(484), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
// Puts the packed and the plain kind next to each other: MP_DWORD3_PACKED first, MP_DWORD3 second.
// They are not variants that can be exchanged, so keep this order even though both names say
// DWORD3.
constinit MsgFieldDef s_defSrv485[] = {MsgId(485), MsgField(MP_DWORD3_PACKED), MsgField(MP_DWORD3), MsgEnd()};
constinit MsgFieldDef s_defSrv486[] = {MsgId(486), MsgEnd()};
constinit MsgFieldDef s_defSrv487[] = {MsgId(487), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv488_secondSetBits[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
// Same layout and limit as Srv195, with the other inner list. The two ids lie far apart, so a
// larger limit in one is easily missed in the other.
constinit MsgFieldDef s_defSrv488[] = {MsgId(488), MsgField(MP_ARRAY_VAR_SMALL, 255, s_defSrv488_secondSetBits), MsgEnd()};
constinit MsgFieldDef s_defSrv489[] = {MsgId(489), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv490[] = {MsgId(490), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv491[] = {MsgId(491), MsgField(MP_DWORD_PACKED), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_defSrv492[] = {MsgId(492), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv493[] = {MsgId(493), MsgField(MP_DWORD_PACKED), MsgEnd()};
// One context has four fields, with two MP_WORD values between two packed ones. It has one word
// more than a package in the next list, so the two element lists cannot be swapped.
constinit MsgFieldDef s_defSrv494_contexts[] = {MsgField(MP_DWORD_PACKED), MsgField(MP_WORD), MsgField(MP_WORD), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv494_packages[] = {MsgField(MP_DWORD_PACKED), MsgField(MP_WORD), MsgField(MP_DWORD_PACKED), MsgEnd()};
// A single packed value per element, in contrast to the groups of four and three in the arrays
// before it.
constinit MsgFieldDef s_defSrv494_trainingPoints[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
// Three variable arrays in a row and nothing else. Each starts where the one before it ends, so
// the last can be found only after walking the first two. At the limits this comes to 255 * 4 +
// 255 * 3 + 255 = 2040 values, although all three may also be short.
constinit MsgFieldDef s_defSrv494[] = {MsgId(494), MsgField(MP_ARRAY_VAR_SMALL, 255, s_defSrv494_contexts), MsgField(MP_ARRAY_VAR_SMALL, 255, s_defSrv494_packages), MsgField(MP_ARRAY_VAR_SMALL, 255, s_defSrv494_trainingPoints), MsgEnd()};
constinit MsgFieldDef s_defSrv495[] = {MsgId(495), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv496_activeTraits[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
// Separate from the activeTraits list above it, because the message has an array for each and they
// do not share a length or a limit.
constinit MsgFieldDef s_defSrv496_equippedTraits[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
// One byte per element, unlike the packed trait values beside it. The limit for this array in
// Srv496 is 5.
constinit MsgFieldDef s_defSrv496_linePoints[] = {MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv496[] = {MsgId(496), MsgField(MP_DWORD_PACKED), MsgField(MP_ARRAY_VAR_SMALL, 256, s_defSrv496_activeTraits), MsgField(MP_ARRAY_VAR_SMALL, 100, s_defSrv496_equippedTraits), MsgField(MP_ARRAY_VAR_SMALL, 5, s_defSrv496_linePoints), MsgEnd()};
constinit MsgFieldDef s_defSrv497[] = {MsgId(497), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv498[] = {MsgId(498), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv499[] = {MsgId(499), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv500_traits[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
// One MP_BYTE follows the variable array, so its position depends on the number of traits: it is
// value 2 when there are none and value 10 when all 8 are there.
constinit MsgFieldDef s_defSrv500[] = {MsgId(500), MsgField(MP_DWORD_PACKED), MsgField(MP_ARRAY_VAR_SMALL, 8, s_defSrv500_traits), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv501[] = {MsgId(501), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv502[] = {MsgId(502), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv503_list[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv503[] = {MsgId(503), MsgField(MP_DWORD_PACKED), MsgField(MP_ARRAY_VAR_SMALL, 255, s_defSrv503_list), MsgEnd()};
constinit MsgFieldDef s_defSrv504[] = {MsgId(504), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv505[] = {MsgId(505), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
// Ids 506 to 508 are left out here and 511 soon after. The distance between id and index therefore
// grows faster in this part: 505 is at index 426, 509 at 427 and 512 at 429.
constinit MsgFieldDef s_defSrv509[] = {MsgId(509), MsgEnd()};
constinit MsgFieldDef s_defSrv510[] = {MsgId(510), MsgEnd()};
constinit MsgFieldDef s_defSrv512[] = {MsgId(512), MsgEnd()};
constinit MsgFieldDef s_defSrv513[] = {MsgId(513), MsgField(MP_WORD), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv514[] = {MsgId(514), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_WORD), MsgEnd()};
// Three words follow two packed values, while Srv514 has three packed values and one word. Both
// have few fields and neighbouring ids, so take care which of the two is being edited.
constinit MsgFieldDef s_defSrv515[] = {MsgId(515), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_WORD), MsgField(MP_WORD), MsgField(MP_WORD), MsgEnd()};
// The last Srv list. Its table entry is at index 433, which makes 434 entries in all; a list added
// after it also needs an entry in g_charSrvDefs and room in CHAR_SRV_MSGS.
constinit MsgFieldDef s_defSrv516[] = {MsgId(516), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
// The Cli messages start here with their own numbering. Number 22 is used in both sets, and so are
// many others: Srv101 is one packed value while Cli101 is an MP_DWORD3. An id is therefore
// meaningful only together with its set.
constinit MsgFieldDef s_defCli22[] = {MsgId(22), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defCli24[] = {MsgId(24), MsgField(MP_WORD), MsgEnd()};
// The body is one MP_BYTE16. Cli126 has the same body, and Cli39 puts a byte in front of it.
constinit MsgFieldDef s_defCli25[] = {MsgId(25), MsgField(MP_BYTE16), MsgEnd()};
constinit MsgFieldDef s_defCli26[] = {MsgId(26), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defCli27[] = {MsgId(27), MsgEnd()};
constinit MsgFieldDef s_defCli28[] = {MsgId(28), MsgEnd()};
constinit MsgFieldDef s_defCli29[] = {MsgId(29), MsgEnd()};
constinit MsgFieldDef s_defCli30[] = {MsgId(30), MsgEnd()};
constinit MsgFieldDef s_defCli31_entries[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
// Three bytes and up to 5 entries, which is the tail of Srv107 without its two leading packed
// values. The layouts are close, but each needs its own record since the fields start at a
// different place.
constinit MsgFieldDef s_defCli31[] = {MsgId(31), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgField(MP_ARRAY_VAR_SMALL, 5, s_defCli31_entries), MsgEnd()};
// The first field is a plain MP_DWORD, as in the matching part of Srv108, and not the packed kind
// that opens many other messages.
constinit MsgFieldDef s_defCli32[] = {MsgId(32), MsgField(MP_DWORD), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defCli33[] = {MsgId(33), MsgField(MP_DWORD), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defCli34[] = {MsgId(34), MsgEnd()};
// Two words come first, and the packed value is third. The next list also opens with two words but
// goes on with a byte, so the two part ways after their second field.
constinit MsgFieldDef s_defCli35[] = {MsgId(35), MsgField(MP_WORD), MsgField(MP_WORD), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
// Word, word, byte, word, byte: the fields do not stand in order of size. They follow the layout
// of the message, so do not sort them to save padding in the record.
constinit MsgFieldDef s_defCli36[] = {MsgId(36), MsgField(MP_WORD), MsgField(MP_WORD), MsgField(MP_BYTE), MsgField(MP_WORD), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defCli39[] = {MsgId(39), MsgField(MP_BYTE), MsgField(MP_BYTE16), MsgEnd()};
constinit MsgFieldDef s_defCli40[] = {MsgId(40), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED), MsgEnd()};
// The four strings have four different sizes, 133, 371, 138 and 42, or 684 together. Unlike
// strings of equal size, these cannot change places without moving the limits too. Each number
// must be in step with the matching member of CharMsgCli41, since a longer text than its limit has
// no place in this layout.
constinit MsgFieldDef s_defCli41[] = {MsgId(41), MsgField(MP_BYTE), MsgField(MP_STRING, 133), MsgField(MP_STRING, 371), MsgField(MP_STRING, 138), MsgField(MP_STRING, 42), MsgField(MP_DWORD_PACKED), MsgEnd()};
// Two MP_BYTE16 fields stand next to each other and are told apart by order alone. The string
// after them has a size of its own, 64.
constinit MsgFieldDef s_defCli42[] = {MsgId(42), MsgField(MP_BYTE), MsgField(MP_BYTE16), MsgField(MP_BYTE16), MsgField(MP_STRING, 64), MsgEnd()};
constinit MsgFieldDef s_defCli44_appearance[] = {MsgField(MP_BYTE), MsgEnd()};
// Matches Srv149 in layout, down to the count of 45. The array is fixed, so the full set of
// appearance bytes is part of each message even if only one of them differs.
constinit MsgFieldDef s_defCli44[] = {MsgId(44), MsgField(MP_DWORD_PACKED), MsgField(MP_ARRAY_FIXED, 45, s_defCli44_appearance), MsgEnd()};
constinit MsgFieldDef s_defCli45[] = {MsgId(45), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defCli46[] = {MsgId(46), MsgEnd()};
constinit MsgFieldDef s_defCli47[] = {MsgId(47), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defCli49[] = {MsgId(49), MsgEnd()};
constinit MsgFieldDef s_defCli50[] = {MsgId(50), MsgField(MP_WORD), MsgEnd()};
// Four words with no packed value before them. Cli108 has the same four, and Srv180 and Srv294
// have them after a leading value.
constinit MsgFieldDef s_defCli51[] = {MsgId(51), MsgField(MP_WORD), MsgField(MP_WORD), MsgField(MP_WORD), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_defCli53[] = {MsgId(53), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defCli54[] = {MsgId(54), MsgEnd()};
constinit MsgFieldDef s_defCli55_dyes[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
// The array stands first, but as it has a fixed count of 4 the packed value after it is always the
// fifth value. In Cli91, where the array is variable, the closing value has no such fixed place.
constinit MsgFieldDef s_defCli55[] = {MsgId(55), MsgField(MP_ARRAY_FIXED, 4, s_defCli55_dyes), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defCli56[] = {MsgId(56), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defCli57[] = {MsgId(57), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defCli58[] = {MsgId(58), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgEnd()};
// The packed values stand at both ends with two bytes between them. Srv447 has the same order, so
// the two records can be compared member by member.
constinit MsgFieldDef s_defCli59[] = {MsgId(59), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defCli60[] = {MsgId(60), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defCli61[] = {MsgId(61), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defCli62[] = {MsgId(62), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defCli63[] = {MsgId(63), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defCli64[] = {MsgId(64), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defCli65[] = {MsgId(65), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defCli66[] = {MsgId(66), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defCli67[] = {MsgId(67), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defCli68[] = {MsgId(68), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
// An entry is three packed values with equal kinds, so their order within the entry is carried by
// position only.
constinit MsgFieldDef s_defCli69_entries[] = {MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
// Allows at most 60 entries, or 60 * 3 = 180 values, and has no other field. More than 60 entries
// will not fit one message of this layout.
constinit MsgFieldDef s_defCli69[] = {MsgId(69), MsgField(MP_ARRAY_VAR_SMALL, 60, s_defCli69_entries), MsgEnd()};
constinit MsgFieldDef s_defCli70[] = {MsgId(70), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defCli71[] = {MsgId(71), MsgEnd()};
constinit MsgFieldDef s_defCli72[] = {MsgId(72), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_defCli73[] = {MsgId(73), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defCli74[] = {MsgId(74), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defCli75[] = {MsgId(75), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defCli76[] = {MsgId(76), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defCli77[] = {MsgId(77), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defCli78[] = {MsgId(78), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defCli79[] = {MsgId(79), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defCli80[] = {MsgId(80), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defCli81[] = {MsgId(81), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defCli82[] = {MsgId(82), MsgEnd()};
constinit MsgFieldDef s_defCli83[] = {MsgId(83), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defCli84[] = {MsgId(84), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED), MsgEnd()};
// A byte and a string of size 32. Cli103 also ends in a string of 32 but starts with a packed
// value, so the two do not have a common beginning.
constinit MsgFieldDef s_defCli85[] = {MsgId(85), MsgField(MP_BYTE), MsgField(MP_STRING, 32), MsgEnd()};
constinit MsgFieldDef s_defCli86[] = {MsgId(86), MsgEnd()};
constinit MsgFieldDef s_defCli87[] = {MsgId(87), MsgEnd()};
constinit MsgFieldDef s_defCli88[] = {MsgId(88), MsgEnd()};
constinit MsgFieldDef s_defCli89[] = {MsgId(89), MsgEnd()};
constinit MsgFieldDef s_defCli90[] = {MsgId(90), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_defCli91_pings[] = {MsgField(MP_DWORD2), MsgEnd()};
// Up to 10 elements of one MP_DWORD2 each and then a packed value. Srv258 is laid out in the same
// way though its inner list has another name, points instead of pings; the names have no effect on
// the layout.
constinit MsgFieldDef s_defCli91[] = {MsgId(91), MsgField(MP_ARRAY_VAR_SMALL, 10, s_defCli91_pings), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defCli92_points[] = {MsgField(MP_DWORD2), MsgEnd()};
// A byte precedes up to 255 points, and a packed value closes the message. Srv259 has all of this
// behind one extra packed value, so its byte is the second field and not the first.
constinit MsgFieldDef s_defCli92[] = {MsgId(92), MsgField(MP_BYTE), MsgField(MP_ARRAY_VAR_SMALL, 255, s_defCli92_points), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defCli93[] = {MsgId(93), MsgEnd()};
// The ids jump from 93 to 98. Sixty-six Cli lists come before this one, so its table entry is at
// index 66.
constinit MsgFieldDef s_defCli98[] = {MsgId(98), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defCli99[] = {MsgId(99), MsgEnd()};
constinit MsgFieldDef s_defCli100[] = {MsgId(100), MsgField(MP_BYTE), MsgEnd()};
// The whole body is one MP_DWORD3, a single entry even though its name ends in 3. Srv485 has a
// field of this kind too, as its second one.
constinit MsgFieldDef s_defCli101[] = {MsgId(101), MsgField(MP_DWORD3), MsgEnd()};
constinit MsgFieldDef s_defCli102[] = {MsgId(102), MsgEnd()};
constinit MsgFieldDef s_defCli103[] = {MsgId(103), MsgField(MP_DWORD_PACKED), MsgField(MP_STRING, 32), MsgEnd()};
constinit MsgFieldDef s_defCli104[] = {MsgId(104), MsgEnd()};
constinit MsgFieldDef s_defCli105[] = {MsgId(105), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defCli106[] = {MsgId(106), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_defCli107[] = {MsgId(107), MsgField(MP_WORD), MsgEnd()};
// Repeats the four words of Cli51 under another id. The lists cannot be merged, as each begins
// with its own MsgId.
constinit MsgFieldDef s_defCli108[] = {MsgId(108), MsgField(MP_WORD), MsgField(MP_WORD), MsgField(MP_WORD), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_defCli109[] = {MsgId(109), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defCli110[] = {MsgId(110), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defCli111[] = {MsgId(111), MsgEnd()};
constinit MsgFieldDef s_defCli112[] = {MsgId(112), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defCli113[] = {MsgId(113), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defCli114_itemIds[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
// A leading packed value and exactly 4 ids. All four have a place in each message, so a sender
// with fewer ids still has to fill the rest with something.
constinit MsgFieldDef s_defCli114[] = {MsgId(114), MsgField(MP_DWORD_PACKED), MsgField(MP_ARRAY_FIXED, 4, s_defCli114_itemIds), MsgEnd()};
constinit MsgFieldDef s_defCli115[] = {MsgId(115), MsgEnd()};
// Three DWORD kinds in a row, all different: packed, MP_DWORD3_PACKED and plain. Each is one
// field, so the message has three fields in all.
constinit MsgFieldDef s_defCli116[] = {MsgId(116), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD3_PACKED), MsgField(MP_DWORD), MsgEnd()};
constinit MsgFieldDef s_defCli117[] = {MsgId(117), MsgField(MP_BYTE16), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defCli118[] = {MsgId(118), MsgField(MP_BYTE), MsgEnd()};
// One MP_DWORD2 and a byte, with no array around the point as there is in Cli91 and Cli92.
constinit MsgFieldDef s_defCli119[] = {MsgId(119), MsgField(MP_DWORD2), MsgField(MP_BYTE), MsgEnd()};
// Like Srv336, the body is one block with a limit of 8064 and no inner list. A LARGE buffer is a
// different kind from a LARGE array: the number limits its size and does not count elements with
// fields of their own.
constinit MsgFieldDef s_defCli120[] = {MsgId(120), MsgField(MP_BUFFER_VAR_LARGE, 8064), MsgEnd()};
constinit MsgFieldDef s_defCli121[] = {MsgId(121), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defCli122[] = {MsgId(122), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defCli123[] = {MsgId(123), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defCli124[] = {MsgId(124), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defCli125[] = {MsgId(125), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defCli126[] = {MsgId(126), MsgField(MP_BYTE16), MsgEnd()};
constinit MsgFieldDef s_defCli127[] = {MsgId(127), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defCli128[] = {MsgId(128), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
// Id 129 is not in use, nor is 139 further on. In the table 130 comes straight after 128, at index
// 97.
constinit MsgFieldDef s_defCli130[] = {MsgId(130), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defCli131[] = {MsgId(131), MsgEnd()};
constinit MsgFieldDef s_defCli132[] = {MsgId(132), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defCli133[] = {MsgId(133), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defCli134[] = {MsgId(134), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE16), MsgEnd()};
constinit MsgFieldDef s_defCli135[] = {MsgId(135), MsgEnd()};
constinit MsgFieldDef s_defCli136[] = {MsgId(136), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defCli137[] = {MsgId(137), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defCli138[] = {MsgId(138), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defCli140[] = {MsgId(140), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defCli141[] = {MsgId(141), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defCli142[] = {MsgId(142), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defCli143[] = {MsgId(143), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defCli144[] = {MsgId(144), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defCli145[] = {MsgId(145), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defCli146[] = {MsgId(146), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defCli147[] = {MsgId(147), MsgField(MP_DWORD_PACKED), MsgEnd()};
// Ids 148 and 149 are left out, so this entry follows 147 and sits at index 114.
constinit MsgFieldDef s_defCli150[] = {MsgId(150), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defCli151[] = {MsgId(151), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defCli152[] = {MsgId(152), MsgField(MP_DWORD_PACKED), MsgEnd()};
// Three packed values and a byte, the same as Srv155. The three are alike in kind, so an exchange
// between them would not be seen in the list.
constinit MsgFieldDef s_defCli153[] = {MsgId(153), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
// The string has a size of 255, larger than the 128 found in the Srv messages. A text that fits
// here may therefore be too long to be put into one of those.
constinit MsgFieldDef s_defCli154[] = {MsgId(154), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgField(MP_STRING, 255), MsgEnd()};
constinit MsgFieldDef s_defCli155[] = {MsgId(155), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defCli156[] = {MsgId(156), MsgEnd()};
constinit MsgFieldDef s_defCli157[] = {MsgId(157), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defCli158[] = {MsgId(158), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defCli159[] = {MsgId(159), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defCli160[] = {MsgId(160), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defCli161[] = {MsgId(161), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defCli162[] = {MsgId(162), MsgEnd()};
constinit MsgFieldDef s_defCli163[] = {MsgId(163), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defCli164[] = {MsgId(164), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_defCli165[] = {MsgId(165), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
// The last Cli list, and entry 130 of its table, which has 131 entries in all. The unnamed
// namespace ends right after it, so the lists are private to this source and other code reaches
// them through the two tables below.
constinit MsgFieldDef s_defCli166[] = {MsgId(166), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};

}  // namespace

// The size comes from CHAR_SRV_MSGS: too many entries stop the build, while too few leave zeroed
// entries at the end, so raise the constant when adding a line. Ids ascend but have gaps, so find
// an entry by its first member; id 122, for instance, is at index 53. The number occurs four times
// per message, in MsgId, the entry, the list name and the record name, and the compiler does not
// compare them. A const here is local to the file unless declared extern earlier, which is what
// the header include can provide.
const CharMsgDefEntry g_charSrvDefs[CHAR_SRV_MSGS] = {
    {17, s_defSrv17, sizeof(CharMsgSrv17)},
    {18, s_defSrv18, sizeof(CharMsgSrv18)},
    {19, s_defSrv19, sizeof(CharMsgSrv19)},
    {20, s_defSrv20, sizeof(CharMsgSrv20)},
    {21, s_defSrv21, sizeof(CharMsgSrv21)},
    {22, s_defSrv22, sizeof(CharMsgSrv22)},
    {23, s_defSrv23, sizeof(CharMsgSrv23)},
    {75, s_defSrv75, sizeof(CharMsgSrv75)},
    {76, s_defSrv76, sizeof(CharMsgSrv76)},
    {77, s_defSrv77, sizeof(CharMsgSrv77)},
    {78, s_defSrv78, sizeof(CharMsgSrv78)},
    {79, s_defSrv79, sizeof(CharMsgSrv79)},
    {80, s_defSrv80, sizeof(CharMsgSrv80)},
    {81, s_defSrv81, sizeof(CharMsgSrv81)},
    {82, s_defSrv82, sizeof(CharMsgSrv82)},
    {83, s_defSrv83, sizeof(CharMsgSrv83)},
    {84, s_defSrv84, sizeof(CharMsgSrv84)},
    {85, s_defSrv85, sizeof(CharMsgSrv85)},
    {86, s_defSrv86, sizeof(CharMsgSrv86)},
    {87, s_defSrv87, sizeof(CharMsgSrv87)},
    {88, s_defSrv88, sizeof(CharMsgSrv88)},
    {89, s_defSrv89, sizeof(CharMsgSrv89)},
    {90, s_defSrv90, sizeof(CharMsgSrv90)},
    {91, s_defSrv91, sizeof(CharMsgSrv91)},
    {92, s_defSrv92, sizeof(CharMsgSrv92)},
    {93, s_defSrv93, sizeof(CharMsgSrv93)},
    {94, s_defSrv94, sizeof(CharMsgSrv94)},
    {95, s_defSrv95, sizeof(CharMsgSrv95)},
    {96, s_defSrv96, sizeof(CharMsgSrv96)},
    {97, s_defSrv97, sizeof(CharMsgSrv97)},
    {98, s_defSrv98, sizeof(CharMsgSrv98)},
    {99, s_defSrv99, sizeof(CharMsgSrv99)},
    {100, s_defSrv100, sizeof(CharMsgSrv100)},
    {101, s_defSrv101, sizeof(CharMsgSrv101)},
    {102, s_defSrv102, sizeof(CharMsgSrv102)},
    {103, s_defSrv103, sizeof(CharMsgSrv103)},
    {104, s_defSrv104, sizeof(CharMsgSrv104)},
    {105, s_defSrv105, sizeof(CharMsgSrv105)},
    {106, s_defSrv106, sizeof(CharMsgSrv106)},
    {107, s_defSrv107, sizeof(CharMsgSrv107)},
    {108, s_defSrv108, sizeof(CharMsgSrv108)},
    {109, s_defSrv109, sizeof(CharMsgSrv109)},
    {110, s_defSrv110, sizeof(CharMsgSrv110)},
    {111, s_defSrv111, sizeof(CharMsgSrv111)},
    {112, s_defSrv112, sizeof(CharMsgSrv112)},
    {113, s_defSrv113, sizeof(CharMsgSrv113)},
    {114, s_defSrv114, sizeof(CharMsgSrv114)},
    {115, s_defSrv115, sizeof(CharMsgSrv115)},
    {116, s_defSrv116, sizeof(CharMsgSrv116)},
    {117, s_defSrv117, sizeof(CharMsgSrv117)},
    {118, s_defSrv118, sizeof(CharMsgSrv118)},
    {119, s_defSrv119, sizeof(CharMsgSrv119)},
    {120, s_defSrv120, sizeof(CharMsgSrv120)},
    {122, s_defSrv122, sizeof(CharMsgSrv122)},
    {123, s_defSrv123, sizeof(CharMsgSrv123)},
    {124, s_defSrv124, sizeof(CharMsgSrv124)},
    {125, s_defSrv125, sizeof(CharMsgSrv125)},
    {126, s_defSrv126, sizeof(CharMsgSrv126)},
    {127, s_defSrv127, sizeof(CharMsgSrv127)},
    {128, s_defSrv128, sizeof(CharMsgSrv128)},
    {129, s_defSrv129, sizeof(CharMsgSrv129)},
    {130, s_defSrv130, sizeof(CharMsgSrv130)},
    {131, s_defSrv131, sizeof(CharMsgSrv131)},
    {132, s_defSrv132, sizeof(CharMsgSrv132)},
    {133, s_defSrv133, sizeof(CharMsgSrv133)},
    {134, s_defSrv134, sizeof(CharMsgSrv134)},
    {135, s_defSrv135, sizeof(CharMsgSrv135)},
    {136, s_defSrv136, sizeof(CharMsgSrv136)},
    {137, s_defSrv137, sizeof(CharMsgSrv137)},
    {138, s_defSrv138, sizeof(CharMsgSrv138)},
    {139, s_defSrv139, sizeof(CharMsgSrv139)},
    {140, s_defSrv140, sizeof(CharMsgSrv140)},
    {141, s_defSrv141, sizeof(CharMsgSrv141)},
    {142, s_defSrv142, sizeof(CharMsgSrv142)},
    {143, s_defSrv143, sizeof(CharMsgSrv143)},
    {144, s_defSrv144, sizeof(CharMsgSrv144)},
    {146, s_defSrv146, sizeof(CharMsgSrv146)},
    {147, s_defSrv147, sizeof(CharMsgSrv147)},
    {148, s_defSrv148, sizeof(CharMsgSrv148)},
    {149, s_defSrv149, sizeof(CharMsgSrv149)},
    {150, s_defSrv150, sizeof(CharMsgSrv150)},
    {151, s_defSrv151, sizeof(CharMsgSrv151)},
    {152, s_defSrv152, sizeof(CharMsgSrv152)},
    {153, s_defSrv153, sizeof(CharMsgSrv153)},
    {154, s_defSrv154, sizeof(CharMsgSrv154)},
    {155, s_defSrv155, sizeof(CharMsgSrv155)},
    {156, s_defSrv156, sizeof(CharMsgSrv156)},
    {157, s_defSrv157, sizeof(CharMsgSrv157)},
    {158, s_defSrv158, sizeof(CharMsgSrv158)},
    {159, s_defSrv159, sizeof(CharMsgSrv159)},
    {160, s_defSrv160, sizeof(CharMsgSrv160)},
    {161, s_defSrv161, sizeof(CharMsgSrv161)},
    {162, s_defSrv162, sizeof(CharMsgSrv162)},
    {163, s_defSrv163, sizeof(CharMsgSrv163)},
    {164, s_defSrv164, sizeof(CharMsgSrv164)},
    {165, s_defSrv165, sizeof(CharMsgSrv165)},
    {166, s_defSrv166, sizeof(CharMsgSrv166)},
    {167, s_defSrv167, sizeof(CharMsgSrv167)},
    {168, s_defSrv168, sizeof(CharMsgSrv168)},
    {169, s_defSrv169, sizeof(CharMsgSrv169)},
    {170, s_defSrv170, sizeof(CharMsgSrv170)},
    {171, s_defSrv171, sizeof(CharMsgSrv171)},
    {172, s_defSrv172, sizeof(CharMsgSrv172)},
    {173, s_defSrv173, sizeof(CharMsgSrv173)},
    {174, s_defSrv174, sizeof(CharMsgSrv174)},
    {175, s_defSrv175, sizeof(CharMsgSrv175)},
    {176, s_defSrv176, sizeof(CharMsgSrv176)},
    {177, s_defSrv177, sizeof(CharMsgSrv177)},
    {178, s_defSrv178, sizeof(CharMsgSrv178)},
    {179, s_defSrv179, sizeof(CharMsgSrv179)},
    {180, s_defSrv180, sizeof(CharMsgSrv180)},
    {181, s_defSrv181, sizeof(CharMsgSrv181)},
    {182, s_defSrv182, sizeof(CharMsgSrv182)},
    {183, s_defSrv183, sizeof(CharMsgSrv183)},
    {185, s_defSrv185, sizeof(CharMsgSrv185)},
    {186, s_defSrv186, sizeof(CharMsgSrv186)},
    {187, s_defSrv187, sizeof(CharMsgSrv187)},
    {188, s_defSrv188, sizeof(CharMsgSrv188)},
    {189, s_defSrv189, sizeof(CharMsgSrv189)},
    {190, s_defSrv190, sizeof(CharMsgSrv190)},
    {191, s_defSrv191, sizeof(CharMsgSrv191)},
    {192, s_defSrv192, sizeof(CharMsgSrv192)},
    {193, s_defSrv193, sizeof(CharMsgSrv193)},
    {194, s_defSrv194, sizeof(CharMsgSrv194)},
    {195, s_defSrv195, sizeof(CharMsgSrv195)},
    {196, s_defSrv196, sizeof(CharMsgSrv196)},
    {197, s_defSrv197, sizeof(CharMsgSrv197)},
    {198, s_defSrv198, sizeof(CharMsgSrv198)},
    {200, s_defSrv200, sizeof(CharMsgSrv200)},
    {201, s_defSrv201, sizeof(CharMsgSrv201)},
    {202, s_defSrv202, sizeof(CharMsgSrv202)},
    {203, s_defSrv203, sizeof(CharMsgSrv203)},
    {204, s_defSrv204, sizeof(CharMsgSrv204)},
    {205, s_defSrv205, sizeof(CharMsgSrv205)},
    {206, s_defSrv206, sizeof(CharMsgSrv206)},
    {207, s_defSrv207, sizeof(CharMsgSrv207)},
    {208, s_defSrv208, sizeof(CharMsgSrv208)},
    {209, s_defSrv209, sizeof(CharMsgSrv209)},
    {210, s_defSrv210, sizeof(CharMsgSrv210)},
    {211, s_defSrv211, sizeof(CharMsgSrv211)},
    {212, s_defSrv212, sizeof(CharMsgSrv212)},
    {213, s_defSrv213, sizeof(CharMsgSrv213)},
    {214, s_defSrv214, sizeof(CharMsgSrv214)},
    {215, s_defSrv215, sizeof(CharMsgSrv215)},
    {216, s_defSrv216, sizeof(CharMsgSrv216)},
    {217, s_defSrv217, sizeof(CharMsgSrv217)},
    {218, s_defSrv218, sizeof(CharMsgSrv218)},
    {219, s_defSrv219, sizeof(CharMsgSrv219)},
    {220, s_defSrv220, sizeof(CharMsgSrv220)},
    {221, s_defSrv221, sizeof(CharMsgSrv221)},
    {222, s_defSrv222, sizeof(CharMsgSrv222)},
    {223, s_defSrv223, sizeof(CharMsgSrv223)},
    {224, s_defSrv224, sizeof(CharMsgSrv224)},
    {225, s_defSrv225, sizeof(CharMsgSrv225)},
    {226, s_defSrv226, sizeof(CharMsgSrv226)},
    {227, s_defSrv227, sizeof(CharMsgSrv227)},
    {228, s_defSrv228, sizeof(CharMsgSrv228)},
    {229, s_defSrv229, sizeof(CharMsgSrv229)},
    {230, s_defSrv230, sizeof(CharMsgSrv230)},
    {231, s_defSrv231, sizeof(CharMsgSrv231)},
    {232, s_defSrv232, sizeof(CharMsgSrv232)},
    {233, s_defSrv233, sizeof(CharMsgSrv233)},
    {234, s_defSrv234, sizeof(CharMsgSrv234)},
    {235, s_defSrv235, sizeof(CharMsgSrv235)},
    {236, s_defSrv236, sizeof(CharMsgSrv236)},
    {237, s_defSrv237, sizeof(CharMsgSrv237)},
    {238, s_defSrv238, sizeof(CharMsgSrv238)},
    {239, s_defSrv239, sizeof(CharMsgSrv239)},
    {240, s_defSrv240, sizeof(CharMsgSrv240)},
    {241, s_defSrv241, sizeof(CharMsgSrv241)},
    {242, s_defSrv242, sizeof(CharMsgSrv242)},
    {243, s_defSrv243, sizeof(CharMsgSrv243)},
    {244, s_defSrv244, sizeof(CharMsgSrv244)},
    {245, s_defSrv245, sizeof(CharMsgSrv245)},
    {246, s_defSrv246, sizeof(CharMsgSrv246)},
    {247, s_defSrv247, sizeof(CharMsgSrv247)},
    {248, s_defSrv248, sizeof(CharMsgSrv248)},
    {249, s_defSrv249, sizeof(CharMsgSrv249)},
    {250, s_defSrv250, sizeof(CharMsgSrv250)},
    {251, s_defSrv251, sizeof(CharMsgSrv251)},
    {252, s_defSrv252, sizeof(CharMsgSrv252)},
    {253, s_defSrv253, sizeof(CharMsgSrv253)},
    {254, s_defSrv254, sizeof(CharMsgSrv254)},
    {255, s_defSrv255, sizeof(CharMsgSrv255)},
    {256, s_defSrv256, sizeof(CharMsgSrv256)},
    {257, s_defSrv257, sizeof(CharMsgSrv257)},
    {258, s_defSrv258, sizeof(CharMsgSrv258)},
    {259, s_defSrv259, sizeof(CharMsgSrv259)},
    {260, s_defSrv260, sizeof(CharMsgSrv260)},
    {261, s_defSrv261, sizeof(CharMsgSrv261)},
    {262, s_defSrv262, sizeof(CharMsgSrv262)},
    {264, s_defSrv264, sizeof(CharMsgSrv264)},
    {265, s_defSrv265, sizeof(CharMsgSrv265)},
    {266, s_defSrv266, sizeof(CharMsgSrv266)},
    {267, s_defSrv267, sizeof(CharMsgSrv267)},
    {268, s_defSrv268, sizeof(CharMsgSrv268)},
    {269, s_defSrv269, sizeof(CharMsgSrv269)},
    {270, s_defSrv270, sizeof(CharMsgSrv270)},
    {271, s_defSrv271, sizeof(CharMsgSrv271)},
    {272, s_defSrv272, sizeof(CharMsgSrv272)},
    {273, s_defSrv273, sizeof(CharMsgSrv273)},
    {274, s_defSrv274, sizeof(CharMsgSrv274)},
    {275, s_defSrv275, sizeof(CharMsgSrv275)},
    {276, s_defSrv276, sizeof(CharMsgSrv276)},
    {277, s_defSrv277, sizeof(CharMsgSrv277)},
    {278, s_defSrv278, sizeof(CharMsgSrv278)},
    {279, s_defSrv279, sizeof(CharMsgSrv279)},
    {280, s_defSrv280, sizeof(CharMsgSrv280)},
    {281, s_defSrv281, sizeof(CharMsgSrv281)},
    {282, s_defSrv282, sizeof(CharMsgSrv282)},
    {283, s_defSrv283, sizeof(CharMsgSrv283)},
    {284, s_defSrv284, sizeof(CharMsgSrv284)},
    {285, s_defSrv285, sizeof(CharMsgSrv285)},
    {286, s_defSrv286, sizeof(CharMsgSrv286)},
    {287, s_defSrv287, sizeof(CharMsgSrv287)},
    {288, s_defSrv288, sizeof(CharMsgSrv288)},
    {289, s_defSrv289, sizeof(CharMsgSrv289)},
    {290, s_defSrv290, sizeof(CharMsgSrv290)},
    {291, s_defSrv291, sizeof(CharMsgSrv291)},
    {292, s_defSrv292, sizeof(CharMsgSrv292)},
    {293, s_defSrv293, sizeof(CharMsgSrv293)},
    {294, s_defSrv294, sizeof(CharMsgSrv294)},
    {295, s_defSrv295, sizeof(CharMsgSrv295)},
    {296, s_defSrv296, sizeof(CharMsgSrv296)},
    {297, s_defSrv297, sizeof(CharMsgSrv297)},
    {298, s_defSrv298, sizeof(CharMsgSrv298)},
    {299, s_defSrv299, sizeof(CharMsgSrv299)},
    {300, s_defSrv300, sizeof(CharMsgSrv300)},
    {301, s_defSrv301, sizeof(CharMsgSrv301)},
    {303, s_defSrv303, sizeof(CharMsgSrv303)},
    {304, s_defSrv304, sizeof(CharMsgSrv304)},
    {305, s_defSrv305, sizeof(CharMsgSrv305)},
    {306, s_defSrv306, sizeof(CharMsgSrv306)},
    {307, s_defSrv307, sizeof(CharMsgSrv307)},
    {308, s_defSrv308, sizeof(CharMsgSrv308)},
    {309, s_defSrv309, sizeof(CharMsgSrv309)},
    {310, s_defSrv310, sizeof(CharMsgSrv310)},
    {311, s_defSrv311, sizeof(CharMsgSrv311)},
    {312, s_defSrv312, sizeof(CharMsgSrv312)},
    {313, s_defSrv313, sizeof(CharMsgSrv313)},
    {314, s_defSrv314, sizeof(CharMsgSrv314)},
    {315, s_defSrv315, sizeof(CharMsgSrv315)},
    {316, s_defSrv316, sizeof(CharMsgSrv316)},
    {317, s_defSrv317, sizeof(CharMsgSrv317)},
    {318, s_defSrv318, sizeof(CharMsgSrv318)},
    {319, s_defSrv319, sizeof(CharMsgSrv319)},
    {320, s_defSrv320, sizeof(CharMsgSrv320)},
    {321, s_defSrv321, sizeof(CharMsgSrv321)},
    {322, s_defSrv322, sizeof(CharMsgSrv322)},
    {323, s_defSrv323, sizeof(CharMsgSrv323)},
    {324, s_defSrv324, sizeof(CharMsgSrv324)},
    {325, s_defSrv325, sizeof(CharMsgSrv325)},
    {326, s_defSrv326, sizeof(CharMsgSrv326)},
    {327, s_defSrv327, sizeof(CharMsgSrv327)},
    {328, s_defSrv328, sizeof(CharMsgSrv328)},
    {329, s_defSrv329, sizeof(CharMsgSrv329)},
    {330, s_defSrv330, sizeof(CharMsgSrv330)},
    {332, s_defSrv332, sizeof(CharMsgSrv332)},
    {333, s_defSrv333, sizeof(CharMsgSrv333)},
    {334, s_defSrv334, sizeof(CharMsgSrv334)},
    {335, s_defSrv335, sizeof(CharMsgSrv335)},
    {336, s_defSrv336, sizeof(CharMsgSrv336)},
    {337, s_defSrv337, sizeof(CharMsgSrv337)},
    {338, s_defSrv338, sizeof(CharMsgSrv338)},
    {339, s_defSrv339, sizeof(CharMsgSrv339)},
    {340, s_defSrv340, sizeof(CharMsgSrv340)},
    {341, s_defSrv341, sizeof(CharMsgSrv341)},
    {342, s_defSrv342, sizeof(CharMsgSrv342)},
    {343, s_defSrv343, sizeof(CharMsgSrv343)},
    {344, s_defSrv344, sizeof(CharMsgSrv344)},
    {345, s_defSrv345, sizeof(CharMsgSrv345)},
    {346, s_defSrv346, sizeof(CharMsgSrv346)},
    {347, s_defSrv347, sizeof(CharMsgSrv347)},
    {348, s_defSrv348, sizeof(CharMsgSrv348)},
    {349, s_defSrv349, sizeof(CharMsgSrv349)},
    {350, s_defSrv350, sizeof(CharMsgSrv350)},
    {351, s_defSrv351, sizeof(CharMsgSrv351)},
    {352, s_defSrv352, sizeof(CharMsgSrv352)},
    {353, s_defSrv353, sizeof(CharMsgSrv353)},
    {354, s_defSrv354, sizeof(CharMsgSrv354)},
    {355, s_defSrv355, sizeof(CharMsgSrv355)},
    {356, s_defSrv356, sizeof(CharMsgSrv356)},
    {357, s_defSrv357, sizeof(CharMsgSrv357)},
    {358, s_defSrv358, sizeof(CharMsgSrv358)},
    {359, s_defSrv359, sizeof(CharMsgSrv359)},
    {360, s_defSrv360, sizeof(CharMsgSrv360)},
    {361, s_defSrv361, sizeof(CharMsgSrv361)},
    {362, s_defSrv362, sizeof(CharMsgSrv362)},
    {363, s_defSrv363, sizeof(CharMsgSrv363)},
    {364, s_defSrv364, sizeof(CharMsgSrv364)},
    {365, s_defSrv365, sizeof(CharMsgSrv365)},
    {366, s_defSrv366, sizeof(CharMsgSrv366)},
    {367, s_defSrv367, sizeof(CharMsgSrv367)},
    {368, s_defSrv368, sizeof(CharMsgSrv368)},
    {370, s_defSrv370, sizeof(CharMsgSrv370)},
    {371, s_defSrv371, sizeof(CharMsgSrv371)},
    {372, s_defSrv372, sizeof(CharMsgSrv372)},
    {373, s_defSrv373, sizeof(CharMsgSrv373)},
    {374, s_defSrv374, sizeof(CharMsgSrv374)},
    {375, s_defSrv375, sizeof(CharMsgSrv375)},
    {376, s_defSrv376, sizeof(CharMsgSrv376)},
    {377, s_defSrv377, sizeof(CharMsgSrv377)},
    {378, s_defSrv378, sizeof(CharMsgSrv378)},
    {379, s_defSrv379, sizeof(CharMsgSrv379)},
    {380, s_defSrv380, sizeof(CharMsgSrv380)},
    {381, s_defSrv381, sizeof(CharMsgSrv381)},
    {382, s_defSrv382, sizeof(CharMsgSrv382)},
    {383, s_defSrv383, sizeof(CharMsgSrv383)},
    {384, s_defSrv384, sizeof(CharMsgSrv384)},
    {385, s_defSrv385, sizeof(CharMsgSrv385)},
    {386, s_defSrv386, sizeof(CharMsgSrv386)},
    {387, s_defSrv387, sizeof(CharMsgSrv387)},
    {388, s_defSrv388, sizeof(CharMsgSrv388)},
    {389, s_defSrv389, sizeof(CharMsgSrv389)},
    {390, s_defSrv390, sizeof(CharMsgSrv390)},
    {391, s_defSrv391, sizeof(CharMsgSrv391)},
    {392, s_defSrv392, sizeof(CharMsgSrv392)},
    {393, s_defSrv393, sizeof(CharMsgSrv393)},
    {394, s_defSrv394, sizeof(CharMsgSrv394)},
    {395, s_defSrv395, sizeof(CharMsgSrv395)},
    {396, s_defSrv396, sizeof(CharMsgSrv396)},
    {397, s_defSrv397, sizeof(CharMsgSrv397)},
    {398, s_defSrv398, sizeof(CharMsgSrv398)},
    {399, s_defSrv399, sizeof(CharMsgSrv399)},
    {400, s_defSrv400, sizeof(CharMsgSrv400)},
    {401, s_defSrv401, sizeof(CharMsgSrv401)},
    {402, s_defSrv402, sizeof(CharMsgSrv402)},
    {403, s_defSrv403, sizeof(CharMsgSrv403)},
    {404, s_defSrv404, sizeof(CharMsgSrv404)},
    {405, s_defSrv405, sizeof(CharMsgSrv405)},
    {406, s_defSrv406, sizeof(CharMsgSrv406)},
    {407, s_defSrv407, sizeof(CharMsgSrv407)},
    {408, s_defSrv408, sizeof(CharMsgSrv408)},
    {409, s_defSrv409, sizeof(CharMsgSrv409)},
    {410, s_defSrv410, sizeof(CharMsgSrv410)},
    {411, s_defSrv411, sizeof(CharMsgSrv411)},
    {412, s_defSrv412, sizeof(CharMsgSrv412)},
    {413, s_defSrv413, sizeof(CharMsgSrv413)},
    {414, s_defSrv414, sizeof(CharMsgSrv414)},
    {416, s_defSrv416, sizeof(CharMsgSrv416)},
    {417, s_defSrv417, sizeof(CharMsgSrv417)},
    {418, s_defSrv418, sizeof(CharMsgSrv418)},
    {419, s_defSrv419, sizeof(CharMsgSrv419)},
    {420, s_defSrv420, sizeof(CharMsgSrv420)},
    {421, s_defSrv421, sizeof(CharMsgSrv421)},
    {422, s_defSrv422, sizeof(CharMsgSrv422)},
    {423, s_defSrv423, sizeof(CharMsgSrv423)},
    {424, s_defSrv424, sizeof(CharMsgSrv424)},
    {425, s_defSrv425, sizeof(CharMsgSrv425)},
    {426, s_defSrv426, sizeof(CharMsgSrv426)},
    {428, s_defSrv428, sizeof(CharMsgSrv428)},
    {429, s_defSrv429, sizeof(CharMsgSrv429)},
    {430, s_defSrv430, sizeof(CharMsgSrv430)},
    {431, s_defSrv431, sizeof(CharMsgSrv431)},
    {432, s_defSrv432, sizeof(CharMsgSrv432)},
    {433, s_defSrv433, sizeof(CharMsgSrv433)},
    {434, s_defSrv434, sizeof(CharMsgSrv434)},
    {435, s_defSrv435, sizeof(CharMsgSrv435)},
    {436, s_defSrv436, sizeof(CharMsgSrv436)},
    {437, s_defSrv437, sizeof(CharMsgSrv437)},
    {438, s_defSrv438, sizeof(CharMsgSrv438)},
    {439, s_defSrv439, sizeof(CharMsgSrv439)},
    {440, s_defSrv440, sizeof(CharMsgSrv440)},
    {441, s_defSrv441, sizeof(CharMsgSrv441)},
    {442, s_defSrv442, sizeof(CharMsgSrv442)},
    {443, s_defSrv443, sizeof(CharMsgSrv443)},
    {444, s_defSrv444, sizeof(CharMsgSrv444)},
    {445, s_defSrv445, sizeof(CharMsgSrv445)},
    {446, s_defSrv446, sizeof(CharMsgSrv446)},
    {447, s_defSrv447, sizeof(CharMsgSrv447)},
    {448, s_defSrv448, sizeof(CharMsgSrv448)},
    {449, s_defSrv449, sizeof(CharMsgSrv449)},
    {450, s_defSrv450, sizeof(CharMsgSrv450)},
    {451, s_defSrv451, sizeof(CharMsgSrv451)},
    {452, s_defSrv452, sizeof(CharMsgSrv452)},
    {453, s_defSrv453, sizeof(CharMsgSrv453)},
    {454, s_defSrv454, sizeof(CharMsgSrv454)},
    {455, s_defSrv455, sizeof(CharMsgSrv455)},
    {456, s_defSrv456, sizeof(CharMsgSrv456)},
    {457, s_defSrv457, sizeof(CharMsgSrv457)},
    {458, s_defSrv458, sizeof(CharMsgSrv458)},
    {459, s_defSrv459, sizeof(CharMsgSrv459)},
    {461, s_defSrv461, sizeof(CharMsgSrv461)},
    {462, s_defSrv462, sizeof(CharMsgSrv462)},
    {463, s_defSrv463, sizeof(CharMsgSrv463)},
    {464, s_defSrv464, sizeof(CharMsgSrv464)},
    {465, s_defSrv465, sizeof(CharMsgSrv465)},
    {466, s_defSrv466, sizeof(CharMsgSrv466)},
    {467, s_defSrv467, sizeof(CharMsgSrv467)},
    {468, s_defSrv468, sizeof(CharMsgSrv468)},
    {469, s_defSrv469, sizeof(CharMsgSrv469)},
    {470, s_defSrv470, sizeof(CharMsgSrv470)},
    {471, s_defSrv471, sizeof(CharMsgSrv471)},
    {472, s_defSrv472, sizeof(CharMsgSrv472)},
    {473, s_defSrv473, sizeof(CharMsgSrv473)},
    {474, s_defSrv474, sizeof(CharMsgSrv474)},
    {475, s_defSrv475, sizeof(CharMsgSrv475)},
    {476, s_defSrv476, sizeof(CharMsgSrv476)},
    {477, s_defSrv477, sizeof(CharMsgSrv477)},
    {478, s_defSrv478, sizeof(CharMsgSrv478)},
    {479, s_defSrv479, sizeof(CharMsgSrv479)},
    {480, s_defSrv480, sizeof(CharMsgSrv480)},
    {481, s_defSrv481, sizeof(CharMsgSrv481)},
    {482, s_defSrv482, sizeof(CharMsgSrv482)},
    {483, s_defSrv483, sizeof(CharMsgSrv483)},
    {484, s_defSrv484, sizeof(CharMsgSrv484)},
    {485, s_defSrv485, sizeof(CharMsgSrv485)},
    {486, s_defSrv486, sizeof(CharMsgSrv486)},
    {487, s_defSrv487, sizeof(CharMsgSrv487)},
    {488, s_defSrv488, sizeof(CharMsgSrv488)},
    {489, s_defSrv489, sizeof(CharMsgSrv489)},
    {490, s_defSrv490, sizeof(CharMsgSrv490)},
    {491, s_defSrv491, sizeof(CharMsgSrv491)},
    {492, s_defSrv492, sizeof(CharMsgSrv492)},
    {493, s_defSrv493, sizeof(CharMsgSrv493)},
    {494, s_defSrv494, sizeof(CharMsgSrv494)},
    {495, s_defSrv495, sizeof(CharMsgSrv495)},
    {496, s_defSrv496, sizeof(CharMsgSrv496)},
    {497, s_defSrv497, sizeof(CharMsgSrv497)},
    {498, s_defSrv498, sizeof(CharMsgSrv498)},
    {499, s_defSrv499, sizeof(CharMsgSrv499)},
    {500, s_defSrv500, sizeof(CharMsgSrv500)},
    {501, s_defSrv501, sizeof(CharMsgSrv501)},
    {502, s_defSrv502, sizeof(CharMsgSrv502)},
    {503, s_defSrv503, sizeof(CharMsgSrv503)},
    {504, s_defSrv504, sizeof(CharMsgSrv504)},
    {505, s_defSrv505, sizeof(CharMsgSrv505)},
    {509, s_defSrv509, sizeof(CharMsgSrv509)},
    {510, s_defSrv510, sizeof(CharMsgSrv510)},
    {512, s_defSrv512, sizeof(CharMsgSrv512)},
    {513, s_defSrv513, sizeof(CharMsgSrv513)},
    {514, s_defSrv514, sizeof(CharMsgSrv514)},
    {515, s_defSrv515, sizeof(CharMsgSrv515)},
    {516, s_defSrv516, sizeof(CharMsgSrv516)},
};

// The Cli counterpart, sized by its own constant CHAR_CLI_MSGS and holding 131 entries from id 22
// to 166. Look in this table and not in the Srv one for a Cli id, since a number found in both can
// lead to different layouts: 75 is a single byte there and packed, byte, packed here. Entries
// point to the lists and do not copy them, while sizeof is worked out at compile time, so a record
// that grows changes its entry when this source is rebuilt, but its field list has to be edited by
// hand.
const CharMsgDefEntry g_charCliDefs[CHAR_CLI_MSGS] = {
    {22, s_defCli22, sizeof(CharMsgCli22)},
    {24, s_defCli24, sizeof(CharMsgCli24)},
    {25, s_defCli25, sizeof(CharMsgCli25)},
    {26, s_defCli26, sizeof(CharMsgCli26)},
    {27, s_defCli27, sizeof(CharMsgCli27)},
    {28, s_defCli28, sizeof(CharMsgCli28)},
    {29, s_defCli29, sizeof(CharMsgCli29)},
    {30, s_defCli30, sizeof(CharMsgCli30)},
    {31, s_defCli31, sizeof(CharMsgCli31)},
    {32, s_defCli32, sizeof(CharMsgCli32)},
    {33, s_defCli33, sizeof(CharMsgCli33)},
    {34, s_defCli34, sizeof(CharMsgCli34)},
    {35, s_defCli35, sizeof(CharMsgCli35)},
    {36, s_defCli36, sizeof(CharMsgCli36)},
    {39, s_defCli39, sizeof(CharMsgCli39)},
    {40, s_defCli40, sizeof(CharMsgCli40)},
    {41, s_defCli41, sizeof(CharMsgCli41)},
    {42, s_defCli42, sizeof(CharMsgCli42)},
    {44, s_defCli44, sizeof(CharMsgCli44)},
    {45, s_defCli45, sizeof(CharMsgCli45)},
    {46, s_defCli46, sizeof(CharMsgCli46)},
    {47, s_defCli47, sizeof(CharMsgCli47)},
    {49, s_defCli49, sizeof(CharMsgCli49)},
    {50, s_defCli50, sizeof(CharMsgCli50)},
    {51, s_defCli51, sizeof(CharMsgCli51)},
    {53, s_defCli53, sizeof(CharMsgCli53)},
    {54, s_defCli54, sizeof(CharMsgCli54)},
    {55, s_defCli55, sizeof(CharMsgCli55)},
    {56, s_defCli56, sizeof(CharMsgCli56)},
    {57, s_defCli57, sizeof(CharMsgCli57)},
    {58, s_defCli58, sizeof(CharMsgCli58)},
    {59, s_defCli59, sizeof(CharMsgCli59)},
    {60, s_defCli60, sizeof(CharMsgCli60)},
    {61, s_defCli61, sizeof(CharMsgCli61)},
    {62, s_defCli62, sizeof(CharMsgCli62)},
    {63, s_defCli63, sizeof(CharMsgCli63)},
    {64, s_defCli64, sizeof(CharMsgCli64)},
    {65, s_defCli65, sizeof(CharMsgCli65)},
    {66, s_defCli66, sizeof(CharMsgCli66)},
    {67, s_defCli67, sizeof(CharMsgCli67)},
    {68, s_defCli68, sizeof(CharMsgCli68)},
    {69, s_defCli69, sizeof(CharMsgCli69)},
    {70, s_defCli70, sizeof(CharMsgCli70)},
    {71, s_defCli71, sizeof(CharMsgCli71)},
    {72, s_defCli72, sizeof(CharMsgCli72)},
    {73, s_defCli73, sizeof(CharMsgCli73)},
    {74, s_defCli74, sizeof(CharMsgCli74)},
    {75, s_defCli75, sizeof(CharMsgCli75)},
    {76, s_defCli76, sizeof(CharMsgCli76)},
    {77, s_defCli77, sizeof(CharMsgCli77)},
    {78, s_defCli78, sizeof(CharMsgCli78)},
    {79, s_defCli79, sizeof(CharMsgCli79)},
    {80, s_defCli80, sizeof(CharMsgCli80)},
    {81, s_defCli81, sizeof(CharMsgCli81)},
    {82, s_defCli82, sizeof(CharMsgCli82)},
    {83, s_defCli83, sizeof(CharMsgCli83)},
    {84, s_defCli84, sizeof(CharMsgCli84)},
    {85, s_defCli85, sizeof(CharMsgCli85)},
    {86, s_defCli86, sizeof(CharMsgCli86)},
    {87, s_defCli87, sizeof(CharMsgCli87)},
    {88, s_defCli88, sizeof(CharMsgCli88)},
    {89, s_defCli89, sizeof(CharMsgCli89)},
    {90, s_defCli90, sizeof(CharMsgCli90)},
    {91, s_defCli91, sizeof(CharMsgCli91)},
    {92, s_defCli92, sizeof(CharMsgCli92)},
    {93, s_defCli93, sizeof(CharMsgCli93)},
    {98, s_defCli98, sizeof(CharMsgCli98)},
    {99, s_defCli99, sizeof(CharMsgCli99)},
    {100, s_defCli100, sizeof(CharMsgCli100)},
    {101, s_defCli101, sizeof(CharMsgCli101)},
    {102, s_defCli102, sizeof(CharMsgCli102)},
    {103, s_defCli103, sizeof(CharMsgCli103)},
    {104, s_defCli104, sizeof(CharMsgCli104)},
    {105, s_defCli105, sizeof(CharMsgCli105)},
    {106, s_defCli106, sizeof(CharMsgCli106)},
    {107, s_defCli107, sizeof(CharMsgCli107)},
    {108, s_defCli108, sizeof(CharMsgCli108)},
    {109, s_defCli109, sizeof(CharMsgCli109)},
    {110, s_defCli110, sizeof(CharMsgCli110)},
    {111, s_defCli111, sizeof(CharMsgCli111)},
    {112, s_defCli112, sizeof(CharMsgCli112)},
    {113, s_defCli113, sizeof(CharMsgCli113)},
    {114, s_defCli114, sizeof(CharMsgCli114)},
    {115, s_defCli115, sizeof(CharMsgCli115)},
    {116, s_defCli116, sizeof(CharMsgCli116)},
    {117, s_defCli117, sizeof(CharMsgCli117)},
    {118, s_defCli118, sizeof(CharMsgCli118)},
    {119, s_defCli119, sizeof(CharMsgCli119)},
    {120, s_defCli120, sizeof(CharMsgCli120)},
    {121, s_defCli121, sizeof(CharMsgCli121)},
    {122, s_defCli122, sizeof(CharMsgCli122)},
    {123, s_defCli123, sizeof(CharMsgCli123)},
    {124, s_defCli124, sizeof(CharMsgCli124)},
    {125, s_defCli125, sizeof(CharMsgCli125)},
    {126, s_defCli126, sizeof(CharMsgCli126)},
    {127, s_defCli127, sizeof(CharMsgCli127)},
    {128, s_defCli128, sizeof(CharMsgCli128)},
    {130, s_defCli130, sizeof(CharMsgCli130)},
    {131, s_defCli131, sizeof(CharMsgCli131)},
    {132, s_defCli132, sizeof(CharMsgCli132)},
    {133, s_defCli133, sizeof(CharMsgCli133)},
    {134, s_defCli134, sizeof(CharMsgCli134)},
    {135, s_defCli135, sizeof(CharMsgCli135)},
    {136, s_defCli136, sizeof(CharMsgCli136)},
    {137, s_defCli137, sizeof(CharMsgCli137)},
    {138, s_defCli138, sizeof(CharMsgCli138)},
    {140, s_defCli140, sizeof(CharMsgCli140)},
    {141, s_defCli141, sizeof(CharMsgCli141)},
    {142, s_defCli142, sizeof(CharMsgCli142)},
    {143, s_defCli143, sizeof(CharMsgCli143)},
    {144, s_defCli144, sizeof(CharMsgCli144)},
    {145, s_defCli145, sizeof(CharMsgCli145)},
    {146, s_defCli146, sizeof(CharMsgCli146)},
    {147, s_defCli147, sizeof(CharMsgCli147)},
    {150, s_defCli150, sizeof(CharMsgCli150)},
    {151, s_defCli151, sizeof(CharMsgCli151)},
    {152, s_defCli152, sizeof(CharMsgCli152)},
    {153, s_defCli153, sizeof(CharMsgCli153)},
    {154, s_defCli154, sizeof(CharMsgCli154)},
    {155, s_defCli155, sizeof(CharMsgCli155)},
    {156, s_defCli156, sizeof(CharMsgCli156)},
    {157, s_defCli157, sizeof(CharMsgCli157)},
    {158, s_defCli158, sizeof(CharMsgCli158)},
    {159, s_defCli159, sizeof(CharMsgCli159)},
    {160, s_defCli160, sizeof(CharMsgCli160)},
    {161, s_defCli161, sizeof(CharMsgCli161)},
    {162, s_defCli162, sizeof(CharMsgCli162)},
    {163, s_defCli163, sizeof(CharMsgCli163)},
    {164, s_defCli164, sizeof(CharMsgCli164)},
    {165, s_defCli165, sizeof(CharMsgCli165)},
    {166, s_defCli166, sizeof(CharMsgCli166)},
};
