#include "trainer/TrainingFiles.h"

#include <cctype>
#include <cmath>
#include <charconv>
#include <istream>
#include <iterator>
#include <ostream>
#include <string>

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

// The rest of a stream as numbers separated by white space, parsed in
// place rather than by one stream extraction per value. A number ends where
// the text stops being one (as a stream read does), so "5abc" gives 5 and
// then stops at "abc"; a value beyond float's range stops the list too.
// Reading takes the whole rest of the stream.
class CNumberReader
{
public:
    explicit CNumberReader(std::istream& in)
        : mText(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())
    {
        mAt = mText.data();
        mEnd = mAt + mText.size();
    }

    bool Next(float& value)
    {
        while (mAt != mEnd && std::isspace(static_cast<unsigned char>(*mAt)))
            ++mAt;
        if (mAt == mEnd)
            return false;
        const char* from = mAt;
        // A leading '+' is a sign to a stream read but not to from_chars.
        if (*from == '+' && from + 1 != mEnd && *(from + 1) != '-' && *(from + 1) != '+')
            ++from;
        const auto [next, error] = std::from_chars(from, mEnd, value);
        // Words such as "inf" or "nan" are no numbers of these files.
        if (error != std::errc() || !std::isfinite(value))
        {
            mStopped = true;
            return false;
        }
        mAt = next;
        return true;
    }

    EListEnd End() const { return mStopped ? EListEnd::NotANumber : EListEnd::EndOfFile; }

private:
    std::string mText;
    const char* mAt;
    const char* mEnd;
    bool mStopped = false;
};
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
    CNumberReader numbers(in);
    std::vector<float> inputs(header.mInputs), targets(header.mOutputs);
    for (;;)
    {
        std::uint32_t got = 0;
        const std::uint32_t need = header.mInputs + header.mOutputs;
        for (; got < need; ++got)
        {
            float v;
            if (!numbers.Next(v))
                break;
            if (got < header.mInputs)
                inputs[got] = v / header.mMaxValue;
            else
                targets[got - header.mInputs] = v / header.mMaxValue;
        }
        if (got < need)
        {
            examples.mEnd = numbers.End();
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
    CNumberReader numbers(in);
    float v;
    while (numbers.Next(v))
        weights.push_back(v);
    end = numbers.End();
    return weights;
}

void WriteWeights(std::ostream& out, const SFileHeader& header, const std::vector<float>& weights)
{
    out << header.mInputs << ' ' << header.mOutputs << ' ' << header.mMaxValue << '\n';
    for (float w : weights)
        out << ' ' << w;
}
}
