#pragma once

class QWidget;

// Asks "Voulez-vous vraiment quitter l'application ?" / "Are you sure you want to exit the
// application?" in the yes/no dialog; its "OK" ends the application with exit code 0, its
// "Non" / "No" only closes the dialog. The answer to a back request on the screens that never
// leave the stack (module chooser, main screen).
void confirmExit(QWidget* context);
