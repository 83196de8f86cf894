#pragma once
// The page support files of the game's web views, as archive files: the
// prologue every page runs at document start after the kit's own shim.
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

struct DataGenWebFile {
    uint32_t id;
    std::vector<uint8_t> bytes;
};

inline std::vector<DataGenWebFile> DataGenWebFiles() {
    const auto* text = reinterpret_cast<const uint8_t*>(DATAGEN_WEB_PROLOGUE);
    return {{VARA_WEB_PROLOGUE_FILE, std::vector<uint8_t>(text, text + std::strlen(DATAGEN_WEB_PROLOGUE))}};
}
