#pragma once

namespace BEHAVIOR
{
// Number of team slots; the index MaxTeams itself means "no team".
inline constexpr int MaxTeams = 8;
}
