#pragma once
#include "neural/NeuralNetwork.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace TRAINER
{
// Largest input or output count a file may ask for; far beyond any useful
// network, small enough that the weight count cannot overflow.
constexpr std::uint32_t kMaxUnits = 100000;

// The three numbers that open both the training-data file and the weights
// file: the network's input and output counts and the scale of the values.
struct SFileHeader
{
    std::uint32_t mInputs = 0;
    std::uint32_t mOutputs = 0;
    float mMaxValue = 1.0f;
};

// Reads and checks the header. On failure the reason is in error.
bool ReadHeader(std::istream& in, SFileHeader& header, std::string& error);

// Why a list of numbers ended: the end of the file, or text that is not a
// number (which is left unread).
enum class EListEnd
{
    EndOfFile,
    NotANumber,
};

struct SExamples
{
    CNeuralNetwork::TPatternSet mInputs;
    CNeuralNetwork::TPatternSet mTargets;
    EListEnd mEnd = EListEnd::EndOfFile;
    bool mDroppedPartial = false;  // the last example was cut short and left out
};

// Reads examples (inputs then targets, each divided by the scale) until the
// first number that cannot be read.
SExamples ReadExamples(std::istream& in, const SFileHeader& header);

// Reads every further number of a weights file, as it stands.
std::vector<float> ReadWeightValues(std::istream& in, EListEnd& end);

// The weights file: the header line, then " w" for every weight, no line
// break at the end.
void WriteWeights(std::ostream& out, const SFileHeader& header, const std::vector<float>& weights);
}
