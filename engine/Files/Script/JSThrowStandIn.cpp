#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Script/JSConvert.h"

// Stands in for the exception runtime until it exists: with no frame that could catch it, a
// thrown TypeError ends the game with the fatal report, as it does in compiled code.
void JS_ThrowTypeError(const char* message) { Error_Raise("TypeError: %s", message); }
