// Keeps the game for play without a network: once a game has started, the
// page hands the site to its service worker (service_worker.js), which keeps
// every file of this build. Where the browser has no service worker or
// refuses it or its storage (a private window, storage full or switched
// off), the game plays online as before and nothing is said on the page.
'use strict';

(function () {
  let asked = false;

  function keepForOffline() {
    if (asked || document.body.dataset.state !== 'running') {
      return;
    }
    asked = true;
    const refused = (why) => console.info(`Zarkovane: no copy kept for offline play (${why}).`);
    try {
      if (!('serviceWorker' in navigator)) {
        refused('this browser has no service worker');
        return;
      }
      // Registered once, then asked each visit whether the site has changed:
      // a new build is fetched now and used from the next visit on. With no
      // network there is nothing to ask, and the kept build plays.
      navigator.serviceWorker.register('service_worker.js')
        .then((registration) => registration.update().catch(() => {}))
        .catch((error) => refused(error.message));
    } catch (error) {
      // Some browsers refuse even the look at it when storage is off.
      refused(error.message);
    }
  }

  // Asked once the game runs, so that its own download goes first.
  new MutationObserver(keepForOffline).observe(document.body, {attributes: true, attributeFilter: ['data-state']});
  keepForOffline();
})();
