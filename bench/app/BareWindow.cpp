// The floor for the program's start-up: a bare Qt window of the same size
// that also initialises PortAudio, shown at once. With --text it also holds a
// line of text sized to its font before it is shown, as any window with
// labels does: that loads the fonts and wakes the accessibility bridge before
// the window maps, where the empty window does both only afterwards.
//   bare_window [--text]

#include <portaudio.h>

#include <QApplication>
#include <QLineEdit>
#include <QWidget>

#include <cstring>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (Pa_Initialize() != paNoError)
        return 1;
    QWidget window;
    window.setWindowTitle("bare window");
    window.resize(560, 332);  // the program's layout size
    if (argc > 1 && std::strcmp(argv[1], "--text") == 0) {
        auto* line = new QLineEdit("Tallomir", &window);
        line->adjustSize();
    }
    window.show();
    const int status = app.exec();
    Pa_Terminate();
    return status;
}
