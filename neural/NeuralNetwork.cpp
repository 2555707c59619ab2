#include "neural/NeuralNetwork.h"

#include "platform/base/Random.h"

#include <cmath>

namespace
{
// The game's AI starts from small weights so that an untrained network
// steers gently; the trainer starts from the full range.
#ifdef TT_NEURAL_SMALL_INITIAL_WEIGHTS
constexpr float kInitialWeightScale = 0.1f;
#else
constexpr float kInitialWeightScale = 1.0f;
#endif

float RandomWeight()
{
    float w = (static_cast<float>(PLATFORM::Rand()) / 32768.0f - 0.5f) * 2.0f;
    return w * kInitialWeightScale;
}

float Logistic(float net)
{
    return 1.0f / (1.0f + std::exp(-net));
}

// One neuron's step of back-propagation: each input weight moves by its
// input x delta x rate, the bias weight (input -1) by -delta x rate.
void AdjustWeights(SNeuron& neuron, const float* below, float delta, float rate)
{
    float* w = neuron.mWeights.data();
    const std::uint32_t last = neuron.mWeightCount - 1;
    for (std::uint32_t k = 0; k < last; ++k)
        w[k] = w[k] + below[k] * delta * rate;
    w[last] = w[last] - delta * rate;
}
}

SNeuron::SNeuron(std::uint32_t inputs) : mWeightCount(inputs + 1)
{
    mWeights.reserve(mWeightCount);
    for (std::uint32_t k = 0; k < mWeightCount; ++k)
        mWeights.push_back(RandomWeight());
}

SNeuronLayer::SNeuronLayer(std::uint32_t neurons, std::uint32_t inputsPerNeuron) : mNeuronCount(neurons)
{
    mNeurons.reserve(neurons);
    for (std::uint32_t i = 0; i < neurons; ++i)
        mNeurons.emplace_back(inputsPerNeuron);
}

float CNeuralNetwork::InitialWeightScale()
{
    return kInitialWeightScale;
}

CNeuralNetwork::CNeuralNetwork(const SNetworkSettings& settings)
    : mInputs(settings.mInputs),
      mOutputs(settings.mOutputs),
      mHiddenLayers(settings.mHiddenLayers),
      mNeuronsPerHiddenLayer(settings.mNeuronsPerHiddenLayer),
      mLearningRate(settings.mLearningRate)
{
    BuildLayers();
}

void CNeuralNetwork::BuildLayers()
{
    mLayers.clear();
    if (mHiddenLayers > 0)
    {
        mLayers.emplace_back(mNeuronsPerHiddenLayer, mInputs);
        for (std::uint32_t l = 1; l < mHiddenLayers; ++l)
            mLayers.emplace_back(mNeuronsPerHiddenLayer, mNeuronsPerHiddenLayer);
        mLayers.emplace_back(mOutputs, mNeuronsPerHiddenLayer);
    }
    else
    {
        mLayers.emplace_back(mOutputs, mInputs);
    }

    mActivations.assign(mLayers.size(), {});
    mDeltas.assign(mLayers.size(), {});
    for (std::size_t l = 0; l < mLayers.size(); ++l)
    {
        mActivations[l].assign(mLayers[l].mNeuronCount, 0.5f);
        mDeltas[l].assign(mLayers[l].mNeuronCount, 0.0f);
    }
}

void CNeuralNetwork::FreeLayers()
{
    mLayers.clear();
    mActivations.clear();
    mDeltas.clear();
}

std::uint32_t CNeuralNetwork::WeightCount() const
{
    const std::uint32_t i = mInputs, o = mOutputs, h = mHiddenLayers, n = mNeuronsPerHiddenLayer;
    if (h > 0)
        return (n * (h - 1) + o) * (n + 1) + n * (i + 1);
    return (i + 1) * o;
}

std::vector<float> CNeuralNetwork::CollectWeights() const
{
    std::vector<float> weights;
    weights.reserve(WeightCount());
    for (const SNeuronLayer& layer : mLayers)
        for (const SNeuron& neuron : layer.mNeurons)
            weights.insert(weights.end(), neuron.mWeights.begin(), neuron.mWeights.end());
    return weights;
}

bool CNeuralNetwork::SetWeights(const std::vector<float>& weights)
{
    if (weights.size() < WeightCount())
        return false;
    std::size_t next = 0;
    for (SNeuronLayer& layer : mLayers)
        for (SNeuron& neuron : layer.mNeurons)
            for (float& w : neuron.mWeights)
                w = weights[next++];
    return true;
}

void CNeuralNetwork::Propagate(const float* inputs)
{
    const float* in = inputs;
    for (std::size_t l = 0; l < mLayers.size(); ++l)
    {
        SNeuronLayer& layer = mLayers[l];
        float* out = mActivations[l].data();
        for (std::uint32_t j = 0; j < layer.mNeuronCount; ++j)
        {
            SNeuron& neuron = layer.mNeurons[j];
            const float* w = neuron.mWeights.data();
            const std::uint32_t last = neuron.mWeightCount - 1;
            float net = 0.0f;
            for (std::uint32_t k = 0; k < last; ++k)
                net += w[k] * in[k];
            net -= w[last];
            neuron.mActivation = Logistic(net);
            out[j] = neuron.mActivation;
        }
        in = out;
    }
}

std::vector<float> CNeuralNetwork::FeedForward(std::vector<float> inputs)
{
    if (inputs.size() != mInputs || mLayers.empty())
        return {};
    Propagate(inputs.data());
    return mActivations.back();
}

// The output layer learns first; every layer below then takes its error from
// the layer above through that layer's freshly updated weights.
void CNeuralNetwork::TrainPattern(const float* inputs, const float* targets)
{
    Propagate(inputs);
    const float rate = mLearningRate;

    const std::size_t top = mLayers.size() - 1;
    {
        SNeuronLayer& layer = mLayers[top];
        const float* below = top == 0 ? inputs : mActivations[top - 1].data();
        const float* out = mActivations[top].data();
        float* delta = mDeltas[top].data();
        for (std::uint32_t j = 0; j < layer.mNeuronCount; ++j)
        {
            SNeuron& neuron = layer.mNeurons[j];
            const float t = targets[j];
            const float o = out[j];
            mError = mError + (t - o) * (t - o);
            const float d = (t - o) * (1.0f - o) * o;
            neuron.mError = d;
            delta[j] = d;
            AdjustWeights(neuron, below, d, rate);
        }
    }

    for (std::size_t l = top; l-- > 0;)
    {
        SNeuronLayer& layer = mLayers[l];
        const SNeuronLayer& above = mLayers[l + 1];
        const float* aboveDelta = mDeltas[l + 1].data();
        const float* below = l == 0 ? inputs : mActivations[l - 1].data();
        const float* act = mActivations[l].data();
        float* delta = mDeltas[l].data();
        for (std::uint32_t h = 0; h < layer.mNeuronCount; ++h)
        {
            float s = 0.0f;
            for (std::uint32_t j = 0; j < above.mNeuronCount; ++j)
                s += aboveDelta[j] * above.mNeurons[j].mWeights[h];
            const float a = act[h];
            const float g = (1.0f - a) * a * s;
            delta[h] = g;
            AdjustWeights(layer.mNeurons[h], below, g, rate);
        }
    }
}

bool CNeuralNetwork::PatternsFit(const TPatternSet& inputs, const TPatternSet& targets) const
{
    if (inputs.size() != targets.size())
        return false;
    for (std::size_t p = 0; p < inputs.size(); ++p)
        if (inputs[p].size() != mInputs || targets[p].size() != mOutputs)
            return false;
    return true;
}

void CNeuralNetwork::RunCheckedEpoch(const TPatternSet& inputs, const TPatternSet& targets)
{
    mError = 0.0f;
    for (std::size_t p = 0; p < inputs.size(); ++p)
        TrainPattern(inputs[p].data(), targets[p].data());
}

bool CNeuralNetwork::RunEpoch(const TPatternSet& inputs, const TPatternSet& targets)
{
    if (mLayers.empty() || !PatternsFit(inputs, targets))
        return false;
    RunCheckedEpoch(inputs, targets);
    return true;
}

bool CNeuralNetwork::Train(const TPatternSet& inputs, const TPatternSet& targets, std::uint32_t maxEpochs)
{
    if (inputs.empty() || !PatternsFit(inputs, targets))
        return false;
    FreeLayers();
    BuildLayers();
    while (mError > 0.003)
    {
        RunCheckedEpoch(inputs, targets);
        ++mEpochs;
        if (mEpochs > maxEpochs)
            break;
    }
    mTrained = true;
    return true;
}
