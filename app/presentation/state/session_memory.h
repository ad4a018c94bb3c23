#pragma once

// What a signed-in session keeps in memory for its screens, that the next session must not see
// and reads again anyway: the catalogue (PosCatalogue), the taxes and the decoded pictures. Released as the
// session ends (a sign-out, a session the backend refused), so that memory stays flat however
// many times a register signs out and in during a day.
// The session's network connections are let go too (the next session opens its own).
// The memory freed is then handed back to the system, off the UI thread.
void releaseSessionMemory();

// The memory freed is handed back to the system a moment from now, once the work pool rests: for a
// screen that held a large list, as it goes (freed memory otherwise stays with the process).
void returnFreedMemorySoon();
