// The phy_* built-in variables: an instance's physics body in room units, degrees and steps.
#pragma once

// Registers phy_rotation .. phy_col_normal_y, in the table's order, after the instance
// variables that precede them.
void BuiltinVar_RegisterPhysics();
