// The command line made from the page's address: ?seed=7&start=runner&autoplay=1&frames=600
// gives --seed 7 --start runner --autoplay --frames 600. A flag (an option of the program's
// that takes no value) is on with 1, true or no value, off with 0 or false. Unknown names go
// through too, so that the game says what is wrong with them, as the program does.
import { kOptions } from './generated/options.js';

export function commandLine(search) {
  const words = [];
  for (const [name, value] of new URLSearchParams(search)) {
    if (kOptions[name] === 'flag') {
      if (value === '' || value === '1' || value === 'true') words.push('--' + name);
      else if (value !== '0' && value !== 'false') words.push('--' + name, value);
    } else {
      words.push('--' + name, value);
    }
  }
  return words;
}

export function has(name) {
  return new URLSearchParams(location.search).has(name);
}
