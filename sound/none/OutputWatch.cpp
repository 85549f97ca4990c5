// Nothing tells of outputs coming and going here: the list stays as
// PortAudio gave it at start.

#include "OutputWatch.h"

struct OutputWatch::Impl {};

OutputWatch::OutputWatch(std::function<void()>) {}

OutputWatch::~OutputWatch() = default;
