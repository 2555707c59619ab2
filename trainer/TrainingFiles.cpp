#include "trainer/TrainingFiles.h"

#include <istream>
#include <ostream>

namespace TRAINER
{
namespace
{
// Counts are read signed so that "-3" is refused instead of wrapping round
// to a huge unsigned value.
bool ReadCount(std::istream& in, std::uint32_t& value)
{
    long long v = 0;
    if (!(in >> v) || v < 1 || v > kMaxUnits)
        return false;
    value = static_cast<std::uint32_t>(v);
    return true;
}

EListEnd EndOf(const std::istream& in)
{
    return in.eof() ? EListEnd::EndOfFile : EListEnd::NotANumber;
}
}

bool ReadHeader(std::istream& in, SFileHeader& header, std::string& error)
{
    if (!ReadCount(in, header.mInputs))
    {
        error = "the number of inputs must be a whole number from 1 to " + std::to_string(kMaxUnits);
        return false;
    }
    if (!ReadCount(in, header.mOutputs))
    {
        error = "the number of outputs must be a whole number from 1 to " + std::to_string(kMaxUnits);
        return false;
    }
    if (!(in >> header.mMaxValue))
    {
        error = "the scale (third number) is missing or not a number";
        return false;
    }
    if (header.mMaxValue == 0.0f)
    {
        error = "the scale (third number) must not be 0";
        return false;
    }
    return true;
}

SExamples ReadExamples(std::istream& in, const SFileHeader& header)
{
    SExamples examples;
    std::vector<float> inputs(header.mInputs), targets(header.mOutputs);
    for (;;)
    {
        std::uint32_t got = 0;
        const std::uint32_t need = header.mInputs + header.mOutputs;
        for (; got < need; ++got)
        {
            float v;
            if (!(in >> v))
                break;
            if (got < header.mInputs)
                inputs[got] = v / header.mMaxValue;
            else
                targets[got - header.mInputs] = v / header.mMaxValue;
        }
        if (got < need)
        {
            examples.mEnd = EndOf(in);
            examples.mDroppedPartial = got > 0;
            return examples;
        }
        examples.mInputs.push_back(inputs);
        examples.mTargets.push_back(targets);
    }
}

std::vector<float> ReadWeightValues(std::istream& in, EListEnd& end)
{
    std::vector<float> weights;
    float v;
    while (in >> v)
        weights.push_back(v);
    end = EndOf(in);
    return weights;
}

void WriteWeights(std::ostream& out, const SFileHeader& header, const std::vector<float>& weights)
{
    out << header.mInputs << ' ' << header.mOutputs << ' ' << header.mMaxValue << '\n';
    for (float w : weights)
        out << ' ' << w;
}
}
