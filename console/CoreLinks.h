#pragma once

namespace CORE
{
class IConsoleLinks;
}

namespace CONSOLE
{
// The console's half of the core's seams, for the program to install.
CORE::IConsoleLinks& CoreLinks();
}
