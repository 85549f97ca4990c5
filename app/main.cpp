// Tallomir: plays short voice recordings, drawn at random from a folder, at
// random moments.

#include "App.h"
#include "CommandLine.h"
#include "Prompt.h"
#include "VoicesHome.h"
#include "qndTallomirAPort.h"

#include <algorithm>
#include <cstdio>

GUI_APP_MAIN
{
    // Started from the desktop's menu: play from the voices home. Started
    // from a terminal: the templates are the sub-folders of the working
    // directory, as they always were.
    const std::vector<std::string> args = CommandLine();
    if (std::find(args.begin(), args.end(), kVoicesHomeOption) != args.end()) {
        std::string problem;
        if (!EnterVoicesHome(problem)) {
            std::fprintf(stderr, "tallomir: %s\n", problem.c_str());
            Exclamation(PlainText(problem));
            SetExitCode(1);
            return;
        }
    }
    qndTallomirAPort window;
    window.Run();
}
