#pragma once
// Puts the battle's persistent screens (status panels, loading, results,
// revive, test advert) and the music manager on the persistent interface
// root, installs the advertising provider and adds the driver's "ads" and
// "start_level" commands. Safe to call more than once.
namespace content::screens {

void setupScreens();

}  // namespace content::screens
