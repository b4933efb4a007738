// The checks before a run, so that a bad path, two outputs that are one
// file, a mix of two runs' frames or a full disk cost no rendering; and the
// outputs opened, so that a reader waiting at a pipe gets them.
#pragma once

#include <string>

#include "frame_writer.h"

enum OutputsReady {
    OUTPUTS_READY,
    OUTPUTS_MISUSED,     // the switches name outputs that would overwrite each other
    OUTPUTS_UNWRITABLE,  // an output cannot be written, or the disk cannot hold it
};

// For a run that writes frames frames of shown shown in all. Anything but
// OUTPUTS_READY leaves nothing behind and says why in error.
OutputsReady prepare_outputs(FrameWriter* writer, long long frames, long long shown, std::string* error);
