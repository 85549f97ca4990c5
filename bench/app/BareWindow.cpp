// The floor for the program's start-up: a bare Qt window of the same size
// that also initialises PortAudio, shown at once.

#include <portaudio.h>

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (Pa_Initialize() != paNoError)
        return 1;
    QWidget window;
    window.setWindowTitle("bare window");
    window.resize(560, 332);  // the program's layout size
    window.show();
    const int status = app.exec();
    Pa_Terminate();
    return status;
}
