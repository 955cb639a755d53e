// The program's waits on the page: for the next key event, and for the page
// to run its events once in a long command. Each starts a promise and
// returns to the program with its value once it is kept. There are two
// builds of the program (page.js loads one): in the one for browsers with
// JavaScript-promise integration, a wait returns the promise and the page
// wraps each import marked `suspends` in WebAssembly.Suspending, so the
// browser suspends the WebAssembly until the promise is kept; in the other,
// Asyncify unwinds the program's stack and rewinds it then.
mergeInto(LibraryManager.library, {
#if ASYNCIFY
  $pageWait__deps: ['$Asyncify'],
#endif
  $pageWait: function(start) {
#if ASYNCIFY
    return Asyncify.handleSleep(function(wakeUp) { start().then(wakeUp); });
#else
    return start();
#endif
  },

  qdx_wait_for_key_event__deps: ['$pageWait'],
  qdx_wait_for_key_event__postset: '_qdx_wait_for_key_event.suspends = true;',
  qdx_wait_for_key_event: function() {
    return pageWait(function() { return Module.page.nextKeyEvent(); });
  },

  qdx_let_page_run__deps: ['$pageWait'],
  qdx_let_page_run__postset: '_qdx_let_page_run.suspends = true;',
  qdx_let_page_run: function() {
    return pageWait(function() { return new Promise(function(resolve) { setTimeout(resolve, 0); }); });
  },
});
