#pragma once

namespace PROGRAM
{
// Hands the core what the folders above it provide: SDL's events to the
// message pump, every engine's half of the seams (core/EngineTable.h), the
// folders' object-file tags and the game's behaviour table. Called once at start-up, before the first manager is built; the
// test and benchmark programs call it before their first test.
void WireEngines();
}
