#pragma once
// The desktop's media controls and media keys: Play, Pause and Stop act as
// the Run/Stop button would, and the desktop sees whether voices play and
// which one started last. On Linux over D-Bus (MPRIS); elsewhere nothing.

#include "PlayerDoor.h"

#include <memory>

class MediaControls {
public:
    // Without a session bus, or where the desktop has no such controls, the
    // program runs as it would without them, and says nothing.
    explicit MediaControls(PlayerDoor& door);
    ~MediaControls();
    MediaControls(const MediaControls&) = delete;
    MediaControls& operator=(const MediaControls&) = delete;

    bool IsConnected() const { return connection != nullptr; }

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};
