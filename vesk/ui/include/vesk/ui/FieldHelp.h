#pragma once

#include <QString>

// What's This texts of fields that several property pages show.
namespace vesk::field_help {

QString SourceObject();
QString TargetObject();
QString OriginalStdDev();
QString DefaultStdDev();

}  // namespace vesk::field_help
