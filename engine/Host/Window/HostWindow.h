// The window facility: message boxes and the clipboard. Main thread only.
#pragma once

// Shows a modal message box with the buttons left to right and waits for a choice. Returns the
// index of the chosen button (Escape or closing the box chooses the last one), or -1 when no
// box could be shown (no display).
int HostWindow_ShowMessageBox(const char* caption, const char* text, const char* const* buttons, int count);

// Puts the text on the system clipboard; false when it could not.
bool HostWindow_SetClipboardText(const char* text);
