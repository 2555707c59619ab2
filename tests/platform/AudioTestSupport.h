#pragma once
// Helpers for tests that run the real audio system: a child process with its
// own OpenAL settings (OpenAL reads its configuration once per process), and
// a loudness measure of a written WAV file.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace TTTEST
{
// Runs this test binary again with the given gtest filter and extra
// environment; returns its exit status (-1 when it could not start).
inline int RunChild(const std::string& filter, const std::map<std::string, std::string>& env)
{
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e)
    {
        const std::string v = *e;
        const std::string key = v.substr(0, v.find('='));
        if (!env.count(key))
            vars.push_back(v);
    }
    for (const auto& [k, v] : env)
        vars.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& v : vars)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe", arg = "--gtest_filter=" + filter;
    char* argv[] = {self.data(), arg.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Peak and RMS of a sound file, over all channels (0 when unreadable).
struct SLoudness
{
    double peak = 0.0;
    double rms = 0.0;
    long long frames = 0;
};

inline SLoudness MeasureFile(const std::string& path)
{
    SLoudness out;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f)
        return out;
    std::vector<float> buf(4096 * static_cast<size_t>(info.channels));
    double sum = 0.0;
    long long count = 0;
    sf_count_t n = 0;
    while ((n = sf_readf_float(f, buf.data(), 4096)) > 0)
    {
        for (sf_count_t i = 0; i < n * info.channels; ++i)
        {
            const double v = buf[static_cast<size_t>(i)];
            sum += v * v;
            out.peak = std::max(out.peak, std::abs(v));
        }
        count += n * info.channels;
        out.frames += n;
    }
    sf_close(f);
    out.rms = count ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
    return out;
}
}
