#pragma once

namespace PROGRAM
{
// Hands the core what the folders above it provide: the game's behaviour
// table. Called once at start-up, before the first manager is built; the
// test and benchmark programs call it before their first test.
void WireEngines();
}
