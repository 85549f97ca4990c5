// The toolkit's interface against whichever backend the platform builds (Qt
// on Linux, Win32 on Windows): places in layout units, what the controls keep,
// the log's end in sight and the listing's UTF-8 names.

#include "Controls.h"
#include "FindFile.h"
#include "TopWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// UTF-8 text in a string, as the program keeps it.
std::string U8(std::u8string_view text) { return {text.begin(), text.end()}; }

// A window laid out like the main window's corners: a fixed control, two drop
// lists of different heights (whose open lists must not count in their
// heights), a log stretched both ways and a switch stretched across.
struct Window : TopWindow {
    Button run;
    DropList list;
    DropList taller;
    LineEdit log;
    Switch sw;

    Window()
    {
        // LeftPosZ and TopPosZ take an offset and a size, so this control spans 8 to 80 across and
        // 4 to 24 down in layout units.
        run.LeftPosZ(8, 72).TopPosZ(4, 20);
        Add(run);
        list.LeftPosZ(68, 380).TopPosZ(48, 19);
        Add(list);
        taller.LeftPosZ(76, 372).TopPosZ(22, 24);
        Add(taller);
        // HSizePosZ and VSizePosZ take the margins on both sides instead of a size: 16 left and
        // right, 72 above and 12 below.
        log.HSizePosZ(16, 16).VSizePosZ(72, 12);
        Add(log);
        sw.Add(0, "x");
        sw.HSizePosZ(495, 53).TopPosZ(8, 9);
        Add(sw);
        Sizeable();
        SetMinSize({Zx(560), Zy(332)});
        SetSize({Zx(560), Zy(332)});
    }
};

// Offset and size are scaled separately and then added, as the expected edges need; where scaling
// rounds, Zx(x + cx) could differ by a pixel.
Rect Fixed(int x, int cx, int y, int cy) { return {Zx(x), Zy(y), Zx(x) + Zx(cx), Zy(y) + Zy(cy)}; }

TEST(Backend, PlacesControlsInLayoutUnitsAndFollowsTheWindowsSize)
{
    Window w;
    const Size small = w.GetSize();
    ASSERT_EQ(small, (Size{Zx(560), Zy(332)})) << "the client area is the layout's size";
    // Used at both sizes: the first three rectangles do not depend on area, while the right edges
    // of log and sw and the bottom of log follow it.
    const auto check = [&w](Size area, const char* when) {
        EXPECT_EQ(w.run.GetRect(), Fixed(8, 72, 4, 20)) << when;
        EXPECT_EQ(w.list.GetRect(), Fixed(68, 380, 48, 19)) << when << ": a drop list is as high as its place";
        EXPECT_EQ(w.taller.GetRect(), Fixed(76, 372, 22, 24)) << when << ": and so is the next, of another height";
        // At the layout's size, in layout units, the log runs to 560 - 16 = 544 across and 332 -
        // 12 = 320 down.
        EXPECT_EQ(w.log.GetRect(), (Rect{Zx(16), Zy(72), area.cx - Zx(16), area.cy - Zy(12)})) << when;
        EXPECT_EQ(w.sw.GetRect(), (Rect{Zx(495), Zy(8), area.cx - Zx(53), Zy(8) + Zy(9)})) << when;
    };
    check(small, "at the layout's size");

    // These are plain pixels, not layout units, so the expected size is exact at whatever scale is
    // in use.
    w.SetSize({small.cx + 100, small.cy + 50});
    const Size large = w.GetSize();
    EXPECT_EQ(large, (Size{small.cx + 100, small.cy + 50}));
    check(large, "enlarged");

    // Asks for less than the minimum in both directions; width and height must each stop at it.
    w.SetSize({small.cx - 100, small.cy - 50});
    EXPECT_EQ(w.GetSize(), small) << "never below the minimum size";
}

TEST(Backend, TheClientAreaKeepsTheLayoutsSizeWhenTheFrameChangesAfterIt)
{
    // As the program's window orders it: the size first, then a frame that
    // can be resized, minimised and maximised.
    TopWindow w;
    w.SetMinSize({Zx(560), Zy(332)});
    w.SetSize({Zx(560), Zy(332)});
    // Changing the frame after SetSize must not take its borders out of the client area.
    w.MaximizeBox().MinimizeBox().Sizeable();
    EXPECT_EQ(w.GetSize(), (Size{Zx(560), Zy(332)}));
}

TEST(Backend, ControlsKeepWhatTheProgramSets)
{
    Window w;
    w.run.SetLabel(U8(u8"a&b ž"));
    EXPECT_EQ(w.run.GetLabel(), U8(u8"a&b ž")) << "an ampersand is no access key, a letter is not mangled";

    StaticText label;
    label.SetText("MinRandomTimeSec");
    EXPECT_EQ(label.GetText(), "MinRandomTimeSec");

    EditMinMax<int, ConvertInt> field;
    field.Min(1).Max(30);
    field <<= 16;
    EXPECT_EQ(field.GetData().number, 16);
    EXPECT_TRUE(field.GetData().IsNumber());
    // One past the maximum: the field must report an error and not clamp the value to 30.
    field.SetText("31");
    EXPECT_TRUE(field.GetData().IsError());
    // Empty text is null even though the range starts at 1.
    field.SetText("");
    EXPECT_TRUE(field.GetData().IsNull());

    int actions = 0;
    w.list.WhenAction << [&actions] { ++actions; };
    w.list.Add("0", "zero").Add("1", U8(u8"ena ž"));
    EXPECT_EQ(w.list.GetIndex(), -1) << "no entry shows before the value is set";
    w.list <<= "1";
    EXPECT_EQ(w.list.GetIndex(), 1);
    EXPECT_EQ(w.list.GetValue(1), U8(u8"ena ž"));
    w.list <<= "9";
    EXPECT_EQ(w.list.GetIndex(), -1);
    EXPECT_EQ(w.list.GetData(), "9") << "a key that is no entry's is still the value";
    EXPECT_EQ(actions, 0) << "setting the value is no user's choice";

    // 0 is the value of the switch's one case, so it marks the button; 1 belongs to no case.
    w.sw <<= 0;
    EXPECT_TRUE(w.sw.IsMarked());
    w.sw <<= 1;
    EXPECT_FALSE(w.sw.IsMarked()) << "a value of no case clears the mark";
}

TEST(Backend, TheLogKeepsItsEndInSightAndEveryLine)
{
    Window w;
    w.Open();
    std::string all;
    for (int i = 0; i < 200; ++i) {
        const std::string line = "RandomNewVoiceWait=" + std::to_string(i) + U8(u8"_msec ž\n");
        // The insertion place is counted in characters. The ž takes two bytes in UTF-8, so a byte
        // offset would run ahead by one more with each line.
        w.log.Insert(w.log.GetLength(), line);
        w.log.ScrollToEnd();
        all += line;
    }
    EXPECT_EQ(w.log.GetText(), all);
    // Counts the bytes that are not UTF-8 continuation bytes. Of the two bytes of ž, C5 and BE,
    // the first counts and the second, of the form 10xxxxxx, does not.
    const int characters = static_cast<int>(std::count_if(all.begin(), all.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
    EXPECT_EQ(w.log.GetLength(), characters) << "the length counts characters, not bytes";
    // Without an overflow, position and maximum could both be 0 and the comparison below would
    // prove nothing.
    ASSERT_GT(w.log.GetScrollMax(), 0) << "200 lines overflow the view";
    EXPECT_EQ(w.log.GetScrollPos(), w.log.GetScrollMax());

    // Moves away from the end first, so that the later ScrollToEnd has something to do.
    w.log.SetScrollPos(0);
    EXPECT_EQ(w.log.GetScrollPos(), 0);
    w.log.Insert(w.log.GetLength(), "Trying next voice..\n");
    w.log.ScrollToEnd();
    EXPECT_EQ(w.log.GetScrollPos(), w.log.GetScrollMax()) << "a new line brings the end back into sight";

    w.SetSize({Zx(560), Zy(500)});
    EXPECT_EQ(w.log.GetScrollPos(), w.log.GetScrollMax()) << "the end stays in sight when the view grows";
}

TEST(Backend, FindFileListsNamesInUtf8AndTellsFoldersApart)
{
    // The random number keeps test runs at the same time from sharing a folder.
    const fs::path dir = fs::temp_directory_path() / ("tallomir-backend-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir / "sub");
    for (const char8_t* name : {u8"a.wav", u8"ž-glas.wav", u8"once-b.wav"})
        std::ofstream(dir / fs::path(name)) << "x";

    std::vector<std::string> files;
    std::vector<std::string> folders;
    // Joining an empty name ends the path in a separator, so the pattern holds two in a row, which
    // the listing has to accept.
    const std::u8string pattern = (dir / "").u8string() + u8"/*";
    for (FindFile ff(U8(pattern)); ff; ff.Next()) {
        // "." and ".." are directories but not folders, so they pass both branches and land in
        // neither list.
        if (ff.IsFolder())
            folders.push_back(ff.GetName());
        else if (!ff.IsDirectory())
            files.push_back(ff.GetName());
    }
    fs::remove_all(dir);

    // Makes the comparison independent of the listing's order. Strings compare by unsigned bytes,
    // so ž, which starts with C5, sorts after the ASCII names.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"a.wav", "once-b.wav", U8(u8"ž-glas.wav")}));
    EXPECT_EQ(folders, (std::vector<std::string>{"sub"})) << "\".\" and \"..\" are no folders";
    EXPECT_FALSE(FindFile(U8((dir / "gone").u8string()) + "//*")) << "a missing folder lists nothing";
}

} // namespace
