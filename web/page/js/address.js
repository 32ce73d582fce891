// The command line made from the page's address: ?seed=7&start=runner&autoplay=1&frames=600
// gives --seed 7 --start runner --autoplay --frames 600. The page takes the options it
// documents, no others (its files are its own); a flag (an option of the program's that takes
// no value) is on with 1, true or no value, off with 0 or false. Each value is one word of the
// command line, never more: a line break or NUL in one is refused. The renderer (renderer.js)
// and the leaderboard server (server=URL, server.js) are the page's own choices: they go to the
// game as no option.
import { kOptions } from './generated/options.js';

export const kPageOptions = ['seed', 'start', 'frames', 'autoplay', 'screen', 'log', 'no-ads', 'watch'];

const kPageChoices = ['renderer', 'server'];

export class AddressError extends Error {}

export function commandLine(search) {
  const words = [];
  for (const [name, value] of new URLSearchParams(search)) {
    if (kPageChoices.includes(name)) continue;
    if (!kPageOptions.includes(name) || !(name in kOptions))
      throw new AddressError(`the page takes ${kPageOptions.join(', ')} and ${kPageChoices.join(', ')} in its address, not '${name}'`);
    if (/[\r\n\0]/.test(value)) throw new AddressError(`the address's ${name} holds a line break`);
    if (kOptions[name] === 'flag') {
      if (value === '' || value === '1' || value === 'true') words.push('--' + name);
      else if (value !== '0' && value !== 'false') throw new AddressError(`${name} is on with 1 or true, off with 0 or false, not '${value}'`);
    } else {
      words.push('--' + name, value);
    }
  }
  return words;
}

export function has(name) {
  return new URLSearchParams(location.search).has(name);
}
