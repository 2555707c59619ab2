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
