#pragma once
// Gameplay's message records (core/NetworkLink.h) as network messages and
// back: value i goes into element i of the type's template, converted to
// that element's kind (ids travel as 32-bit integers, the upper half of the
// id range as negative ones).
#include "core/NetworkLink.h"
#include "net/NetMessage.h"

namespace NETWORK
{
// False when the record is of no game message type, or does not fit the
// type's template (another number of values); `out` is then unspecified.
bool ToNetMessage(const CORE::SGameMessage& in, CNetMessage& out);
void FromNetMessage(const CNetMessage& in, CORE::SGameMessage& out);
}
