#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace PLATFORM
{
// Bounded reader over a byte range with explicit byte order. A read past the
// end fails, returns 0 and sets the failed flag; nothing is ever read outside
// [data, data + size).
class CByteReader
{
public:
    CByteReader(const void* data, size_t size);

    bool Failed() const { return mFailed; }
    size_t Position() const { return mPos; }
    size_t Size() const { return mSize; }
    size_t Remaining() const { return mFailed ? 0 : mSize - mPos; }

    // Moves to an absolute offset; false (and failed) when beyond the end.
    bool Seek(size_t offset);
    bool Skip(size_t count);

    std::uint8_t U8();
    std::uint16_t U16BE();
    std::uint32_t U32BE();
    std::uint16_t U16LE();
    std::uint32_t U32LE();
    std::int16_t S16LE() { return static_cast<std::int16_t>(U16LE()); }
    std::int32_t S32LE() { return static_cast<std::int32_t>(U32LE()); }
    float F32LE();
    float F32BE();

    // Copies count bytes; false (and failed) when fewer remain.
    bool Bytes(void* out, size_t count);
    // A fixed-size text field (for example a 64-byte name), cut at its first 0.
    std::string FixedString(size_t count);

private:
    bool Need(size_t count);

    const std::uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
    bool mFailed = false;
};

// Appends values in explicit byte order.
class CByteWriter
{
public:
    explicit CByteWriter(std::vector<std::uint8_t>& out) : mOut(out) {}
    void U8(std::uint8_t v) { mOut.push_back(v); }
    void U16BE(std::uint16_t v);
    void U32BE(std::uint32_t v);
    void U16LE(std::uint16_t v);
    void U32LE(std::uint32_t v);
    void F32LE(float v);
    void F32BE(float v);
    void Bytes(const void* data, size_t count);

private:
    std::vector<std::uint8_t>& mOut;
};
}
