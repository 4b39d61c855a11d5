// Node.js has no page around the game: an empty navigator (before Node 21) for SDL's gamepad
// query, an empty window for the page's hooks (file exchange, shared replays), which then say
// there is nothing.
if (typeof navigator === 'undefined') globalThis.navigator = {};
if (typeof window === 'undefined') globalThis.window = {};
