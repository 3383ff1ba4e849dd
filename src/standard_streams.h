// The desktop program's three standard streams.
//
// A program started with one of them closed (`zarkovane >&-`, as some
// launchers and services do) would find that descriptor handed to the next
// file it opens: the X connection, say, which the console lines would then be
// written into. So before anything else the program opens /dev/null on each
// of descriptors 0, 1 and 2 that is closed; console lines then go nowhere and
// nothing else changes. Descriptors that are open are left as they are.
#pragma once

void keep_standard_streams_open();
