// Ended from outside by any signal that would end it (a closed terminal's
// SIGHUP, a reader gone from its pipe, SIGTERM, a timer), the run takes its
// temporary files, the partial output and the directory it made, if still
// empty, with it; PNG files already finished are whole and stay. Past a
// file-size limit a write fails with EFBIG and is reported, instead of
// SIGXFSZ ending the tool with its files left.
#pragma once

// At the start: the handlers installed, a signal already ignored by whoever
// started the tool left ignored.
void handle_end_signals();
