/*
 * Starts and stops sources as their objects switch on and off, and has clips prepared ahead of
 * use. Each wake() compares a source's state with the wasLive flag stored beside it and acts only
 * on a change, so a source that stays on is not restarted every frame.
 */
#include "platform/audio/audio_system.h"

#include "platform/data/scene_assets.h"

namespace sky {

void AudioSystem::onObjectsAdded(Engine&, const std::vector<GameObject*>& objs) {
  sources_.add(objs);
}

void AudioSystem::sceneLoaded(Engine& engine) {
  if (AudioBackend* backend = audioBackend()) backend->prepare(assetsInUse(engine).clips);
}

void AudioSystem::beforeUpdate(Engine& engine) {
  // The stored count makes this run once per scene load, and before wake(), so the clips are ready
  // when the first sources play.
  if (preparedAfterStart_ != engine.sceneLoadCount()) {
    preparedAfterStart_ = engine.sceneLoadCount();
    if (AudioBackend* backend = audioBackend()) {
      backend->prepare(assetsInUse(engine).clips);
      backend->finishPreparing();
    }
  }
  wake(engine);
}

void AudioSystem::onObjectsDestroyed(Engine&, const std::vector<GameObject*>& objs) {
  // The backend is told while the components can still be reached through their objects.
  if (AudioBackend* backend = audioBackend())
    for (GameObject* o : objs)
      for (auto& c : o->components())
        if (auto* src = dynamic_cast<AudioSource*>(c.get())) backend->forget(*src);
  sources_.remove(objs);
}

void AudioSystem::wake(Engine& engine) {
  if (!scanned_) {
    sources_.scan(engine);
    scanned_ = true;
  }
  sources_.forEach([](auto& entry) {
    AudioSource& src = *entry.component;
    const GameObject& o = src.gameObject();
    if (o.destroying()) return;  // its channel is given back when it goes
    bool live = src.enabled() && o.activeInHierarchy();
    if (live == entry.data.wasLive) return;
    entry.data.wasLive = live;
    if (live && src.playOnAwake) src.play();
    if (!live) src.stop();  // a source switched off falls silent, as it would on a real device
  });
}

}  // namespace sky
