#pragma once

// What a player needs before it streams over HTTP. GStreamer's HTTP source on Debian 12 runs on
// libsoup 3 unless libsoup 2 is in the process already, and on libsoup 3 it crashes in its own
// thread when a player stops inside a segment's download (a detail screen closed while its movie
// loads). On libsoup 2 it does not.
namespace KTStreamingSource {
// Loads libsoup 2 once, unless libsoup 3 is loaded already (the two in one process abort).
// Returns whether streams will go through libsoup 2.
bool prepare();
}
