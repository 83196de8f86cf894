/*
 * Holds the web pages, their scripts and the add-on descriptions as raw string constants beside
 * the ids they are stored under, and turns them into byte vectors for an archive writer. The ids
 * form a chain: the list names two descriptions, each description names its pages, and the HUD
 * page opens the Assembly page by its id. Inside the JSON and the scripts those ids stand as plain
 * digits, so the constants and the text have to change together. The scripts in the pages wait for
 * engine.whenReady, which the prologue defines, before they call the game.
 */
#pragma once
// The page support files of the game's web views, as archive files: the
// prologue every page runs at document start after the kit's own shim, and
// the web UI's shipped add-ons with their pages.
// vl2-datagen writes them into an archive folder; the run command's content
// server serves them with the build.

#include <cstdint>
#include <cstring>
#include <vector>

#include "Vara/WebBrowser/VaraWeb.h"

inline constexpr char DATAGEN_WEB_PROLOGUE[] = R"JS(// Vorlane page support.
(function () {
  var engine = window.engine;
  if (!engine || engine.whenReady) return;
  // Settles once the page's document has been read.
  engine.whenReady = new Promise(function (resolve) {
    if (document.readyState !== 'loading') resolve();
    else document.addEventListener('DOMContentLoaded', function () { resolve(); }, { once: true });
  });
  // Script modules by name: one entry each, {functions, properties}, or
  // null for a name the game does not know.
  engine.import = function () {
    return engine.call('internal_import', Array.prototype.slice.call(arguments));
  };
  // The functions bound on the view itself, with their versions.
  engine.supports = function () { return engine.call('internal_getSupports'); };
  // A module's property as the game last set it.
  engine.property = function (module, name) { return engine.properties[module + '::' + name]; };
})();
)JS";

// Owns its bytes by value, so a list of these stays valid by itself once DataGenWebFiles has
// returned.
struct DataGenWebFile {
    uint32_t id;
    // Holds the characters of the text without the terminating zero. DataGenWeb casts the size to
    // uint32_t for the write, so an entry has to stay below 4 GiB.
    std::vector<uint8_t> bytes;
};

// The web UI's shipped add-ons: the list (file 590439) names each add-on's
// description by file id; the descriptions name their pages by file id.
inline constexpr uint32_t DATAGEN_WEB_ADDONS_FILE = 590439;
// 605680 is repeated in DATAGEN_WEB_ADDONS and 605681 as "main" in DATAGEN_WEB_HUD_ADDON_JSON. The
// compiler does not compare those digits with these constants, so a change made only here would
// store the file under a number that nothing names.
inline constexpr uint32_t DATAGEN_WEB_HUD_ADDON = 605680, DATAGEN_WEB_HUD_PAGE = 605681;
// 605682 is repeated in the add-on list. 605683 is repeated in two places: as "main" of the dialog
// view in the guild description, and in the url the HUD page passes when it creates the dialog.
// 605684 is repeated only as "main" of the embedded view.
inline constexpr uint32_t DATAGEN_WEB_GUILD_ADDON = 605682, DATAGEN_WEB_ASSEMBLY_PAGE = 605683,
                          DATAGEN_WEB_UPGRADES_PAGE = 605684;

// To follow one entry: ui_Hud gives 605680, the description stored there gives "main" 605681, and
// that id holds DATAGEN_WEB_HUD_HTML. An add-on added here also needs its description and its
// pages as rows in DataGenWebFiles, or the chain ends at an id this set does not write.
inline constexpr char DATAGEN_WEB_ADDONS[] = R"JSON({"addons": {"ui_Hud": 605680, "ui_GuildHall": 605682}})JSON";

// The view is larger than what the page paints: the panel is 180 by 64 in the page's top right
// corner, which leaves 80 pixels free at its left and 96 below it. The page's mousemove handler
// tells the two areas apart by asking whether the panel contains the event's target. The page also
// prints the view's width and height in its second line until the hero's coins replace them, so a
// new size here shows up there without a change to the page.
inline constexpr char DATAGEN_WEB_HUD_ADDON_JSON[] = R"JSON({"views": [
  {"type": "widget", "main": 605681, "width": 260, "height": 160, "right": 8, "top": 8, "scenes": ["gameplay"]}
]})JSON";

// The play widget: a 180 x 64 panel at the page's top right, nothing below
// or beside it, so that a click there reaches the world below. The game
// shows it 260 x 160 in the screen's top right corner, clear of the target
// frame: the world's far side shows through the rest of it, where a click
// selects what stands there.
inline constexpr char DATAGEN_WEB_HUD_HTML[] = R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8"><style>
html, body { margin: 0; background: transparent; overflow: hidden; font: 14px sans-serif; }
#panel { position: absolute; right: 0; top: 0; width: 180px; height: 64px; box-sizing: border-box;
         background: rgba(16, 24, 40, 0.85); border: 2px solid #c8a050; border-radius: 6px; color: #f0e6c8; }
#title { margin: 8px 10px 2px; font-weight: bold; }
#size { margin: 0 10px; color: #a8c8f0; font-size: 11px; }
#pelt { position: absolute; right: 10px; top: 14px; width: 32px; height: 32px; border: 1px solid #c8a050; }
#party { position: absolute; left: 76px; top: 46px; width: 100px; overflow: hidden; white-space: nowrap;
         color: #c8e0a0; font-size: 10px; }
#schematic { position: absolute; right: 48px; top: 14px; width: 32px; height: 32px; border: 1px solid #7090c8; }
#hall { position: absolute; left: 10px; top: 44px; width: 60px; height: 15px; box-sizing: border-box;
        background: #2c3a50; border: 1px solid #c8a050; border-radius: 3px; color: #f0e6c8; font-size: 10px;
        line-height: 13px; text-align: center; cursor: pointer; }
</style></head><body>
<div id="panel"><div id="title">Vorlane</div><div id="size">web UI</div><div id="party"></div><img id="pelt" src="coui://item/900"><img id="schematic" src="coui://item/915"><div id="hall">Assembly</div></div>
<script>
engine.whenReady.then(function () { return engine.import('vl2/ui/view', 'vl2/ui/tooltip'); }).then(function () {
  // The view's size until the hero's coins take the line.
  var show = function () {
    var w = engine.property('vl2/ui/view', 'width'), h = engine.property('vl2/ui/view', 'height');
    var size = document.getElementById('size');
    if (!size.dataset.coins) size.textContent = 'view ' + Math.round(w) + ' x ' + Math.round(h);
  };
  engine.on('vl2/ui/view::changed', show);
  show();
  // The item's picture comes from the game; over it, the game's own tooltip.
  var pelt = document.getElementById('pelt');
  pelt.addEventListener('mouseenter', function () {
    engine.call('vl2/ui/tooltip::showText', 'Wolf Pelt').then(function () { console.log('hud pelt: the game shows its tooltip'); });
  });
  pelt.addEventListener('mouseleave', function () { engine.call('vl2/ui/tooltip::hide'); });
  // The hall's schematic (911): the game's tooltip of what it makes and how long.
  var schematic = document.getElementById('schematic');
  schematic.addEventListener('mouseenter', function () {
    engine.call('vl2/ui/tooltip::showGuildSchematic', 911).then(function () { console.log('hud schematic: the game shows its tooltip'); });
  });
  schematic.addEventListener('mouseleave', function () { engine.call('vl2/ui/tooltip::hide'); });
});
// Where the pointer is over the page: on the panel, or on the empty part
// below it, whose clicks go to the world.
engine.whenReady.then(function () {
  var panel = document.getElementById('panel'), over = '';
  document.addEventListener('mousemove', function (e) {
    var now = panel.contains(e.target) ? 'the panel' : "the page's empty part";
    if (now !== over) { over = now; console.log('hud pointer: over ' + now); }
  });
});
// The game's own page functions: the account's stats and their changes, the
// pelt's item record. A portal request is the store pages' alone.
engine.whenReady.then(function () {
  var line = function (s) {
    return 'coins ' + s.coins + ' level ' + s.earnedLevel + ' bags ' + (s.bags ? s.bags.length : '-');
  };
  engine.call('GetStats').then(function (s) { console.log('hud stats: ' + line(s)); });
  engine.on('stats', function (s) { if ('coins' in s) console.log('hud stats changed: ' + line(s)); });
  engine.call('QueryItemInfo', { items: [900] }).then(function (items) {
    var pelt = items['900'];
    console.log('hud item 900: ' + (pelt ? pelt.name + ', type ' + pelt.itemType : 'unknown'));
  });
  // The hero's party from the account service's portal, its members'
  // names under the title, told again as they come and go.
  engine.import('vl2/party').then(function () {
    var members = {};
    var tell = function () {
      var names = Object.keys(members).map(function (id) { return members[id]; }).sort();
      console.log('hud party: ' + names.length + ' members' + (names.length ? ': ' + names.join(', ') : ''));
      document.getElementById('party').textContent =
          names.length ? 'party ' + names.map(function (n) { return n.split('.')[0]; }).join(', ') : '';
    };
    engine.on('vl2/party::memberJoined', function (m) { if (m) { members[m.id] = m.name; tell(); } });
    engine.on('vl2/party::memberLeft', function (m) { if (m && m.id in members) { delete members[m.id]; tell(); } });
    return engine.call('vl2/party::getMembers').then(function (list) {
      list.forEach(function (m) { members[m.id] = m.name; });
      tell();
    });
  });
  engine.import('vl2/text').then(function () { return engine.call('vl2/text::resolve', 'TEXTSTR_UI_METER_MONEY_TOOLTIP'); }).then(
    function (text) { console.log('hud text: ' + text); }, function (e) { console.log('hud text: ' + e); });
  engine.call('CharacterGetParty').then(function (party) {
    console.log('hud character party: ' + (party.name || 'none') + ', ' + party.members.length + ' members');
  });
  engine.call('AccountGetContacts').then(function (c) { console.log('hud contacts: ' + c.length); });
  engine.call('AccountGetGuilds').then(function (g) {
    console.log('hud guilds: ' + g.map(function (guild) { return guild.name + ' (' + guild.members.length + ')'; }).join(', '));
  });
  engine.call('IsRudiruvUzezActive').then(function (on) { console.log('hud store tab: ' + (on ? 'open' : 'closed')); });
  engine.call('StsRequest', { command: 'GetBalance', protocol: 'Wallet' }).then(
    function () { console.log('hud portal request: sent'); },
    function (e) { console.log('hud portal request: ' + e); });
});
// The hero, the wallet and a count of the runs the widget has seen, kept
// from one run to the next. Without a hero the panel stays as it is.
engine.whenReady.then(function () {
  return engine.import('vl2/player', 'vl2/inventory', 'vl2/input', 'vl2/datastore');
}).then(function () {
  var title = document.getElementById('title'), size = document.getElementById('size');
  var said = {};
  var say = function (key, text) { if (said[key] !== text) { said[key] = text; console.log(text); } };
  var runs = 0;
  var show = function () {
    var name = engine.property('vl2/player', 'name');
    var character = engine.property('vl2/player', 'character');
    var coins = engine.property('vl2/inventory', 'coins');
    if (!name) return;
    var level = character ? character.level : 0;
    title.textContent = name + ' \u00b7 L' + level;
    say('player', 'hud player: ' + name + ' level ' + level);
    if (coins === null || coins === undefined) return;
    size.dataset.coins = 'shown';
    size.textContent = coins + ' coins \u00b7 run ' + runs;
    say('coins', 'hud coins: ' + coins);
  };
  engine.on('vl2/player::changed', show);
  engine.on('vl2/inventory::changed', show);
  engine.on('vl2/input::changed', function () {
    var keys = engine.property('vl2/input', 'metaKeys');
    if (keys && keys.shift) console.log('hud input: shift down');
  });
  engine.call('vl2/datastore::prepare').then(function () {
    var last = engine.property('vl2/datastore', 'hudRuns');
    say('last', 'hud store: last run ' + (typeof last === 'number' ? last : 'none'));
    runs = (typeof last === 'number' ? last : 0) + 1;
    return engine.call('vl2/datastore::store', 'hudRuns', runs, { persist: true });
  }).then(function () { say('store', 'hud store: run ' + runs + ' kept'); show(); });
  show();
});
// The guild hall's Assembly as a dialog of the page's own: a click opens
// it, the next closes it; the player may close it too.
engine.whenReady.then(function () { return engine.import('vl2/ui/dialog'); }).then(function () {
  var open = null;
  engine.on('vl2/ui/dialog::closed', function (id) {
    if (id !== open) return;
    open = null;
    console.log('hud hall: the Assembly was closed');
  });
  document.getElementById('hall').addEventListener('click', function () {
    if (open !== null) {
      var id = open;
      open = null;
      engine.call('vl2/ui/dialog::destroy', id).then(function () { console.log('hud hall: the Assembly closes'); });
      return;
    }
    engine.call('vl2/ui/dialog::create', {
      url: 'coui://file/605683.html', title: 'Assembly', size: { width: 480, height: 320 },
      tabs: [{ name: 'Upgrades' }, { name: 'Members' }]
    }).then(function (id) { open = id; console.log('hud hall: the Assembly opens'); },
            function (e) { console.log('hud hall: ' + e); });
  });
});
// The fights the hero takes part in, each event as the page hears it.
engine.whenReady.then(function () { return engine.import('vl2/combat'); }).then(function () {
  engine.on('vl2/combat::eventCreate', function (e) {
    if (e) console.log('hud fight: ' + e.type + ' ' + e.sourceAgent + '>' + e.targetAgent +
                       ('targetHealthPointsDelta' in e ? ' ' + e.targetHealthPointsDelta : ''));
  });
});
</script></body></html>
)HTML";

// The size, title and tabs of the Assembly dialog are written twice: here, and in the dialog
// create call of the HUD page, which opens the page by its file address and passes its own 480 by
// 320, title and two tabs. A change made here does not reach that call, so both have to be edited
// to keep the dialog the same by either way. The embedded view has no such second copy.
inline constexpr char DATAGEN_WEB_GUILD_ADDON_JSON[] = R"JSON({"views": [
  {"type": "dialog", "id": "Assembly", "main": 605683, "width": 480, "height": 320, "title": "Assembly",
   "minSize": {"x": 5, "y": 5}, "tabs": [{"name": "Upgrades"}, {"name": "Members"}]},
  {"type": "embedded", "id": "Upgrades", "main": 605684, "width": 240, "height": 120}
]})JSON";

// Two separate chains fill this page: one follows the dialog's tab, the other the guild. The
// roster arrives as changes, which are merged into members by userId: a record that carries only
// some fields updates those and keeps the rest, and a member sent twice still counts once. Pulls
// run at the start, every 1000 ms and after each removal, where the member is deleted first so the
// count drops even if the pull brings nothing. An empty pull rewrites the count but logs nothing.
// The Workshop and Tavern rows are fixed markup.
inline constexpr char DATAGEN_WEB_ASSEMBLY_HTML[] = R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8"><style>
html, body { margin: 0; height: 100%; background: #1c2430; color: #f0e6c8; font: 15px sans-serif; }
h1 { margin: 0; padding: 12px 16px; font-size: 20px; background: #2c3a50; }
.row { margin: 10px 16px; padding: 8px; background: #263244; border-left: 4px solid #c8a050; }
</style></head><body>
<h1>Guild Hall Assembly</h1>
<div class="row">Workshop: level 2</div>
<div class="row">Tavern: level 1</div>
<div class="row" id="tab">Tab 0</div>
<div class="row" id="guild">No guild</div>
<div class="row" id="members">Members: 0</div>
<script>
engine.whenReady.then(function () { return engine.import('vl2/ui/view'); }).then(function () {
  var show = function () {
    var tab = engine.property('vl2/ui/view', 'dialogTab');
    document.getElementById('tab').textContent = 'Tab ' + (tab === undefined ? '-' : tab);
  };
  engine.on('vl2/ui/view::tabChanged', show);
  show();
});
// The guild the hall shows: its name and level, its members pulled as they
// change, its history and what the escrow holds.
engine.whenReady.then(function () {
  return engine.import('vl2/guild/basic', 'vl2/guild/roster', 'vl2/guild/history', 'vl2/guild/escrow');
}).then(function () {
  var basic = function () {
    var name = engine.property('vl2/guild/basic', 'name');
    document.getElementById('guild').textContent =
        name ? name + ' [' + engine.property('vl2/guild/basic', 'tag') + '] level ' +
               engine.property('vl2/guild/basic', 'level') : 'No guild';
    console.log('guild basic: ' + (name || 'none'));
  };
  engine.on('vl2/guild/basic::changed', basic);
  basic();
  var members = {};
  var pull = function () {
    engine.call('vl2/guild/roster::pushUpdates').then(function (changed) {
      changed.forEach(function (m) { members[m.userId] = Object.assign(members[m.userId] || {}, m); });
      var count = Object.keys(members).length;
      document.getElementById('members').textContent = 'Members: ' + count;
      if (changed.length) console.log('guild roster: ' + changed.length + ' changed, ' + count + ' members');
    }, function (e) { console.log('guild roster: ' + e); });
  };
  engine.on('vl2/guild/roster::removed', function (m) { delete members[m.userId]; pull(); });
  pull();
  setInterval(pull, 1000);
  engine.on('vl2/guild/history::changed', function () {
    var log = engine.property('vl2/guild/history', 'log') || [];
    console.log('guild history: ' + log.length + ' entries');
  });
  engine.on('vl2/guild/escrow::changed', function () {
    var pending = engine.property('vl2/guild/escrow', 'itemsPending') || [];
    console.log('guild escrow: ' + pending.length + ' pending');
  });
});
</script></body></html>
)HTML";

// Has no script, so it shows its line without the engine object or the prologue, and the number in
// it is fixed text that follows no state of the game.
inline constexpr char DATAGEN_WEB_UPGRADES_HTML[] = R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8"><style>
html, body { margin: 0; height: 100%; background: #20302a; color: #d8f0d0; font: 14px sans-serif; }
p { margin: 0; padding: 10px; }
</style></head><body><p>Upgrades in progress: 1</p></body></html>
)HTML";

// The outfitter's page, for the in-game web view: the player's character
// at the left in the game's preview, dressed in the starter chest (907) the
// page shows at the right, whose tile asks for the game's item tooltip, and
// a note field that takes text through the input method.
inline constexpr uint32_t DATAGEN_WEB_OUTFITTER_PAGE = 605685;
// The stand is 180 by 240 inside a 2 pixel border, so its bounding rectangle is 184 by 244 at (12,
// 12). Adding 2 to the corner and taking 4 from each side gives CharacterShow (14, 14, 180, 240),
// which keeps the border uncovered; a new border width has to change those numbers too. The input
// method calls are chained, so the rectangle is set only after enabling succeeded and the text
// only after the rectangle. The final log line therefore appears only when all three were answered
// without an error.
inline constexpr char DATAGEN_WEB_OUTFITTER_HTML[] = R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8"><style>
html, body { margin: 0; height: 100%; background: #1e2633; color: #f0e6c8; font: 14px sans-serif; overflow: hidden; }
#stand { position: absolute; left: 12px; top: 12px; width: 180px; height: 240px; background: #2a3648;
         border: 2px solid #c8a050; border-radius: 6px; }
#wares { position: absolute; left: 210px; top: 12px; right: 12px; }
h1 { margin: 0 0 8px; font-size: 17px; }
.ware { height: 40px; margin-bottom: 8px; background: #34445c; border-left: 4px solid #c8a050; line-height: 40px;
        padding-left: 10px; cursor: pointer; }
#note { position: absolute; left: 210px; bottom: 12px; width: 150px; height: 24px; background: #101820;
        border: 1px solid #7090c8; }
</style></head><body>
<div id="stand"></div>
<div id="wares"><h1>Outfitter</h1><div class="ware" id="chest">Starter Chest</div><div class="ware" id="plain">Your own</div></div>
<div id="note"></div>
<script>
engine.whenReady.then(function () {
  // The game's preview over the stand, in the page's pixels.
  var stand = document.getElementById('stand').getBoundingClientRect();
  engine.call('CharacterShow', stand.left + 2, stand.top + 2, stand.width - 4, stand.height - 4);
  engine.call('CharacterSetPreviewItem', 907);
  var chest = document.getElementById('chest');
  chest.addEventListener('mouseenter', function () { engine.call('ShowItemTooltip', 907, 'On the stand', ''); });
  chest.addEventListener('mouseleave', function () { engine.call('HideItemTooltip'); });
  chest.addEventListener('click', function () { engine.call('CharacterSetPreviewItem', 907); });
  document.getElementById('plain').addEventListener('click', function () { engine.call('CharacterClearPreviewItems'); });
  // The note field: the game's input method writes into it.
  var note = document.getElementById('note').getBoundingClientRect();
  engine.call('ImeEnable').then(function () {
    return engine.call('ImeSetRectDim', { left: note.left, top: note.top, width: note.width, height: note.height });
  }).then(function () { return engine.call('ImeSetText', ''); }).then(function () {
    console.log('outfitter: the preview and the note field are asked for');
  });
  engine.on('ImeTextStore', function (store) { document.getElementById('note').textContent = store.text; });
});
</script></body></html>
)HTML";

// Builds a new list at each call and copies each text into a vector of its own, so a caller may
// keep or change the result without touching the constants. DataGenWeb writes the entries in this
// order and counts them from the list, so a text with no row here is neither written nor counted.
// It is inline because the definition sits in a header that several source files may include.
inline std::vector<DataGenWebFile> DataGenWebFiles() {
    // Suits text only: the length comes from strlen, so a file with a zero byte inside would be
    // cut off there.
    auto bytes = [](const char* text) {
        // The vector holds uint8_t while the literals are char, whose sign depends on the
        // platform; viewing the same storage as uint8_t keeps each byte's bits as they are.
        const auto* data = reinterpret_cast<const uint8_t*>(text);
        // Copies the range from the first character up to, but not including, the terminating
        // zero: "abc" gives 3 bytes, although its array holds 4. A sizeof of the array would have
        // put the zero into the archive.
        return std::vector<uint8_t>(data, data + std::strlen(text));
    };
    // Each row pairs an id with its text, and since the texts all arrive as const char* a swapped
    // pair still compiles and would serve the wrong page for an address. The outfitter's page is
    // stored like the rest, although neither add-on description names it, so it has to be opened
    // by its id.
    return {{VARA_WEB_PROLOGUE_FILE, bytes(DATAGEN_WEB_PROLOGUE)},
            {DATAGEN_WEB_ADDONS_FILE, bytes(DATAGEN_WEB_ADDONS)},
            {DATAGEN_WEB_HUD_ADDON, bytes(DATAGEN_WEB_HUD_ADDON_JSON)},
            {DATAGEN_WEB_HUD_PAGE, bytes(DATAGEN_WEB_HUD_HTML)},
            {DATAGEN_WEB_GUILD_ADDON, bytes(DATAGEN_WEB_GUILD_ADDON_JSON)},
            {DATAGEN_WEB_ASSEMBLY_PAGE, bytes(DATAGEN_WEB_ASSEMBLY_HTML)},
            {DATAGEN_WEB_UPGRADES_PAGE, bytes(DATAGEN_WEB_UPGRADES_HTML)},
            {DATAGEN_WEB_OUTFITTER_PAGE, bytes(DATAGEN_WEB_OUTFITTER_HTML)}};
}
