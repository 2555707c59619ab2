#pragma once
#include <functional>
#include <string>

namespace PLATFORM
{
// An error box with one OK button. The text also goes to stderr, which is
// all that happens when there is no display (or SDL cannot show the box).
void ShowMessageBox(const std::string& text, const std::string& caption = "Error");

// Routes boxes elsewhere (tests, so that nothing waits for a click); an empty
// function restores the real box.
using TMessageBoxSink = std::function<void(const std::string& text, const std::string& caption)>;
void SetMessageBoxSink(TMessageBoxSink sink);
}
