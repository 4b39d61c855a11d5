#pragma once
// The art and sound catalogues with a disk cache in front: a picture or clip is read back when
// the cache holds it for this generator version, else made, handed out and written to the
// cache on the worker pool. Either way the caller gets the same pixels and samples.
#include <memory>

#include "platform/audio/clip_source.h"
#include "platform/data/disk_cache.h"
#include "platform/paint/sprite_source.h"

namespace sky {

art::SpriteSource cachedSprites(art::SpriteSource source, std::shared_ptr<DiskCache> cache);
sound::ClipSource cachedClips(sound::ClipSource source, std::shared_ptr<DiskCache> cache);

/// The cache key of a sprite: its name and everything its catalogue entry says about it.
std::string spriteCacheKey(const art::SpriteInfo& info);

}  // namespace sky
