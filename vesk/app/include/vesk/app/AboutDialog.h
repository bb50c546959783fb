#pragma once

#include <QDialog>

namespace vesk {

// "About VESK": the program's icon, "Vesk Version 1.00.00" and OK.
class AboutDialog : public QDialog {
public:
  explicit AboutDialog(QWidget* parent);
};

}  // namespace vesk
