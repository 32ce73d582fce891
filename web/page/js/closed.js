// The game closed (the back key on the bare home menu): the page goes back as the browser's
// back would (input.js leave()); this screen covers the game's last picture meanwhile, and where
// nothing is behind the page (opened from the home screen, a new tab) it stays, says that the
// game is closed and offers to play again, instead of a menu that no longer answers.
export class Closed {
  // `leave`: takes the page back; false where nothing is behind it.
  constructor(box, button, leave) {
    this.box = box;
    this.leave = leave;
    button.addEventListener('click', () => location.reload());
  }

  show() {
    this.box.hidden = false;
    this.leave();
  }
}
