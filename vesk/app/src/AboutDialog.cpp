/*
 * Builds the about box: icon and version text side by side above a single OK button, with both
 * texts taken from the string resources.
 */
#include "vesk/app/AboutDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

#include "vesk/model/host/ApplicationResources.h"
#include "vesk_resources_strings.h"

namespace vesk {

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
  using namespace vesk_resources;
  setWindowTitle(QString::fromStdString(ModelString(IDS_ABOUT_CAPTION)));
  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("icon128"));
  // Shows the icon `InitInstance` sets for the whole application, so it has to be set before this
  // dialog is built.
  icon->setPixmap(QApplication::windowIcon().pixmap(48, 48));
  auto* version = new QLabel(QString::fromStdString(ModelString(IDS_ABOUT_VERSION)), this);
  version->setObjectName(QStringLiteral("version22001"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* row = new QHBoxLayout;
  row->addWidget(icon);
  row->addSpacing(12);
  // Stretch 1 gives the text the width the icon leaves.
  row->addWidget(version, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(buttons);
}

}  // namespace vesk
