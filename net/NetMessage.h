#pragma once
#include "core/MessageTypes.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace PLATFORM
{
class CByteReader;
}

namespace NETWORK
{
// Element kinds of the message templates (0 ends a template).
enum TElementKind : int
{
    ELEMENT_END = 0,
    ELEMENT_S8 = 1,
    ELEMENT_S16 = 2,
    ELEMENT_S32 = 3,
    ELEMENT_64 = 4,
    ELEMENT_U8 = 5,
    ELEMENT_U16 = 6,
    ELEMENT_U32 = 7,
    ELEMENT_F32 = 8,
    ELEMENT_STRING = 9,
    ELEMENT_LONG_STRING = 10,
};

constexpr int MessageTypeCount = 27;
// "Any type" for the message lookups.
constexpr int AnyMessageType = 27;
constexpr unsigned MaxStringLength = 255;
constexpr unsigned MaxLongStringLength = 2000;

// The message numbers are the core's, so gameplay and the session code name
// each the same way.
using CORE::TMessageType;
using enum CORE::TMessageType;

// The kinds of a type's template, without the closing 0; empty for a type
// outside 0-26.
const std::vector<int>& MessageTemplate(int type);
// Bytes on the wire of a fixed-size kind; for strings the length prefix.
unsigned KindSize(int kind);

// Element indices that game code reads; -1 when the type has no such element.
int ObjectIdIndex(int type);
int SecondIdIndex(int type);
int PosXIndex(int type);
int PosYIndex(int type);
int PosZIndex(int type);
int Axis1XIndex(int type);
int Axis1YIndex(int type);
int Axis1ZIndex(int type);
int Axis2XIndex(int type);
int Axis2YIndex(int type);
int Axis2ZIndex(int type);

// One network message: the type byte followed by the elements of its
// template in wire form (big-endian numbers, length-prefixed strings).
// Every accessor checks the element index and kind; a wrong one reads 0
// (or null) and writes nothing.
class CNetMessage
{
public:
    explicit CNetMessage(int type = MSG_RECEIVE_BUFFER);

    // Reads one message from wire bytes. False when the type is unknown or
    // the message runs past the reader's end or a long string is over its
    // limit; the reader is then failed and out is unspecified.
    static bool Parse(PLATFORM::CByteReader& reader, CNetMessage& out);

    // Resets the message to an empty one of that type (zeros, empty strings).
    // A type outside 0-26 gives a message without elements.
    void SetType(int type);

    int GetType() const { return mBytes.empty() ? -1 : mBytes[0]; }
    bool IsReliable() const { return mReliable; }
    bool IsVariableLength() const { return mVariableLength; }
    int ElementCount() const { return static_cast<int>(mKinds.size()); }
    unsigned ByteSize() const { return static_cast<unsigned>(mBytes.size()); }
    const unsigned char* Data() const { return mBytes.data(); }
    // The kind of an element, or ELEMENT_END for an index out of range.
    int ElementKind(int element) const;
    // Offset of the element in the wire form; 0 for an index out of range.
    unsigned ElementOffset(int element) const;
    // Bytes of the element (strings: prefix plus text); 0 out of range.
    unsigned ElementSize(int element) const;

    unsigned char GetU8(int element) const;
    unsigned short GetU16(int element) const;
    std::uint32_t GetU32(int element) const;
    float GetFloat(int element) const;
    std::int8_t GetS8(int element) const { return static_cast<std::int8_t>(GetU8(element)); }
    std::int16_t GetS16(int element) const { return static_cast<std::int16_t>(GetU16(element)); }
    std::int32_t GetS32(int element) const { return static_cast<std::int32_t>(GetU32(element)); }

    bool SetU8(int element, const unsigned char* value);
    bool SetU16(int element, const unsigned short* value);
    // Stores four bytes (an integer or a float's bit pattern) in network order.
    bool SetU32(int element, const void* value);
    bool SetS8(int element, std::int8_t value);
    bool SetS16(int element, std::int16_t value);
    bool SetS32(int element, std::int32_t value);
    bool SetFloat(int element, float value);

    // The text bytes of a string element and their count; null for another kind.
    const unsigned char* GetData(int element, unsigned* length) const;
    // The bytes of a string element; "ERROR in CNetMessage::Element" otherwise.
    std::string Element(int element) const;
    // Replaces a string element, cut to its limit (255 or 2000 bytes).
    bool SetData(int element, const void* bytes, unsigned length);
    bool SetString(int element, const std::string& text);

    bool operator==(const CNetMessage& other) const { return mBytes == other.mBytes; }

private:
    bool IsKind(int element, std::initializer_list<int> kinds) const;
    void RecomputeOffsets();

    std::vector<unsigned char> mBytes;
    std::vector<int> mKinds;
    std::vector<unsigned> mOffsets;
    bool mVariableLength = false;
    bool mReliable = false;
};
}

using NETWORK::CNetMessage;
