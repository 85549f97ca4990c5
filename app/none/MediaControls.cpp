#include "MediaControls.h"

// No media controls on this platform.
struct MediaControls::Connection {};

MediaControls::MediaControls(PlayerView) {}

MediaControls::~MediaControls() = default;
