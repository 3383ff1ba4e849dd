// Keeps the game for play without a network, and brings a new build at the
// player's next visit. Once a game has started, the page hands the site to its
// service worker (service_worker.js), which keeps every file of this build.
//
// At each later visit, before the game's files are loaded, the page asks the
// server whether the site has changed (the worker's script, checked as any
// file is: a 304 when nothing changed). A new build found is kept whole by
// its new worker, which then takes over, and the page loads afresh from it.
// The wait is bounded: offline, or on a slow network, the kept build plays at
// once, and a new one still on its way is used at a later visit. Where the
// browser has no service worker or refuses it or its storage (a private
// window, storage full or switched off), the game plays online as before and
// nothing is said on the page; the console says it once. What the worker has
// to say of a build it refused, or of a copy it dropped, is said in the
// console too.
//
// page.js loads the game once `keptBuildChecked` has settled.
'use strict';

(function () {
  // How long a visit waits to hear of a new build, and then for it to be kept
  // (the page's bounds, from its watchdog in index.html).
  const ASK_MS = window.zarkovaneLoad.answerMs;
  const KEEP_MS = window.zarkovaneLoad.keepMs;

  const refused = (why) => console.info(`Zarkovane: no copy kept for offline play (${why}).`);

  // The worker's word for the console (service_worker.js).
  function listen(container) {
    container.addEventListener('message', (event) => {
      const {level, text} = event.data ?? {};
      if (typeof text === 'string') {
        console[level === 'warn' ? 'warn' : 'info'](`Zarkovane: ${text}`);
      }
    });
    container.startMessages();
  }

  // `promise`, or false once `ms` have passed. The timer is cleared either
  // way: a page waiting for its player sets none.
  function within(ms, promise) {
    let timer;
    const late = new Promise((done) => {
      timer = setTimeout(() => done(false), ms);
    });
    return Promise.race([promise, late]).finally(() => clearTimeout(timer));
  }

  // Resolves once `worker` is installed (true) or has failed (false).
  function installed(worker) {
    return new Promise((done) => {
      const check = () => {
        if (worker.state === 'installed' || worker.state === 'activated' || worker.state === 'redundant') {
          worker.removeEventListener('statechange', check);
          done(worker.state !== 'redundant');
        }
      };
      worker.addEventListener('statechange', check);
      check();
    });
  }

  // Asks the waiting worker to take over. Resolves to true once it has (the
  // page then reloads), false if it would not.
  function takeOver(container, worker) {
    return new Promise((done) => {
      const answer = (event) => {
        if (event.data === 'not now') {
          finish(false);
        }
      };
      const switched = () => finish(true);
      function finish(taken) {
        container.removeEventListener('message', answer);
        container.removeEventListener('controllerchange', switched);
        done(taken);
      }
      container.addEventListener('message', answer);
      container.addEventListener('controllerchange', switched);
      worker.postMessage('take over');
    });
  }

  // Settles once the page may load the game from the build at hand; never
  // where it reloads to play a newer one.
  async function checkKeptBuild() {
    const container = navigator.serviceWorker;
    // A page the worker does not serve loads the site as served.
    if (!container.controller) {
      return;
    }
    const registration = await container.getRegistration();
    if (!registration) {
      return;
    }
    if (!registration.waiting) {
      await within(ASK_MS, registration.update().catch(() => false));
      const coming = registration.installing;
      if (coming) {
        await within(KEEP_MS, installed(coming));
      }
    }
    if (registration.waiting && await within(KEEP_MS, takeOver(container, registration.waiting))) {
      location.reload();
      await new Promise(() => {});
    }
  }

  function check() {
    try {
      if (!('serviceWorker' in navigator)) {
        return Promise.resolve();
      }
      listen(navigator.serviceWorker);
      return checkKeptBuild().catch(() => {});
    } catch {
      // Some browsers refuse even the look at it when storage is off.
      return Promise.resolve();
    }
  }
  window.keptBuildChecked = check();

  let asked = false;
  function keepForOffline() {
    if (asked || document.body.dataset.state !== 'running') {
      return;
    }
    asked = true;
    try {
      if (!('serviceWorker' in navigator)) {
        refused('this browser has no service worker');
        return;
      }
      navigator.serviceWorker.register('service_worker.js').catch((error) => refused(error.message));
      // A worker whose copy was dropped at this visit's start keeps its build
      // again, now that the game's own download is done.
      navigator.serviceWorker.controller?.postMessage('keep');
    } catch (error) {
      refused(error.message);
    }
  }

  // Asked once the game runs, so that its own download goes first.
  new MutationObserver(keepForOffline).observe(document.body, {attributes: true, attributeFilter: ['data-state']});
  keepForOffline();
})();
