// Fullscreen, as the game's SDL asks for it, takes the page's play area: the
// game with the touch controls where they show, fitted into the screen by
// fit.js. The canvas alone would be stretched by the browser over the whole
// screen, its picture letterboxed inside it, so that a click on the picture
// would no longer land where it is seen, and a phone player would lose the
// controls. A browser that refuses fullscreen (a page inside another site's
// frame) says so, briefly, and the game goes on in the page.
'use strict';

(function () {
  const playfield = document.getElementById('playfield');
  const note = document.getElementById('fullscreen-note');
  const request = Element.prototype.requestFullscreen;
  if (!request) {
    return;
  }
  let hideNote = null;

  // Each new game brings a new canvas: the game's one is known by its id.
  HTMLCanvasElement.prototype.requestFullscreen = function (options) {
    const target = this.id === 'canvas' ? playfield : this;
    return request.call(target, options).catch(() => {
      note.hidden = false;
      clearTimeout(hideNote);
      hideNote = setTimeout(() => {
        note.hidden = true;
      }, 6000);
    });
  };
})();
