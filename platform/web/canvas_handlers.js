// Making SDL's renderer anew deletes its WebGL context, and Emscripten then
// drops every handler it keeps on the canvas: SDL's mouse and touch input
// among them, and the game's own watch on the context. They are set aside
// while the renderer is made anew, and put back.
mergeInto(LibraryManager.library, {
  $canvasHandlersAside: [],

  set_canvas_handlers_aside__deps: ['$JSEvents', '$canvasHandlersAside'],
  set_canvas_handlers_aside: function() {
    canvasHandlersAside.length = 0;
    JSEvents.eventHandlers.forEach(function(handler) {
      if (handler.target === Module['canvas']) {
        canvasHandlersAside.push(handler);
      }
    });
  },

  put_canvas_handlers_back__deps: ['$JSEvents', '$canvasHandlersAside'],
  put_canvas_handlers_back: function() {
    canvasHandlersAside.forEach(function(handler) {
      if (JSEvents.eventHandlers.indexOf(handler) < 0) {
        handler.target.addEventListener(handler.eventTypeString, handler.eventListenerFunc, handler.useCapture);
        JSEvents.eventHandlers.push(handler);
      }
    });
    canvasHandlersAside.length = 0;
  },
});
