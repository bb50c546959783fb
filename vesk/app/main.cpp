/*
 * Starts Qt, hands the remaining command line to the application object, runs the event loop and
 * passes its exit code through `ExitInstance`. A failed start takes the same way out, with code 1.
 */
#include <string>
#include <vector>

#include <QApplication>
#include <QStringList>

#include "vesk/app/CVeskApp.h"
#include "vesk/app/RunAid.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // Qt took its own options out of the command line already.
  const QStringList given = QCoreApplication::arguments();
  std::vector<std::string> arguments;
  for (qsizetype i = 1; i < given.size(); ++i) arguments.push_back(given[i].toStdString());
  vesk::CVeskApp app;
  if (!app.InitInstance(arguments)) return app.ExitInstance(1);
  vesk::StartRunAid(app, vesk::RunAidFromEnvironment());
  return app.ExitInstance(QApplication::exec());
}
