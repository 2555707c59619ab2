// The bounded byte reader: the input's own bytes choose which reads to make,
// and no read may pass the end or report more than remains.
#include "platform/base/ByteReader.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    PLATFORM::CByteReader reader(data, size);
    unsigned char scratch[64];
    for (size_t step = 0; step < size && !reader.Failed(); ++step)
    {
        const std::uint8_t op = data[step];
        switch (op % 11)
        {
        case 0: reader.U8(); break;
        case 1: reader.U16BE(); break;
        case 2: reader.U32BE(); break;
        case 3: reader.U16LE(); break;
        case 4: reader.U32LE(); break;
        case 5: reader.F32LE(); break;
        case 6: reader.F32BE(); break;
        case 7: reader.Bytes(scratch, op % sizeof scratch); break;
        case 8: reader.FixedString(op % 70); break;
        case 9: reader.Skip(op); break;
        default: reader.Seek(op * 3u); break;
        }
        if (reader.Position() > size || reader.Remaining() > size - std::min(reader.Position(), size))
            std::abort();
    }
    return 0;
}
