/*
 * Holds the table of installed engines and resolves each accessor call to the installed interface
 * or its neutral default.
 */
#include "core/EngineTable.h"

namespace CORE
{
namespace
{
// The neutral stand-ins: the interfaces' own defaults.
IGraphicsLinks sNoGraphics;
IPhysicsLinks sNoPhysics;
ISoundLinks sNoSound;
IInputLinks sNoInput;
INetworkLinks sNoNetwork;
IConsoleLinks sNoConsole;

SEngineTable sInstalled;

template <class T>
T& OrNeutral(T* installed, T& neutral)
{
    // Callers can therefore chain without a null check: with a null sound entry,
    // Sound().StopAllEffects() runs the empty default body.
    return installed ? *installed : neutral;
}
}

void InstallEngines(const SEngineTable& table)
{
    // Copies the pointers only, so the interfaces must outlive their use while the caller's table
    // need not.
    sInstalled = table;
}

IGraphicsLinks& Graphics() { return OrNeutral(sInstalled.graphics, sNoGraphics); }
IPhysicsLinks& Physics() { return OrNeutral(sInstalled.physics, sNoPhysics); }
ISoundLinks& Sound() { return OrNeutral(sInstalled.sound, sNoSound); }
IInputLinks& Input() { return OrNeutral(sInstalled.input, sNoInput); }
INetworkLinks& Network() { return OrNeutral(sInstalled.network, sNoNetwork); }
IConsoleLinks& Console() { return OrNeutral(sInstalled.console, sNoConsole); }
}
