#include <gtest/gtest.h>

#include <string>

#include "engine/Files/Object/Event.h"

namespace {

TEST(EventDescription, NamesEveryKindOfEvent) {
    struct Case {
        int type;
        int subtype;
        const char* expected;
    };
    const Case cases[] = {
        {0, 0, "Create Event"},
        {1, 0, "Destroy Event"},
        {2, 11, "Alarm Event for alarm 11"},
        {3, 2, " Step Event2"},
        {4, 5, " Step Event<undefined>"},  // the other object, which does not exist here
        {5, 37, "Keyboard Event for <Left> Key"},
        {5, 'A', "Keyboard Event for A-key Key"},
        {5, '7', "Keyboard Event for 7-key Key"},
        {5, 100, "Keyboard Event for Keypad-4 Key"},
        {5, 123, "Keyboard Event for F12 Key"},
        {5, 107, "Keyboard Event for Keypad + Key"},
        {5, 200, "Keyboard Event for <unknown> Key"},
        {9, 1, "Key Press Event for <any key> Key"},
        {10, 0, "Key Release Event for <no key> Key"},
        {6, 0, "Mouse Event for Left Button"},
        {6, 11, "Mouse Event for Mouse Leave"},
        {6, 19, "Mouse Event for Joystick 1 Down"},
        {6, 20, "Mouse Event for <unknown>"},
        {6, 21, "Mouse Event for Joystick 1 Button 1"},
        {6, 28, "Mouse Event for Joystick 1 Button 8"},
        {6, 31, "Mouse Event for Joystick 2 Left"},
        {6, 43, "Mouse Event for Joystick 2 Button 8"},
        {6, 44, "Mouse Event for <unknown>"},
        {6, 58, "Mouse Event for Glob Middle Released"},
        {6, 61, "Mouse Event for Mouse Wheel Down"},
        {7, 3, "Other Event: Game End"},
        {7, 25, "Other Event: User Defined 15"},
        {7, 30, "Other Event: Close Button"},
        {7, 47, "Other Event: Outside View 7"},
        {7, 50, "Other Event: Boundary View 0"},
        {7, 58, "Other Event: Animation Update"},
        {7, 59, "Other Event: <unknown>"},
        {7, 62, "Async Event: HTTP"},
        {7, 64, "Async Event: <unknown>"},
        {7, 75, "Async Event: System Event"},
        {8, 64, "Draw Event"},
        {11, 0, "<Unknown Event>"},
        {12, 0, "<Unknown Event>"},
        {13, 0, "<Unknown Event>"},
        {14, 0, "PreCreate Event"},
        {15, 0, "<Unknown Event>"},
        {-5, 0, "<Unknown Event>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << "/" << c.subtype);
        EXPECT_EQ(std::string(Event_GetDescription(c.type, c.subtype)), c.expected);
    }
}

}  // namespace
