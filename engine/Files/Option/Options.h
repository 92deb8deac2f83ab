// The engine's run-time options (command line, options.ini and the data file's options).
#pragma once

struct EngineOptions {
    bool showErrors;         // off: runtime errors are logged but no dialog is shown
    bool errorsAlwaysFatal;  // every runtime error ends the game, even one that may be ignored
};
extern EngineOptions g_EngineOptions;

void EngineOptions_SetDefaults();
