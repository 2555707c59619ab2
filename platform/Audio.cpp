/*
 * Maps audio results to text and picks the audio system to create: a factory installed by
 * SetAudioSystemFactory wins, else the OpenAL one is made.
 */
#include "platform/Audio.h"

namespace PLATFORM
{
namespace
{
// A static inside the function is built on first use, so a factory can be installed even while
// other globals are still being initialised.
std::function<std::unique_ptr<IAudioSystem>()>& Factory()
{
    static std::function<std::unique_ptr<IAudioSystem>()> factory;
    return factory;
}
}

const char* AudioErrorString(EAudioResult result)
{
    switch (result)
    {
    case AUDIO_OK: return "No errors.";
    case AUDIO_ERR_NO_DEVICE: return "No sound output device could be opened; the game runs silent.";
    case AUDIO_ERR_NOT_INITIALISED: return "The audio system has not been initialised.";
    case AUDIO_ERR_FILE_NOT_FOUND: return "File not found or unreadable.";
    case AUDIO_ERR_FORMAT: return "Unsupported or damaged sound file.";
    case AUDIO_ERR_OUT_OF_CHANNELS: return "No free channel to play the sound on.";
    case AUDIO_ERR_INVALID_PARAM: return "An invalid parameter was passed.";
    case AUDIO_ERR_INVALID_HANDLE: return "An invalid object handle was used.";
    case AUDIO_ERR_DEVICE_FAILED: return "The sound device reported an error.";
    case AUDIO_ERR_OUT_OF_MEMORY: return "Not enough memory or sound resources.";
    }
    // Reached by values outside the enum; with no default case, compilers can warn when a result
    // has no text.
    return "Unknown error.";
}

std::unique_ptr<IAudioSystem> CreateAudioSystem()
{
    if (Factory())
        return Factory()();
    return CreateOpenALAudioSystem();
}

void SetAudioSystemFactory(std::function<std::unique_ptr<IAudioSystem>()> factory)
{
    Factory() = std::move(factory);
}
}
