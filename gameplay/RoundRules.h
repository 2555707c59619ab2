#pragma once
// The round's clock and the end-of-race delay as functions of plain state
// and the frame time.

namespace BEHAVIOR
{
// Seconds between the result of a race and the switch back to the menu.
constexpr double RACE_END_DELAY = 5.0;

// The time left, as the car's "Minutes", "Seconds" and "Milliseconds".
struct SRoundClock
{
    float minutes = 0.0f;
    float seconds = 0.0f;
    float milliseconds = 0.0f;
};

// The longest time a round's clock may hold. A round is three minutes; a
// host may set its clock by hand ("cmd ... flag"), but a clock beyond this
// is no round and would overflow the integers the time is shown in.
constexpr float MAX_ROUND_MINUTES = 60.0f;

// Whether the clock shows a time a round can have left: finite, 0 to
// MAX_ROUND_MINUTES minutes, seconds below 60 and milliseconds below 1000,
// none of them negative. A clock from outside is checked with this before
// it is counted down or shown.
bool IsRoundClock(const SRoundClock& clock);

// One frame of the countdown. False, with the clock unchanged, once the
// count passes below 0:00:000: the round is over.
bool CountDown(SRoundClock& clock, double dt);
// The countdown over `seconds` of play, frame by frame in frames of
// `frame` seconds (the last one shorter), as the round timer counts them.
// False once the round is over, with the clock at its last time.
bool CountDownFor(SRoundClock& clock, double seconds, double frame);

// One frame of the end-of-race delay, which counts from the moment the race
// is decided. True in the frame the game should go back to the menu (the
// delay then starts again from 0).
bool StepRaceEndDelay(double& delay, double dt, bool decided);
}
