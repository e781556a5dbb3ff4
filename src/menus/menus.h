// SPDX-License-Identifier: MIT
#pragma once
// The menus: the main menu, the level select, the snap-scroll lists, the loading handler and the music.
#include "menus/level_swiper.h"
#include "menus/list_track.h"
#include "menus/loading_handler.h"
#include "menus/music_controller.h"
#include "menus/panel_slide.h"
#include "menus/start_scene.h"
#include "menus/swipe_menu.h"
#include "platform/core/registry.h"
#include "state/level_manager.h"

namespace rl {

struct Folder;
void registerMenuComponents(Registry& r);
// The menu components and the commands panel, interactable and typed.
const Folder& menusFolder();

}  // namespace rl
