#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/Host/Window/HostWindow.h"

namespace {

std::string Show(const HostEvent& e) {
    static const char* const kNames[] = {"down",  "up",    "char",  "mdown",    "mup",    "move",     "wheel", "focus",
                                         "size",  "close", "altf4", "altenter", "device", "minimised", "restored"};
    return std::string(kNames[e.kind]) + " " + std::to_string(e.a) + " " + std::to_string(e.b) + " " + std::to_string(e.c);
}

std::vector<std::string> Translate(const SDL_Event& event) {
    HostEvent out[HOST_EVENTS_PER_MESSAGE];
    const int32_t count = HostWindow_TranslateEvent(&event, out, HOST_EVENTS_PER_MESSAGE);
    std::vector<std::string> shown;
    for (int32_t i = 0; i < count; ++i) shown.push_back(Show(out[i]));
    return shown;
}

SDL_Event Key(bool down, SDL_Keycode sym, uint16_t mod = KMOD_NUM, bool repeat = false) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.type = e.type;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

using V = std::vector<std::string>;

TEST(HostWindowTranslate, KeysBecomeTheEnginesVirtualKeys) {
    struct Case {
        const char* name;
        SDL_Event event;
        V expected;
    };
    const Case cases[] = {
        {"letter", Key(true, SDLK_a), {"down 65 0 0"}},
        {"digit up", Key(false, SDLK_7), {"up 55 0 0"}},
        {"left shift reports the generic code only", Key(true, SDLK_LSHIFT), {"down 16 0 0"}},
        {"right alt: generic then right", Key(true, SDLK_RALT), {"down 18 0 0", "down 165 0 0"}},
        {"left control: generic then left", Key(true, SDLK_LCTRL), {"down 17 0 0", "down 162 0 0"}},
        {"right control released", Key(false, SDLK_RCTRL), {"up 17 0 0", "up 163 0 0"}},
        {"backspace gives its character", Key(true, SDLK_BACKSPACE), {"down 8 0 0", "char 8 0 0"}},
        {"repeated backspace repeats it", Key(true, SDLK_BACKSPACE, KMOD_NUM, true), {"down 8 1 0", "char 8 0 0"}},
        {"enter", Key(true, SDLK_RETURN), {"down 13 0 0", "char 13 0 0"}},
        {"keypad enter", Key(true, SDLK_KP_ENTER), {"down 13 0 0", "char 13 0 0"}},
        {"tab", Key(true, SDLK_TAB), {"down 9 0 0", "char 9 0 0"}},
        {"escape", Key(true, SDLK_ESCAPE), {"down 27 0 0", "char 27 0 0"}},
        {"released enter types nothing", Key(false, SDLK_RETURN), {"up 13 0 0"}},
        {"keypad 7 with num lock", Key(true, SDLK_KP_7), {"down 103 0 0"}},
        {"keypad 7 without num lock is home", Key(true, SDLK_KP_7, 0), {"down 36 0 0"}},
        {"function key", Key(true, SDLK_F5), {"down 116 0 0"}},
        {"alt+f4", Key(true, SDLK_F4, KMOD_LALT), {"altf4 0 0 0", "down 115 0 0"}},
        {"alt+enter", Key(true, SDLK_RETURN, KMOD_RALT), {"altenter 0 0 0", "down 13 0 0", "char 13 0 0"}},
        {"punctuation", Key(true, SDLK_SEMICOLON), {"down 186 0 0"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Translate(c.event), c.expected) << c.name;
}

TEST(HostWindowTranslate, TextBecomesOneCharacterEach) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_TEXTINPUT;
    std::strcpy(e.text.text, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x99\x82");
    EXPECT_EQ(Translate(e), (V{"char 97 0 0", "char 233 0 0", "char 8364 0 0", "char 128578 0 0"}));
    std::strcpy(e.text.text, "\x80z\xE2\x82");  // stray and cut-off bytes are skipped
    EXPECT_EQ(Translate(e), (V{"char 122 0 0"}));
}

TEST(HostWindowTranslate, MouseAndWindowEvents) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.x = 5;
    e.button.y = 6;
    EXPECT_EQ(Translate(e), (V{"mdown 2 5 6"}));
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_MIDDLE;
    EXPECT_EQ(Translate(e), (V{"mup 3 5 6"}));
    e.button.button = SDL_BUTTON_X1;  // no such button here
    EXPECT_EQ(Translate(e), V{});

    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 40;
    e.motion.y = 50;
    EXPECT_EQ(Translate(e), (V{"move 0 40 50"}));

    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 2;
    EXPECT_EQ(Translate(e), (V{"wheel 1 0 0"}));
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    EXPECT_EQ(Translate(e), (V{"wheel -1 0 0"}));
    e.wheel.y = 0;
    EXPECT_EQ(Translate(e), V{});

    std::memset(&e, 0, sizeof e);
    e.type = SDL_WINDOWEVENT;
    const std::pair<uint8_t, const char*> windowCases[] = {
        {SDL_WINDOWEVENT_FOCUS_GAINED, "focus 1 0 0"}, {SDL_WINDOWEVENT_FOCUS_LOST, "focus 0 0 0"},
        {SDL_WINDOWEVENT_CLOSE, "close 0 0 0"},
    };
    for (const auto& [kind, shown] : windowCases) {
        e.window.event = kind;
        EXPECT_EQ(Translate(e), (V{shown}));
    }
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.data1 = 800;
    e.window.data2 = 600;
    EXPECT_EQ(Translate(e), (V{"size 800 600 0"}));
    e.type = SDL_QUIT;
    EXPECT_EQ(Translate(e), (V{"close 0 0 0"}));
    e.type = SDL_CONTROLLERDEVICEADDED;
    EXPECT_EQ(Translate(e), (V{"device 0 0 0"}));
}

TEST(HostWindowTranslate, OutputIsBoundedByTheCapacity) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_TEXTINPUT;
    std::memset(e.text.text, 'x', sizeof e.text.text - 1);
    HostEvent out[4];
    EXPECT_EQ(HostWindow_TranslateEvent(&e, out, 4), 4);
}

// With the dummy video driver no display is needed: no window can be made for OpenGL, and
// every window call stays harmless without one.
TEST(HostWindowDummy, NoWindowMeansHarmlessCalls) {
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    int32_t w = 0, h = 0;
    EXPECT_TRUE(HostWindow_GetScreenSize(&w, &h));
    HostWindowDesc desc = {0, 0, 320, 200, false, false, true};
    if (HostWindow_Create(desc)) {
        EXPECT_NE(HostWindow_GetSDLWindow(), nullptr);
        HostWindow_Destroy();
    }
    EXPECT_EQ(HostWindow_GetSDLWindow(), nullptr);
    EXPECT_FALSE(HostWindow_GetClientSize(&w, &h));
    HostWindow_SetTitle("x");
    HostWindow_SetCursor(3);
    HostWindow_WarpMouse(1, 1);
    HostEvent out[HOST_EVENTS_PER_MESSAGE];
    while (HostWindow_PollEvent(out, HOST_EVENTS_PER_MESSAGE) >= 0) {
    }
    SDL_Quit();
}

}  // namespace
