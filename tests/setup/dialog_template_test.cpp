// The setup dialog as the build converted it from the resource script: every
// number as a Windows resource compiler stores it.
#include <gtest/gtest.h>

#include "platform/win32/dialog_template.h"
#include "setup/resource.h"

namespace {

// Looks the setup dialog up by its id, so the test does not depend on where the build placed it in
// the module's table.
const DialogTemplate* setup_template() {
    for (int i = 0; i < module_dialog_count; ++i) {
        if (module_dialogs[i].id == IDD_SETUP) {
            return &module_dialogs[i];
        }
    }
    // The caller's ASSERT_NE turns this null into a test failure before a field is read through
    // it.
    return nullptr;
}

// Checks the dialog's own fields first, then its controls one by one against a table in script
// order.
TEST(DialogTemplate, SetupDialogConvertedAsTheScriptSaysIt) {
    const DialogTemplate* setup = setup_template();
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->language, 0x0809) << "English (United Kingdom)";
    EXPECT_EQ(setup->style, 0x80C800C0u);
    EXPECT_STREQ(setup->caption, "Ashfly Setup");
    EXPECT_EQ(setup->font_points, 8);
    EXPECT_STREQ(setup->font_face, "MS Sans Serif");
    EXPECT_EQ(setup->width, 312);
    EXPECT_EQ(setup->height, 81);
    struct Expected {
        int id;
        const char* text;
        int x, y, width, height;
        DWORD style;
    };
    // Four entries share the id -1, so an id cannot pick out a control: entry i is compared with
    // control i, and a changed order fails. The expected id is -1 itself, not its 16-bit form
    // 65535.
    const Expected expected[] = {
        {1, "OK", 255, 7, 50, 14, 0x50010001},
        {2, "Cancel", 255, 24, 50, 14, 0x50010000},
        {-1, "Number of particles systems", 7, 7, 130, 27, 0x50000007},
        {-1, "Particle system colors", 141, 7, 107, 27, 0x50000007},
        {1000, "System 1", 151, 17, 39, 11, 0x50010000},
        {1001, "System 2", 198, 17, 39, 11, 0x50010000},
        {1002, "1", 11, 18, 18, 11, 0x50000009},
        {1003, "2", 115, 18, 18, 11, 0x50000009},
        {-1, "Blur", 7, 39, 78, 27, 0x50000007},
        {1004, "None", 13, 50, 35, 11, 0x50000009},
        {1005, "Box", 54, 50, 27, 11, 0x50000009},
        {3, "About", 255, 41, 50, 14, 0x50010000},
    };
    // An ASSERT, since the loop below indexes both arrays up to 11 and must not run on a shorter
    // control list.
    ASSERT_EQ(setup->control_count, 12);
    for (int i = 0; i < 12; ++i) {
        const DialogControl& control = setup->controls[i];
        EXPECT_STREQ(control.class_name, "Button") << i;
        EXPECT_EQ(control.id, expected[i].id) << i;
        EXPECT_STREQ(control.text, expected[i].text) << i;
        EXPECT_EQ(control.x, expected[i].x) << i;
        EXPECT_EQ(control.y, expected[i].y) << i;
        EXPECT_EQ(control.width, expected[i].width) << i;
        EXPECT_EQ(control.height, expected[i].height) << i;
        EXPECT_EQ(control.style, expected[i].style) << expected[i].text;
        EXPECT_EQ(control.ex_style, 0u) << i;
    }
}

}  // namespace
