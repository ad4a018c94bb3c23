#pragma once

#include "app/presentation/screens/shell/main_screen.h"

#include <memory>

class RootView;
class SimulatedNetwork;

// A fresh root (the previous one closed first) showing the main screen of kind type, once its
// version check is done.
MainScreen* openMainScreen(std::unique_ptr<RootView>& root, SimulatedNetwork& network, BeneficiaryType type = BeneficiaryType::pos);
// Selects the tab that shows screen and gives the tab's widget; nullptr when the session has no
// such tab.
QWidget* showTabScreen(MainScreen& main, TabScreen screen);
