#pragma once
// The recipes behind the clip catalogue: each returns float samples at kRate, roughly in
// [-1, 1]; the catalogue normalises and converts them.
#include "platform/audio/dsp.h"

namespace sky::sound {

Buffer throwWhoosh();
Buffer hitThud();
Buffer batHit();
Buffer bigBatHit();
Buffer pigeonHit();
Buffer coinBlip();
Buffer fireThrow();
Buffer buttonClick();
Buffer purchase();
Buffer countdownTick();

Buffer winStinger();
Buffer loseStinger();
/// Loops: the last sample runs straight into the first.
Buffer rageLoop();
Buffer menuMusic();

}  // namespace sky::sound
