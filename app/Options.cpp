/*
 * Reads the command line in one pass from left to right, then checks the combinations that no
 * single option can show to be wrong. Parsing stops at the first problem and returns with a
 * message in error, while the options read so far stay set, so a caller has to look at error
 * before it uses them. TimeOption serves the pass twice, to tell whether a name takes a value and
 * to find where that value goes. The remaining functions build texts and leave the printing to
 * their caller; of these, OutputListText also asks the sound system.
 */
#include "Options.h"

#include "LoudnessTarget.h"
#include "OutputWatch.h"
#include "SoundSystem.h"
#include "VoicesHome.h"
#include "UserFolderTexts.h"
#include "VoicesHomeTexts.h"

#include <string_view>

namespace {

// Gives the field inside the caller's options that a time option fills, or null for other names.
// ParseOptions uses the result both as a yes or no and as the place to write, so a further time
// option needs its name added only here and in the usage text.
std::optional<TimeOfDay>* TimeOption(Options& options, std::string_view name)
{
    if (name == "--awake-at")
        return &options.awakeAt;
    if (name == "--asleep-at")
        return &options.asleepAt;
    return nullptr;
}

}  // namespace

ParsedOptions ParseOptions(const std::vector<std::string>& args)
{
    ParsedOptions parsed;
    Options& o = parsed.options;
    for (size_t i = 0; i < args.size(); ++i) {
        // A view into args, which stays unchanged during the pass, so name still shows the option
        // after i has moved on to its value.
        std::string_view name = args[i];
        std::optional<std::string> value;
        // Only the first '=' splits: "--template=a=b" gives the value "a=b", and "--output=" gives
        // an empty value, which is not the same as none. An argument without the leading dashes
        // stays whole.
        if (const size_t eq = name.find('='); name.starts_with("--") && eq != std::string_view::npos) {
            value = std::string(name.substr(eq + 1));
            name = name.substr(0, eq);
        }
        // Every option whose branch below reads *value must be named here, because those branches
        // don't check again that a value is there.
        const bool takesValue =
            name == "--template" || name == "--loudness" || name == "--output" || TimeOption(o, name);
        if (!takesValue && value) {
            parsed.error = "option '" + std::string(name) + "' takes no value";
            return parsed;
        }
        if (takesValue && !value) {
            if (i + 1 >= args.size()) {
                parsed.error = "option '" + std::string(name) + "' needs a value";
                return parsed;
            }
            // The next argument is taken whatever it looks like, so "--template --run" asks for a
            // template named "--run". Moving i keeps the loop from reading the value as an option.
            value = args[++i];
        }

        if (name == "--help") {
            o.help = true;
        } else if (name == "--version") {
            o.version = true;
        } else if (name == "--run") {
            o.run = true;
        } else if (name == "--fresh") {
            o.fresh = true;
        } else if (name == "--hidden") {
            o.hidden = true;
        } else if (name == "--list-outputs") {
            o.listOutputs = true;
        } else if (name == "--stop") {
            o.stop = true;
        } else if (name == "--toggle") {
            o.toggle = true;
        } else if (name == "--status") {
            o.status = true;
        } else if (name == kVoicesHomeOption) {
            o.voicesHome = true;
        } else if (name == "--template") {
            // Reached with "--template=" or an empty argument: a value was given, but it names
            // nothing.
            if (value->empty()) {
                parsed.error = "option '--template' needs a template's name";
                return parsed;
            }
            o.templateName = *value;
        } else if (name == "--output") {
            if (value->empty()) {
                parsed.error = "option '--output' needs an output's name";
                return parsed;
            }
            o.output = *value;
        } else if (name == "--loudness") {
            o.loudness = ParseTargetLufs(*value);
            // An empty loudness means off, so a figure that can't be read has to end here or it
            // would pass for an option never given.
            if (!o.loudness) {
                parsed.error = "option '--loudness' wants a loudness in LUFS from -70 to 0, such as -23, not '" +
                               *value + "'";
                return parsed;
            }
        } else if (std::optional<TimeOfDay>* time = TimeOption(o, name)) {
            *time = ParseTimeOfDay(*value);
            // The pointer is known to be set by now; this tests the time just parsed through it.
            if (!*time) {
                parsed.error = "option '" + std::string(name) + "' wants a time as HH:MM, not '" + *value + "'";
                return parsed;
            }
        } else {
            // Bare words end here too, since there are no arguments without a name.
            parsed.error = "unknown option '" + args[i] + "'";
            return parsed;
        }
    }
    // One command for the player at a time; --status asks and changes nothing.
    const std::pair<bool, const char*> commands[] = {
        {o.run, "--run"}, {o.stop, "--stop"}, {o.toggle, "--toggle"}, {o.status, "--status"}};
    // Holds the first command found in the table's order, not the command line's: "--stop --run"
    // is reported as '--run' and '--stop'. Giving the same command twice sets one flag and passes.
    const char* first = nullptr;
    for (const auto& [given, command] : commands) {
        if (!given)
            continue;
        if (first) {
            parsed.error = std::string("'") + first + "' and '" + command + "' exclude each other";
            return parsed;
        }
        first = command;
    }
    // A template would make the player switch, while a status request only looks.
    if (o.status && o.templateName) {
        parsed.error = "'--status' and '--template' exclude each other";
        return parsed;
    }
    // Past this test both times are set or neither is, so the next branch may read the two once it
    // has seen one.
    if (o.awakeAt.has_value() != o.asleepAt.has_value()) {
        parsed.error = "'--awake-at' and '--asleep-at' go together";
    } else if (o.awakeAt && *o.awakeAt == *o.asleepAt) {
        parsed.error = "'--awake-at' and '--asleep-at' need two different times";
    }
    return parsed;
}

// Looking at awakeAt is enough for the pair, as ParseOptions reports an error when only one time
// is given.
bool LeftToItself(const Options& options) { return options.run || options.awakeAt.has_value(); }

std::string UsageText()
{
    // The figures in this text are written out by hand: the 30 days of log files, for one, are set
    // by LogFile::kKeptDays and have to be changed in both places.
    return "Usage: tallomir [OPTION]...\n"
           "Plays short voice recordings, drawn at random from a template (a sub-folder\n"
           "of the working directory), at random moments.\n"
           "\n"
           "  --run              press Run once the window is up\n"
           "  --template NAME    start with template NAME, its mode and its waits\n"
           "  --awake-at HH:MM   while running, switch to \"while awake\" at this local time\n"
           "  --asleep-at HH:MM  while running, switch to the first template whose name\n"
           "                     begins with \"while asleep\" at this local time\n"
           "                     (both or neither; started without --template, the\n"
           "                     program starts with the template of the hour; a\n"
           "                     switch while stopped or paused comes at the next Run)\n"
           "  --loudness LUFS    play every voice at this loudness (EBU R128), such as\n"
           "                     -23; a template's own loudness.txt holding a figure\n"
           "                     such as -30 sets the template's own target\n"
           "  --output NAME      play on the output NAME, its name or its description as\n"
           "                     --list-outputs prints them (not kept; one not found:\n"
           "                     a line in the log and the default output)\n"
           "  --list-outputs     print the outputs, one a line (the list's entry, a tab,\n"
           "                     the output's name), and exit\n"
           "  --voices-home      play from " + std::string(VoicesHomeInUsage) + ", made on first use\n"
           "  --fresh            start from the first values: the kept settings are\n"
           "                     neither read nor saved\n"
           "  --hidden           start with the window hidden and the tray icon shown\n"
           "                     (where the desktop has no tray, minimized instead)\n"
           "  --stop             stop the player that runs in this folder\n"
           "  --toggle           run or stop the player here (started if none runs)\n"
           "  --status           print whether the player here runs, its template and\n"
           "                     its last voice; exit status 3 when none runs here,\n"
           "                     4 when the session bus cannot be reached\n"
           "  --help             show this help and exit\n"
           "  --version          show the version and exit\n"
           "\n"
           "With --run or a day and a night, the program is left to itself: a voice that\n"
           "cannot be loaded or started writes its message to the log instead of a box,\n"
           "and its chain waits and draws again; a template folder that cannot be read is\n"
           "logged and looked for again after each wait. Without them, the message shows\n"
           "in a box and that chain ends.\n"
           "\n"
           "The waits of each template, the template, the output device and the window's\n"
           "place are kept in " + std::string(SettingsInUsage) + "\n"
           "and restored at the next start; options given on the command line win over\n"
           "them. Every log line also goes to a file of the day in\n" +
           std::string(LogFolderInUsage) + "; the last 30 days are kept.\n"
           "The log in the window keeps the newest 100,000 lines; older ones leave it.\n"
           "\n"
           "One player plays in a folder (its real path, or the voices home): started\n"
           "again there, the program hands --run, --stop, --toggle, --template and\n"
           "--status to the player that runs, prints what it did and exits; with no\n"
           "option it shows that player's window. --stop and --status never start one.\n";
}

std::string OutputListText()
{
    // Waits, briefly, for the sound server's sinks.
    const OutputWatch watch([] {});
    // The list is read while the watch lives and after its wait. It is read just once, so the
    // watch's callback has nothing to do.
    return OutputsText(SoundSystem::Get().GetOutputs());
}

std::string VersionText() { return std::string("tallomir ") + TALLOMIR_VERSION + "\n"; }
