// Node.js (before 21) has no navigator; SDL's start-up asks it for gamepads and finds none.
if (typeof navigator === 'undefined') globalThis.navigator = {};
