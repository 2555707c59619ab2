#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Shape and step size of a network; the constructor's argument.
struct SNetworkSettings
{
    std::uint32_t mInputs = 0;
    std::uint32_t mOutputs = 0;
    std::uint32_t mHiddenLayers = 0;           // 0: the inputs feed the outputs directly
    std::uint32_t mNeuronsPerHiddenLayer = 0;
    float mLearningRate = 0.0f;
};

// One logistic neuron: a weight per input, then the bias weight last
// (its input is -1).
struct SNeuron
{
    // Draws inputs + 1 fresh random weights from the platform generator.
    explicit SNeuron(std::uint32_t inputs);

    std::uint32_t mWeightCount;
    std::vector<float> mWeights;
    float mActivation = 0.5f;
    float mError = 0.0f;  // delta of the last training pattern (output neurons only)
};

struct SNeuronLayer
{
    SNeuronLayer(std::uint32_t neurons, std::uint32_t inputsPerNeuron);

    std::uint32_t mNeuronCount;
    std::vector<SNeuron> mNeurons;
};

// A small fully connected feed-forward network trained by online
// back-propagation. The game and the trainer build it from the same source;
// the game's copy starts from smaller random weights.
class CNeuralNetwork
{
public:
    using TPatternSet = std::vector<std::vector<float>>;

    // Scale of the random initial weights in this build: uniform in
    // [-scale, scale).
    static float InitialWeightScale();

    explicit CNeuralNetwork(const SNetworkSettings& settings);

    void BuildLayers();
    void FreeLayers();

    std::uint32_t WeightCount() const;
    // Every weight in flat order: layer by layer, neuron by neuron, bias last.
    std::vector<float> CollectWeights() const;
    // Takes the first WeightCount() values in flat order; with fewer values
    // nothing changes and the result is false.
    bool SetWeights(const std::vector<float>& weights);

    // The outputs for one input vector; empty when its size is not the
    // number of inputs.
    std::vector<float> FeedForward(std::vector<float> inputs);

    // One epoch over the whole set; false (and nothing trained) when the
    // sets differ in size or any pattern has the wrong size.
    bool RunEpoch(const TPatternSet& inputs, const TPatternSet& targets);
    // Rebuilds the weights, then runs epochs until the epoch's squared error
    // is at most 0.003 or the epoch count passes maxEpochs. False, with the
    // weights untouched, for an empty or malformed set.
    bool Train(const TPatternSet& inputs, const TPatternSet& targets, std::uint32_t maxEpochs);

    std::uint32_t Inputs() const { return mInputs; }
    std::uint32_t Outputs() const { return mOutputs; }
    std::uint32_t HiddenLayers() const { return mHiddenLayers; }
    std::uint32_t NeuronsPerHiddenLayer() const { return mNeuronsPerHiddenLayer; }
    float LearningRate() const { return mLearningRate; }
    // Sum of squared output errors over the last epoch (1.0 before any).
    float Error() const { return mError; }
    std::uint64_t Epochs() const { return mEpochs; }
    bool Trained() const { return mTrained; }
    const std::vector<SNeuronLayer>& Layers() const { return mLayers; }

private:
    // Where one layer lives in the packed arrays of an epoch.
    struct SPackedLayer
    {
        std::uint32_t mNeurons;
        std::uint32_t mInputs;
        std::size_t mWeights;     // the layer's first weight
        std::size_t mActivations; // the layer's first activation and delta
        // Wide layers keep weight k of every neuron together (row k of
        // mInputs + 1), so the loops run across neurons; narrow ones keep
        // each neuron's weights together, as the flat order does.
        bool mAcross;

        std::size_t At(std::uint32_t neuron, std::uint32_t k) const
        {
            return mWeights + (mAcross ? std::size_t(k) * mNeurons + neuron : std::size_t(neuron) * (mInputs + 1) + k);
        }
    };

    bool PatternsFit(const TPatternSet& inputs, const TPatternSet& targets) const;
    // Forward pass into the neurons (FeedForward's path).
    void Propagate(const float* inputs);
    void PackLayers();
    void UnpackLayers();
    void PropagatePacked(const float* inputs);
    void AdjustPacked(const SPackedLayer& layer, const float* below, const float* delta);
    // Forward pass and weight update for one pattern on the packed copy;
    // adds the pattern's squared error to error.
    void TrainPackedPattern(const float* inputs, const float* targets, float& error);
    void RunCheckedEpoch(const TPatternSet& inputs, const TPatternSet& targets);

    std::uint32_t mInputs;
    std::uint32_t mOutputs;
    std::uint32_t mHiddenLayers;
    std::uint32_t mNeuronsPerHiddenLayer;
    std::vector<SNeuronLayer> mLayers;
    float mLearningRate;
    float mError = 1.0f;
    // 64 bits so that an epoch limit near 2^32 still ends the loop.
    std::uint64_t mEpochs = 0;
    bool mTrained = false;

    // FeedForward's activations of every layer, kept so it allocates
    // nothing but its result.
    std::vector<std::vector<float>> mActivations;

    // An epoch trains on a packed copy of the weights in contiguous arrays,
    // laid out so that the inner loops are long; every neuron does exactly
    // the arithmetic, in the order, of the one-neuron-at-a-time form. The neurons get the weights, the last
    // activations and the output deltas back when the epoch ends. Sized by
    // BuildLayers, so training never allocates.
    std::vector<SPackedLayer> mPacked;
    std::vector<float> mPackedWeights;
    std::vector<float> mPackedActivations;
    std::vector<float> mPackedDeltas;
    std::vector<float> mPackedSums;
};
