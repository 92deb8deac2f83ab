// Until the game's first rooms exist, its code is the engine demo's: placeholder sprites that
// drift in a random direction and wrap around the room. objBall, objGem and objBox are children
// of objDemo, which has the handlers.
#include "game/boot/Game.h"

#include "GameNames.h"       // the game's variables and scripts, generated beside the build
#include "builtins/Math.h"  // the built-ins it calls, generated beside the build

namespace tsl::game {

TSL_VAR(direction, speed, x, y, room_width, room_height);

// direction = random(360);
// speed = 0.5 + random(1.5);
TSL_EVENT(objDemo, Create, 0) {
    direction = random(360);
    speed = 0.5 + random(1.5);
}

// Outside Room: come back in on the other side.
// if (x < 0) x += room_width; else if (x > room_width) x -= room_width;
// if (y < 0) y += room_height; else if (y > room_height) y -= room_height;
TSL_EVENT(objDemo, Other, 0) {
    if (x < 0) {
        x += room_width;
    } else if (x > room_width) {
        x -= room_width;
    }
    if (y < 0) {
        y += room_height;
    } else if (y > room_height) {
        y -= room_height;
    }
}

}  // namespace tsl::game

void Game_Register() { tsl::RegisterGame(); }
