#pragma once
// Visual effects: particle emitters (explosions, muzzle flashes, impact dust and sparks, blood,
// downwash). The renderer draws them; headless they run and can be queried.
#include "platform/core/folder.h"
#include "platform/core/registry.h"
#include "platform/fx/particle_emitter.h"

namespace rl {

// Registers ParticleEmitter. Safe to call more than once.
void registerFxComponents(Registry& r);
// The effects folder: ParticleEmitter and the console's "particles".
const Folder& fxFolder();

}  // namespace rl
