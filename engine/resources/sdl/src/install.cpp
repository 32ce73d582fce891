// Sets the SDL backend of the resources as the program starts. kavaroo_engine links this
// library whole, so every program of the engine has it without a call of its own.

#include "backends_sdl.h"

namespace engine::sdl {
namespace {

struct Install {
    Install() {
        setPictureDecoder(&decodePicture);
        setFontRenderer(makeFontRenderer());
    }
};
const Install install;

}  // namespace
}  // namespace engine::sdl
