// The setup dialog's procedure over a recording stand-in of the dialog
// services: what Settings holds after each command, which buttons show
// checked, what reaches the settings file, and how the mode ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "../support/scratch_directory.h"
#include "ashfly_version.h"
#include "platform/backend.h"
#include "platform/win32.h"
#include "recording_dialogs.h"
#include "settings/settings.h"
#include "setup/resource.h"
#include "setup/setup_dialog.h"

namespace {

// The four buttons whose checks the tests compare; checked_radios looks at no other id.
const int RADIO_IDS[] = {IDC_COUNT_1, IDC_COUNT_2, IDC_TRAIL_NONE, IDC_TRAIL_BOX};
const SettingsRecord DEFAULTS = {PIXEL_32, TRAIL_NONE, 2, {255, 255, 255}, {255, 255, 0}};

// Set by the first SetUp and shared by the later tests. It must name the same directory as
// XDG_CONFIG_HOME, or settings_path looks somewhere other than where the settings are written.
std::string config_directory;
// Set by parent_proc and cleared in SetUp, so it tells whether the current test's parent window
// was destroyed.
bool parent_heard_destroy = false;

LRESULT CALLBACK parent_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        parent_heard_destroy = true;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

std::string settings_path() {
    return config_directory + "/ashfly.ini";
}

// The file's bytes, or "missing".
std::string file_bytes() {
    std::FILE* file = std::fopen(settings_path().c_str(), "rb");
    if (file == nullptr) {
        return "missing";
    }
    std::string bytes;
    // An int, not a char: the settings hold 0xFF bytes, which a signed char could not tell from
    // EOF.
    int c;
    while ((c = std::fgetc(file)) != EOF) {
        bytes += static_cast<char>(c);
    }
    std::fclose(file);
    return bytes;
}

// Gathers the checked buttons into a set, so one comparison catches both a missing check and an
// extra one.
std::set<int> checked_radios() {
    std::set<int> checked;
    for (int id : RADIO_IDS) {
        if (recording.checked[id]) {
            checked.insert(id);
        }
    }
    return checked;
}

// Gives each test no settings file, an empty recording, default Settings and a live parent window.
// The dialog itself is just a handle value: the tests call setup_dialog_proc directly and read the
// effects from the recording, Settings and the file.
class SetupDialog : public ::testing::Test {
  protected:
    HWND dialog = reinterpret_cast<HWND>(0x51);  // only ever handed back to the stand-in

    void SetUp() override {
        if (config_directory.empty()) {
            // Static, so the directory outlives the fixture object, which is made anew for each
            // test, and config_directory stays valid for the tests that follow.
            static ScratchDirectory scratch("setup-dialog");
            ASSERT_FALSE(scratch.path.empty());
            config_directory = scratch.path;
            setenv("XDG_CONFIG_HOME", config_directory.c_str(), 1);
        }
        // The directory is shared between tests, so a file saved by an earlier one would otherwise
        // be taken for this test's output.
        std::remove(settings_path().c_str());
        reset_recording();
        Settings = DEFAULTS;
        // A window class name can be registered once per process, while SetUp runs for every test
        // and again by hand in the cancel test.
        static bool registered = false;
        if (!registered) {
            WNDCLASSA record = {};
            record.lpfnWndProc = parent_proc;
            record.lpszClassName = "setup dialog test parent";
            ASSERT_NE(RegisterClassA(&record), 0);
            registered = true;
        }
        // Cleared before the new parent exists, so the destruction of the previous one does not
        // count for this test.
        parent_heard_destroy = false;
        setup_parent_window = CreateWindowExA(0, "setup dialog test parent", "parent", WS_OVERLAPPEDWINDOW, 0, 0, 10,
                                              10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(setup_parent_window, nullptr);
    }

    // Also runs after tests that ended the mode, where the procedure has already destroyed the
    // parent.
    void TearDown() override { DestroyWindow(setup_parent_window); }

    void open_dialog() { EXPECT_EQ(setup_dialog_proc(dialog, WM_INITDIALOG, 0, 0), 0); }

    // Packs the id into the low word and the notification code into the high word, as WM_COMMAND
    // carries them. Unlike click_radio it changes no check first.
    INT_PTR command(int id, int code = BN_CLICKED) {
        return setup_dialog_proc(dialog, WM_COMMAND, MAKEWPARAM(id, code), 0);
    }

    // The dialog ended as OK and Cancel end it: EndDialog on the dialog and
    // the parent destroyed, whose WM_DESTROY ends the setup loop.
    void expect_mode_ended() {
        // Exactly one EndDialog call; the ASSERT also guards the index on the next line.
        ASSERT_EQ(recording.ended.size(), 1u);
        EXPECT_EQ(recording.ended[0], dialog);
        EXPECT_TRUE(parent_heard_destroy);
        EXPECT_FALSE(window_is_alive(setup_parent_window));
    }
};

struct OpeningCase {
    std::uint8_t trail_mode;
    std::uint8_t system_count;
    std::set<int> checked;
};

TEST_F(SetupDialog, OpensWithTheButtonsOfValuesOneAndTwoOnly) {
    // Each setting is judged by itself: 3 and 2 check the count button alone, 1 and 3 the trail
    // button alone. A value other than 1 or 2 has no button, so 255 for both leaves all four
    // unchecked.
    const OpeningCase cases[] = {
        {1, 2, {IDC_TRAIL_NONE, IDC_COUNT_2}},
        {2, 1, {IDC_TRAIL_BOX, IDC_COUNT_1}},
        {3, 2, {IDC_COUNT_2}},
        {255, 255, {}},
        {1, 3, {IDC_TRAIL_NONE}},
        {0, 255, {}},
    };
    for (const OpeningCase& c : cases) {
        // The checks would otherwise carry over from the previous case and hide a button that was
        // not set.
        reset_recording();
        Settings.trail_mode = c.trail_mode;
        Settings.system_count = c.system_count;
        open_dialog();
        EXPECT_EQ(checked_radios(), c.checked) << "trail " << int(c.trail_mode) << " count " << int(c.system_count);
        EXPECT_EQ(Settings.trail_mode, c.trail_mode) << "opening changes no setting";
        EXPECT_EQ(Settings.system_count, c.system_count);
    }
}

struct ClickCase {
    std::uint8_t trail_mode, system_count;  // as loaded
    int clicked;
    std::uint8_t trail_after, count_after;
    std::set<int> checked_after;
};

// A click checks the clicked button and unchecks the other three (one group);
// the procedure then stores the value and checks both settings' buttons again.
TEST_F(SetupDialog, ClicksStoreTheValueAndCheckBothSettingsAgain) {
    // In the case 3, 2 with a click on IDC_TRAIL_NONE, the click leaves that button as the sole
    // check, which clears IDC_COUNT_2. The procedure stores trail 1 and then checks IDC_COUNT_2
    // again, because the count is still 2. In the case 255, 3 with a click on IDC_COUNT_1 the
    // trail stays 255, which has no button, so a single check remains.
    const ClickCase cases[] = {
        {1, 2, IDC_TRAIL_BOX, 2, 2, {IDC_TRAIL_BOX, IDC_COUNT_2}},
        {1, 2, IDC_COUNT_1, 1, 1, {IDC_TRAIL_NONE, IDC_COUNT_1}},
        {2, 1, IDC_TRAIL_NONE, 1, 1, {IDC_TRAIL_NONE, IDC_COUNT_1}},
        {2, 1, IDC_COUNT_2, 2, 2, {IDC_TRAIL_BOX, IDC_COUNT_2}},
        {3, 2, IDC_TRAIL_NONE, 1, 2, {IDC_TRAIL_NONE, IDC_COUNT_2}},
        {255, 255, IDC_TRAIL_BOX, 2, 255, {IDC_TRAIL_BOX}},
        {255, 3, IDC_COUNT_1, 255, 1, {IDC_COUNT_1}},
        {1, 2, IDC_TRAIL_NONE, 1, 2, {IDC_TRAIL_NONE, IDC_COUNT_2}},
    };
    for (const ClickCase& c : cases) {
        reset_recording();
        Settings.trail_mode = c.trail_mode;
        Settings.system_count = c.system_count;
        open_dialog();
        click_radio(dialog, setup_dialog_proc, c.clicked);
        EXPECT_EQ(Settings.trail_mode, c.trail_after)
            << "loaded " << int(c.trail_mode) << "/" << int(c.system_count) << ", clicked " << c.clicked;
        EXPECT_EQ(Settings.system_count, c.count_after) << "clicked " << c.clicked;
        EXPECT_EQ(checked_radios(), c.checked_after) << "clicked " << c.clicked;
    }
}

TEST_F(SetupDialog, OtherRadioNotificationsOnlyCheckAgain) {
    for (int id : RADIO_IDS) {
        reset_recording();
        Settings = DEFAULTS;
        // The loop includes IDC_COUNT_1 and IDC_TRAIL_BOX, whose values differ from the defaults,
        // so storing on this notification would show. The checks must come from Settings, not from
        // the id sent.
        command(id, 5);  // BN_DOUBLECLICKED, with every button unchecked
        EXPECT_EQ(Settings.trail_mode, TRAIL_NONE) << id;
        EXPECT_EQ(Settings.system_count, 2) << id;
        EXPECT_EQ(checked_radios(), (std::set<int>{IDC_TRAIL_NONE, IDC_COUNT_2})) << id;
    }
}

TEST_F(SetupDialog, OkWritesTheSettingsAndEndsTheMode) {
    // Trail 3 and count 255 match no button, so this also shows that OK saves such values as
    // loaded instead of clamping them.
    Settings = {PIXEL_24, 3, 255, {0x10, 0x80, 0xF0}, {0x01, 0x02, 0x03}};
    open_dialog();
    EXPECT_EQ(command(IDOK), 0);
    // The order is trail, count, then red, green and blue of each colour. The pixel format is not
    // stored, so PIXEL_24 leaves no trace in the eight bytes.
    EXPECT_EQ(file_bytes(), std::string("\x03\xFF\x10\x80\xF0\x01\x02\x03", 8));
    EXPECT_TRUE(recording.message_boxes.empty());
    expect_mode_ended();
}

TEST_F(SetupDialog, OkOnTheDefaultsLeavesAWholeFile) {
    open_dialog();
    command(IDOK, 1);  // any notification code acts as the click
    // The explicit length matters: the last byte, the second colour's blue, is zero, and a plain C
    // string would end before it.
    EXPECT_EQ(file_bytes(), std::string("\x01\x02\xFF\xFF\xFF\xFF\xFF\x00", 8));
    expect_mode_ended();
}

TEST_F(SetupDialog, OkThatCannotWriteTellsTheUserAndStillEnds) {
    std::string saved = config_directory;
    // The path runs through ashfly.ini, which the block below creates as a regular file, so no
    // directory can be made beneath it, not even by root.
    config_directory = saved + "/ashfly.ini/below-a-file";  // a directory that cannot exist
    {
        std::FILE* blocker = std::fopen((saved + "/ashfly.ini").c_str(), "wb");
        ASSERT_NE(blocker, nullptr);
        std::fputs("old", blocker);
        std::fclose(blocker);
    }
    setenv("XDG_CONFIG_HOME", config_directory.c_str(), 1);
    open_dialog();
    command(IDOK);
    // Put back before the first ASSERT, which returns from the test on failure and would leave the
    // later tests with the impossible directory. file_bytes below also needs the old path to read
    // the blocker.
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    config_directory = saved;
    ASSERT_EQ(recording.message_boxes.size(), 1u);
    // No owner, unlike the About notice, which belongs to the dialog.
    EXPECT_EQ(recording.message_boxes[0].owner, nullptr);
    EXPECT_EQ(recording.message_boxes[0].text, "could not write ashfly.ini file");
    EXPECT_EQ(recording.message_boxes[0].caption, "error");
    EXPECT_EQ(recording.message_boxes[0].type, static_cast<UINT>(MB_OK));
    EXPECT_EQ(file_bytes(), "old");
    expect_mode_ended();
}

TEST_F(SetupDialog, CancelWritesNothingEvenAfterChanges) {
    for (int code : {BN_CLICKED, 1}) {
        // Cancelling destroys the parent, so the second round needs a new one, along with an empty
        // recording and default Settings. The fixture's own calls cover just the start of the
        // first round and the end of the last.
        TearDown();
        SetUp();
        open_dialog();
        click_radio(dialog, setup_dialog_proc, IDC_TRAIL_BOX);
        // The colour is confirmed, so both a trail and a colour have changed in Settings by the
        // time Cancel arrives.
        recording.choose_confirms = true;
        recording.chosen_colour = 0x00010203;
        command(IDC_SYSTEM1_COLOUR);
        command(IDCANCEL, code);
        EXPECT_EQ(file_bytes(), "missing") << code;
        expect_mode_ended();
    }
}

TEST_F(SetupDialog, AboutShowsAnOwnedNoticeAndKeepsTheDialog) {
    open_dialog();
    command(IDC_ABOUT);
    // A notification code other than a click opens the notice too, hence two boxes below.
    command(IDC_ABOUT, 1);
    ASSERT_EQ(recording.message_boxes.size(), 2u);
    for (const RecordedMessageBox& box : recording.message_boxes) {
        EXPECT_EQ(box.owner, dialog);
        EXPECT_EQ(box.caption, "About");
        EXPECT_EQ(box.type, static_cast<UINT>(MB_OK));
        // The space after the version keeps a longer one from matching: 1.2 would not be found in
        // a text that says 1.2.3.
        EXPECT_NE(box.text.find("ashfly " ASHFLY_VERSION_STRING " "), std::string::npos) << box.text;
        EXPECT_EQ(box.text.find('\n'), std::string::npos) << "one line";
    }
    EXPECT_TRUE(recording.ended.empty());
    EXPECT_TRUE(window_is_alive(setup_parent_window));
}

TEST_F(SetupDialog, ColourChooserOpensOnTheSystemsColourFullyOpen) {
    Settings.colour1 = {0x10, 0x80, 0xF0};
    Settings.colour2 = {0xF1, 0x02, 0x83};
    open_dialog();
    command(IDC_SYSTEM1_COLOUR);
    command(IDC_SYSTEM2_COLOUR);
    ASSERT_EQ(recording.colour_choices.size(), 2u);
    // A COLORREF holds red in its low byte and blue in its third, so red 0x10, green 0x80, blue
    // 0xF0 becomes 0x00F08010.
    const COLORREF opened_on[] = {0x00F08010, 0x008302F1};
    for (std::size_t i = 0; i < 2; ++i) {
        const CHOOSECOLORA& seen = recording.colour_choices[i].record;
        // Nine fields of four bytes, the record's size in 32-bit Windows. The number is written
        // out because sizeof would give a larger one where pointers take eight bytes.
        EXPECT_EQ(seen.lStructSize, 36u);
        EXPECT_EQ(seen.hwndOwner, dialog);
        EXPECT_EQ(seen.hInstance, nullptr);
        EXPECT_EQ(seen.rgbResult, opened_on[i]);
        EXPECT_NE(seen.lpCustColors, nullptr);
        EXPECT_EQ(seen.Flags, static_cast<DWORD>(CC_RGBINIT | CC_FULLOPEN));
        EXPECT_EQ(seen.lCustData, 0);
        EXPECT_EQ(seen.lpfnHook, nullptr);
        EXPECT_EQ(seen.lpTemplateName, nullptr);
    }
    // The first choice scribbled over its table; the second starts afresh.
    EXPECT_EQ(recording.colour_choices[1].custom_colours, recording.colour_choices[0].custom_colours);
}

TEST_F(SetupDialog, ConfirmedColourIsStoredAndRepaints) {
    recording.choose_confirms = true;
    recording.chosen_colour = 0x00332211;  // red 0x11, green 0x22, blue 0x33
    open_dialog();
    command(IDC_SYSTEM2_COLOUR);
    EXPECT_EQ(Settings.colour2.red, 0x11);
    EXPECT_EQ(Settings.colour2.green, 0x22);
    EXPECT_EQ(Settings.colour2.blue, 0x33);
    // Blue is the telling byte here: a colour stored in the wrong system would turn this 255 into
    // 0x33.
    EXPECT_EQ(Settings.colour1.blue, 255) << "the other system keeps its colour";
    // One confirmed colour asks for one invalidation and one update, no more.
    EXPECT_EQ(recording.invalidates, 1);
    EXPECT_EQ(recording.updates, 1);
    command(IDOK);
    // The new colour fills the last three bytes, and the first system's three stay 0xFF.
    EXPECT_EQ(file_bytes(), std::string("\x01\x02\xFF\xFF\xFF\x11\x22\x33", 8));
}

TEST_F(SetupDialog, CancelledColourChangesNothingAndDoesNotRepaint) {
    recording.choose_confirms = false;
    // Differs from the default white in every channel, so a colour taken despite the cancel would
    // show below.
    recording.chosen_colour = 0x00332211;
    open_dialog();
    command(IDC_SYSTEM1_COLOUR);
    EXPECT_EQ(recording.colour_choices.size(), 1u);
    EXPECT_EQ(Settings.colour1.red, 255);
    EXPECT_EQ(Settings.colour1.green, 255);
    EXPECT_EQ(Settings.colour1.blue, 255);
    EXPECT_EQ(recording.invalidates, 0);
    EXPECT_EQ(recording.updates, 0);
}

TEST_F(SetupDialog, IgnoresOtherMessagesIdsAndColourNotifications) {
    open_dialog();
    // Clears the checks made on opening, so that the empty set expected below proves none of these
    // messages checked the buttons again.
    reset_recording();
    // With the chooser ready to confirm, a command that wrongly opened it would change a colour as
    // well as leave a record.
    recording.choose_confirms = true;
    EXPECT_EQ(command(IDC_SYSTEM1_COLOUR, 1), 0);
    EXPECT_EQ(command(IDC_SYSTEM2_COLOUR, 6), 0);
    EXPECT_EQ(command(999), 0);
    // The mask gives the id as it arrives in a WM_COMMAND, whose low word has 16 bits: -1 becomes
    // 65535.
    EXPECT_EQ(command(IDC_STATIC & 0xFFFF), 0);
    EXPECT_EQ(setup_dialog_proc(dialog, WM_PAINT, 0, 0), 0);
    // WM_CLOSE is not treated as Cancel: the procedure returns 0 and does not end the dialog.
    EXPECT_EQ(setup_dialog_proc(dialog, WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(recording.colour_choices.empty());
    EXPECT_TRUE(recording.message_boxes.empty());
    EXPECT_TRUE(recording.ended.empty());
    EXPECT_TRUE(checked_radios().empty());
    EXPECT_EQ(file_bytes(), "missing");
    EXPECT_EQ(Settings.trail_mode, DEFAULTS.trail_mode);
    EXPECT_EQ(Settings.system_count, DEFAULTS.system_count);
}

}  // namespace
