// The touch controls: buttons that a phone player presses instead of keys,
// clicks and the game's own entries, those of the screen the game shows.
//
// In play, Move left, Move right and Fire hold down the key the keyboard
// gives for them, sent where the game's SDL listens for keys, so the game
// cannot tell a finger from a key. Several fingers play at once, and a finger
// that slides onto another of them takes it.
//
// The rest answer a tap, when the finger is lifted on them: Settings in play,
// the game-over screen's Restart, Settings and Quit, and the settings panel's
// volumes, fullscreen switch, Apply and Close. Each asks the game for its
// action (a `gameaction` event on the canvas, named by the button's
// data-action); the game does it with the very key or click that does it on
// a desktop (page_actions.cpp). The game tells which screen it shows (a
// `gamescreen` event), and only that screen's controls are visible.
//
// They show on a touch screen (a coarse main pointer, or from the first
// touch), never on a desktop used only with a mouse. A finger lifted
// anywhere, a touch the system cancels, and a hidden page let go.
//
// Taps on the game itself need nothing here: SDL turns the first finger on
// the canvas into its mouse, scaled through the canvas's shown size. The
// first tap, on the start screen, starts the game and its sound (page.js).
'use strict';

(function () {
  // Each held control's key, as a keyboard sends it: SDL reads `code` for the
  // key's place and `keyCode` for its meaning.
  const KEYS = {
    'Move left': {key: 'ArrowLeft', code: 'ArrowLeft', keyCode: 37},
    'Move right': {key: 'ArrowRight', code: 'ArrowRight', keyCode: 39},
    'Fire': {key: ' ', code: 'Space', keyCode: 32},
  };

  const root = document.documentElement;
  const playfield = document.getElementById('playfield');
  const fullscreenSwitch = playfield.querySelector('[data-action="fullscreen"]');
  const buttons = [...playfield.querySelectorAll('button.touch')];
  const keyOf = (button) => KEYS[button.getAttribute('aria-label')];

  function sendKey(type, button) {
    const {key, code, keyCode} = keyOf(button);
    const event = new KeyboardEvent(type, {key, code, keyCode, which: keyCode, bubbles: true, cancelable: true});
    // Browsers that leave the old key numbers out of a made event.
    if (event.keyCode !== keyCode) {
      Object.defineProperty(event, 'keyCode', {value: keyCode});
      Object.defineProperty(event, 'which', {value: keyCode});
    }
    window.dispatchEvent(event);
  }

  function act(button) {
    document.getElementById('canvas').dispatchEvent(new CustomEvent('gameaction', {detail: button.dataset.action}));
  }

  // --- Held controls --------------------------------------------------------

  // The fingers on each held control, and the control under each finger: a
  // key goes down with the first finger on its control, up with the last.
  const fingersOn = new Map();
  const heldUnder = new Map();

  function press(button) {
    const fingers = (fingersOn.get(button) || 0) + 1;
    fingersOn.set(button, fingers);
    if (fingers === 1) {
      button.classList.add('held');
      sendKey('keydown', button);
    }
  }

  function letGo(button) {
    const fingers = fingersOn.get(button) - 1;
    fingersOn.set(button, fingers);
    if (fingers === 0) {
      button.classList.remove('held');
      sendKey('keyup', button);
    }
  }

  function moveFinger(finger, button) {
    const before = heldUnder.get(finger);
    if (before === button) {
      return;
    }
    heldUnder.set(finger, button);
    if (before) {
      letGo(before);
    }
    if (button) {
      press(button);
    }
  }

  // --- Tapped controls --------------------------------------------------------

  // The button each finger was put down on; it looks pressed while the finger
  // is on it, and acts if the finger is lifted there.
  const tapOn = new Map();

  function lift(finger, x = null, y = null) {
    if (heldUnder.has(finger)) {
      moveFinger(finger, null);
      heldUnder.delete(finger);
    }
    const tapped = tapOn.get(finger);
    if (tapped) {
      tapOn.delete(finger);
      tapped.classList.remove('held');
      if (x !== null && buttonAt(x, y) === tapped) {
        act(tapped);
      }
    }
  }

  function liftAll() {
    for (const finger of new Set([...heldUnder.keys(), ...tapOn.keys()])) {
      lift(finger);
    }
  }

  // --- Fingers ----------------------------------------------------------------

  // The control under a point: only a visible one takes a finger.
  function buttonAt(x, y) {
    const element = document.elementFromPoint(x, y);
    return element ? element.closest('button.touch') : null;
  }

  // The held control a moving finger is on now: the one under it; between
  // two controls of the same bar it keeps what it held.
  function heldAt(finger, x, y) {
    const button = buttonAt(x, y);
    if (button) {
      return keyOf(button) ? button : null;
    }
    const held = heldUnder.get(finger);
    const element = document.elementFromPoint(x, y);
    const bar = element && element.closest('.touch-bar');
    return held && bar && bar.contains(held) ? held : null;
  }

  document.addEventListener('pointerdown', (event) => {
    const button = event.target.closest && event.target.closest('button.touch');
    if (!button) {
      return;
    }
    event.preventDefault();
    // The finger's later moves are followed over the whole page.
    if (event.target.hasPointerCapture && event.target.hasPointerCapture(event.pointerId)) {
      event.target.releasePointerCapture(event.pointerId);
    }
    if (keyOf(button)) {
      moveFinger(event.pointerId, button);
    } else {
      tapOn.set(event.pointerId, button);
      button.classList.add('held');
    }
  });
  window.addEventListener('pointermove', (event) => {
    if (heldUnder.has(event.pointerId)) {
      moveFinger(event.pointerId, heldAt(event.pointerId, event.clientX, event.clientY));
    }
    const tapped = tapOn.get(event.pointerId);
    if (tapped) {
      tapped.classList.toggle('held', buttonAt(event.clientX, event.clientY) === tapped);
    }
  });
  window.addEventListener('pointerup', (event) => lift(event.pointerId, event.clientX, event.clientY));
  window.addEventListener('pointercancel', (event) => lift(event.pointerId));
  // Nothing stays held while the page is away.
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) {
      liftAll();
    }
  });
  window.addEventListener('pagehide', liftAll);
  window.addEventListener('blur', liftAll);

  // A finger on a control neither clicks it nor starts the browser's own
  // gestures (a double tap zooms, a long press selects). A touch the browser
  // has already given to such a gesture (its touchstart no longer cancelable,
  // as after going fullscreen) is left to it: the controls' own touch-action
  // keeps the page still. A click that no pointer made (assistive technology
  // activating a button) taps it.
  for (const button of buttons) {
    button.addEventListener('touchstart', (event) => {
      if (event.cancelable) {
        event.preventDefault();
      }
    }, {passive: false});
    button.addEventListener('click', (event) => {
      event.preventDefault();
      if (event.detail === 0 && !keyOf(button)) {
        act(button);
      }
    });
  }

  // --- The screen shown ---------------------------------------------------------

  // The game says which screen it shows after each frame in which it changed;
  // a new game begins in play. A finger on a control that goes away is let
  // go, without a tap.
  function show(screen) {
    if (playfield.dataset.screen !== screen) {
      playfield.dataset.screen = screen;
      for (const [finger, button] of tapOn) {
        tapOn.delete(finger);
        button.classList.remove('held');
      }
    }
  }
  document.addEventListener('gamescreen', (event) => {
    show(event.detail.screen);
    fullscreenSwitch.setAttribute('aria-checked', String(event.detail.fullscreenSwitch));
  });

  const running = () => document.body.dataset.state === 'running';
  new MutationObserver(() => running() || show('play'))
    .observe(document.body, {attributes: true, attributeFilter: ['data-state']});

  // A long press brings no menu, and nothing is selected, while a game runs.
  document.addEventListener('contextmenu', (event) => {
    if (running() && root.dataset.touch !== undefined) {
      event.preventDefault();
    }
  });
  document.addEventListener('selectstart', (event) => {
    if (running()) {
      event.preventDefault();
    }
  });

  // Shown on a touch screen: from the start where the main pointer is a
  // finger, otherwise from the first touch.
  function useTouch() {
    root.dataset.touch = '';
  }
  const coarse = window.matchMedia('(pointer: coarse)');
  if (coarse.matches) {
    useTouch();
  }
  coarse.addEventListener('change', () => coarse.matches && useTouch());
  window.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'touch') {
      useTouch();
    }
  }, true);
})();
