#pragma once
// The launcher page of the launch: the launcher over its native window, and
// the login and launcher services the client gives them. Client context
// thread only, except LaunchPageStartup (main thread, before the client
// thread starts).

// Builds the login context, registers the game channel's string keys
// message and hands the client's services to the login context and the
// launcher.
void LaunchPageStartup();
// A new reference to the launcher over the native window (made with the
// first reference); null when no window can be shown.
void* LaunchPageCreate();
// Releases a reference; the last one closes the window.
void LaunchPageRelease(void* page);

// The login context's start (create handler) and stop (shutdown handler),
// with the portal link when the command line names a portal (-portal
// host:port); nothing before LaunchPageStartup.
void LaunchPageStartLogin();
void LaunchPageStopLogin();
// Logs in with the command line's account options, when they ask for it.
void LaunchPageAutoLogin();
// Whether a login or logout is under way.
bool LaunchPageLoginBusy();
// Whether the last login ended in an error.
bool LaunchPageLoginFailed();
// Puts the ready line on the launcher window's status line; the window's
// status text afterwards, or null when no window is shown.
const char* LaunchPageShowReady();
// Opens the launcher window before the content stage would (an error the
// player must see and close); false when no window can be shown.
bool LaunchPageShow();
