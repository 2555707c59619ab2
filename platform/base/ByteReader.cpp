/*
 * Decodes and encodes integers, floats and text in a stated byte order, whatever the machine's
 * own. Reads pass through Need, which checks the bytes left before the position moves. The first
 * failure sticks: later reads give zero, false or empty text and move nothing, so a caller can
 * decode a whole record and test Failed once at the end. The writer appends to the caller's
 * vector, which must outlive it.
 */
#include "platform/base/ByteReader.h"

#include <cstring>

namespace PLATFORM
{
// A null pointer gets size 0 whatever size was passed, so reading even one byte fails instead of
// touching it.
CByteReader::CByteReader(const void* data, size_t size)
    : mData(static_cast<const std::uint8_t*>(data)), mSize(data ? size : 0)
{
}

bool CByteReader::Need(size_t count)
{
    // mPos never exceeds mSize, so the subtraction cannot wrap, while mPos + count could for a
    // huge count. With 10 bytes and position 8, a count of 3 fails because 3 > 2.
    if (mFailed || count > mSize - mPos)
    {
        mFailed = true;
        return false;
    }
    return true;
}

bool CByteReader::Seek(size_t offset)
{
    // An offset equal to the size is allowed and leaves nothing to read. Seeking back does not
    // clear an earlier failure.
    if (mFailed || offset > mSize)
    {
        mFailed = true;
        return false;
    }
    mPos = offset;
    return true;
}

bool CByteReader::Skip(size_t count)
{
    if (!Need(count))
        return false;
    mPos += count;
    return true;
}

std::uint8_t CByteReader::U8()
{
    if (!Need(1))
        return 0;
    return mData[mPos++];
}

std::uint16_t CByteReader::U16BE()
{
    if (!Need(2))
        return 0;
    std::uint16_t v = static_cast<std::uint16_t>((mData[mPos] << 8) | mData[mPos + 1]);
    mPos += 2;
    return v;
}

std::uint32_t CByteReader::U32BE()
{
    if (!Need(4))
        return 0;
    // Each byte is widened before its shift, because a plain byte promotes to signed int, where
    // 0x80 << 24 does not fit.
    std::uint32_t v = (std::uint32_t(mData[mPos]) << 24) | (std::uint32_t(mData[mPos + 1]) << 16) |
                      (std::uint32_t(mData[mPos + 2]) << 8) | std::uint32_t(mData[mPos + 3]);
    mPos += 4;
    return v;
}

std::uint16_t CByteReader::U16LE()
{
    if (!Need(2))
        return 0;
    std::uint16_t v = static_cast<std::uint16_t>(mData[mPos] | (mData[mPos + 1] << 8));
    mPos += 2;
    return v;
}

std::uint32_t CByteReader::U32LE()
{
    if (!Need(4))
        return 0;
    std::uint32_t v = std::uint32_t(mData[mPos]) | (std::uint32_t(mData[mPos + 1]) << 8) |
                      (std::uint32_t(mData[mPos + 2]) << 16) | (std::uint32_t(mData[mPos + 3]) << 24);
    mPos += 4;
    return v;
}

float CByteReader::F32LE()
{
    std::uint32_t bits = U32LE();
    float f;
    // Copies the bit pattern; a pointer cast would break the aliasing rules.
    std::memcpy(&f, &bits, 4);
    return f;
}

float CByteReader::F32BE()
{
    std::uint32_t bits = U32BE();
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

bool CByteReader::Bytes(void* out, size_t count)
{
    if (!Need(count))
        return false;
    // memcpy must not get a null pointer even for zero bytes, and mData may be null.
    if (count)
        std::memcpy(out, mData + mPos, count);
    mPos += count;
    return true;
}

std::string CByteReader::FixedString(size_t count)
{
    if (!Need(count))
        return std::string();
    const char* p = reinterpret_cast<const char*>(mData + mPos);
    size_t n = 0;
    while (n < count && p[n])
        ++n;
    // Moves past the whole field, not just the text: "abc" in a 64-byte field returns 3 characters
    // and advances 64.
    mPos += count;
    return std::string(p, n);
}

void CByteWriter::U16BE(std::uint16_t v)
{
    mOut.push_back(static_cast<std::uint8_t>(v >> 8));
    mOut.push_back(static_cast<std::uint8_t>(v));
}

void CByteWriter::U32BE(std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        mOut.push_back(static_cast<std::uint8_t>(v >> shift));
}

void CByteWriter::U16LE(std::uint16_t v)
{
    mOut.push_back(static_cast<std::uint8_t>(v));
    mOut.push_back(static_cast<std::uint8_t>(v >> 8));
}

void CByteWriter::U32LE(std::uint32_t v)
{
    for (int shift = 0; shift <= 24; shift += 8)
        mOut.push_back(static_cast<std::uint8_t>(v >> shift));
}

void CByteWriter::F32LE(float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    U32LE(bits);
}

void CByteWriter::F32BE(float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    U32BE(bits);
}

void CByteWriter::Bytes(const void* data, size_t count)
{
    const std::uint8_t* p = static_cast<const std::uint8_t*>(data);
    mOut.insert(mOut.end(), p, p + count);
}
}
