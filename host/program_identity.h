#pragma once

// The program's identity as Qt reports it to the application library: organisation and
// application name (they place the preference files), and the version, "1.0.5+18": the version
// name and the build number of the project's one version number. Called once the Qt
// application exists and before the library starts.
void applyProgramIdentity();
