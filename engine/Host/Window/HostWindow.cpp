#include "engine/Host/Window/HostWindow.h"

#include <SDL.h>

#include <vector>

int HostWindow_ShowMessageBox(const char* caption, const char* text, const char* const* buttons, int count) {
    if (count <= 0 || !buttons) return -1;
    std::vector<SDL_MessageBoxButtonData> data(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        data[i].flags = i == count - 1 ? SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT : 0;
        data[i].buttonid = i;
        data[i].text = buttons[i];
    }
    SDL_MessageBoxData box = {};
    box.flags = SDL_MESSAGEBOX_ERROR | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.window = nullptr;
    box.title = caption ? caption : "";
    box.message = text ? text : "";
    box.numbuttons = count;
    box.buttons = data.data();
    int chosen = -1;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) return -1;
    // A box closed through the window manager reports no button: as Escape.
    return chosen >= 0 && chosen < count ? chosen : count - 1;
}

bool HostWindow_SetClipboardText(const char* text) {
    // The clipboard belongs to the video subsystem, which the window may not have started yet.
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    return SDL_SetClipboardText(text ? text : "") == 0;
}
