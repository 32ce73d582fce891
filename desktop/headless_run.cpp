#include <cstdio>

#include "engine/director.h"
#include "engine/headless.h"
#include "engine/software_canvas.h"
#include "run.h"
#include "services/overlays.h"

namespace desktop {

void saveScreenshot(const std::string& file) {
    engine::SoftwareCanvas canvas(1280, 720);
    canvas.clear({0, 0, 0, 255});
    engine::Director::getInstance()->drawScene(canvas);
    services::drawServiceOverlays(canvas);
    engine::Image image = canvas.takeImage();
    for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    image.savePng(file);
    std::printf("screenshot: %s\n", file.c_str());
}

unsigned long long runHeadless(const Options& options, DesktopActivity& activity,
                               const std::vector<engine::ScriptedInput>& script) {
    (void)activity;
    engine::Director* director = engine::Director::getInstance();
    engine::HeadlessDriver driver;
    driver.schedule(script);
    director->setFrameRenderer([&options, director] {
        for (const Screenshot& s : options.screenshots)
            if (s.frame == director->getTotalFrames()) saveScreenshot(s.file);
    });
    unsigned long long ran = 0;
    while (!director->isEnded() && (options.frames < 0 || static_cast<long long>(ran) < options.frames)) {
        if (driver.runFrames(1) == 0) break;
        ++ran;
    }
    director->setFrameRenderer(nullptr);
    return ran;
}

}  // namespace desktop
