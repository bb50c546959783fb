// Opens its module's settings store and ends: the store saves at exit.
#include "data_util/XmlSettings.h"

int main() {
  OpenModuleSettings();
  return 0;
}
