#pragma once

namespace CORE
{
class IInputLinks;
}

namespace INPUT
{
// The input engine's half of the core's seams, for the program to install.
CORE::IInputLinks& CoreLinks();
}
