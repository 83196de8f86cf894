#pragma once
// vl2-ui-dump --menus: the menus' page, then a hover, a choice and a tab's click.

void UiDumpMenusRun();
