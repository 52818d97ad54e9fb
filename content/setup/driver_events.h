#pragma once
// The driver's "events": what happened since the last call that shows only
// on screen or in the speaker (sounds started, vibrations, gold payments).
namespace content {

void setupDriverEvents();

}  // namespace content
