// Fullscreen asked for where the browser offers none: a phone's browser
// without the Fullscreen API, or a page in a frame that is not allowed it.
// Emscripten then refuses SDL's request at once, and SDL only takes the
// fullscreen mark off the window: the panel's switch and Apply would do
// nothing, without a word. The link wraps Emscripten's request in the one
// below (see CMakeLists.txt), which tells the page as a browser tells it of
// a refusal, with a "fullscreenerror" on the document; the page then says
// that fullscreen is not available here (fullscreen.js).
#include <emscripten/em_js.h>
#include <emscripten/html5.h>

extern "C" {
EMSCRIPTEN_RESULT __real_emscripten_request_fullscreen_strategy(const char* target, EM_BOOL defer_until_gesture,
                                                                const EmscriptenFullscreenStrategy* strategy);
EMSCRIPTEN_RESULT __wrap_emscripten_request_fullscreen_strategy(const char* target, EM_BOOL defer_until_gesture,
                                                                const EmscriptenFullscreenStrategy* strategy);
}

namespace {
// After the game's frame, as a browser reports its refusals.
EM_JS(void, report_fullscreen_error, (), {
    queueMicrotask(function() { document.dispatchEvent(new Event('fullscreenerror')); });
});
}  // namespace

EMSCRIPTEN_RESULT __wrap_emscripten_request_fullscreen_strategy(const char* target, EM_BOOL defer_until_gesture,
                                                                const EmscriptenFullscreenStrategy* strategy) {
    const EMSCRIPTEN_RESULT result =
        __real_emscripten_request_fullscreen_strategy(target, defer_until_gesture, strategy);
    if (result == EMSCRIPTEN_RESULT_NOT_SUPPORTED) {
        report_fullscreen_error();
    }
    return result;
}
