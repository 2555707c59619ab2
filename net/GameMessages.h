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
// The one place a peer's game message becomes a record, so the behaviours
// that take it can trust its values: false (and `out` unspecified) for a
// type that is no game message, a template the record cannot hold, or a
// float that is not finite. Integers and ids need no check here: the
// record's Int and Id give 0 for a value outside their range.
bool FromNetMessage(const CNetMessage& in, CORE::SGameMessage& out);
}
