#pragma once
// The weapons a Climb run pays for the floor it reached, on every way out of
// the run: floor 30 gives arsenal entry 12 (weapon slot 27) and floor 100
// entry 14 (slot 29), each only while that weapon is not owned.
namespace game {

struct ClimbFloorReward {
    int floor;         // reached at least this floor
    int slot;          // weapon slot that must not be owned yet
    int arsenalIndex;  // what is granted
};
inline constexpr ClimbFloorReward kClimbFloorRewards[] = {{30, 27, 12}, {100, 29, 14}};

// Grants what `floor` has earned and is not owned yet (to the live profile).
void grantClimbFloorWeapons(int floor);

}  // namespace game
