// Until the game's first rooms exist, its code is the engine demo's: placeholder sprites that
// drift in a random direction and wrap around the room.
#include "game/boot/Game.h"

#include "GameBuiltins.h"  // generated beside the build
#include "engine/Files/Code/Facade/GameScript.h"

namespace {


TSL_VAR(direction);
TSL_VAR(speed);
TSL_VAR(x);
TSL_VAR(y);
TSL_VAR(room_width);
TSL_VAR(room_height);

// The code table's order: the demo's data file names these entries by position.

// direction = random(360);
// speed = 0.5 + random(1.5);
TSL_CODE(DemoCreate, "tsl_Object_objDemo_Create_0") {
    self[direction] = tsl::random(360);
    self[speed] = 0.5 + tsl::random(1.5);
}

// Outside Room: come back in on the other side.
// if (x < 0) x += room_width; else if (x > room_width) x -= room_width;
// if (y < 0) y += room_height; else if (y > room_height) y -= room_height;
TSL_CODE(DemoOutside, "tsl_Object_objDemo_Other_0") {
    if (self[x] < 0) {
        self[x] = self[x] + self[room_width];
    } else if (self[x] > self[room_width]) {
        self[x] = self[x] - self[room_width];
    }
    if (self[y] < 0) {
        self[y] = self[y] + self[room_height];
    } else if (self[y] > self[room_height]) {
        self[y] = self[y] - self[room_height];
    }
}

}  // namespace

void Game_Register() { tsl::RegisterGame(); }
