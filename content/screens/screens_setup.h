#pragma once
// Puts the battle's persistent screens (status panels, loading, results,
// revive, test advert) and the music manager on the persistent interface
// root, installs the advertising provider, adds the driver's "ads" command and
// connects the screens to the battle through its hook slots. Safe to call
// more than once.
namespace content::screens {

void setupScreens();
// Fills the hook slots only (tests that build single screens call it again
// after clearing the slots).
void connectScreenHooks();

}  // namespace content::screens
