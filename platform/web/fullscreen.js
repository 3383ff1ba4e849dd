// Fullscreen, as the game's SDL asks for it, takes the page's play area: the
// game with the touch controls where they show, fitted into the screen by
// fit.js. The canvas alone would be stretched by the browser over the whole
// screen, its picture letterboxed inside it, so that a click on the picture
// would no longer land where it is seen, and a phone player would lose the
// controls.
//
// Where the browser refuses fullscreen (a page inside another site's frame,
// a browser's own rule), or has none at all (a phone's browser without the
// Fullscreen API; the game's request then fails at once, and
// fullscreen_unavailable.cpp reports it as the browser reports a refusal,
// with a "fullscreenerror"), the page says so, and the game goes on in the
// page, fitted to the window as before.
'use strict';

(function () {
  const playfield = document.getElementById('playfield');
  const note = document.getElementById('fullscreen-note');
  let hideNote = null;
  let undoing = false;

  // SDL's request made the canvas as large as the screen before asking, and
  // marked the game's window fullscreen; both are undone when the page leaves
  // fullscreen. The page never went fullscreen, which comes to the same, and
  // they are told so once the game's frame that asked is over. The game is
  // then fitted to the window again at once (fit.js answers the same news).
  function unavailable() {
    note.hidden = false;
    clearTimeout(hideNote);
    hideNote = setTimeout(() => {
      note.hidden = true;
    }, 6000);
    if (!undoing && !document.fullscreenElement) {
      undoing = true;
      queueMicrotask(() => {
        undoing = false;
        document.dispatchEvent(new Event('fullscreenchange'));
      });
    }
  }
  document.addEventListener('fullscreenerror', unavailable);

  if (!Element.prototype.requestFullscreen) {
    return;
  }

  // Each new game brings a new canvas: the game's one is known by its id.
  // The browser's own request is looked up at each call, as the browser
  // stands then.
  HTMLCanvasElement.prototype.requestFullscreen = function (options) {
    const target = this.id === 'canvas' ? playfield : this;
    return Promise.resolve(Element.prototype.requestFullscreen.call(target, options)).catch(unavailable);
  };
})();
