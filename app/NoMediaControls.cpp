#include "MediaControls.h"

// The build without D-Bus: no media controls, and the program runs as it
// would where the desktop has none.
struct MediaControls::Connection {};

MediaControls::MediaControls(PlayerDoor&) {}

MediaControls::~MediaControls() = default;
