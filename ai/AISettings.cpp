/*
 * Loads the AI drivers' settings and trained weights from text files and builds a network from
 * them. The keyword table drives the settings reading: each entry is searched for from the top of
 * the stream and its value stored through a member pointer. The result is then bounded, so the
 * network shape is usable before anything is allocated from it. Weights come second because their
 * header is checked against the bounded input and output counts. Missing or unusable data falls
 * back to defaults or random weights with a debug line, not an error to the caller.
 */
#include "ai/AISettings.h"

#include "core/BaseObject.h"
#include "platform/base/DataPath.h"

#include <cmath>
#include <fstream>
#include <limits>

namespace AI
{
namespace
{
// Words are read one by one from the top until one equals the keyword.
bool FindKeyword(std::istream& in, const std::string& keyword)
{
    // Rewinding for each keyword is what allows pairs in any order. The flags are cleared because
    // reading a value at the very end of the file leaves the end flag set.
    in.clear();
    in.seekg(0);
    // Whole words are compared, so "INPUTS: 3" matches but "INPUTS:3" does not. With duplicates,
    // the first one wins.
    for (std::string word; in >> word;)
        if (word == keyword)
            return true;
    return false;
}

bool ReadCount(std::istream& in, std::uint32_t& out)
{
    // Read as a wide signed number because extracting "-1" straight into an unsigned type would
    // wrap round to a huge count. On failure `out` keeps its default.
    long long value = 0;
    if (!(in >> value) || value < 0 || value > std::numeric_limits<std::uint32_t>::max())
        return false;
    out = static_cast<std::uint32_t>(value);
    return true;
}

bool ReadReal(std::istream& in, float& out)
{
    // A failed extraction can write 0 to its target, so a local takes the value and the default in
    // `out` survives.
    float value = 0.0f;
    if (!(in >> value))
        return false;
    out = value;
    return true;
}

// At most one pointer is set. Both are null for the learning rate, a float inside the network
// settings that neither pointer type can address; ReadValue treats that case as its last resort.
struct SKeyword
{
    const char* word;
    std::uint32_t SNetworkSettings::*count;
    float SAISettings::*real;
};

// The order decides what a partial file keeps: without "MAXSPEED:", the maximum value, brake ratio
// and turn rate also stay at their defaults, even if the file lists them.
const SKeyword Keywords[] = {
    {"INPUTS:", &SNetworkSettings::mInputs, nullptr},
    {"OUTPUTS:", &SNetworkSettings::mOutputs, nullptr},
    {"HIDDENLAYERS:", &SNetworkSettings::mHiddenLayers, nullptr},
    {"NEURONSINHIDDENLAYER:", &SNetworkSettings::mNeuronsPerHiddenLayer, nullptr},
    {"LEARNINGRATE:", nullptr, nullptr},
    {"MAXSPEED:", nullptr, &SAISettings::mMaxSpeed},
    {"MAXVALUE:", nullptr, &SAISettings::mMaxValue},
    {"BRAKERATIO:", nullptr, &SAISettings::mBrakeRatio},
    {"TURNRATE:", nullptr, &SAISettings::mTurnRate},
};

bool ReadValue(std::istream& in, const SKeyword& k, SAISettings& s)
{
    if (k.count)
        return ReadCount(in, s.mNetwork.*k.count);
    if (k.real)
        return ReadReal(in, s.*k.real);
    return ReadReal(in, s.mNetwork.mLearningRate);
}

bool ShapeFits(const SNetworkSettings& n)
{
    // The width is ignored when there are no hidden layers.
    const bool hiddenFits = n.mHiddenLayers == 0 ||
                            (n.mNeuronsPerHiddenLayer >= 1 && n.mNeuronsPerHiddenLayer <= MaxNeuronsPerLayer);
    return n.mInputs == DriverInputs && n.mOutputs >= DriverOutputs && n.mOutputs <= MaxOutputs &&
           n.mHiddenLayers <= MaxHiddenLayers && hiddenFits && std::isfinite(n.mLearningRate);
}

void BoundSettings(SAISettings& s)
{
    const SAISettings shipped;
    if (!ShapeFits(s.mNetwork))
    {
        DebugLine("AI: the settings ask for a network the driver cannot use; it takes 3 inputs, "
                  "2 outputs and one hidden layer of 12.");
        // Replaced as a whole, so a file asking for 4 outputs and 5 hidden layers ends up with 2
        // outputs and 1 layer, not a mix of the two shapes.
        s.mNetwork = shipped.mNetwork;
    }
    // A speed below 1 makes every car "at full speed"; a turn rate of half
    // or more leaves the centred outputs nothing to set.
    if (!(s.mMaxSpeed >= MinMaxSpeed && s.mMaxSpeed <= MaxMaxSpeed))
    {
        DebugLine("AI: MAXSPEED must be between " + std::to_string(int(MinMaxSpeed)) + " and " +
                  std::to_string(int(MaxMaxSpeed)) + "; it stays " + std::to_string(int(shipped.mMaxSpeed)) + ".");
        s.mMaxSpeed = shipped.mMaxSpeed;
    }
    // Negating the range test also catches NaN, for which both comparisons are false.
    if (!(s.mTurnRate >= 0.0f && s.mTurnRate < MaxTurnRate))
    {
        DebugLine("AI: TURNRATE must be at least 0 and below 0.5; it stays 0.05.");
        s.mTurnRate = shipped.mTurnRate;
    }
}
}

ESettingsRead ReadAISettings(std::istream& in, SAISettings& settings)
{
    ESettingsRead result = ESettingsRead::Complete;
    for (const SKeyword& k : Keywords)
        if (!FindKeyword(in, k.word) || !ReadValue(in, k, settings))
        {
            result = ESettingsRead::Partial;
            break;
        }
    // Runs after a partial read too, since values taken before the break may be out of range.
    BoundSettings(settings);
    return result;
}

SAISettings LoadAISettings(const std::string& path)
{
    SAISettings settings;
    std::ifstream in(PLATFORM::ResolveDataPath(path));
    if (!in)
    {
        DebugLine("AI: no settings file \"" + path + "\"; the drivers use the shipped settings.");
        return settings;
    }
    if (ReadAISettings(in, settings) == ESettingsRead::Partial)
        DebugLine("AI: \"" + path + "\" is incomplete; the values it lacks are the shipped ones.");
    return settings;
}

std::vector<float> ReadAIWeights(std::istream& in, const SNetworkSettings& network, float& maxValue)
{
    float inputs = 0.0f, outputs = 0.0f, scale = 0.0f;
    // The scale is read only after both counts match, and `maxValue` is written only once all
    // three numbers are in. For the default shape the stream must begin with 3 and 2.
    if (!(in >> inputs >> outputs) || inputs != static_cast<float>(network.mInputs) ||
        outputs != static_cast<float>(network.mOutputs) || !(in >> scale))
        return {};
    maxValue = scale;
    std::vector<float> weights;
    for (float w; in >> w;)
        weights.push_back(w);
    return weights;
}

std::vector<float> LoadAIWeights(const SNetworkSettings& network, float& maxValue, const std::string& path)
{
    std::ifstream in(PLATFORM::ResolveDataPath(path));
    if (!in)
    {
        DebugLine("AI: no weights file \"" + path + "\"; the drivers keep random weights.");
        return {};
    }
    std::vector<float> weights = ReadAIWeights(in, network, maxValue);
    // Empty also covers a matching header with no numbers after it.
    if (weights.empty())
        DebugLine("AI: \"" + path + "\" does not fit the settings' inputs and outputs; the drivers keep random weights.");
    return weights;
}

std::unique_ptr<CNeuralNetwork> BuildDriverNetwork(const SNetworkSettings& network, const std::vector<float>& weights)
{
    auto net = std::make_unique<CNeuralNetwork>(network);
    // An empty list is passed over silently here because LoadAIWeights has already reported it.
    if (!weights.empty() && !net->SetWeights(weights))
        DebugLine("AI: the weights file holds " + std::to_string(weights.size()) + " weights, the network needs " +
                  std::to_string(net->WeightCount()) + "; the drivers keep random weights.");
    return net;
}
}
