// The touch controls: four buttons that a phone player presses instead of
// keys. Each one holds down the key the keyboard gives for it, sent where the
// game's SDL listens for keys, so the game cannot tell a finger from a key.
// They show on a touch screen (a coarse main pointer, or from the first
// touch), never on a desktop used only with a mouse. Several fingers play at
// once; a finger that slides onto another control takes it; a finger lifted
// anywhere, a touch the system cancels, and a hidden page let go.
//
// Taps on the game itself need nothing here: SDL turns the first finger on
// the canvas into its mouse, scaled through the canvas's shown size. The
// first tap, on the start screen, starts the game and its sound (page.js).
'use strict';

(function () {
  // Each control's key, as a keyboard sends it: SDL reads `code` for the key's
  // place and `keyCode` for its meaning. `slide`: a finger sliding onto the
  // control takes it (Settings only answers a finger put down on it).
  const CONTROLS = {
    'Move left': {key: 'ArrowLeft', code: 'ArrowLeft', keyCode: 37, slide: true},
    'Move right': {key: 'ArrowRight', code: 'ArrowRight', keyCode: 39, slide: true},
    'Fire': {key: ' ', code: 'Space', keyCode: 32, slide: true},
    'Settings': {key: 'Escape', code: 'Escape', keyCode: 27, slide: false},
  };

  const root = document.documentElement;
  const buttons = new Map();
  for (const button of document.querySelectorAll('button.touch')) {
    buttons.set(button.getAttribute('aria-label'), button);
  }

  function sendKey(type, control) {
    const {key, code, keyCode} = CONTROLS[control];
    const event = new KeyboardEvent(type, {key, code, keyCode, which: keyCode, bubbles: true, cancelable: true});
    // Browsers that leave the old key numbers out of a made event.
    if (event.keyCode !== keyCode) {
      Object.defineProperty(event, 'keyCode', {value: keyCode});
      Object.defineProperty(event, 'which', {value: keyCode});
    }
    window.dispatchEvent(event);
  }

  // The fingers on each control, and the control under each finger: a key
  // goes down with the first finger on its control, up with the last.
  const fingersOn = new Map();
  const controlUnder = new Map();

  function press(control) {
    const fingers = (fingersOn.get(control) || 0) + 1;
    fingersOn.set(control, fingers);
    if (fingers === 1) {
      buttons.get(control).classList.add('held');
      sendKey('keydown', control);
    }
  }

  function letGo(control) {
    const fingers = fingersOn.get(control) - 1;
    fingersOn.set(control, fingers);
    if (fingers === 0) {
      buttons.get(control).classList.remove('held');
      sendKey('keyup', control);
    }
  }

  function moveFinger(finger, control) {
    const before = controlUnder.get(finger);
    if (before === control) {
      return;
    }
    controlUnder.set(finger, control);
    if (before) {
      letGo(before);
    }
    if (control) {
      press(control);
    }
  }

  function lift(finger) {
    if (controlUnder.has(finger)) {
      moveFinger(finger, null);
      controlUnder.delete(finger);
    }
  }

  function liftAll() {
    for (const finger of [...controlUnder.keys()]) {
      lift(finger);
    }
  }

  function controlOf(element) {
    const button = element && element.closest('button.touch');
    return button ? button.getAttribute('aria-label') : null;
  }

  // The control a moving finger is on now: the one under it; between two
  // controls of the same bar it keeps what it held.
  function controlAt(finger, x, y) {
    const element = document.elementFromPoint(x, y);
    const control = controlOf(element);
    const held = controlUnder.get(finger);
    if (control) {
      return control === held || CONTROLS[control].slide ? control : null;
    }
    const bar = element && element.closest('.touch-bar');
    return held && bar && bar.contains(buttons.get(held)) ? held : null;
  }

  document.addEventListener('pointerdown', (event) => {
    const control = controlOf(event.target);
    if (!control) {
      return;
    }
    event.preventDefault();
    // The finger's later moves are followed over the whole page.
    if (event.target.hasPointerCapture && event.target.hasPointerCapture(event.pointerId)) {
      event.target.releasePointerCapture(event.pointerId);
    }
    moveFinger(event.pointerId, control);
  });
  window.addEventListener('pointermove', (event) => {
    if (controlUnder.has(event.pointerId)) {
      moveFinger(event.pointerId, controlAt(event.pointerId, event.clientX, event.clientY));
    }
  });
  window.addEventListener('pointerup', (event) => lift(event.pointerId));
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
  // keeps the page still.
  for (const button of buttons.values()) {
    button.addEventListener('touchstart', (event) => {
      if (event.cancelable) {
        event.preventDefault();
      }
    }, {passive: false});
    button.addEventListener('click', (event) => event.preventDefault());
  }

  const running = () => document.body.dataset.state === 'running';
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
