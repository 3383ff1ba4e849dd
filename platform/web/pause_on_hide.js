// A phone put away in play (another app, the screen locked, a call) finds the
// game paused when it comes back: as the page is hidden, it asks the game to
// pause (a `gameaction` event on the canvas), and the game opens its own
// pause, the settings panel, whose Close plays on. The game decides, from
// what it shows once the player's last input is taken: on the game-over
// screen, and in a panel already open, nothing changes (page_actions.cpp).
'use strict';

(function () {
  document.addEventListener('visibilitychange', () => {
    if (document.hidden && document.body.dataset.state === 'running') {
      document.getElementById('canvas').dispatchEvent(new CustomEvent('gameaction', {detail: 'pause'}));
    }
  });
})();
