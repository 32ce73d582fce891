// What draws the game: WebGL on the phone's graphics chip (WebGL 2 where the browser has it,
// WebGL 1 else), or the engine's software renderer, whose picture the frame loop copies to the
// canvas. The address chooses with renderer=: webgl (the default), webgl2 or webgl1 (that
// version only), software. Where WebGL is missing or does not start, the software renderer
// draws, and the console says why.
const kChoices = { webgl: 0, webgl2: 2, webgl1: 1, software: -1 };

// The renderer the address asks for; null and the reason for a name that is none.
export function asked(search) {
  const name = new URLSearchParams(search).get('renderer') || 'webgl';
  if (!(name in kChoices)) return { name: null, why: `renderer takes webgl, webgl2, webgl1 or software, not '${name}'` };
  return { name };
}

// Hands the screen to WebGL unless the software renderer is asked for; the renderer that
// draws: 'webgl2', 'webgl1' or 'software'.
export function choose(session, name) {
  const version = kChoices[name];
  if (version < 0) return 'software';
  const got = session.api.useWebgl(version);
  if (got > 0) return 'webgl' + got;
  console.warn('Kavaroo draws with its software renderer: ' + session.text(session.api.error()));
  return 'software';
}
