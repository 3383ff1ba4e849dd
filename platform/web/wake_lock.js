// While a game runs the screen stays on (Screen Wake Lock): the lock is taken
// when the game starts, let go when it ends, and, since the browser drops it
// whenever the page is hidden, taken again when the page comes back. Where
// the browser has no wake lock, or refuses it (a page inside another site's
// frame, a battery saver), the game plays all the same and the screen may dim.
'use strict';

(function () {
  if (!('wakeLock' in navigator)) {
    console.info('Zarkovane: this browser cannot keep the screen on; it may dim during play.');
    return;
  }
  let lock = null;
  let asking = false;

  const playing = () => document.body.dataset.state === 'running' && document.visibilityState === 'visible';

  async function update() {
    if (playing() && !lock && !asking) {
      asking = true;
      try {
        lock = await navigator.wakeLock.request('screen');
        lock.addEventListener('release', () => {
          lock = null;
        });
      } catch (error) {
        console.info(`Zarkovane: the screen may dim during play (${error.message}).`);
      }
      asking = false;
    }
    // Taken while the game ended or the page went away: let go at once.
    if (!playing() && lock) {
      const held = lock;
      lock = null;
      await held.release();
    }
  }

  // The page's state shows on its body (page.js).
  new MutationObserver(update).observe(document.body, {attributes: true, attributeFilter: ['data-state']});
  document.addEventListener('visibilitychange', update);
  update();
})();
