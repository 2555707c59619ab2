#pragma once
// The round's state as text lines, for the console's "round" listing: the
// time left on the local player's car, each team's share of the paint, every
// turret's team and every pad's state, and the result once there is one.
#include <string>
#include <vector>

namespace BEHAVIOR
{
std::vector<std::string> RoundStateLines();
}
