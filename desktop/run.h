#pragma once
// The two ways the program plays: headless (frames as fast as they run) and in a window.

#include <vector>

#include "activity.h"
#include "engine/input_script.h"
#include "injection.h"
#include "options.h"

namespace desktop {

// Both return the number of frames run.
unsigned long long runHeadless(const Options& options, DesktopActivity& activity,
                               const std::vector<engine::ScriptedInput>& script);
unsigned long long runWindowed(const Options& options, DesktopActivity& activity,
                               const std::vector<engine::ScriptedInput>& script, const std::vector<Injected>& injected);

// Draws the running scene and the services' overlays into a 1280 x 720 picture, as the
// window shows it, and writes it as a PNG.
void saveScreenshot(const std::string& file);

// The --summary line.
std::string summaryLine(unsigned long long frames);

}  // namespace desktop
