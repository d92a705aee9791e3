// JavaScript the web build links in (--js-library): SDL2's browser audio calls these helpers of
// emscripten's library, which must be kept in the page.
mergeInto(LibraryManager.library, {
  dressup_web_keep_audio_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  dressup_web_keep_audio_helpers: function() {},
});
