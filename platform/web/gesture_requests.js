// Browsers let a page go fullscreen only while the player's key press or
// click is fresh ("transient activation", a few seconds in current
// browsers). The game answers a key in its next frame, outside the browser's
// key handler, so SDL's request is queued for the next key or click. A key
// tapped within one frame (a quick tap, a slow machine) leaves no next one,
// and the panel's Apply would wait for another key. After each frame, while
// the player's last key or click is still fresh, the queued requests are made
// at once; a browser that cannot say keeps waiting for the next key.
mergeInto(LibraryManager.library, {
  make_requests_awaiting_gesture__deps: ['$JSEvents'],
  make_requests_awaiting_gesture: function() {
    var activation = navigator.userActivation;
    if (!JSEvents.deferredCalls.length || !activation || !activation.isActive) {
      return;
    }
    var calls = JSEvents.deferredCalls.splice(0);
    for (var i = 0; i < calls.length; ++i) {
      calls[i].targetFunction.apply(null, calls[i].argsList);
    }
  },
});
