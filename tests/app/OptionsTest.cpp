// The command line: what each option sets, and every way it can be wrong.

#include "Options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

// The parsing tests hand ParseOptions a list of arguments without the program's name and read back
// two things: the options and an error text, which is empty when the line is right. No window is
// opened and nothing carries over from one call to the next. Here the flags must be false and the
// options that take a value must be unset, which is not the same as set to an empty value.
TEST(Options, NoneLeavesTheProgramAsItWas)
{
    const ParsedOptions parsed = ParseOptions({});
    EXPECT_EQ(parsed.error, "");
    const Options& o = parsed.options;
    EXPECT_FALSE(o.help || o.version || o.run || o.voicesHome || o.fresh || o.listOutputs);
    EXPECT_FALSE(o.templateName || o.awakeAt || o.asleepAt || o.loudness || o.output);
}

// Left to itself, failures go to the log and a missing folder is waited for;
// a person at the window still gets the boxes.
TEST(Options, OnlyRunOrADayAndANightLeaveTheProgramToItself)
{
    // The last case has no --run: the two times together are enough. A template or --voices-home
    // alone is not, since a person may have started the program that way.
    struct Case { Args args; bool leftAlone; };
    const Case cases[] = {
        {{}, false},
        {{"--template", "other"}, false},
        {{"--voices-home"}, false},
        {{"--run"}, true},
        {{"--voices-home", "--run"}, true},
        {{"--awake-at", "7:00", "--asleep-at", "22:30"}, true},
    };
    for (const Case& c : cases) {
        const ParsedOptions parsed = ParseOptions(c.args);
        ASSERT_EQ(parsed.error, "");
        // Joins the arguments for the failure message; the case without arguments shows as an
        // empty text.
        std::string shown;
        for (const std::string& arg : c.args)
            shown += arg + " ";
        EXPECT_EQ(LeftToItself(parsed.options), c.leftAlone) << shown;
    }
}

TEST(Options, EachOptionSetsItsOwnField)
{
    // Mixes both ways to give a value, as the next argument and after an equals sign, and an hour
    // of one digit: 7:00 reads as {7, 0}.
    const ParsedOptions a = ParseOptions({"--voices-home", "--run", "--template", "while asleep 2",
                                          "--awake-at", "7:00", "--asleep-at=22:30"});
    ASSERT_EQ(a.error, "");
    EXPECT_TRUE(a.options.voicesHome);
    EXPECT_TRUE(a.options.run);
    EXPECT_EQ(a.options.templateName, "while asleep 2");
    // The parentheses are needed: the preprocessor would take the comma inside the braces as one
    // between macro arguments.
    EXPECT_EQ(a.options.awakeAt, (TimeOfDay{7, 0}));
    EXPECT_EQ(a.options.asleepAt, (TimeOfDay{22, 30}));

    EXPECT_TRUE(ParseOptions({"--help"}).options.help);
    EXPECT_TRUE(ParseOptions({"--version"}).options.version);
    EXPECT_TRUE(ParseOptions({"--fresh"}).options.fresh);
    EXPECT_TRUE(ParseOptions({"--list-outputs"}).options.listOutputs);
    EXPECT_EQ(ParseOptions({"--output", "USB-Headset"}).options.output, "USB-Headset");
    EXPECT_EQ(ParseOptions({"--output=alsa_output.pci-0000_00_1f.3.analog-stereo"}).options.output,
              "alsa_output.pci-0000_00_1f.3.analog-stereo");
    // Only the first equals sign parts the name from the value, so the rest, a=b, is kept whole.
    EXPECT_EQ(ParseOptions({"--template=a=b"}).options.templateName, "a=b");
    // A value may begin with a dash: -23 is taken as the loudness, not as an option of its own.
    // Both numbers are exact in binary, so they can be compared for equality.
    EXPECT_EQ(ParseOptions({"--loudness", "-23"}).options.loudness, -23.0);
    EXPECT_EQ(ParseOptions({"--loudness=-18.5"}).options.loudness, -18.5);
    // The value is whatever follows, as with any GNU program.
    EXPECT_EQ(ParseOptions({"--template", "--run"}).options.templateName, "--run");
}

TEST(Options, AWrongCommandLineSaysWhat)
{
    struct Case {
        Args args;
        const char* error;
    };
    // The texts are compared whole, so a reworded message must be changed here too. A missing
    // value and an empty one, --output and --output=, have different messages. 07:00 and 7:00
    // count as the same time because the times are compared as read, not as typed.
    const Case cases[] = {
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"-r"}, "unknown option '-r'"},
        {{"while awake"}, "unknown option 'while awake'"},
        {{"-platform", "offscreen"}, "unknown option '-platform'"},
        {{"--run=yes"}, "option '--run' takes no value"},
        {{"--list-outputs=all"}, "option '--list-outputs' takes no value"},
        {{"--output"}, "option '--output' needs a value"},
        {{"--output="}, "option '--output' needs an output's name"},
        {{"--template"}, "option '--template' needs a value"},
        {{"--template="}, "option '--template' needs a template's name"},
        {{"--awake-at"}, "option '--awake-at' needs a value"},
        {{"--awake-at", "7:00"}, "'--awake-at' and '--asleep-at' go together"},
        {{"--asleep-at", "22:00"}, "'--awake-at' and '--asleep-at' go together"},
        {{"--awake-at", "7", "--asleep-at", "22:00"}, "option '--awake-at' wants a time as HH:MM, not '7'"},
        {{"--awake-at", "07:00", "--asleep-at", "25:00"},
         "option '--asleep-at' wants a time as HH:MM, not '25:00'"},
        {{"--awake-at", "07:00", "--asleep-at", "7:00"}, "'--awake-at' and '--asleep-at' need two different times"},
        {{"--loudness"}, "option '--loudness' needs a value"},
        {{"--loudness", "loud"}, "option '--loudness' wants a loudness in LUFS from -70 to 0, such as -23, not 'loud'"},
        {{"--loudness=+6"}, "option '--loudness' wants a loudness in LUFS from -70 to 0, such as -23, not '+6'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseOptions(c.args).error, c.error) << c.args[0];
}

TEST(Options, UsageNamesEveryOption)
{
    const std::string usage = UsageText();
    // The placeholder after a name is part of the search, so the usage must also show what kind of
    // value the option takes.
    for (const char* name : {"--run", "--template NAME", "--awake-at HH:MM", "--asleep-at HH:MM", "--voices-home",
                             "--loudness LUFS", "--output NAME", "--list-outputs", "--help", "--version"})
        EXPECT_NE(usage.find(name), std::string::npos) << name;
    // Only the start is checked, so a new version number does not break the test.
    EXPECT_TRUE(VersionText().starts_with("tallomir ")) << VersionText();
}

}  // namespace
