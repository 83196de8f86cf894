#pragma once
// Makes the file layer open archive files through the asset interface: an
// installed custom opener sends every open, exists and delete of an archive
// file id to the asset back end, so such files come from whichever archive
// holds them (and missing ones are fetched). Paths that encode no id stay
// with the platform's file layer. Reading loads the whole file into memory;
// writing stores the whole file in one call.

// Installs the opener, once, before game files are opened.
void AssetBootstrapInitialize();
