/*
 * Supplies translated help texts for observation fields. They are functions rather than constants
 * so that tr runs at each call and uses the translator installed by then.
 */
#include "vesk/ui/FieldHelp.h"

#include <QObject>

namespace vesk::field_help {

QString SourceObject() { return QObject::tr("The object the observation is made from."); }

QString TargetObject() { return QObject::tr("The object the observation is made to."); }

QString OriginalStdDev() {
  return QObject::tr("Gives back the standard deviation the observation was imported with.");
}

QString DefaultStdDev() {
  return QObject::tr(
      "Uses the document's default standard deviation of this kind of observation, as the "
      "settings' Standard deviations page sets it.");
}

}  // namespace vesk::field_help
