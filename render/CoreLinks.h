#pragma once

namespace CORE
{
class IGraphicsLinks;
}

namespace GRAPHICS
{
// The graphics engine's half of the core's seams, for the program to install.
CORE::IGraphicsLinks& CoreLinks();
}
