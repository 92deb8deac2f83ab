// The built-in variables of the current room: its index, size, caption, speed and
// persistence, its eight background slots and its eight views.
#pragma once

// Registers room, room_first and room_last, in the table's order.
void BuiltinVar_RegisterRoomIndex();
// Registers room_width .. view_camera, in the table's order.
void BuiltinVar_RegisterRoomSettings();
