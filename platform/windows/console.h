// The console of whoever started the game, if any.
#pragma once

// Started from a console (cmd, PowerShell), the game writes its lines there:
// the usage text, the warnings. Output already sent elsewhere, into a file
// or a pipe, stays where it goes. Started from the desktop, nothing changes.
void attach_parent_console();
