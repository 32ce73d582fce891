#include <cstdio>

#include "engine/director.h"
#include "engine/software_canvas.h"
#include "input_feed.h"
#include "run.h"
#include "services/overlays.h"

namespace desktop {

void saveScreenshot(const std::string& file) {
    engine::SoftwareCanvas canvas(1280, 720);
    canvas.beginFrame({0, 0, 0, 255});
    engine::Director::getInstance()->drawScene(canvas);
    services::drawServiceOverlays(canvas);
    canvas.forceOpaque();
    canvas.image().savePng(file);
    std::printf("screenshot: %s\n", file.c_str());
}

unsigned long long runHeadless(const Options& options, DesktopActivity&,
                               const std::vector<engine::ScriptedInput>& script) {
    engine::Director* director = engine::Director::getInstance();
    InputFeed feed(script);
    if (!options.recordFile.empty()) feed.recordTo(options.recordFile);
    unsigned long long ran = 0;
    while (!director->isEnded() && (options.frames < 0 || static_cast<long long>(ran) < options.frames)) {
        if (!feed.runFrame()) break;
        ++ran;
        for (const Screenshot& s : options.screenshots)
            if (s.frame == director->getTotalFrames()) saveScreenshot(s.file);
    }
    return ran;
}

}  // namespace desktop
