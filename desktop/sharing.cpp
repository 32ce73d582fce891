/*
 * Shares in two steps: the request saves the run and fills the clipboard during a frame, and the
 * picture is written later, when the loop calls for it. The path kept in between is the only link,
 * and a second request before the picture is drawn replaces it.
 */
#include "sharing.h"

#include <SDL.h>

#include <filesystem>

#include "engine/director.h"
#include "engine/log.h"
#include "runs/session_recording.h"
#include "services/overlays.h"

namespace desktop {

namespace {
std::optional<std::string> askedPicture;
}  // namespace

void shareToClipboard(const std::string& text) {
    std::string shared = text;
    try {
        const std::string file = runs::SessionRecording::saveForSharing();
        const std::string picture = (std::filesystem::path(file).parent_path() / kSharedPictureFile).string();
        askedPicture = picture;
        engine::log("share: the run is in %s, its picture in %s", file.c_str(), picture.c_str());
        // Reached only when the run was saved; otherwise the text goes out without paths.
        shared += "\nMy run, to watch with kavaroo --watch: " + file + "\nHow it ended: " + picture;
    } catch (const std::exception& e) {
        engine::log("share: the run is not written (%s)", e.what());
    }
    // Without SDL's video there is no clipboard, so the test comes before the call.
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_SetClipboardText(shared.c_str()) == 0) {
        services::showNotice("SHARE TEXT COPIED TO THE CLIPBOARD");
    } else {
        services::showNotice("SHARE: KAVAROO, THE JUNGLE RUNNER");
    }
}

void writeAskedSharePicture(const std::function<engine::Image(const std::function<void(engine::Canvas&)>&)>& draw) {
    if (!askedPicture) return;
    const std::string file = std::move(*askedPicture);
    // Moving the string out leaves the optional still engaged, so it is reset here, before
    // drawing, and a failed picture is not tried again on the next frame.
    askedPicture.reset();
    try {
        draw([](engine::Canvas& canvas) { engine::Director::getInstance()->drawScene(canvas); }).savePng(file);
    } catch (const std::exception& e) {
        engine::log("share: %s", e.what());
        services::showNotice("THE PICTURE IS NOT SAVED FOR SHARING");
    }
}

}  // namespace desktop
