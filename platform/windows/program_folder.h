// The folder the game's program lies in.
//
// The game reads assets\ from its working folder. Started by its full path
// from elsewhere (a console, a script, "open with"), that is another folder,
// so the Windows program first enters its own, as the Linux launcher enters
// the data folder.
#pragma once

// Makes the folder of the running zarkovane.exe the working folder. False,
// with the working folder left as it was, if Windows cannot say where the
// program lies or that folder cannot be entered.
bool enter_program_folder();
