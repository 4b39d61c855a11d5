// SDL2's Emscripten backend calls these from its inline scripts without declaring them; this
// entry pulls them into the build.
mergeInto(LibraryManager.library, {
  skyblade_sdl_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  skyblade_sdl_helpers: function () {},
});
