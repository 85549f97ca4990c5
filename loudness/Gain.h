#pragma once
// The gain stage of the output callback: copies a block of sample bytes in the
// file's own sample format, each sample multiplied by one factor, saturated at
// the format's limits. Allocates nothing, locks nothing: the audio thread runs it.

#include <cstddef>
#include <cstdint>

// How a stream's samples are coded, little-endian as WAV stores them.
enum class SampleCoding { UInt8, Int16, Int24, Int32, Float32 };

// Bytes of one sample of the coding.
int BytesPerSample(SampleCoding coding);

// Copies `bytes` bytes from `in` to `out` (which may not overlap) with every
// whole sample scaled by `gain` and rounded to the nearest step, half away
// from zero. 8-bit samples scale around their centre of 128; integers stop at
// their format's limits instead of wrapping; floats stop at -1 and 1, and a
// float that is no number or infinite becomes 0. A trailing part of a sample
// is copied as it is.
void CopyWithGain(const uint8_t* in, uint8_t* out, size_t bytes, SampleCoding coding, float gain);

// The largest magnitude of any whole sample, as a fraction of full scale
// (8-bit around its centre; floats' infinities and NaNs, which the gain
// stage silences, not counted). 0 for silence.
double SamplePeak(const uint8_t* data, size_t bytes, SampleCoding coding);

// The largest gain at which no sample of that peak leaves CopyWithGain above
// ceilingDb (of full scale), its rounding included; infinite for a peak of 0.
float CeilingGain(double peak, SampleCoding coding, double ceilingDb);
