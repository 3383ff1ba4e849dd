// The game enlarged is drawn sharp, as the desktop draws its frame on a
// screen larger than the game: each of the game's pixels a block of whole
// screen pixels, no colour blended with its neighbours. The browser scales a
// canvas shown larger than its size itself, and `image-rendering: pixelated`
// (fit.js) keeps that sharp in Chromium and Firefox; WebKit (Safari's
// engine) smooths the game's WebGL canvas whatever the style says. So in
// WebKit, while the game is shown larger than it is, the page shows the
// picture of each frame instead: a 2D canvas over the game's, with exactly the screen pixels
// it covers and placed on whole ones, into which the game's frame is copied,
// unsmoothed, as soon as it is drawn. The game's canvas stays under it,
// unseen, and takes every click and tap. The copy reads each frame back from
// the graphics card, which on a slow phone costs more than drawing it, so
// the other engines, which keep the canvas sharp themselves, go without.
'use strict';

(function () {
  // Every WebKit browser names Apple as its vendor, whoever made it (Safari,
  // WebKitGTK, any browser on an iPhone); Chromium and Firefox do not.
  // Elsewhere the picture stays hidden, and nothing here runs, per frame or
  // at a resize.
  if (navigator.vendor !== 'Apple Computer, Inc.') {
    return;
  }
  const playfield = document.getElementById('playfield');
  const stage = document.getElementById('stage');
  const picture = document.getElementById('picture');
  const context = picture.getContext('2d', {alpha: false});
  let canvas = null;
  let placed = '';  // where the canvas was when the picture was placed

  // The picture over the game's canvas, with as many pixels as the screen
  // shows the canvas with, where that is more than the game's own.
  function place() {
    const box = canvas.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    const width = Math.round(box.width * ratio);
    const height = Math.round(box.height * ratio);
    const enlarged = !canvas.hidden && canvas.width > 0 && width > canvas.width && height > canvas.height;
    placed = `${box.x} ${box.y} ${box.width} ${box.height} ${ratio}`;
    if (enlarged) {
      if (picture.width !== width || picture.height !== height) {
        picture.width = width;
        picture.height = height;
      }
      // At one canvas pixel to each screen pixel, on whole screen pixels, so
      // that the browser has nothing left to scale or blend.
      const room = playfield.getBoundingClientRect();
      picture.style.left = `${Math.round(box.x * ratio) / ratio - room.x}px`;
      picture.style.top = `${Math.round(box.y * ratio) / ratio - room.y}px`;
      picture.style.width = `${width / ratio}px`;
      picture.style.height = `${height / ratio}px`;
    }
    picture.hidden = !enlarged;
    canvas.style.opacity = enlarged ? '0' : '';
  }

  // Each new game brings a new canvas.
  const resized = new ResizeObserver(place);
  function follow() {
    const current = document.getElementById('canvas');
    if (current !== canvas) {
      if (canvas) {
        resized.unobserve(canvas);
      }
      canvas = current;
      resized.observe(canvas);
    }
    place();
  }
  new MutationObserver(follow).observe(stage, {
    subtree: true, childList: true, attributes: true, attributeFilter: ['width', 'height', 'hidden'],
  });
  window.addEventListener('resize', follow);
  follow();

  // Called by the game after each animation frame in which it drew
  // (main.cpp), while its drawing is still there to be copied. The canvas
  // may have moved without changing its size (the touch controls shown).
  window.showGameFrame = (drawn) => {
    if (drawn !== canvas) {
      return;
    }
    const box = canvas.getBoundingClientRect();
    if (`${box.x} ${box.y} ${box.width} ${box.height} ${window.devicePixelRatio || 1}` !== placed) {
      place();
    }
    if (!picture.hidden) {
      context.imageSmoothingEnabled = false;
      context.drawImage(drawn, 0, 0, picture.width, picture.height);
    }
  };
})();
