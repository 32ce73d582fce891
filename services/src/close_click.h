#pragma once
// The game's button click that the service screens play as a tap works one of their buttons
// (gpg::setCloseClick sets it; silent until then). Main thread.

namespace gpg::detail {

void playCloseClick();

}  // namespace gpg::detail
