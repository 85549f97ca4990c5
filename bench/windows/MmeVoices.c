/* The Windows benchmarks' bare player: plays COUNT voices (a 441 Hz sine of
 * SECONDS each, 16-bit stereo at 44100 Hz) one at a time through PortAudio's
 * MME host API on the default output, GAP seconds of silence between them
 * (1 unless given), each on a stream of its own as the program opens one per
 * voice, closed once it has played. "ours" opens the streams as the program
 * does (1024-frame buffers, at least 0.5 s suggested latency), "default" as a
 * bare PortAudio player does (buffers of PortAudio's choosing, the device's
 * low latency).
 *   mme_voices.exe ours|default COUNT SECONDS [GAP] */

#include <portaudio.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

enum { kRate = 44100, kChannels = 2, kOurFramesPerBuffer = 1024 };
static const double kOurMinLatency = 0.5;

struct Voice {
    long frame;
    long frames;
};

static int Fill(const void* input, void* output, unsigned long count, const PaStreamCallbackTimeInfo* time,
                PaStreamCallbackFlags flags, void* data)
{
    (void)input, (void)time, (void)flags;
    struct Voice* voice = data;
    short* out = output;
    for (unsigned long i = 0; i < count; i++, voice->frame++) {
        const short s = voice->frame < voice->frames
                            ? (short)(12000 * sin(2 * M_PI * 441.0 * (double)voice->frame / kRate))
                            : 0;
        out[2 * i] = out[2 * i + 1] = s;
    }
    return voice->frame >= voice->frames ? paComplete : paContinue;
}

int main(int argc, char** argv)
{
    if ((argc != 4 && argc != 5) || (strcmp(argv[1], "ours") != 0 && strcmp(argv[1], "default") != 0)) {
        fprintf(stderr, "usage: mme_voices ours|default COUNT SECONDS [GAP]\n");
        return 2;
    }
    const int ours = strcmp(argv[1], "ours") == 0;
    const int count = atoi(argv[2]);
    const double seconds = atof(argv[3]);
    const DWORD gapMs = argc == 5 ? (DWORD)(atof(argv[4]) * 1000) : 1000;
    if (Pa_Initialize() != paNoError)
        return 1;
    const PaDeviceIndex device = Pa_GetDefaultOutputDevice();
    const PaDeviceInfo* info = device == paNoDevice ? NULL : Pa_GetDeviceInfo(device);
    if (!info) {
        fprintf(stderr, "mme_voices: no default output\n");
        return 1;
    }
    const double low = info->defaultLowOutputLatency;
    PaStreamParameters params = {device, kChannels, paInt16, ours ? (low > kOurMinLatency ? low : kOurMinLatency) : low,
                                 NULL};
    const unsigned long framesPerBuffer = ours ? kOurFramesPerBuffer : paFramesPerBufferUnspecified;
    printf("%s: %s, %.3f s suggested latency, %s frames per buffer\n", argv[1], info->name, params.suggestedLatency,
           ours ? "1024" : "unspecified");
    for (int v = 0; v < count; v++) {
        struct Voice voice = {0, (long)(seconds * kRate)};
        PaStream* stream = NULL;
        PaError error = Pa_OpenStream(&stream, NULL, &params, kRate, framesPerBuffer, paNoFlag, Fill, &voice);
        if (error == paNoError)
            error = Pa_StartStream(stream);
        if (error != paNoError) {
            fprintf(stderr, "mme_voices: %s\n", Pa_GetErrorText(error));
            return 1;
        }
        while (Pa_IsStreamActive(stream) == 1)
            Sleep(20);
        Pa_CloseStream(stream);
        Sleep(gapMs);
    }
    Pa_Terminate();
    return 0;
}
