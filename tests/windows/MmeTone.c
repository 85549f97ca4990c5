/* Plays a known sound through PortAudio's MME host API on the default output
 * and exits: a sine of 441 Hz, 16-bit stereo at 44100 Hz, for the number of
 * seconds given, and writes the same frames to TONE.raw. What the sink hears
 * is compared to that file, which proves the cross-built PortAudio, Wine and
 * the sound server together, before the program is blamed for anything.
 *   mme_tone.exe SECONDS TONE.raw */

#include <portaudio.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

enum { kRate = 44100, kChannels = 2, kFramesPerBuffer = 1024 };
/* As the program asks: a busy machine leaves holes in a shorter queue. */
static const double kLatencySeconds = 0.5;

struct Tone {
    long frame;
    long frames;
};

static short Sample(long frame) { return (short)(12000 * sin(2 * M_PI * 441.0 * (double)frame / kRate)); }

static int Fill(const void* input, void* output, unsigned long count, const PaStreamCallbackTimeInfo* time,
                PaStreamCallbackFlags flags, void* data)
{
    (void)input, (void)time, (void)flags;
    struct Tone* tone = data;
    short* out = output;
    for (unsigned long i = 0; i < count; i++, tone->frame++) {
        const short value = tone->frame < tone->frames ? Sample(tone->frame) : 0;
        out[2 * i] = out[2 * i + 1] = value;
    }
    /* A second of silence after the tone lets MME play out its queue. */
    return tone->frame < tone->frames + kRate ? paContinue : paComplete;
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: mme_tone SECONDS TONE.raw\n");
        return 2;
    }
    struct Tone tone = {0, (long)(atof(argv[1]) * kRate)};
    FILE* raw = fopen(argv[2], "wb");
    if (!raw)
        return 1;
    for (long frame = 0; frame < tone.frames; frame++) {
        const short value = Sample(frame);
        const short pair[kChannels] = {value, value};
        fwrite(pair, sizeof pair, 1, raw);
    }
    fclose(raw);
    if (Pa_Initialize() != paNoError)
        return 1;
    const PaDeviceIndex device = Pa_GetDefaultOutputDevice();
    if (device == paNoDevice) {
        fprintf(stderr, "mme_tone: no default output device\n");
        return 1;
    }
    const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
    printf("device %s, host API %s\n", info->name, Pa_GetHostApiInfo(info->hostApi)->name);
    PaStreamParameters params = {device, kChannels, paInt16, kLatencySeconds, NULL};
    PaStream* stream;
    PaError error = Pa_OpenStream(&stream, NULL, &params, kRate, kFramesPerBuffer, paNoFlag, Fill, &tone);
    if (error == paNoError)
        error = Pa_StartStream(stream);
    while (error == paNoError && Pa_IsStreamActive(stream) == 1)
        Pa_Sleep(20);
    if (error != paNoError) {
        fprintf(stderr, "mme_tone: %s\n", Pa_GetErrorText(error));
        return 1;
    }
    Pa_CloseStream(stream);
    Pa_Terminate();
    return 0;
}
