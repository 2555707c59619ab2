/*
 * Holds what is known of one announced session as plain values. The setters store what they are
 * given unchecked, and there is no lock here, so threads sharing a record must guard it from
 * outside.
 */
#pragma once
#include <cstdint>
#include <string>

namespace NETWORK
{
// One session heard by the discovery listener.
class SServerInfo
{
public:
    SServerInfo() = default;
    // Assigning a fresh record puts every field back to its initialiser, so a field added later is
    // reset too as long as it has one.
    void Reset() { *this = SServerInfo(); }

    const std::string& GetAddress() const { return mAddress; }
    void SetAddress(const std::string& v) { mAddress = v; }
    const std::string& GetLevelName() const { return mLevelName; }
    void SetLevelName(const std::string& v) { mLevelName = v; }
    std::int32_t GetMaxPlayers() const { return mMaxPlayers; }
    void SetMaxPlayers(std::int32_t v) { mMaxPlayers = v; }
    std::int32_t GetMaxTeams() const { return mMaxTeams; }
    void SetMaxTeams(std::int32_t v) { mMaxTeams = v; }
    std::int32_t GetNumPlayers() const { return mNumPlayers; }
    void SetNumPlayers(std::int32_t v) { mNumPlayers = v; }
    // Seconds of the monotonic clock when the last announcement arrived.
    double GetTime() const { return mTime; }
    void SetTime(double v) { mTime = v; }

private:
    std::string mAddress;
    std::string mLevelName;
    std::int32_t mMaxPlayers = 0;
    std::int32_t mMaxTeams = 0;
    std::int32_t mNumPlayers = 0;
    double mTime = 0.0;
};
}

using NETWORK::SServerInfo;
