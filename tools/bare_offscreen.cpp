// The yardstick for a headless start: an SDL2 + Box2D process that steps a small world once,
// draws one frame onto an offscreen surface with the software renderer and quits.
#include <SDL.h>
#include <box2d/box2d.h>

int main(int, char**) {
  b2World world(b2Vec2(0, -9.8f));
  b2BodyDef groundDef;
  b2Body* ground = world.CreateBody(&groundDef);
  b2PolygonShape box;
  box.SetAsBox(3, 0.5f);
  ground->CreateFixture(&box, 0);
  for (int i = 0; i < 20; ++i) {
    b2BodyDef d;
    d.type = b2_dynamicBody;
    d.position.Set(static_cast<float>(i % 5) - 2, 2 + static_cast<float>(i / 5));
    b2CircleShape c;
    c.m_radius = 0.3f;
    world.CreateBody(&d)->CreateFixture(&c, 1);
  }
  world.Step(1.0f / 60, 8, 3);

  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGBA8888);
  SDL_Renderer* r = s ? SDL_CreateSoftwareRenderer(s) : nullptr;
  if (!r) return 1;
  SDL_SetRenderDrawColor(r, 10, 10, 30, 255);
  SDL_RenderClear(r);
  SDL_RenderPresent(r);
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(s);
  SDL_Quit();
  return 0;
}
