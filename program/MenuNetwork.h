#pragma once

namespace UI
{
class IMenuNetwork;
}

namespace PROGRAM
{
// The multiplayer pages' view of the game's network node ("Network" under
// the object manager), looked up at every call.
UI::IMenuNetwork& NodeMenuNetwork();
}
