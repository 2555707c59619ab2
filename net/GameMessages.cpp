/*
 * Converts between gameplay's message records, whose values are doubles, and typed network
 * messages, letting the type's template decide in both directions how each value is narrowed into
 * its element and widened back in the same order.
 */
#include "net/GameMessages.h"

#include <cmath>

namespace NETWORK
{
bool ToNetMessage(const CORE::SGameMessage& in, CNetMessage& out)
{
    if (!CORE::IsGameMessageType(in.type))
        return false;
    // Loads the template, so the count check and the ElementKind calls below see the right
    // elements.
    out.SetType(in.type);
    if (out.ElementCount() != in.count)
        return false;
    for (int i = 0; i < in.count; ++i)
    {
        const double v = in.values[i];
        switch (out.ElementKind(i))
        {
        case ELEMENT_S8:
        case ELEMENT_U8:
            // The cast keeps the low eight bits: 200 is stored as byte 0xC8, which GetU8 reads as
            // 200 and GetS8 as -56.
            out.SetS8(i, static_cast<std::int8_t>(in.Int(i)));
            break;
        case ELEMENT_S16:
        case ELEMENT_U16:
            out.SetS16(i, static_cast<std::int16_t>(in.Int(i)));
            break;
        case ELEMENT_S32:
        case ELEMENT_U32:
        {
            // A negative value goes through Int, so -1 becomes 0xFFFFFFFF. Others go through Id,
            // which also covers values such as 3000000000 that a signed 32-bit integer cannot
            // hold.
            const std::uint32_t u = v < 0.0 ? static_cast<std::uint32_t>(in.Int(i)) : in.Id(i);
            out.SetU32(i, &u);
            break;
        }
        case ELEMENT_F32:
            out.SetFloat(i, static_cast<float>(v));
            break;
        default:
            return false;
        }
    }
    return true;
}

bool FromNetMessage(const CNetMessage& in, CORE::SGameMessage& out)
{
    out = CORE::SGameMessage(in.GetType());
    if (!CORE::IsGameMessageType(in.GetType()) || in.ElementCount() > CORE::SGameMessage::MaxValues)
        return false;
    for (int i = 0; i < in.ElementCount(); ++i)
    {
        double v = 0.0;
        switch (in.ElementKind(i))
        {
        case ELEMENT_S8: v = in.GetS8(i); break;
        case ELEMENT_U8: v = in.GetU8(i); break;
        case ELEMENT_S16: v = in.GetS16(i); break;
        case ELEMENT_U16: v = in.GetU16(i); break;
        case ELEMENT_S32: v = in.GetS32(i); break;
        case ELEMENT_U32: v = in.GetU32(i); break;
        case ELEMENT_F32:
            v = in.GetFloat(i);
            if (!std::isfinite(v))
                return false;
            break;
        // Another kind still adds a 0, so later values keep their index.
        default: break;
        }
        out.Add(v);
    }
    return true;
}
}
