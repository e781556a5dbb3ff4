// SPDX-License-Identifier: MIT
#pragma once
// Visual effects: particle emitters (explosions, muzzle flashes, impact dust and sparks, blood,
// downwash). The renderer draws them; headless they run and can be queried.
#include "platform/core/commands.h"
#include "platform/core/registry.h"
#include "platform/fx/particle_emitter.h"

namespace rl {

// Registers ParticleEmitter. Safe to call more than once.
void registerFxComponents(Registry& r);
struct Folder;
// ParticleEmitter and the "particles" command.
const Folder& fxFolder();

}  // namespace rl
