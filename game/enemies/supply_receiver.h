#pragma once
// An enemy that takes a health pickup it walks into (the boss's supply run).
// The pickup looks for one on the collider that entered it or its parents.
namespace game {

class SupplyReceiver {
  public:
    virtual ~SupplyReceiver() = default;
    virtual void GetSupple() = 0;
};

}  // namespace game
