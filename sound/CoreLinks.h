#pragma once

namespace CORE
{
class ISoundLinks;
}

namespace SOUND
{
// The sound engine's half of the core's seams, for the program to install.
CORE::ISoundLinks& CoreLinks();
}
