// The game shown as large as its place on the page allows, at its own aspect
// ratio, centred: the whole window, less the touch controls where they show.
// It follows the window's resizes and rotations and the game's own size. The
// game still draws at its own size; SDL maps the pointer and fingers through
// the canvas's shown size, so clicks and taps land where they are seen.
'use strict';

(function () {
  const canvas = document.getElementById('canvas');
  const stage = document.getElementById('stage');

  function fit() {
    // In the canvas's own fullscreen the game's SDL sizes it.
    if (document.fullscreenElement === canvas) {
      return;
    }
    const width = canvas.width;
    const height = canvas.height;
    const room = stage.getBoundingClientRect();
    if (!width || !height || !room.width || !room.height) {
      return;
    }
    const scale = Math.min(room.width / width, room.height / height);
    canvas.style.width = `${width * scale}px`;
    canvas.style.height = `${height * scale}px`;
    // What SDL's fullscreen left behind around the canvas.
    canvas.style.padding = '0';
    canvas.style.margin = '0';
    // Enlarged, the game keeps its crisp pixels; shrunk, it is smoothed, so
    // that thin lines and small text do not drop out.
    canvas.style.imageRendering = scale * window.devicePixelRatio >= 1 ? 'pixelated' : 'auto';
  }

  // After everything else that answers the same change (SDL's fullscreen
  // handling restores its own sizes on the way out) has run.
  let pending = false;
  function fitSoon() {
    if (!pending) {
      pending = true;
      requestAnimationFrame(() => {
        pending = false;
        fit();
      });
    }
  }

  new ResizeObserver(fit).observe(stage);
  // The game sizes the canvas when it opens its window, and shows it.
  new MutationObserver(fit).observe(canvas, {attributes: true, attributeFilter: ['width', 'height', 'hidden']});
  document.addEventListener('fullscreenchange', fitSoon);
  window.addEventListener('resize', fitSoon);
})();
