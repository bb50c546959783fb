/*
 * Opens the application's persistent settings; every caller reaches the same store.
 */
#include "vesk/ui/ApplicationProfile.h"

namespace vesk {

QSettings ApplicationProfile() { return QSettings("TOVR Applications", "Vesk"); }

}  // namespace vesk
