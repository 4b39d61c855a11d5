/*
 * Wraps a sprite or clip source so that each request tries the disk cache before the real
 * generator. The wrapper's lambdas hold their own copy of the source and a share of the cache, so
 * both live as long as the wrapper does. Freshly made data is returned at once and kept for later,
 * and an empty result is not stored.
 */
#include "platform/data/cached_sources.h"

#include <cstdio>

#include "platform/core/worker_pool.h"

namespace sky {
namespace {

// A worker writes what it made at once (a copy of a 2 MB picture waiting for its write would
// only add to the start's peak); any other thread hands a copy to the workers.
template <class T>
void keep(DiskCache& cache, const std::string& key, DiskCache::Shape shape,
          const std::vector<T>& data) {
  if (WorkerPool::onWorkerThread()) {
    cache.write(key, shape,
                {reinterpret_cast<const std::uint8_t*>(data.data()), data.size() * sizeof(T)});
    return;
  }
  cache.writeLater(key, shape, std::make_shared<const std::vector<T>>(data));
}

}  // namespace

// A change of size, density or pivot gives a new key, so old pixels are not found. A 64x32 "hero"
// at 100 pixels per unit with a central pivot gives sprite/hero/64x32/100/0.5,0.5.
std::string spriteCacheKey(const art::SpriteInfo& info) {
  char shape[96];
  std::snprintf(shape, sizeof shape, "/%dx%d/%g/%g,%g", info.width, info.height,
                static_cast<double>(info.pixelsPerUnit), static_cast<double>(info.pivotX),
                static_cast<double>(info.pivotY));
  return "sprite/" + info.name + shape;
}

art::SpriteSource cachedSprites(art::SpriteSource source, std::shared_ptr<DiskCache> cache) {
  if (!cache || !source) return source;
  art::SpriteSource out;
  out.info = source.info;
  out.draw = [source, cache](std::string_view name) {
    auto info = source.info(name);
    if (!info) return source.draw(name);
    const std::string key = spriteCacheKey(*info);
    art::Image img;
    DiskCache::Shape shape;
    // The stored shape and the pixel count must both match the catalogue; otherwise img is
    // overwritten by a fresh drawing below.
    if (cache->read(key, shape, img.pixels) &&
        shape == DiskCache::Shape{info->width, info->height} &&
        img.pixels.size() ==
            static_cast<std::size_t>(info->width) * static_cast<std::size_t>(info->height)) {
      img.width = info->width;
      img.height = info->height;
      return img;
    }
    img = source.draw(name);
    if (!img.empty()) keep(*cache, key, {img.width, img.height}, img.pixels);
    return img;
  };
  return out;
}

sound::ClipSource cachedClips(sound::ClipSource source, std::shared_ptr<DiskCache> cache) {
  if (!cache || !source) return source;
  sound::ClipSource out;
  out.names = source.names;
  out.make = [source, cache](std::string_view name) {
    // The key is the name alone, so a clip whose recipe changed is told apart only by the cache's
    // version.
    const std::string key = "clip/" + std::string(name);
    sound::Pcm pcm;
    DiskCache::Shape shape;
    // shape.b is tested before it divides. Six samples in two channels pass, seven do not.
    if (cache->read(key, shape, pcm.samples) && shape.a > 0 && shape.b > 0 &&
        pcm.samples.size() % static_cast<std::size_t>(shape.b) == 0 && !pcm.samples.empty()) {
      pcm.sampleRate = shape.a;
      pcm.channels = shape.b;
      return pcm;
    }
    pcm = source.make(name);
    if (!pcm.samples.empty()) keep(*cache, key, {pcm.sampleRate, pcm.channels}, pcm.samples);
    return pcm;
  };
  return out;
}

}  // namespace sky
