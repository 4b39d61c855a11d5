// A yardstick for windowed memory: the bare window of bare_sdl with the libraries the game is
// built on put to their least use, as a game that shows anything needs them: the sound device
// (mono, 512 frames), SQLite with one stored value, a Box2D world, PNG support, and a frame
// showing one blended 32x32 sprite and one line of text. No game code and no game art.
//   bare_libs FOLDER   (the database goes there; the font is $SKYBLADE_FONT or DejaVu Sans Bold)
// With SKYBLADE_LAUNCH_NS set it prints the time to its first frame, as bare_sdl does.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <box2d/box2d.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "yardstick.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bare_libs FOLDER\n");
    return 2;
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) return 1;
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 1, 512) != 0)
    std::fprintf(stderr, "bare_libs: no sound: %s\n", Mix_GetError());
  IMG_Init(IMG_INIT_PNG);
  TTF_Init();

  sqlite3* db = nullptr;
  const std::string path = std::string(argv[1]) + "/bare_libs.db";
  if (sqlite3_open(path.c_str(), &db) == SQLITE_OK)
    sqlite3_exec(
        db,
        "PRAGMA journal_mode=WAL; CREATE TABLE IF NOT EXISTS kv(k TEXT PRIMARY KEY, v TEXT);"
        "INSERT OR REPLACE INTO kv VALUES('started', '1');",
        nullptr, nullptr, nullptr);
  b2World world(b2Vec2(0, -10));
  b2BodyDef def;
  def.type = b2_dynamicBody;
  world.CreateBody(&def);
  world.Step(1.0f / 60, 8, 3);

  SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                   SDL_WINDOW_SHOWN);
  if (!w) return 1;
  SDL_Renderer* r = SDL_CreateRenderer(w, -1, 0);
  SDL_SetRenderDrawColor(r, 10, 10, 30, 255);
  SDL_RenderClear(r);
  yardstick::drawOneSprite(r);
  const char* font = std::getenv("SKYBLADE_FONT");
  if (TTF_Font* f = TTF_OpenFont(
          font && *font ? font : "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 48)) {
    if (SDL_Surface* s = TTF_RenderUTF8_Blended(f, "Play", SDL_Color{255, 255, 255, 255})) {
      SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
      const SDL_Rect to{40, 40, s->w, s->h};
      SDL_RenderCopy(r, t, nullptr, &to);
      SDL_FreeSurface(s);
    }
  } else {
    std::fprintf(stderr, "bare_libs: no font: %s\n", TTF_GetError());
  }
  SDL_RenderPresent(r);
  yardstick::reportFirstFrame();

  sqlite3_close(db);
  Mix_CloseAudio();
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
