// The game shown as large as its place on the page allows, at its own aspect
// ratio, centred: the whole window (or the whole screen in fullscreen), less
// the touch controls where they show, which go beside the game or under it,
// wherever the game is left larger. It follows the window's resizes and
// rotations, fullscreen, and the game's own size. The game still draws at its
// own size; SDL maps the pointer and fingers through the canvas's shown size,
// so clicks and taps land where they are seen. Each new game brings a new
// canvas, so it is looked up every time.
'use strict';

(function () {
  const root = document.documentElement;
  const playfield = document.getElementById('playfield');
  const stage = document.getElementById('stage');

  // The controls beside the game (a bar on each side) or under it (a row),
  // for a game of `width` x `height`, while they show.
  function placeControls(width, height) {
    if (root.dataset.touch === undefined || document.body.dataset.state !== 'running') {
      return;
    }
    const button = playfield.querySelector('button.touch');
    const control = button.offsetWidth;
    const gap = parseFloat(getComputedStyle(button.parentElement).paddingTop) || 0;
    const room = getComputedStyle(playfield);
    const roomWidth = playfield.clientWidth - parseFloat(room.paddingLeft) - parseFloat(room.paddingRight);
    const roomHeight = playfield.clientHeight - parseFloat(room.paddingTop) - parseFloat(room.paddingBottom);
    const beside = Math.min((roomWidth - 2 * (2 * control + 3 * gap)) / width, roomHeight / height);
    const under = Math.min(roomWidth / width, (roomHeight - (control + 2 * gap)) / height);
    playfield.dataset.controls = beside > under ? 'beside' : 'below';
    if (beside > under) {
      playfield.style.removeProperty('--stage-height');
      return;
    }
    // Under: the game as wide as the room, at the top, and the controls in
    // all the room left below it, which is at least what the tallest of them
    // (each screen's, all laid out) needs.
    let needed = 0;
    for (const bar of playfield.querySelectorAll('.touch-bar')) {
      needed = Math.max(needed, bar.offsetHeight);
    }
    const stageHeight = Math.max(0, Math.min(roomWidth * height / width, roomHeight - needed));
    playfield.style.setProperty('--stage-height', `${stageHeight}px`);
  }

  // The game fitted into its room; with `place`, the controls are placed
  // first, which may change that room. The room's own resizes fit the game
  // alone: a change to the room made while the browser reports one of its
  // resizes would never end.
  function fit(place = true) {
    const canvas = document.getElementById('canvas');
    const width = canvas.width;
    const height = canvas.height;
    if (width && height && place) {
      placeControls(width, height);
    }
    const room = stage.getBoundingClientRect();
    if (!width || !height || !room.width || !room.height) {
      return;
    }
    const scale = Math.min(room.width / width, room.height / height);
    canvas.style.width = `${width * scale}px`;
    canvas.style.height = `${height * scale}px`;
    // What SDL's fullscreen sets around the canvas (a letterbox of padding,
    // which would shift the pointer's mapping): the stage centres it instead.
    canvas.style.padding = '0';
    canvas.style.margin = '0';
    // Enlarged, the game keeps its crisp pixels; shrunk, it is smoothed, so
    // that thin lines and small text do not drop out.
    canvas.style.imageRendering = scale * window.devicePixelRatio >= 1 ? 'pixelated' : 'auto';
  }

  // After everything else that answers the same change (SDL's fullscreen
  // handling sets and restores its own sizes) has run: one frame, only when
  // something changed.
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

  new ResizeObserver(() => fit(false)).observe(stage);
  // The game sizes the canvas when it opens its window, and shows it; a new
  // game puts a new canvas in the stage. The controls show from the first
  // touch on.
  new MutationObserver(() => fit()).observe(stage, {
    subtree: true, childList: true, attributes: true, attributeFilter: ['width', 'height', 'hidden'],
  });
  new MutationObserver(() => fit()).observe(root, {attributes: true, attributeFilter: ['data-touch']});
  document.addEventListener('fullscreenchange', fitSoon);
  window.addEventListener('resize', fitSoon);
})();
