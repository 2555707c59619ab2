#pragma once

namespace BEHAVIOR
{
// The level switch's team reset: the tables are reset and filled from the
// object manager's level parameters (only reset without a manager).
void ResetTeamsForLevel();
}
