#pragma once
// The AI drivers' settings ("Data/AI/aisettings.txt") and trained weights
// ("Data/AI/nnweights.txt"). Both are read once, by the "EasyAI" prototype
// on its first use; every car's clone copies what the prototype read.
//
// Settings file: keyword-value pairs in any order ("INPUTS: 3" ...). The
// keywords are looked for in a fixed order and the first one missing (or
// whose value cannot be read) ends the reading: it and every later keyword
// keep their defaults, which are the values the shipped file holds (the
// ones the shipped weights were trained for).
#include "neural/NeuralNetwork.h"

#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace AI
{
inline constexpr const char* SettingsFile = "Data/AI/aisettings.txt";
inline constexpr const char* WeightsFile = "Data/AI/nnweights.txt";

// The driver reads exactly three network inputs and the first two outputs.
inline constexpr std::uint32_t DriverInputs = 3;
inline constexpr std::uint32_t DriverOutputs = 2;
// Bounds on the shape a file may ask for before a network is built.
inline constexpr std::uint32_t MaxOutputs = 16;
inline constexpr std::uint32_t MaxHiddenLayers = 4;
inline constexpr std::uint32_t MaxNeuronsPerLayer = 64;
// The ranges of the control values: MAXSPEED in [MinMaxSpeed, MaxMaxSpeed],
// TURNRATE in [0, MaxTurnRate) (the outputs are centred on 0 within ±0.5).
inline constexpr float MinMaxSpeed = 1.0f;
inline constexpr float MaxMaxSpeed = 100000.0f;
inline constexpr float MaxTurnRate = 0.5f;

struct SAISettings
{
    SNetworkSettings mNetwork{DriverInputs, DriverOutputs, 1, 12, 0.5f};
    float mMaxSpeed = 200.0f;   // the speed that gives network input 1
    float mMaxValue = 1.0f;     // the weights file's scale; not used otherwise
    float mBrakeRatio = 1.0f;   // read and kept; no rule uses it
    float mTurnRate = 0.05f;    // dead zone around 0 of the centred outputs
};

// How much of the file was taken.
enum class ESettingsRead
{
    Complete,      // every keyword read
    Partial,       // a keyword missing or unreadable: it and later ones default
    NotOpened,     // no file: every value defaults
};

// Reads the keywords of a settings stream into `settings` (which holds the
// defaults on entry). Then bounds the values: a network shape the driver
// cannot use (inputs other than 3, outputs below 2 or above MaxOutputs,
// hidden layers above MaxHiddenLayers, a hidden width of 0 or above
// MaxNeuronsPerLayer, a learning rate that is not finite) falls back to
// the shipped shape as a whole, and a MAXSPEED or TURNRATE outside its
// range (or not finite) to its shipped value; each fallback writes one line
// to the debug stream.
ESettingsRead ReadAISettings(std::istream& in, SAISettings& settings);
// The file by data path; a missing or partial file writes one line.
SAISettings LoadAISettings(const std::string& path = SettingsFile);

// Reads a weights stream: the header's input and output counts must equal
// the settings' (compared as floats), the third number is the scale, then
// every number up to the end (a value that cannot be read ends the list).
// Empty when the stream is bad or the header does not match.
std::vector<float> ReadAIWeights(std::istream& in, const SNetworkSettings& network, float& maxValue);
std::vector<float> LoadAIWeights(const SNetworkSettings& network, float& maxValue,
                                 const std::string& path = WeightsFile);

// Builds the network of the settings and gives it the weights when there
// are enough of them; with too few (and not none) it keeps its random
// weights and writes one line.
std::unique_ptr<CNeuralNetwork> BuildDriverNetwork(const SNetworkSettings& network, const std::vector<float>& weights);
}
