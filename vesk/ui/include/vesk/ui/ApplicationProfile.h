#pragma once

#include <QSettings>

namespace vesk {

// The application's profile: organisation "TOVR Applications", application
// "Vesk" (recent files, bar state, window placement, combo-box histories).
QSettings ApplicationProfile();

}  // namespace vesk
