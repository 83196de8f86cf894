#pragma once
// vl2-ui-dump --contacts: the contacts dialog over an in-process portal
// model of four contacts: each contact tab, a name typed into the add box
// (the list filtered by it) and a contact's status change.

void UiDumpContactsRun();
