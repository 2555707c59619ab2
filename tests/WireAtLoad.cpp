// The test and benchmark programs have no entry of ours (the frameworks
// bring main): the engines are wired in while the program loads, before the
// first test or benchmark runs.
#include "program/EngineWiring.h"

namespace
{
[[maybe_unused]] const bool sWired = (PROGRAM::WireEngines(), true);
}
