#!/usr/bin/env bash
# Windows' outputs by their full names under Wine: two PulseAudio sinks
# described as two outputs of one card, whose names MME cuts to the same 31
# characters, listed whole.
#   full-names.sh RUNNER PREFIX TEST.exe
set -euo pipefail
source "$(dirname "$0")/../../support/session.sh"
runner=$1 prefix=$2 test=$3
session_open
session_xvfb
session_pulse
sink() {
    pactl load-module module-null-sink sink_name="$1" rate=44100 channels=2 format=s16le norewinds=1 \
        "sink_properties='device.description=\"$2\"'" >/dev/null || fail "sink $1 not loaded"
}
sink front "Speakers (High Definition Audio Device)"
sink rear "Speakers (High Definition Audio Device 2)"
export TALLOMIR_EXPECT_OUTPUTS="Speakers (High Definition Audio Device)
Speakers (High Definition Audio Device 2)"
"$runner" "$prefix" "$test" --gtest_filter='EndpointNames.TheSystemsOutputsByTheirFullNames' ||
    fail "the outputs were not listed by their full names"
