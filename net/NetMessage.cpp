/*
 * Holds the layout table of the message types and the code that builds, reads and changes a
 * message directly in its wire bytes. SetType lays out a zeroed message from its template, and the
 * getters and setters then find each element through a table of offsets. Strings vary in length,
 * so SetData resizes the bytes and has the offsets computed again. Parse fills a message from
 * received bytes by the same route. Bytes, kinds and offsets must stay in step, and accessors rely
 * on the offsets being current.
 */
#include "net/NetMessage.h"

#include "platform/base/ByteReader.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace NETWORK
{
namespace
{
using K = std::vector<int>;
constexpr int S8 = ELEMENT_S8, S16 = ELEMENT_S16, S32 = ELEMENT_S32, F32 = ELEMENT_F32;
constexpr int STR = ELEMENT_STRING, LSTR = ELEMENT_LONG_STRING;

// The row number is the message type and the order within a row is the order on the wire, so both
// ends must agree on it. The index functions below (ObjectIdIndex, PosIndex and the rest)
// hard-code positions in these rows and have to change with them. The table is built on the first
// call, which lets constructors of global objects in other files create messages.
const std::array<K, MessageTypeCount>& Templates()
{
    static const std::array<K, MessageTypeCount> table = {
        K{S32, F32, F32, F32, F32, F32, F32, F32, F32, F32},        // 0 object state
        K{STR, S8, S8, S8},                                          // 1 server announcement
        K{S32, S32},                                                 // 2 controls
        K{S32, F32},                                                 // 3 turret heading
        K{S32, S32, S8, F32, F32, F32, F32, F32, F32},               // 4 projectile
        K{S32},                                                      // 5 splat removal
        K{STR, STR, STR, STR, S8, F32, F32, F32, F32, F32, F32, S8, F32}, // 6 world object
        K{S32, STR},                                                 // 7 net-update blob
        K{S32, STR},                                                 // 8 level name
        K{S32, S16},                                                 // 9 paint chunk count
        K{S32, S8, S16, LSTR},                                       // 10 paint chunk
        K{S32, S32},                                                 // 11 reserved
        K{S32, S32},                                                 // 12 reserved
        K{S32, S32},                                                 // 13 reserved
        K{S32, S32},                                                 // 14 power-up pickup
        K{S32, F32, F32, F32},                                       // 15 splat
        K{S32, S32},                                                 // 16 reserved
        K{S32, S32},                                                 // 17 turret paint hit
        K{S32, S32},                                                 // 18 turret team switch
        K{S32, S8, F32},                                             // 19 ammunition
        K{S32, S8, F32},                                             // 20 current weapon
        K{S32, S32},                                                 // 21 player assignment
        K{STR},                                                      // 22 chat
        K{},                                                         // 23 snapshot begins
        K{},                                                         // 24 snapshot ends
        K{},                                                         // 25 snapshot applied
        K{},                                                         // 26 receive buffer
    };
    return table;
}

// Guards the array index into Templates; 27, which doubles as "any type", is refused.
bool ValidType(int type) { return type >= 0 && type < MessageTypeCount; }

bool IsStringKind(int kind) { return kind == STR || kind == LSTR; }

// 255 is the most a one-byte length prefix can express. The long limit is well below what its
// two-byte prefix could hold, so it has to be checked separately.
unsigned StringLimit(int kind) { return kind == LSTR ? MaxLongStringLength : MaxStringLength; }

// A reader over the message bytes from an element's offset to the end.
PLATFORM::CByteReader ReaderAt(const std::vector<unsigned char>& bytes, std::size_t offset)
{
    return PLATFORM::CByteReader(bytes.data() + offset, bytes.size() - offset);
}

// Shifts instead of copying memory, so the result does not depend on the machine's byte order:
// 0x01020304 is written as 01 02 03 04.
void WriteBE32(unsigned char* p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}
}

// The reference stays valid for the rest of the program, for an unknown type too, because both the
// table and the empty vector are static.
const std::vector<int>& MessageTemplate(int type)
{
    static const std::vector<int> none;
    return ValidType(type) ? Templates()[type] : none;
}

// A new string element takes just its prefix, so SetType can add these sizes up for strings and
// numbers alike. An unknown kind counts as 0 bytes.
unsigned KindSize(int kind)
{
    switch (kind)
    {
    case ELEMENT_S8:
    case ELEMENT_U8:
    case ELEMENT_STRING:
        return 1;
    case ELEMENT_S16:
    case ELEMENT_U16:
    case ELEMENT_LONG_STRING:
        return 2;
    case ELEMENT_S32:
    case ELEMENT_U32:
    case ELEMENT_F32:
        return 4;
    case ELEMENT_64:
        return 8;
    default:
        return 0;
    }
}

// These types carry the id in element 0. Type 8 also begins with a 32-bit integer but is left out,
// and types 1, 6 and 22 begin with a string.
int ObjectIdIndex(int type)
{
    if (type == 0 || type == 2 || type == 3 || type == 4 || type == 5 || type == 7)
        return 0;
    if (type >= 9 && type <= 21)
        return 0;
    return -1;
}

// Two leading integers do not make a second id: types 2, 17 and 18 have them as well and give -1.
int SecondIdIndex(int type)
{
    switch (type)
    {
    case 4:
    case 11:
    case 12:
    case 13:
    case 14:
    case 16:
    case 21:
        return 1;
    default:
        return -1;
    }
}

// The projectile message carries its kind in element 2, so its position
// starts at element 3.
static int PosIndex(int type, int axis)
{
    // Element 0 is the object id, so x, y and z are elements 1, 2 and 3.
    if (type == MSG_OBJECT_STATE || type == MSG_PAINT_BURST)
        return 1 + axis;
    if (type == MSG_PROJECTILE)
        return 3 + axis;
    return -1;
}

int PosXIndex(int type) { return PosIndex(type, 0); }
int PosYIndex(int type) { return PosIndex(type, 1); }
int PosZIndex(int type) { return PosIndex(type, 2); }
// In the object state the two axes follow the position: elements 4 to 6 hold the first and 7 to 9
// the second.
int Axis1XIndex(int type) { return type == MSG_OBJECT_STATE ? 4 : -1; }
int Axis1YIndex(int type) { return type == MSG_OBJECT_STATE ? 5 : -1; }
int Axis1ZIndex(int type) { return type == MSG_OBJECT_STATE ? 6 : -1; }
int Axis2XIndex(int type) { return type == MSG_OBJECT_STATE ? 7 : -1; }
int Axis2YIndex(int type) { return type == MSG_OBJECT_STATE ? 8 : -1; }
int Axis2ZIndex(int type) { return type == MSG_OBJECT_STATE ? 9 : -1; }

CNetMessage::CNetMessage(int type)
{
    SetType(type);
}

// Rebuilds kinds, flags, bytes and offsets together, so nothing of the former message is left
// over.
void CNetMessage::SetType(int type)
{
    const std::vector<int>& kinds = MessageTemplate(type);
    mKinds = kinds;
    // Types 0 to 3 are unreliable; the valid types above them are reliable.
    mReliable = ValidType(type) && type > 3;
    mVariableLength = false;
    // The type byte comes first. Type 3, an integer and a float, gives 1 + 4 + 4 = 9 bytes.
    size_t size = 1;
    for (int k : mKinds)
    {
        size += KindSize(k);
        mVariableLength = mVariableLength || IsStringKind(k);
    }
    mBytes.assign(size, 0);
    // An unknown type is stored as the receive buffer's number, so GetType never reports the
    // number that was asked for.
    mBytes[0] = static_cast<unsigned char>(ValidType(type) ? type : MSG_RECEIVE_BUFFER);
    if (!ValidType(type))
    {
        mKinds.clear();
        mBytes.resize(1);
    }
    // Has to follow the filling of mBytes, because the length prefixes are read from there.
    RecomputeOffsets();
}

// Walks the elements from the byte after the type and adds up their sizes, reading string lengths
// from the bytes themselves. For type 1 with a text of 5 bytes the offsets are 1, 7, 8 and 9. It
// must run after any change to the length of mBytes or to mKinds.
void CNetMessage::RecomputeOffsets()
{
    mOffsets.resize(mKinds.size());
    unsigned offset = 1;
    for (size_t i = 0; i < mKinds.size(); ++i)
    {
        mOffsets[i] = offset;
        unsigned size = KindSize(mKinds[i]);
        if (mKinds[i] == STR)
            size += mBytes[offset];
        else if (mKinds[i] == LSTR)
            size += (unsigned(mBytes[offset]) << 8) | mBytes[offset + 1];
        offset += size;
    }
}

// Takes the type byte, lays out an empty message of that type, then fills it from the reader. What
// follows the message stays in the reader, so several messages can be parsed one after another.
bool CNetMessage::Parse(PLATFORM::CByteReader& reader, CNetMessage& out)
{
    const int type = reader.U8();
    if (reader.Failed() || !ValidType(type))
        return false;
    out.SetType(type);
    // Without strings the size is known from the type, so the elements are copied in one piece,
    // already in wire order.
    if (!out.mVariableLength)
        return reader.Bytes(out.mBytes.data() + 1, out.mBytes.size() - 1);

    // Elements are filled in order, since each string moves the offsets of those behind it.
    for (size_t i = 0; i < out.mKinds.size(); ++i)
    {
        const int kind = out.mKinds[i];
        if (!IsStringKind(kind))
        {
            if (!reader.Bytes(out.mBytes.data() + out.mOffsets[i], KindSize(kind)))
                return false;
            continue;
        }
        const unsigned length = kind == STR ? reader.U8() : reader.U16BE();
        // The length comes from the sender, so it is held against the limit and the bytes left
        // before memory is allocated for it. A long string claiming 3000 bytes is refused even if
        // they are all there.
        if (reader.Failed() || length > StringLimit(kind) || length > reader.Remaining())
            return false;
        std::vector<unsigned char> text(length);
        if (!reader.Bytes(text.data(), length))
            return false;
        // Also updates the offsets, which the next pass of the loop reads.
        out.SetData(static_cast<int>(i), text.data(), length);
    }
    return true;
}

int CNetMessage::ElementKind(int element) const
{
    if (element < 0 || element >= ElementCount())
        return ELEMENT_END;
    return mKinds[element];
}

unsigned CNetMessage::ElementOffset(int element) const
{
    if (element < 0 || element >= ElementCount())
        return 0;
    return mOffsets[element];
}

unsigned CNetMessage::ElementSize(int element) const
{
    if (element < 0 || element >= ElementCount())
        return 0;
    // An element ends where the next one starts, and the last one at the end of the message. In
    // type 3 element 1 starts at 5 of 9 bytes, so its size is 4.
    const unsigned end = element + 1 < ElementCount() ? mOffsets[element + 1] : ByteSize();
    return end - mOffsets[element];
}

// Doubles as the accessors' index check: ElementKind gives ELEMENT_END for an index out of range,
// and no accessor lists that kind. It must come before mOffsets is indexed.
bool CNetMessage::IsKind(int element, std::initializer_list<int> kinds) const
{
    const int kind = ElementKind(element);
    for (int k : kinds)
        if (k == kind)
            return true;
    return false;
}

unsigned char CNetMessage::GetU8(int element) const
{
    return IsKind(element, {ELEMENT_S8, ELEMENT_U8}) ? mBytes[mOffsets[element]] : 0;
}

unsigned short CNetMessage::GetU16(int element) const
{
    if (!IsKind(element, {ELEMENT_S16, ELEMENT_U16}))
        return 0;
    return ReaderAt(mBytes, mOffsets[element]).U16BE();
}

std::uint32_t CNetMessage::GetU32(int element) const
{
    // A float element is allowed too and gives its raw bit pattern, not a converted number.
    if (!IsKind(element, {ELEMENT_S32, ELEMENT_U32, ELEMENT_F32}))
        return 0;
    return ReaderAt(mBytes, mOffsets[element]).U32BE();
}

float CNetMessage::GetFloat(int element) const
{
    // An integer element is likewise read as the bits of a float, without conversion.
    if (!IsKind(element, {ELEMENT_S32, ELEMENT_U32, ELEMENT_F32}))
        return 0.0f;
    return ReaderAt(mBytes, mOffsets[element]).F32BE();
}

bool CNetMessage::SetU8(int element, const unsigned char* value)
{
    if (!value || !IsKind(element, {ELEMENT_S8, ELEMENT_U8}))
        return false;
    mBytes[mOffsets[element]] = *value;
    return true;
}

bool CNetMessage::SetU16(int element, const unsigned short* value)
{
    if (!value || !IsKind(element, {ELEMENT_S16, ELEMENT_U16}))
        return false;
    unsigned char* p = mBytes.data() + mOffsets[element];
    p[0] = static_cast<unsigned char>(*value >> 8);
    p[1] = static_cast<unsigned char>(*value);
    return true;
}

// The pointer must lead to four readable bytes in the machine's own order, as SetS32 and SetFloat
// pass them.
bool CNetMessage::SetU32(int element, const void* value)
{
    if (!value || !IsKind(element, {ELEMENT_S32, ELEMENT_U32, ELEMENT_F32}))
        return false;
    std::uint32_t bits;
    // Copying the bytes serves an integer and a float alike and needs no alignment of the source.
    std::memcpy(&bits, value, sizeof bits);
    WriteBE32(mBytes.data() + mOffsets[element], bits);
    return true;
}

bool CNetMessage::SetS8(int element, std::int8_t value)
{
    const unsigned char byte = static_cast<unsigned char>(value);
    return SetU8(element, &byte);
}

bool CNetMessage::SetS16(int element, std::int16_t value)
{
    const unsigned short word = static_cast<unsigned short>(value);
    return SetU16(element, &word);
}

bool CNetMessage::SetS32(int element, std::int32_t value) { return SetU32(element, &value); }

bool CNetMessage::SetFloat(int element, float value) { return SetU32(element, &value); }

// The pointer leads into mBytes, past the length prefix. It is good until the message is changed
// in size, reset or destroyed, so callers copy what they want to keep. The text has no closing
// zero; use the length.
const unsigned char* CNetMessage::GetData(int element, unsigned* length) const
{
    const int kind = ElementKind(element);
    if (!IsStringKind(kind))
    {
        if (length)
            *length = 0;
        return nullptr;
    }
    const unsigned prefix = KindSize(kind);
    if (length)
        *length = ElementSize(element) - prefix;
    return mBytes.data() + mOffsets[element] + prefix;
}

// The string is built from the stored length, so zero bytes within the text survive.
std::string CNetMessage::Element(int element) const
{
    unsigned length = 0;
    const unsigned char* data = GetData(element, &length);
    if (!data)
        return "ERROR in CNetMessage::Element";
    return std::string(reinterpret_cast<const char*>(data), length);
}

// Builds the new element, prefix included, then swaps it for the old one and recomputes the
// offsets. Because the copy is made before the old bytes are erased, the source may lie in this
// same message. Pointers from an earlier GetData do not survive the call.
bool CNetMessage::SetData(int element, const void* bytes, unsigned length)
{
    const int kind = ElementKind(element);
    if (!IsStringKind(kind))
        return false;
    // A null source empties the string, whatever length was given.
    if (!bytes)
        length = 0;
    // Text over the limit is cut without notice, and the call still returns true.
    length = std::min(length, StringLimit(kind));
    const unsigned prefix = KindSize(kind);
    const unsigned offset = mOffsets[element];
    const unsigned oldSize = ElementSize(element);
    std::vector<unsigned char> replacement(prefix + length);
    if (kind == STR)
        replacement[0] = static_cast<unsigned char>(length);
    else
    {
        // High byte first, as RecomputeOffsets and Parse read it: 300 is stored as 0x01 0x2C.
        replacement[0] = static_cast<unsigned char>(length >> 8);
        replacement[1] = static_cast<unsigned char>(length);
    }
    if (length)
        std::memcpy(replacement.data() + prefix, bytes, length);
    mBytes.erase(mBytes.begin() + offset, mBytes.begin() + offset + oldSize);
    mBytes.insert(mBytes.begin() + offset, replacement.begin(), replacement.end());
    RecomputeOffsets();
    return true;
}

bool CNetMessage::SetString(int element, const std::string& text)
{
    return SetData(element, text.data(), static_cast<unsigned>(text.size()));
}
}
